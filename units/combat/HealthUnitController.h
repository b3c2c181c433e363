#pragma once
// The health of a unit (one beside each UnitBase): armour first, floating damage numbers,
// the red-zone tick, and the death of the unit. Every client that sees a hit calls
// ApplyDamage; only the client that owns the unit applies it and replicates the result, and
// healing follows the same rule.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "units/combat/HealthBase.h"

namespace engine {
class Collider;
class NavMeshAgent;
}  // namespace engine
namespace Modules::Core {
class ModuleController;
}
class UnitsController;

class HealthUnitController : public HealthBase {
public:
    // What a damage or healing number shows.
    struct DamageNumber {
        engine::Color Color;
        int FontSize = 20;
        std::string Text;
    };

    // While set, a sphere collider of the unit is 1.5 times its starting radius.
    bool ShieldMode() const { return _shieldMode; }
    void SetShieldMode(bool value) { _shieldMode = value; }
    std::vector<engine::Ref<engine::GameObject>> PartsToDestroy;
    engine::Ref<engine::GameObject> DustParticles;
    const engine::Template* Explosion = nullptr;
    engine::Ref<engine::GameObject> Fire;  // not used
    const engine::Template* DamageText = nullptr;
    engine::Ref<engine::GameObject> Shadow;
    const engine::Template* Loot = nullptr;  // not used

    // With the hit point.
    engine::Event<const engine::Vector3&> OnHealthDamage;
    engine::Event<const engine::Vector3&> OnArmorDamage;
    engine::EventList<> OnUnitDestroyed;
    // Raised on every client that detects a hit, owner or not.
    engine::Event<> OnApplyDamageNoNetwork;

    const std::vector<std::function<void(engine::Vector3)>>& DamageListeners() const { return _damageListeners; }
    int DamageListenersCount() const { return static_cast<int>(_damageListeners.size()); }

    void ApplyDamage(const engine::Vector3& hitPoint, float dmg, bool ignoreShield, UnitBase* killer,
                     bool isCrit) override;
    void ApplyHealing(float heal) override;
    void Dead(UnitBase* killer) override;
    // A driven vehicle dies with no killer, which also sets its driver down.
    void Exit();

    void OnNetworkPackage(NetworkPackage& package, int index) override;

    UnitBase* Unit() const { return _unitBase.Get(); }
    // Whether the death sequence has run.
    bool IsDestroyed() const { return _isDestroyed; }

    // The number for a hit (armour: the unit's armour when it is shown) or a healing.
    static DamageNumber DamageNumberFor(float dmg, bool isCrit, bool isHealing, float armour);
    // A name as the kill feed shows it: its first 10 characters and "..".
    static std::string KillFeedName(const std::string& name);
    // The death drop point around a unit: up 0.1 and 0.25 to 0.5 aside on each of x and z.
    static engine::Vector3 DropPoint(const engine::Vector3& unitPosition);
    // Last unit standing: one unit left among the targets, a driven vehicle counted once.
    static bool IsWinner(const UnitsController& registry);
    static int Rank(const UnitsController& registry);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Task InDangerArea();
    void ShowDamageNumber(float dmg, bool isCrit, bool isHealing);
    void DropLoot();
    Modules::Core::ModuleController* Slot() const;
    UnitOwner Owner() const;
    int KillCount() const;

    bool _shieldMode = false;
    std::vector<engine::Vector3> _localPositions;
    std::vector<engine::Quaternion> _localRotations;
    std::vector<engine::Ref<engine::GameObject>> _parents;
    engine::Ref<engine::Collider> _collider;
    float _startColliderSize = 0.0f;
    std::vector<std::function<void(engine::Vector3)>> _damageListeners;
    engine::Ref<UnitBase> _unitBase;
    engine::Ref<engine::NavMeshAgent> _agent;
    bool _isDestroyed = false;
    bool _inDangerAreaCheck = false;
};
