#pragma once
// The brain of one bot. Only the client whose copy IsMine decides: it senses units and loot
// through its trigger volume, roams toward points of the safe zone, walks to the weapon,
// ammunition and health pickups it needs, and fights the visible units it senses. It moves
// the bot only by giving the unit's navigation agent a path and makes it shoot only by setting
// the aim point of the active weapon; the other copies apply the path and aim points the
// deciding copy sends them (kinds 0, 1, 2).
#include <memory>
#include <vector>

#include "bots/AIBehaviour.h"
#include "engine/core/Task.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPath.h"
#include "units/hooks/UnitHooks.h"
#include "units/replication/DistanceCompareNetworkBehaviour.h"

class UnitBase;
class UnitsController;
class LootBase;
class ModuleLoot;
class AmmoLoot;
class HealthLoot;
class ArmorLoot;
namespace engine {
class Collider;
class NavMeshAgent;
}  // namespace engine
namespace Modules::Core {
class Module;
class ModuleController;
}  // namespace Modules::Core

class AIBrain : public DistanceCompareNetworkBehaviour, public IUnitBrain {
public:
    enum Message : int { Aim = 0, Path = 1, ClearAim = 2 };

    bool TurnOn = false;
    bool Controllable = false;
    std::vector<std::shared_ptr<const AIBehaviour>> Behaviours;
    std::shared_ptr<const AIBehaviour> Behaviour;
    engine::Ref<Modules::Core::ModuleController> ModuleController;
    engine::Ref<::UnitBase> UnitBase;

    engine::Vector3 NextPoint() const { return _nextPoint; }
    void SetNextPoint(const engine::Vector3& point) override { _nextPoint = point; }
    void SetControllable(bool controllable) override { Controllable = controllable; }

    // The tuning in use; a brain whose template gave none uses a new asset's values.
    const AIBehaviour& Tuning() const { return Behaviour ? *Behaviour : *AIBehaviour::Defaults(); }

    void OnNetworkPackage(NetworkPackage& package, int index) override;

    engine::Vector3 RandomNavmeshLocationWithParameters(float radius, const engine::Vector3& center);
    static engine::Vector3 CheckValidNavMeshPoint(const engine::Vector3& point, float radius);

    // Attack steps.
    void SetTarget(float pursuitRange);
    void InAttack();
    void InAttackFly();
    engine::Vector3 InAttackCalculatePosition(const engine::Vector3& curTrPos) const;
    static engine::Vector3 ClampTargetPosInCircle(const engine::Vector3& newLocation, const engine::Vector3& areaCenter,
                                                  float areaRadius);
    // Kept for designers' scripts; the decision step does not call them.
    void RunAway();
    void PickUpLootWhileWalking();

    // Read by tests and tools.
    ::UnitBase* CurrentTarget() const { return _currentTarget.Get(); }
    const std::vector<engine::Ref<::UnitBase>>& TargetsSorted() const { return _targetsSorted; }
    const std::vector<engine::Ref<::UnitBase>>& TargetsInRange() const { return _targetsInRange; }
    bool InAttackState() const { return _inAttack; }
    bool NeedWeapon() const { return _needWeapon; }
    bool NeedHealth() const { return _needHealth; }
    bool NeedBullets() const { return _needBullets; }
    bool Fire() const { return _fire; }
    bool FiringCor() const { return _firingCor; }
    float TimeInRunning() const { return _timeInRunning; }
    bool WallDetected() const { return _wallDetected; }
    float Angle() const { return _angle; }
    float Dst() const { return _dst; }
    engine::Vector3 LastPoint() const { return _lastPoint; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void FakePlayer();
    void PathStep();
    void Sense(engine::Collider& other, bool entered);
    void SeekWeapon();
    void SeekBullets();
    void SeekHealth();
    void ResetTasks();
    void OwnerChanged();
    Modules::Core::Module* ActiveModule() const;
    void SetAim(const engine::Vector3& point);
    void SendAim();
    static bool HasActiveWeapon(const ::UnitBase& unit);
    static bool IsVisible(const ::UnitBase& unit);
    static bool IsDeadOrDying(const ::UnitBase& unit);
    int AttackAngle();

    engine::Task MoveToNextPoint();
    engine::Task SortLoots();
    engine::Task SortTargets();
    engine::Task UpdateTargetPos();
    engine::Task ChangeAngleAndDistance();
    engine::Task FireRhythm();
    engine::Task CheckWalls();
    engine::Task ShowPeace(std::string type, float chance, float timeDelay);

    engine::Vector3 _nextPoint;
    engine::Vector3 _lastPoint;
    bool _doDelay = false;
    bool _doSortTargets = false;
    bool _doSortLoots = false;
    bool _doChangeDistanceAndAngle = false;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<UnitsController> _unitsController;
    std::vector<engine::Ref<ModuleLoot>> _modulesSorted;
    std::vector<engine::Ref<AmmoLoot>> _ammoSorted;
    std::vector<engine::Ref<HealthLoot>> _healthSorted;
    std::vector<engine::Ref<ArmorLoot>> _armorSorted;
    std::vector<engine::Ref<ModuleLoot>> _modulesInRange;
    std::vector<engine::Ref<AmmoLoot>> _ammoInRange;
    std::vector<engine::Ref<HealthLoot>> _healthInRange;
    std::vector<engine::Ref<ArmorLoot>> _armorInRange;
    std::vector<engine::Ref<::UnitBase>> _targetsSorted;
    std::vector<engine::Ref<::UnitBase>> _targetsInRange;
    std::vector<engine::Ref<LootBase>> _flyingUnitLoots;
    std::vector<engine::Ref<LootBase>> _flyingUnitLootsInRange;
    engine::Ref<::UnitBase> _currentTarget;
    engine::Ref<::UnitBase> _closestTarget;
    engine::Vector3 _curTargetAimPos;
    engine::Vector3 _curTargetAimFwd;
    float _timeInRunning = 0.0f;
    bool _needWeapon = true;
    bool _runAway = false;
    bool _needBullets = false;
    bool _inAttack = false;
    bool _needHealth = false;
    bool _needArmor = false;
    float _angle = 0.0f;
    float _dst = 1.0f;
    float _aim = 3.0f;
    bool _updateTargetPos = false;
    bool _showPeace = false;
    bool _checkingWall = false;
    bool _wallDetected = false;
    bool _firingCor = false;
    bool _fire = true;

    engine::TaskHandle _firingTask{};
    engine::Ref<engine::Collider> _trigger;
    engine::NavMeshPath _path;
    bool _ownerHandlerAdded = false;
};
