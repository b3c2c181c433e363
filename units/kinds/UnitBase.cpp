/*
 * Drives a unit's frame and the state that outlives it: the name label, the navigation target, the
 * driver link and the collision slow-down. Update first refreshes the input or the velocity
 * estimate, then moves the unit along its navigation path or as a physics body, and last works out
 * the speed multiplier. The base picks the heading and the smoothed direction and passes them to
 * the Calculate methods, which the unit kinds override. Health, weapon slot, brain, registry and
 * hooks are optional, so they are tested before use. Entering a vehicle copies the driver's role,
 * network ownership and kill count onto it.
 */
#include "units/kinds/UnitBase.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Spring.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RichTextMarkup.h"
#include "foundation/GameControllers.h"
#include "network/NetworkManager.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/UnitRoot.h"
#include "units/registry/UnitsController.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

UnitsController* Registry() {
    // Null while there is no hub or the hub holds no registry, so callers test the result.
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->UnitsController.Get() : nullptr;
}

// "module::Function(args)+0x1f" out of a backtrace line, demangled when possible.
std::string FrameName(const char* symbol) {
    std::string s(symbol);
    const auto open = s.find('(');
    const auto plus = s.find('+', open == std::string::npos ? 0 : open);
    // A line without a bracketed name, such as "game(+0x1f)", has its plus sign right after the
    // bracket; there is nothing to demangle, so the whole line is returned.
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return s;
    const std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    // The demangler allocates its result, hence the free below; on failure it returns null, which
    // free accepts, and the mangled name is used.
    char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace

// ---------------------------------------------------------------- spring steps

float UnitBase::SpringStep(float current, float target, float& velocity, float omega, float dt) {
    // The velocity is read and written back, so each smoothed value needs a velocity of its own,
    // kept from frame to frame.
    return engine::Spring::Step(current, target, velocity, omega, dt);
}
Vector2 UnitBase::SpringStep(Vector2 current, Vector2 target, Vector2& velocity, float omega, float dt) {
    return engine::Spring::Step(current, target, velocity, omega, dt);
}
Vector3 UnitBase::SpringStep(const Vector3& current, const Vector3& target, Vector3& velocity, float omega, float dt) {
    return engine::Spring::Step(current, target, velocity, omega, dt);
}
Vector4 UnitBase::SpringStep(const Vector4& current, const Vector4& target, Vector4& velocity, float omega, float dt) {
    return engine::Spring::Step(current, target, velocity, omega, dt);
}
Quaternion UnitBase::SpringStep(const Quaternion& current, const Quaternion& target, Vector4& velocity, float omega,
                                float dt) {
    return engine::Spring::Step(current, target, velocity, omega, dt);
}

// Stick up (0, 1) gives 45 - 90 = -45 degrees, stick right (1, 0) gives 45 - 0 = 45. A zero axis
// would also give 45, a heading nobody chose, so callers check the stick's magnitude first.
Quaternion UnitBase::AimRotation(Vector2 aimAxis) {
    // The stick's world direction is Ry(-45) * (x, 0, y), whose heading is 45 - atan2(y, x).
    const float heading = 45.0f - std::atan2(aimAxis.y, aimAxis.x) * engine::Mathf::Rad2Deg;
    return Quaternion::AngleAxis(heading, Vector3::up);
}

// ---------------------------------------------------------------- creation and start

void UnitBase::Awake() {
    _refRotation = transform().rotation();
    _aiBrain = HookRef<IUnitBrain>::Find(gameObject());
    _agent = GetComponent<engine::NavMeshAgent>();
    _rb = GetComponent<engine::Rigidbody>();
    _health = HookRef<IUnitHealth>::Find(gameObject());
}

void UnitBase::SetupNavMesh() {
    if (engine::Rigidbody* rb = _rb.Get()) {
        // Contacts must not spin the body: the heading comes from TurnTo and the rotation methods.
        rb->SetFreezeRotation(true);
        _refSpeed = Speed;
    }
    if (engine::NavMeshAgent* agent = _agent.Get()) {
        // The agent only plans and simulates; with both updates off it does not write the
        // transform, which the unit's own movement code does instead.
        agent->SetUpdatePosition(false);
        agent->SetUpdateRotation(false);
        agent->SetSpeed(Speed * 0.5f);
        _refSpeed = Speed;
    }
}

void UnitBase::Start() {
    SetupNavMesh();
    _syncBehaviours.clear();
    // Inactive children are included. SetDriver walks this list to hand over network ownership, so
    // a behaviour added under the root after this point is not in it.
    for (NetworkBehaviour* b : UnitRootOf(transform()).gameObject().GetComponentsInChildren<NetworkBehaviour>(true))
        _syncBehaviours.emplace_back(b);
}

engine::AudioSource* UnitBase::SourceOfAudio() {
    // The source is created on first use and kept, so the log line and the new component come once
    // as long as that source lives. A blend of 1 makes it fully positional.
    if (!_audioSource) {
        engine::Log::Info(gameObject().name() + " not has AudioSource , i add it :)");
        engine::AudioSource* source = gameObject().AddComponent<engine::AudioSource>();
        source->SetSpatialBlend(1.0f);
        _audioSource = source;
    }
    return _audioSource.Get();
}

void UnitBase::SetSourceOfAudio(engine::AudioSource* source) { _audioSource = source; }

// ---------------------------------------------------------------- the frame

void UnitBase::Update() {
    UpdateNickName();
    DistanceCompareNetworkBehaviour::Update();
    // Input and velocity are refreshed before the move, which would otherwise act on the previous
    // frame's values.
    if (_isPlayer == UnitOwner::Player) CopyPlayerInput();
    if (_isPlayer == UnitOwner::Bot) EstimateVelocity();
    engine::NavMeshAgent* agent = _agent.Get();
    if (agent && agent->isActiveAndEnabled())
        NavigationMove();
    else
        PhysicsMove();
    SlowDownSpeedWhenShooting();
    // The collision slow-down heals by 1 per second up to 1: after a drop to 0.5 full speed is
    // back in half a second. The lower bound of 0.45 keeps heavy hits from stopping the unit.
    _newSpeed2 = engine::Mathf::Clamp(_newSpeed2 + engine::Time::deltaTime(), 0.45f, 1.0f);
    // Worked out after the move, so code that reads it during the move sees last frame's value.
    // With 0.45 from collisions and 0.5 from shooting it comes to 0.225.
    SpeedMulriplier = _newSpeed2 * _newSpeed;
}

void UnitBase::CopyPlayerInput() {
    const std::optional<bool> finished = UnitHooks::Current().EndGameFinished();
    InputController* input = InputController::Instance();
    // A missing end-of-match manager counts like a finished match: the input is zeroed rather than
    // left alone, so that the last stick position does not keep driving the unit.
    if (!finished || *finished || !input) {
        InputRotationDir = InputMoveDir = InputDir = Vector3::zero;
        PositionStickAxis = RotationStickAxis = Vector2::zero;
        return;
    }
    InputRotationDir = input->RotationDir;
    InputMoveDir = input->MoveDir;
    InputDir = input->InputDir;
    PositionStickAxis = input->PositionStick ? input->PositionStick->Axis : Vector2::zero;
    RotationStickAxis = input->RotationStick ? input->RotationStick->Axis : Vector2::zero;
}

void UnitBase::EstimateVelocity() {
    const Vector3 position = transform().position();
    const float dt = engine::Time::deltaTime();
    // A paused frame (time scale 0) has no velocity to tell; keep the last estimate.
    if (position == _previouslyPosition || dt <= 0.0f) return;
    // Moving 0.1 m in 0.02 s gives 5 m/s. The difference has to be taken before the stored
    // position is overwritten.
    _velocity = (position - _previouslyPosition) / dt;
    _previouslyPosition = position;
    _velocity.y = 0.0f;
}

// Needs an agent; Update checks that before the call.
void UnitBase::NavigationMove() {
    engine::NavMeshAgent* agent = _agent.Get();
    // Set anew each frame, so a change of Speed or of the tutorial flag takes effect at once.
    agent->SetSpeed(UnitHooks::Current().IsWatchingTutorials() ? 0.0f : Speed * 0.5f);
    const auto& corners = agent->path().corners();
    // Without a path the unit neither turns nor moves this frame.
    if (corners.empty()) return;
    _currentWaypoint = corners.front();
    const Vector3 position = transform().position();
    // The waypoint is brought to the unit's own height, which keeps the heading level on slopes.
    const Vector3 d = (Vector3(_currentWaypoint.x, position.y, _currentWaypoint.z) - position).normalized();
    const Vector3 up = transform().up();
    Quaternion rot = transform().rotation();
    IWeaponSlot* slot = ModuleController.Get();
    if (UseStickForRotation) {
        // The order matters: the move stick proposes a heading and a pushed aim stick replaces it.
        // With both at rest the current rotation stays.
        if (InputDir.magnitude() > 0.1f) LookAlong(d, up, rot);
        if (RotationStickAxis.magnitude() > 0.1f) rot = AimRotation(RotationStickAxis);
    } else if (slot && dynamic_cast<const CharacterUnit*>(this)) {
        // A normalized velocity has length 0 or 1, so this only asks whether the agent moves at
        // all. A walking character faces its path, an attacking one its module's target; attacking
        // without an active module keeps the current rotation.
        if (agent->velocity().normalized().magnitude() > 0.1f && !slot->IsAttacking()) LookAlong(d, up, rot);
        if (slot->IsAttacking() && slot->HasActiveModule()) LookAlong(slot->ActiveModuleTargeted() - position, up, rot);
    } else {
        LookAlong(d, up, rot);
    }
    CalculateRotationAndPosition(rot);
}

void UnitBase::PhysicsMove() {
    engine::Rigidbody* rb = _rb.Get();
    // Only a dynamic body under gravity is moved here; SetDriver clears the kinematic flag, which
    // lets a vehicle pass this test.
    if (!rb || !rb->useGravity() || rb->isKinematic()) return;
    const float dt = engine::Time::deltaTime();
    // A fully pushed stick gives a direction of length 1.5, so the target is 1.5 / 2.5 = 0.6 of
    // Speed: 3 for a Speed of 5.
    const Vector3 m = InputMoveDir / 2.5f * Speed;
    _moveDirLerp = SpringStep(_moveDirLerp, m, _moveDirRef, 15.0f, dt);
    Quaternion rot = transform().rotation();
    // The position follows the smoothed direction, while the heading below uses the raw one and
    // reacts without that lag.
    CalculatePosition(_moveDirLerp);
    if (UseStickForRotation) {
        if (InputDir.magnitude() > 0.1f) LookAlong(m, Vector3::up, rot);
        if (RotationStickAxis.magnitude() > 0.1f) LookAlong(InputRotationDir, Vector3::up, rot);
    } else {
        LookAlong(m, Vector3::up, rot);
    }
    CalculateRotation(rot);
}

void UnitBase::SlowDownSpeedWhenShooting() {
    IWeaponSlot* slot = ModuleController.Get();
    if (!slot || !slot->HasActiveModule()) return;
    // The module may only be asked while there is an active one, hence the return above. At 2 per
    // second the factor falls from 1 to 0.5 in a quarter of a second of attacking and recovers as
    // fast.
    const float s = slot->ActiveModuleOnAttackNow() ? -1.0f : 1.0f;
    _newSpeed = engine::Mathf::Clamp(_newSpeed + 2.0f * engine::Time::deltaTime() * s, 0.5f, 1.0f);
}

// ---------------------------------------------------------------- helpers for the kinds

void UnitBase::PlaceAt(const Vector3& position) {
    // A NaN or infinite position is dropped and the unit stays where it was; TurnTo does the same
    // for rotations.
    if (position.isFinite()) transform().SetPosition(position);
}

void UnitBase::TurnTo(const Quaternion& rotation) {
    if (rotation.isFinite()) transform().SetRotation(rotation);
}

bool UnitBase::LookAlong(const Vector3& d, const Vector3& up, Quaternion& rot) {
    // A zero direction has no heading. On false, rot is left untouched, so callers pass in the
    // current rotation and can ignore the result.
    if (!d.isFinite() || d.normalized() == Vector3::zero) return false;
    rot = Quaternion::LookRotation(d, up);
    return true;
}

Vector3 UnitBase::DeflectOffObstacles(const Vector3& moveDir) const {
    if (!moveDir.isFinite() || moveDir.normalized() == Vector3::zero) return moveDir;
    engine::RaycastHit hit;
    const Vector3 origin = transform().position() + Vector3(0.0f, 0.2f, 0.0f);
    // The ray starts 0.2 above the unit's origin and reaches 0.1 ahead. Triggers have to be
    // included explicitly, because only trigger colliders with a navigation obstacle on or below
    // their object deflect the move.
    if (!engine::Physics::Raycast(origin, moveDir, hit, 0.1f, engine::Physics::DefaultRaycastLayers,
                                  engine::QueryTriggerInteraction::Collide))
        return moveDir;
    if (!hit.collider || !hit.collider->isTrigger()) return moveDir;
    if (!hit.collider->gameObject().GetComponentInChildren<engine::NavMeshObstacle>(true)) return moveDir;
    // Mirrors the move and keeps its length: (1, 0, 1) against a normal of (-1, 0, 0) becomes (-1,
    // 0, 1).
    return Vector3::Reflect(moveDir, hit.normal);
}

// ---------------------------------------------------------------- name label

void UnitBase::ShowNickname() { _nicknameTime = 3.0f; }

void UnitBase::UpdateNickName() {
    _nicknameTime = engine::Mathf::Max(0.0f, _nicknameTime - engine::Time::deltaTime());
    if (IUnitHealth* health = Health()) {
        const float current = health->CurrentHealth();
        // The stored health changes only when the label is triggered, so small losses add up: with
        // steps of 0.04 the third one, at 0.12, shows the name.
        if (std::fabs(_syncHealth - current) > 0.1f) {
            _nicknameTime = 3.0f;
            _syncHealth = current;
        }
    }
    // Runs again each frame until a name is found, so ChooseName may simply leave it empty when
    // its source is not ready.
    if (PlayerName.empty()) ChooseName();
    TextLabel* label = NickNameText.Get();
    if (!label) return;
    // A player's name is the player's own text, never markup.
    if (!PlayerName.empty()) {
        std::string shown = engine::ui::EscapeRichText(PlayerName);
        if (label->text() != shown) label->SetText(std::move(shown));
    }
    if (_isPlayer != UnitOwner::Player) {
        engine::Color c = label->color();
        // Clamping the remaining seconds to 0..1 keeps the label opaque for the first two of its
        // three seconds and fades it during the last.
        c.a = engine::Mathf::Clamp01(_nicknameTime);
        label->SetColor(c);
    }
    const bool shown = gameObject().activeInHierarchy();
    if (shown && !label->enabled())
        label->SetEnabled(true);
    else if (!shown && label->enabled())
        label->SetEnabled(false);
}

void UnitBase::ChooseName() {
    UnitHooks& hooks = UnitHooks::Current();
    auto botName = [&]() -> std::string {
        if (!hooks.TakeBotName) return {};
        return hooks.TakeBotName().value_or(std::string());
    };
    if (IsNetworkMatch()) {
        if (_isPlayer == UnitOwner::Enemy || _isPlayer == UnitOwner::Player) {
            if (NetworkOwner()) PlayerName = NetworkOwner()->DisplayName();
        } else if (_isPlayer == UnitOwner::Bot) {
            auto* manager = NetworkManager();
            // Only the match owner draws bot names; the other clients wait for its package, or
            // each would show a different name for the same bot.
            if (!manager || !manager->IsMatchOwner()) return;
            PlayerName = botName();
            if (PlayerName.empty()) return;
            TextLabel* label = NickNameText.Get();
            if (!label || label->text() != engine::ui::EscapeRichText(PlayerName)) {
                NetworkPackage package(backend::DeliveryIntent::Reliable, 0);
                package.SetString(PlayerName);
                SendNetworkPackage(package);
            }
        }
        return;
    }
    if (_isPlayer == UnitOwner::Player) {
        std::optional<std::string> account = hooks.AccountDisplayName ? hooks.AccountDisplayName() : std::nullopt;
        // The placeholder is not empty, so it ends the search: the account is not asked again.
        PlayerName = account ? *account : std::string("GSM Not Loaded");
    } else if (_isPlayer == UnitOwner::Enemy || _isPlayer == UnitOwner::Bot) {
        PlayerName = botName();
    }
}

void UnitBase::OnNetworkPackage(NetworkPackage& package, int index) {
    // Index 0 carries the bot name sent by ChooseName; other indexes are ignored here.
    if (index == 0) PlayerName = package.GetString();
}

// ---------------------------------------------------------------- navigation target

void UnitBase::SetTarget(const Vector3& target) {
    engine::Log::Info("SetTarget " + gameObject().name());
    Tracer();
    _target = target;
    engine::NavMeshAgent* agent = _agent.Get();
    if (!agent || !agent->isOnNavMesh()) return;
    engine::NavMeshHit hit;
    // A point further than 0.1 from the mesh leaves the previous target position in force. A point
    // on the mesh without a complete path turns into the unit's own position, so it stays put
    // instead of walking part of the way.
    if (engine::NavMesh::SamplePosition(target, hit, 0.1f, engine::NavMesh::AllAreas)) {
        engine::NavMeshPath path;
        agent->CalculatePath(hit.position, path);
        _targetPosition =
            path.status() == engine::NavMeshPathStatus::PathComplete ? hit.position : transform().position();
    }
    // An unchanged destination ends here, so repeated calls with the same target neither replan
    // nor send packages.
    if (target == Vector3::zero || agent->destination() == _targetPosition) return;
    if (!agent->isActiveAndEnabled() || !agent->isOnNavMesh()) return;
    agent->SetDestination(_targetPosition);
    auto* manager = NetworkManager();
    if (IsNetworkMatch() && manager && manager->IsMatchOwner() && _haveTargetPeers()) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, 2);
        package.SetVector3(_targetPosition);
        SendNetworkPackage(package, TargetPeers);
    }
}

