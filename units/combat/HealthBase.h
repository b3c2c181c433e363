#pragma once
// Replicated health and armour of an object, with change events. Only the owner's setters
// send the new values; every copy stores what it is given, clamped to its range. Damage,
// healing and death are left to the derived components.
#include "engine/core/Event.h"
#include "engine/math/Vector3.h"
#include "network/NetworkBehaviour.h"
#include "units/hooks/UnitHooks.h"
#include "units/kinds/UnitTypes.h"

class UnitBase;

class HealthBase : public NetworkBehaviour, public IUnitHealth {
public:
    // Message kinds of the health component.
    enum Message : int { HealthValue = 1, ArmorValue = 2, Death = 3, ArmorHit = 4, DamageShown = 5 };

    // Set on the template; nothing reads it.
    bool ShowBars = false;
    bool IsDead = false;
    engine::Event<> OnHealthChanged;
    engine::Event<> OnArmorChanged;

    float MaxHealth() const override { return _maxHealth; }
    void SetMaxHealth(float value) { _maxHealth = value; }
    float MaxArmor() const { return _maxArmor; }
    void SetMaxArmor(float value) { _maxArmor = value; }

    float CurrentHealth() const override { return _curHealth; }
    // On the owner of a network match a change above 0.001 sends the value before clamping;
    // every set stores the clamped value and raises OnHealthChanged.
    void SetCurrentHealth(float value);
    float CurrentArmor() const { return _curArmor; }
    void SetCurrentArmor(float value);

    UnitOwner IsPlayer() const { return _isPlayer; }
    void SetIsPlayer(UnitOwner owner) { _isPlayer = owner; }

    void OnNetworkPackage(NetworkPackage& package, int index) override;

    void ApplyDamage(const engine::Vector3& hitPoint, float dmg, bool ignoreShield, UnitBase* killer,
                     bool isCrit) override;
    virtual void ApplyHealing(float heal);
    // The owner of a network match tells the others, with the killer's instance id (0: none).
    virtual void Dead(UnitBase* killer);

protected:
    void Start() override;

    float _maxHealth = 100.0f;
    float _maxArmor = 100.0f;
    float _curHealth = 100.0f;
    float _curArmor = 0.0f;
    UnitOwner _isPlayer = UnitOwner::Player;
};
