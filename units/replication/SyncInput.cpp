/*
 * Mirrors stick input from the owning client to copies of the unit elsewhere. On the sending side
 * Update refreshes the near peers, picks the sending period and keeps one task running, which
 * sends the sticks and then waits. On the receiving side a message overwrites the unit's stick
 * axes and the directions rebuilt from them.
 */
#include "units/replication/SyncInput.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMeshAgent.h"
#include "network/NetworkManager.h"
#include "units/input/InputController.h"
#include "units/kinds/UnitBase.h"
#include "units/replication/ReplicationUtility.h"

using engine::Vector2;
using engine::Vector3;

// The move stick is normalised for InputMoveDir, so its tilt only shows in InputDir. With move (0,
// 0.5), InputDir is (0, 0, 0.5), while InputMoveDir lies a full 1.5 along the rotated forward axis
// from the base.
SyncInput::RebuiltInput SyncInput::Rebuild(Vector2 move, Vector2 aim, const Vector3& base) {
    RebuiltInput r;
    r.InputDir = Vector3(move.x, 0.0f, move.y);
    const Vector3 n = r.InputDir.normalized();
    const engine::Quaternion toWorld = InputController::StickToWorld();
    r.InputMoveDir = base + toWorld * (Vector3::forward * n.z * 1.5f + Vector3::right * n.x * 1.5f);
    // A copy aims as soon as the stick is off centre at all; the local controller needs 0.1.
    if (aim != Vector2::zero) {
        // Each axis is limited on its own, so a received aim of (0, 3) turns the unit like (0, 1).
        const Vector2 a(engine::Mathf::Clamp(aim.x, -1.0f, 1.0f), engine::Mathf::Clamp(aim.y, -1.0f, 1.0f));
        r.InputRotationDir = toWorld * (Vector3::forward * a.y + Vector3::right * a.x);
    }
    return r;
}

bool SyncInput::IsSending() const { return IsRunning(_userInputSync); }

void SyncInput::Awake() { _unitBase = GetComponent<UnitBase>(); }

void SyncInput::Start() {
    auto* manager = NetworkManager();
    UnitBase* unit = _unitBase.Get();
    if (!unit || unit->IsPlayer() == UnitOwner::Bot || !manager || !manager->NetworkStream()) SetEnabled(false);
}

bool SyncInput::Sends() const {
    UnitBase* unit = _unitBase.Get();
    return unit && OwnerType() == _networkOwnerCheck && unit->IsPlayer() == _localOwnerCheck;
}

void SyncInput::Update() {
    // The base step must come first, since the period depends on this frame's near peers.
    DistanceCompareNetworkBehaviour::Update();
    _userInputSyncRate = _haveTargetPeers() ? DefaultAndFastSyncRateInput.x : DefaultAndFastSyncRateInput.y;
    if (Sends() && !IsRunning(_userInputSync)) _userInputSync = StartCoroutine(UserInputSync());
}

void SyncInput::OnDisable() {
    StopCoroutine(_userInputSync);
    // An empty handle lets Update start a new task after the component is enabled again.
    _userInputSync = {};
}

// Ends once the unit is no longer this client's local player's (a vehicle left behind).
engine::Task SyncInput::UserInputSync() {
    while (Sends()) {
        if (_haveTargetPeers()) SendSticks();
        // The period is re-read each frame in game time: if a peer comes near 3 seconds into a 10
        // second wait, the wait ends at once.
        engine::WaitUntil period = replication::WaitPeriod([this] { return _userInputSyncRate; }, false);
        co_await period;
    }
}

void SyncInput::SendSticks() {
    UnitBase* unit = _unitBase.Get();
    if (!unit || InstanceId() == 0) return;
    // The sorted, duplicate-free list makes the comparison below independent of scan order: 7, 3,
    // 7 and 3, 7 both give 3, 7.
    std::vector<int> targets = replication::DistinctPeers(TargetPeers);
    const Vector2 move = unit->PositionStickAxis;
    const Vector2 aim = unit->RotationStickAxis;
    // A peer that has just come near has not heard the sticks yet: a new target set sends.
    if (_lastSent && !replication::Differs(move, _lastSent->move) && !replication::Differs(aim, _lastSent->aim) &&
        targets == _lastSent->targets)
        return;
    NetworkPackage package(backend::DeliveryIntent::Reliable, Sticks);
    package.SetVector2(move).SetVector2(aim);
    SendNetworkPackage(package, targets);
    _lastSent = SentSticks{move, aim, std::move(targets)};
}

void SyncInput::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index != Sticks) return;
    // Reads follow the order of writing in SendSticks, move before aim.
    const Vector2 move = package.GetVector2();
    const Vector2 aim = package.GetVector2();
    if (!move.isFinite() || !aim.isFinite()) {
        engine::Log::Warning("SyncInput: dropped sticks that are not numbers");
        return;
    }
    UnitBase* unit = _unitBase.Get();
    if (!unit) return;
    unit->PositionStickAxis = move;
    unit->RotationStickAxis = aim;
    unit->InputMoveDir = Vector3::zero;
    engine::NavMeshAgent* agent = unit->Agent();
    // With an active agent InputMoveDir becomes a point in the world; otherwise it stays an offset
    // from the origin.
    const Vector3 base = agent && agent->isActiveAndEnabled() ? unit->transform().position() : Vector3::zero;
    const RebuiltInput input = Rebuild(move, aim, base);
    unit->InputDir = input.InputDir;
    unit->InputMoveDir = input.InputMoveDir;
    unit->InputRotationDir = input.InputRotationDir;
}
