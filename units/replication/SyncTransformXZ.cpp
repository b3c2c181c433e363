/*
 * Replicates a unit's ground position and heading from its owner to the copies. Start ends the
 * component's work when there is no network stream; otherwise Update refreshes the near peers,
 * chooses both periods, starts the sending tasks on the owner and measures velocity. Position and
 * heading run on separate tasks, each remembering what it last sent. A received position is first
 * predicted forward, then either warps the navigation agent or is passed to listeners, while a
 * heading goes to listeners alone.
 */
#include "units/replication/SyncTransformXZ.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"
#include "foundation/GameControllers.h"
#include "match/Level.h"
#include "network/DebugRemotePosition.h"
#include "network/NetworkManager.h"
#include "units/kinds/UnitBase.h"
#include "units/replication/ReplicationUtility.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

Vector3 SyncTransformXZ::PredictedPosition(float x, float z, float groundHeight, Vector2 velocity, int ownPingMs,
                                           int senderPingMs) {
    const int sender = senderPingMs < 0 ? 0 : (senderPingMs > MaxTrustedPingMs ? MaxTrustedPingMs : senderPingMs);
    const int own = ownPingMs < 0 ? 0 : ownPingMs;
    const float ahead = static_cast<float>(own + sender) / 1000.0f;
    return Vector3(x, groundHeight, z) + Vector3(velocity.x, 0.0f, velocity.y) * ahead;
}

bool SyncTransformXZ::IsSendingPosition() const { return IsRunning(_positionSync); }
bool SyncTransformXZ::IsSendingRotation() const { return IsRunning(_rotationSync); }

void SyncTransformXZ::Awake() { _hasAgent = GetComponent<engine::NavMeshAgent>(); }

void SyncTransformXZ::Start() {
    // The first estimate measures from here, not from the world origin.
    _previouslyPosition = transform().position();
    auto* manager = NetworkManager();
    if (!manager || !manager->NetworkStream()) {
        SetEnabled(false);
        return;
    }
    StartCoroutine(WaitForVisual());
}

// Awaiters are named locals: GCC 12 destroys temporaries of a co_await operand twice, which
// would release a captured handle twice.
engine::Task SyncTransformXZ::WaitForVisual() {
    engine::WaitUntil hasUnit([this] { return GetComponent<UnitBase>() != nullptr; });
    co_await hasUnit;
    engine::WaitUntil hasVisual([this] {
        UnitBase* unit = GetComponent<UnitBase>();
        // A unit that disappears meanwhile also ends the wait, which would otherwise never finish;
        // the visual then stays unset.
        return !unit || static_cast<bool>(unit->Visual);
    });
    co_await hasVisual;
    if (UnitBase* unit = GetComponent<UnitBase>()) _visualPart = unit->Visual;
}

bool SyncTransformXZ::Sends() const { return OwnerType() == _networkOwnerCheck; }

void SyncTransformXZ::Update() {
    DistanceCompareNetworkBehaviour::Update();
    const bool near = _haveTargetPeers();
    // Set before the tasks start, because their waits read these fields and the initial 0.1 is not
    // a configured period.
    _positionSyncRate = near ? DefaultAndFastSyncRatePosition.x : DefaultAndFastSyncRatePosition.y;
    _rotationSyncRate = near ? DefaultAndFastSyncRateRotation.x : DefaultAndFastSyncRateRotation.y;
    if (Sends()) {
        // The running check keeps a single task per kind, and also restarts one that ended when
        // ownership was lost and later regained.
        if (!IsRunning(_positionSync)) _positionSync = StartCoroutine(PositionSync());
        if (UseSyncRotation && !IsRunning(_rotationSync)) _rotationSync = StartCoroutine(RotationSync());
    }
    const Vector3 position = transform().position();
    const float dt = engine::Time::deltaTime();
    // A frame of zero length would divide by zero; the previous position is then left alone, so
    // that movement counts in the next measured frame. A move of 0.1 in 0.02 seconds gives 5 per
    // second.
    if (position != _previouslyPosition && dt > 0.0f) {
        _velocity = (position - _previouslyPosition) / dt;
        _previouslyPosition = position;
    }
}

void SyncTransformXZ::OnDisable() {
    StopCoroutine(_positionSync);
    StopCoroutine(_rotationSync);
    // Cleared handles read as not running, so Update can start both tasks anew once the component
    // is enabled again.
    _positionSync = {};
    _rotationSync = {};
}

// Each wait follows the current period, so the fast clock starts as soon as a unit comes near.
// The tasks end once the component is no longer this client's (a vehicle taken over by
// another player's driver), so a former owner stops talking for it.
engine::Task SyncTransformXZ::PositionSync() {
    while (Sends()) {
        SendPosition();
        // Real time is used here, so the sending pace does not follow the game clock.
        engine::WaitUntil period = replication::WaitPeriod([this] { return _positionSyncRate; }, true);
        co_await period;
    }
}