void UnitBase::Tracer() {
    void* frames[48];
    const int n = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, n);
    std::string trace;
    // Skips the first two frames, normally this method and its caller. The symbol array may be
    // null when memory runs out, and it is one block, so a single free releases it with its
    // strings.
    for (int i = 2; symbols && i < n; ++i) {
        if (!trace.empty()) trace += " >> ";
        trace += FrameName(symbols[i]);
    }
    std::free(symbols);
    engine::Log::Info("Trace: " + trace);
}

// ---------------------------------------------------------------- driver and vehicle

void UnitBase::SetDriver(UnitBase* driver) {
    if (!driver) return;
    IWeaponSlot* slot = ModuleController.Get();
    IWeaponSlot* driverSlot = driver->ModuleController.Get();
    // Kills carry over: a driver with 3 starts the vehicle at 3, and after 2 more RemoveDriver
    // hands back 5.
    if (slot && driverSlot) slot->SetDestroyedEnemiesCount(driverSlot->DestroyedEnemiesCount());
    UnitRootOf(driver->transform()).gameObject().SetActive(false);

    // The role must be copied first: the input release, the registry call and the label update
    // below all depend on it.
    _isPlayer = driver->IsPlayer();
    if (UnitsController* registry = Registry()) {
        if (_isPlayer == UnitOwner::Player) {
            if (InputController* input = InputController::Instance()) {
                input->IsCharacter = false;
                input->Character.Reset();
            }
        }
        registry->EnterVehicle(*this, *driver, _isPlayer);
    }

    for (const engine::Ref<NetworkBehaviour>& b : _syncBehaviours) {
        if (!b) continue;
        b->SetOwnerType(driver->OwnerType());
        b->SetNetworkOwner(driver->NetworkOwner());
    }
    if (slot) slot->SetControllable(true);
    if (IUnitBrain* brain = AIBrain()) brain->SetControllable(true);
    Driver = driver;
    if (engine::Rigidbody* rb = _rb.Get()) rb->SetIsKinematic(false);
    UpdateNickName();
}

