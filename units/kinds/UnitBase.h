#pragma once
// The base of every controllable body in a match: the local player's character, another
// player's character, a bot, and the vehicle a character drives. Each frame it takes its
// stick input, moves either along its navigation agent's path (the agent simulates, the unit
// springs after it) or by its physics body, turns, and keeps its speed factors, its floating
// name label and its driver/vehicle link. The kinds fill the four motion steps.
//
// Heading convention (the view looks at the island from a corner): a stick is turned by -45
// degrees about the world up axis on its way into the world, so aim stick (1, 0) faces
// (0.7071, 0, 0.7071).
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "units/hooks/UnitHooks.h"
#include "units/kinds/UnitTypes.h"
#include "units/replication/DistanceCompareNetworkBehaviour.h"
#include "units/visual/TextLabel.h"

namespace engine {
class AudioSource;
class NavMeshAgent;
class Rigidbody;
}  // namespace engine

class UnitBase : public DistanceCompareNetworkBehaviour {
public:
    // Set on the unit template.
    float RotationSpeed = 1.0f;
    // The current speed: the template value becomes RefSpeed at start; the kinds recompute it.
    float Speed = 1.0f;
    // Turn by the aim stick instead of by the movement direction.
    bool UseStickForRotation = false;
    HookRef<IWeaponSlot> ModuleController;
    engine::Ref<engine::GameObject> Visual;
    engine::Ref<TextLabel> NickNameText;

    // Input state: written by the input copy (local player) or the input synchronisation
    // (another player). InputDir is the move stick as (x, 0, y); InputMoveDir a world point
    // (navigation units) or a direction (physics units); InputRotationDir the aim direction.
    engine::Vector3 InputRotationDir;
    engine::Vector3 InputMoveDir;
    engine::Vector3 InputDir;
    engine::Vector2 PositionStickAxis;
    engine::Vector2 RotationStickAxis;

    // Product of the shooting and the collision slow-down factors.
    float SpeedMulriplier = 1.0f;
    std::string PlayerName;
    // For a vehicle: the character driving it.
    engine::Ref<UnitBase> Driver;

    ObjectType GetObjectType() const { return _objectType; }
    void SetObjectType(ObjectType type) { _objectType = type; }

    IUnitHealth* Health() const { return _health.Get(); }
    engine::NavMeshAgent* Agent() const { return _agent.Get(); }
    engine::Rigidbody* Rb() const { return _rb.Get(); }
    IUnitBrain* AIBrain() const { return _aiBrain.Get(); }
    engine::Vector3 Velocity() const { return _velocity; }
    UnitOwner IsPlayer() const { return _isPlayer; }
    void SetIsPlayer(UnitOwner owner) { _isPlayer = owner; }
    engine::Vector3 TargetPosition() const { return _targetPosition; }
    void SetTargetPosition(const engine::Vector3& p) { _targetPosition = p; }
    float RefSpeed() const { return _refSpeed; }
    void SetRefSpeed(float speed) { _refSpeed = speed; }
    // The unit's audio source; one with full 3D blend is added (and logged) when it has none.
    engine::AudioSource* SourceOfAudio();
    void SetSourceOfAudio(engine::AudioSource* source);
    // Shooting (0.5..1) and collision (0.45..1) slow-down factors.
    float ShootingSpeedFactor() const { return _newSpeed; }
    float CollisionSpeedFactor() const { return _newSpeed2; }

    // Shows the name label for 3 s.
    void ShowNickname();
    // The label step: visibility after health changes, name choice, text, fade, enabled.
    void UpdateNickName();
    // A navigation target for scene-bound use; logs a call trace.
    void SetTarget(const engine::Vector3& target);
    // On a vehicle, when a character gets in or out.
    void SetDriver(UnitBase* driver);
    void RemoveDriver();
    // A destructible prop smashed by this unit, or a prop's debris part hit by it.
    void OnBuildingDamage();
    void OnBuildingPartsDamage(float weight);
    // Logs "Trace: " and the calling functions from the third frame on, joined by " >> ".
    static void Tracer();

    // Critically damped spring steps: v := (v - (c - t) w^2 dt) / (1 + w dt)^2, result c + v dt.
    // The rotation form springs the 4-vector toward the nearer of t and -t and renormalises.
    static float SpringStep(float current, float target, float& velocity, float omega, float dt);
    static engine::Vector2 SpringStep(engine::Vector2 current, engine::Vector2 target, engine::Vector2& velocity,
                                      float omega, float dt);
    static engine::Vector3 SpringStep(const engine::Vector3& current, const engine::Vector3& target,
                                      engine::Vector3& velocity, float omega, float dt);
    static engine::Vector4 SpringStep(const engine::Vector4& current, const engine::Vector4& target,
                                      engine::Vector4& velocity, float omega, float dt);
    static engine::Quaternion SpringStep(const engine::Quaternion& current, const engine::Quaternion& target,
                                         engine::Vector4& velocity, float omega, float dt);

    // The rotation the aim stick asks for: a yaw facing the stick's direction in the world.
    static engine::Quaternion AimRotation(engine::Vector2 aimAxis);

    void OnNetworkPackage(NetworkPackage& package, int index) override;
    // The unit's frame.
    void Update() override;

    using NetworkBehaviour::Equals;
    // Same engine object.
    bool Equals(const UnitBase* obj) const { return obj && obj == this; }

    virtual void SetupNavMesh();

protected:
    void Awake() override;
    void Start() override;

    virtual void SlowDownSpeedWhenShooting();
    // One navigation-path step.
    virtual void CalculateRotationAndPosition(const engine::Quaternion& rot) = 0;
    virtual void CalculateRotation(const engine::Quaternion& rot) = 0;
    // Move toward _currentWaypoint.
    virtual void CalculatePosition() = 0;
    // Physics move.
    virtual void CalculatePosition(engine::Vector3 moveDir) = 0;

    // Writes that refuse non-finite values, so a degenerate step cannot poison the transform.
    void PlaceAt(const engine::Vector3& position);
    void TurnTo(const engine::Quaternion& rotation);
    // A look rotation along d (about `up`) into rot; false and rot untouched for a zero d.
    static bool LookAlong(const engine::Vector3& d, const engine::Vector3& up, engine::Quaternion& rot);
    // The 0.1 m ray of the physics steps: the direction reflected on a trigger that has a
    // navigation obstacle below it, else unchanged.
    engine::Vector3 DeflectOffObstacles(const engine::Vector3& moveDir) const;

    ObjectType _objectType = ObjectType::Null;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<engine::AudioSource> _audioSource;
    HookRef<IUnitHealth> _health;
    HookRef<IUnitBrain> _aiBrain;
    UnitOwner _isPlayer = UnitOwner::Player;
    engine::Vector3 _targetPosition;
    engine::Vector3 _currentWaypoint;
    engine::Vector3 _vposition;
    engine::Vector4 _vrotation;
    engine::Quaternion _refRotation = engine::Quaternion::identity;
    engine::Vector3 _previouslyPosition;
    engine::Vector3 _velocity;
    float _nicknameTime = 0.0f;
    float _syncHealth = 100.0f;
    float _newSpeed = 1.0f;
    float _newSpeed2 = 1.0f;
    engine::Vector3 _target;
    float _refSpeed = 0.0f;
    engine::Vector3 _moveDirLerp;
    engine::Vector3 _moveDirRef;
    std::vector<engine::Ref<NetworkBehaviour>> _syncBehaviours;

private:
    void CopyPlayerInput();
    void EstimateVelocity();
    void NavigationMove();
    void PhysicsMove();
    void ChooseName();
};
