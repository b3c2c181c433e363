#pragma once
// The distant-bot switch and the simplified bot. A bot template is a root with three
// children: the full-AI object (unit, brain, agent, health), the visual object and the
// simplified-bot object. While no human is near, only the simplified bot is active: it roams
// the safe zone on its own agent, gets a weapon after a while and fights other simplified bots
// by dice rolls; its health feeds the real unit's. The match owner (offline: the local client)
// runs all of it; the other clients follow the switch's and the health's messages.
#include <memory>
#include <vector>

#include "bots/AIBehaviour.h"
#include "engine/core/Task.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPath.h"
#include "network/NetworkBehaviour.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/UnitTypes.h"

class UnitBase;
class UnitsController;
class LootManager;
class LootBase;
class HealthUnitController;
class AISimpleHealth;
namespace engine {
class NavMeshAgent;
}
namespace Modules::Core {
class ModuleController;
}

class AIControlLogicByDistance : public NetworkBehaviour, public IUnitVisualHolder {
public:
    enum Message : int { FullAI = 0, SimpleAI_ = 1 };
    // Squared distance to the nearest human under which the full AI runs. The bot template
    // sets TemplateCheckingRange: 30 m, beyond the weapons' reach and the camera's view.
    static constexpr float TemplateCheckingRange = 900.0f;

    engine::Ref<engine::GameObject> Physics;
    engine::Ref<engine::GameObject> Visual;
    engine::Ref<engine::GameObject> SimpleAI;
    float CheckingRange = 10.0f;

    void SetVisual(engine::GameObject* visual) override { Visual = visual; }
    void ActiveFullAI();
    void ActiveSimpleAI();
    float DebugDst() const { return _debugDst; }

    void OnNetworkPackage(NetworkPackage& package, int index) override;
    // The switch comes from the match owner.
    bool AcceptsPackageFrom(int senderPeerId, int packageIndex) const override;

protected:
    void Start() override;
    void Update() override;

private:
    bool IsMatchOwner() const;

    engine::Ref<UnitsController> _unitsController;
    engine::Ref<::UnitBase> _unitBase;
    float _debugDst = 0.0f;
};

class AISimple : public NetworkBehaviour {
public:
    // The weapons a simplified bot may be given; the shotgun twice.
    static const std::vector<ObjectType>& WeaponTable();

    std::shared_ptr<const AIBehaviour> Behaviour;
    engine::Ref<Modules::Core::ModuleController> ModuleController;
    engine::Ref<::UnitBase> UnitBase;

    // Where the bot was when it was switched in.
    engine::Vector3 NextPoint() const { return _nextPoint; }
    void SetNextPoint(const engine::Vector3& p) { _nextPoint = p; }
    engine::Vector3 NextPointMove() const { return _nextPointMove; }
    bool NeedWeapon() const { return _needWeapon; }

    engine::Vector3 RandomNavmeshLocationWithParameters(float radius, const engine::Vector3& center);
    static engine::Vector3 CheckValidNavMeshPoint(const engine::Vector3& point, float radius);

    // The victim of one shooting turn from a first pick: stepping through the registry's list,
    // never the bot's own unit. None when the list holds no other acceptable unit.
    ::UnitBase* ChooseVictim(const std::vector<engine::Ref<::UnitBase>>& targets, int firstPick) const;

    const AIBehaviour& Tuning() const { return Behaviour ? *Behaviour : *AIBehaviour::Defaults(); }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool OwnerOrOffline() const;
    bool Acceptable(const ::UnitBase* unit) const;
    engine::Task GiveWeapon();
    engine::Task ShootSomebody();
    engine::Task MoveToNextPoint();

    engine::Vector3 _nextPoint;
    engine::Vector3 _lastPoint;
    engine::Vector3 _nextPointMove;
    bool _doDelay = false;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<LootManager> _lootManager;
    std::vector<engine::Ref<::UnitBase>> _targets;
    engine::Ref<UnitsController> _unitsController;
    bool _needWeapon = true;
    bool _started = false;
    engine::NavMeshPath _path;
};

class AISimpleHealth : public NetworkBehaviour {
public:
    enum Message : int { HealthValue = 0, Dead = 1 };

    float Health = 100.0f;
    engine::Ref<::HealthUnitController> HealthUnitController;

    void ApplyDamage(float dmg, ::UnitBase* killer);
    ::UnitBase* LastKiller() const { return _lastKiller.Get(); }
    bool IsDead() const { return _dead; }
    // Entering simplified mode: the simplified health starts from the unit's.
    void TakeHealthFromUnit();
    // Leaving it: the unit gets the simplified health back.
    void GiveHealthToUnit();

    void OnNetworkPackage(NetworkPackage& package, int index) override;
    bool AcceptsPackageFrom(int senderPeerId, int packageIndex) const override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool OwnerOrOffline() const;
    engine::Task InDangerArea();

    bool _dead = false;
    engine::Ref<::UnitBase> _lastKiller;
    bool _inDangerAreaCheck = false;
};