void UnitBase::RemoveDriver() {
    UnitBase* driver = Driver.Get();
    if (!driver) return;
    const Vector3 here = transform().position();
    // The driver is moved while its root is still inactive, so it reappears at the vehicle and not
    // where it got in. Its weapon slot is placed separately.
    driver->transform().SetPosition(here);
    IWeaponSlot* driverSlot = driver->ModuleController.Get();
    if (driverSlot) driver->ModuleController.component()->transform().SetPosition(here);
    if (IWeaponSlot* slot = ModuleController.Get(); slot && driverSlot)
        driverSlot->SetDestroyedEnemiesCount(slot->DestroyedEnemiesCount());

    if (UnitsController* registry = Registry()) registry->ExitVehicle(*this, *driver);
    UnitRootOf(driver->transform()).gameObject().SetActive(true);
    Driver.Reset();
}

// ---------------------------------------------------------------- collision slow-down

void UnitBase::OnBuildingDamage() {
    // An assignment, so repeated hits do not add up; they only restart the recovery.
    _newSpeed2 = 0.5f;
    if (_isPlayer == UnitOwner::Player) UnitHooks::Current().Shake(1.0f, 1.0f, 0.2f, 0.5f);
}

void UnitBase::OnBuildingPartsDamage(float weight) {
    const float w = weight / 1000.0f;
    // These hits do add up: a weight of 200 takes off 0.2. The value may fall below 0.45 here,
    // until the clamp in Update lifts it again.
    _newSpeed2 -= w;
    if (_isPlayer == UnitOwner::Player) UnitHooks::Current().Shake(w * 0.5f, w, 0.25f, 0.75f);
}
