#pragma once
// Loot lying on the island: armour, health, ammunition, weapon modules and flying vehicles. A
// unit collects one by standing in its trigger for the pick-up time; the client that owns the
// unit applies the effect and tells the others, which remove their copy.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "network/NetworkBehaviour.h"

class UnitBase;

class LootBase : public NetworkBehaviour {
public:
    // The manager list a loot is filed under; Unit holds the vehicle loot.
    enum class PickUpType2 : int { Armour = 0, Health = 1, Ammo = 2, Module = 3, Chest = 4, Unit = 5 };
    // Message kinds: 0 taken (empty), 1 vehicle taken (vehicle id, driver id).
    enum Message : int { PickedUp = 0, VehicleTaken = 1 };

    PickUpType2 CurrentPickUpType = PickUpType2::Health;
    float PickUpTime = 1.0f;
    bool AddToLootManager = true;
    // Effect created at the loot on pick-up.
    const engine::Template* PickUpParticles = nullptr;
    // The ring filled with the pick-up progress, updated only while VisibleRenderer is seen.
    engine::Ref<engine::ui::Image> FillAmout;
    engine::Ref<engine::Renderer> VisibleRenderer;
    // Raised when the loot is taken, here or on another client.
    engine::Event<> OnLootPickUp;
    // Weapon-model index of a module loot; -1 draws one.
    int ModuleIndex = -1;

    const std::vector<engine::Ref<UnitBase>>& UnitsEntered() const { return _unitsEntered; }
    float Alpha() const { return _alpha; }
    bool DisableVar() const { return true; }

    void OnNetworkPackage(NetworkPackage& package, int index) override;
    // The owner of the picking unit tells the others; any participant may be that owner.
    bool AcceptsPackageFrom(int senderPeerId, int packageIndex) const override;
    virtual void SpawnLoot() {}
    virtual void GiveLoot(UnitBase& unit) { (void)unit; }
    // The subclass filter: adds the unit unless it is listed.
    virtual void CheckTriggerEnter(UnitBase& unitBase);
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Gives the loot to the first unit inside when this client owns it.
    void GiveLootToPlayer();
    // Another client gave it: unfile, raise the event, remove the object.
    void TakenElsewhere();
    void AddUnit(UnitBase& unit);

    std::vector<engine::Ref<UnitBase>> _unitsEntered;
    // Given here or taken elsewhere: the object is on its way out.
    bool _given = false;

private:
    engine::Task PickUp();
    void StopPickUp();

    float _time = 0.0f;
    bool _nowIsDoPickUp = false;
    float _alpha = 0.0f;
    engine::TaskHandle _pickUpCor;
    bool _pickUpRunning = false;
};

// +AdditiveArmor to a character whose armour is not within 1 of its maximum.
class ArmorLoot : public LootBase {
public:
    ArmorLoot() { CurrentPickUpType = PickUpType2::Armour; }
    float AdditiveArmor = 50.0f;
    void CheckTriggerEnter(UnitBase& unitBase) override;
    void GiveLoot(UnitBase& unit) override;
};

// +AdditiveHealth to a character whose health is not within 1 of its maximum.
class HealthLoot : public LootBase {
public:
    HealthLoot() { CurrentPickUpType = PickUpType2::Health; }
    float AdditiveHealth = 50.0f;
    void CheckTriggerEnter(UnitBase& unitBase) override;
    void GiveLoot(UnitBase& unit) override;
};

// Spare magazines to a character with a weapon slot.
class AmmoLoot : public LootBase {
public:
    AmmoLoot() { CurrentPickUpType = PickUpType2::Ammo; }
    float AdditiveAmmoAlpha = 1.0f;
    void CheckTriggerEnter(UnitBase& unitBase) override;
    void GiveLoot(UnitBase& unit) override;
};

// A weapon, named by the ModuleLootHelper of the model it shows.
class ModuleLoot : public LootBase {
public:
    ModuleLoot() { CurrentPickUpType = PickUpType2::Module; }
    std::vector<const engine::Template*> Modules;
    bool UseDebug = false;
    int DebugModuleIndex = 0;
    void CheckTriggerEnter(UnitBase& unitBase) override;
    void SpawnLoot() override;
    void GiveLoot(UnitBase& unit) override;
    // Gives at once, with no pick-up time and no message.
    void GiveLootToAI(UnitBase& unit);
    engine::GameObject* ShownModel() const { return _model.Get(); }

private:
    engine::Ref<engine::GameObject> _model;
};

// A flying vehicle with the picking character seated as its driver.
class VehicleLoot : public LootBase {
public:
    static constexpr const char* VehiclePath = "Prefabs/Units/Vehicle/Vehicle_Fly";
    VehicleLoot() { CurrentPickUpType = PickUpType2::Unit; }
    void CheckTriggerEnter(UnitBase& unitBase) override;
    void GiveLoot(UnitBase& unit) override;
    void OnNetworkPackage(NetworkPackage& package, int index) override;
};