engine::Task SyncTransformXZ::RotationSync() {
    while (Sends() && UseSyncRotation) {
        SendRotation();
        engine::WaitUntil period = replication::WaitPeriod([this] { return _rotationSyncRate; }, true);
        co_await period;
    }
}

void SyncTransformXZ::SendPosition() {
    if (InstanceId() == 0) return;  // not replicated: nobody knows this id
    const Vector3 p = transform().position();
    // Without prediction both stay zero, so a change of speed alone never causes a send.
    const float vx = UsePredictionByPing ? _velocity.x : 0.0f;
    const float vz = UsePredictionByPing ? _velocity.z : 0.0f;
    const bool toAll = _positionSyncRate <= DefaultAndFastSyncRatePosition.x || !_haveTargetPeers();
    std::vector<int> targets = toAll ? std::vector<int>() : replication::DistinctPeers(TargetPeers);
    if (_lastSentPosition) {
        const SentPosition& last = *_lastSentPosition;
        const bool changed = replication::Differs(p.x, last.x) || replication::Differs(p.z, last.z) ||
                             replication::Differs(vx, last.vx) || replication::Differs(vz, last.vz);
        // A different target list sends even an unmoved position, because the new recipients may
        // not have it.
        if (!changed && targets == last.targets) return;
    }
    NetworkPackage package(backend::DeliveryIntent::Reliable, Position);
    package.SetFloat(p.x).SetFloat(p.z);
    // The receiver reads these three fields under the same flag and in the same order, after x and
    // z.
    if (UsePredictionByPing) package.SetFloat(vx).SetFloat(vz).SetInt(replication::OwnPing());
    SendNetworkPackage(package, targets);
    _lastSentPosition = SentPosition{p.x, p.z, vx, vz, std::move(targets)};
}

void SyncTransformXZ::SendRotation() {
    if (InstanceId() == 0) return;
    const float heading = transform().eulerAngles().y;
    // Measured against the last heading sent, so a slow turn still goes out once it adds up to
    // more than the threshold.
    if (_lastSentHeading && !replication::Differs(heading, *_lastSentHeading)) return;
    NetworkPackage package(backend::DeliveryIntent::Reliable, Heading);
    package.SetFloat(heading);
    SendNetworkPackage(package);
    _lastSentHeading = heading;
}

void SyncTransformXZ::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index == Position)
        ReceivePosition(package);
    else if (index == Heading)
        ReceiveHeading(package);
}

void SyncTransformXZ::ReceivePosition(NetworkPackage& package) {
    const float x = package.GetFloat();
    const float z = package.GetFloat();
    Vector2 velocity;
    int senderPing = 0;
    if (UsePredictionByPing) {
        velocity.x = package.GetFloat();
        velocity.y = package.GetFloat();
        senderPing = package.GetInt();
    }
    // Checked before anything is stored or moved, so a bad message leaves the copy as it was.
    if (!std::isfinite(x) || !std::isfinite(z) || !velocity.isFinite()) {
        engine::Log::Warning("SyncTransformXZ: dropped a position that is not a number");
        return;
    }
    // The message carries no height: y comes from the level, or from the copy's own current height
    // when there is no level.
    const Vector3 p = PredictedPosition(x, z, replication::GroundHeight(transform().position().y), velocity,
                                        replication::OwnPing(), senderPing);
    _lastRecivePosition = p;
    engine::NavMeshAgent* agent = _hasAgent.Get();
    if (agent && agent->isActiveAndEnabled() && agent->isOnNavMesh()) {
        // Read before the warp, which may lose the path, so that a new one can lead to the same
        // goal.
        const Vector3 destination = agent->destination();
        // The visual is compared with the new point before the agent moves: 3.5 away it jumps
        // there, 2 away it is left where it is.
        if (engine::GameObject* visual = _visualPart.Get();
            visual && Vector3::Distance(visual->transform().position(), p) > VisualSnapDistance)
            visual->transform().SetPosition(p);
        // The path is kept when the point lies on it; a copy that left it plans anew.
        if (!agent->WarpKeepingPath(p) || !agent->hasPath()) {
            engine::NavMeshPath path;
            if (agent->CalculatePath(destination, path)) agent->SetPath(path);
        }
    } else {
        OnPositionUpdate.Invoke(p);
    }
}

void SyncTransformXZ::ReceiveHeading(NetworkPackage& package) {
    const float heading = package.GetFloat();
    if (!std::isfinite(heading)) {
        engine::Log::Warning("SyncTransformXZ: dropped a heading that is not a number");
        return;
    }
    // The heading is an absolute angle about the vertical axis, so a copy's pitch and roll are not
    // carried over.
    _lastReciveRotation = Quaternion::AngleAxis(heading, Vector3::up);
    OnRotationUpdate.Invoke(_lastReciveRotation);
}
