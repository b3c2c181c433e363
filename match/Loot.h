#pragma once
// The older, self-contained pickup: it shows the model of its kind, fills a ring while a
// character stands in it, applies its effect with a sound and removes itself; a chest bursts
// into four further pickups. It has no network messages and no manager lists. Its kind enum is
// the loot kind of the loot points and of the relay's loot operations.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "foundation/Sound.h"

class UnitBase;

class Loot : public engine::Component {
public:
    enum class PickUpType : int {
        SmallArmour = 0,
        BigArmour = 1,
        SmallHealth = 2,
        BigHealth = 3,
        SmallAmmo = 4,
        BigAmmo = 5,
        Module = 6,
        Chest = 7,
    };

    PickUpType CurrentPickUpType = PickUpType::SmallHealth;
    // Replaced at first activation by the kind's time.
    float PickUpTime = 1.0f;
    bool AddToLootManager = true;
    // Model templates; a missing one leaves the pickup empty.
    std::vector<const engine::Template*> Modules;
    const engine::Template* SmallArmorObj = nullptr;
    const engine::Template* BigArmorObj = nullptr;
    const engine::Template* SmallHealthObj = nullptr;
    const engine::Template* BigHealthObj = nullptr;
    const engine::Template* SmallAmmoObj = nullptr;
    const engine::Template* BigAmmoObj = nullptr;
    const engine::Template* Chest = nullptr;
    // What a chest bursts into; it carries a Loot of its own.
    const engine::Template* ChestLoot = nullptr;
    engine::Ref<engine::ui::Image> FillAmout;
    // Played at the pickup.
    std::shared_ptr<const Sound> HealPickUp;
    std::shared_ptr<const Sound> ShieldPickUp;
    std::shared_ptr<const Sound> AmmoPickUp;
    std::shared_ptr<const Sound> WeaponPickUp;
    std::shared_ptr<const Sound> ChestPickUp;
    engine::Event<> OnLootPickUp;

    const std::vector<engine::Ref<UnitBase>>& UnitsEntered() const { return _unitsEntered; }
    engine::GameObject* SpawnedObject() const { return _spawnedObject.Get(); }
    bool DisableVar() const { return true; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;
    void Update() override;

private:
    // Applies the kind's effect to the unit; false when its condition fails and the pickup stays.
    bool Give(UnitBase& unit);
    void Burst();

    float _time = 0.0f;
    std::vector<engine::Ref<UnitBase>> _unitsEntered;
    bool _nowIsDoPickUp = false;
    engine::Ref<engine::GameObject> _spawnedObject;
    bool _taken = false;
};
