/*
 * Runs a pick-up lying in the arena. Start turns CurrentPickUpType into a visible model and a
 * pick-up time, and the trigger callbacks keep a list of the units inside that can use it. Update
 * lets the time run while that list isn't empty, then has Give hand the content to the unit listed
 * first and destroys the object. A chest gives nothing itself but bursts into further Loot
 * objects, which go through the same steps.
 */
#include "match/Loot.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/ui/Canvas.h"
#include "foundation/CustomArray.h"
#include "match/ArenaHooks.h"
#include "match/LootManager.h"
#include "match/LootUnits.h"
#include "units/combat/ModuleLootHelper.h"

using engine::Vector3;

namespace {

bool Listed(const std::vector<engine::Ref<UnitBase>>& units, const UnitBase* unit) {
    return std::any_of(units.begin(), units.end(), [unit](const engine::Ref<UnitBase>& u) { return u == unit; });
}

}  // namespace

void Loot::Start() {
    const engine::Template* model = nullptr;
    // The preset time stays in force unless a model is found below; only then does the time for
    // the kind replace it.
    float time = PickUpTime;
    switch (CurrentPickUpType) {
        case PickUpType::SmallArmour:
            model = SmallArmorObj;
            time = 0.75f;
            break;
        case PickUpType::BigArmour:
            model = BigArmorObj;
            time = 0.75f;
            break;
        case PickUpType::SmallHealth:
            model = SmallHealthObj;
            time = 0.75f;
            break;
        case PickUpType::BigHealth:
            model = BigHealthObj;
            time = 0.75f;
            break;
        case PickUpType::SmallAmmo:
            model = SmallAmmoObj;
            time = 0.5f;
            break;
        case PickUpType::BigAmmo:
            model = BigAmmoObj;
            time = 0.5f;
            break;
        case PickUpType::Module:
            // An empty list leaves the model null. Nothing is then shown, and Give refuses the
            // module because it reads the weapon from the shown object.
            if (!Modules.empty())
                model = Modules[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(Modules.size())))];
            time = 1.0f;
            break;
        case PickUpType::Chest:
            model = Chest;
            time = 2.0f;
            break;
        default: throw ArgumentOutOfRangeException("CurrentPickUpType");
    }
    if (model && *model) {
        PickUpTime = time;
        engine::Transform* base = transform().Find("ObjectLoot/Base");
        engine::GameObject* shown = engine::Instantiate(*model, transform().position(), engine::Quaternion::identity,
                                                        base ? base : &transform());
        if (shown) {
            // The model was created at the loot's own world position; zeroing the local one moves
            // it onto its parent, which may be offset.
            shown->transform().SetLocalPosition(Vector3::zero);
            _spawnedObject = shown;
        }
        if (CurrentPickUpType == PickUpType::Chest)
            if (engine::ui::Canvas* canvas = gameObject().GetComponentInChildren<engine::ui::Canvas>(true))
                canvas->transform().SetLocalScale(canvas->transform().localScale() * 1.5f);
    }
    // Done last, with the world position kept, so the loot stays where it was placed.
    if (LootManager* manager = LootManager::Instance()) transform().SetParent(&manager->transform(), true);
}

void Loot::OnTriggerEnter(engine::Collider& other) {
    auto* unit = dynamic_cast<CharacterUnit*>(LootUnits::UnitOf(other));
    if (!unit) return;
    HealthBase* health = LootUnits::HealthOf(*unit);
    // A unit already listed isn't added again, so its place in the order of arrival stands.
    if (!health || Listed(_unitsEntered, unit)) return;
    // Need is judged at the moment of entry: a unit with full armour or health isn't listed, so it
    // neither starts the timer nor blocks others. Modules and chests accept any character unit
    // that has health.
    switch (CurrentPickUpType) {
        case PickUpType::SmallArmour:
        case PickUpType::BigArmour:
            if (health->CurrentArmor() == health->MaxArmor()) return;
            break;
        case PickUpType::SmallHealth:
        case PickUpType::BigHealth:
            if (health->CurrentHealth() == health->MaxHealth()) return;
            break;
        case PickUpType::SmallAmmo:
        case PickUpType::BigAmmo: {
            const auto* slot = LootUnits::SlotOf(*unit);
            if (!slot || !slot->HasActiveModule()) return;
            break;
        }
        default: break;
    }
    _unitsEntered.emplace_back(unit);
}

void Loot::OnTriggerExit(engine::Collider& other) {
    if (auto* unit = dynamic_cast<CharacterUnit*>(LootUnits::UnitOf(other))) {
        auto it = std::find_if(_unitsEntered.begin(), _unitsEntered.end(),
                               [unit](const engine::Ref<UnitBase>& u) { return u == unit; });
        if (it != _unitsEntered.end()) _unitsEntered.erase(it);
        return;
    }
    // Reached when the collider leads to no character unit. It can't be matched with an entry, so
    // the list is instead cleared of units that are gone.
    std::erase_if(_unitsEntered, [](const engine::Ref<UnitBase>& u) { return LootUnits::IsGone(u.Get()); });
}

void Loot::Update() {
    if (_taken) return;
    _nowIsDoPickUp = !_unitsEntered.empty();
    // The time belongs to the loot, not to one unit: it goes on when the first unit leaves while
    // another stays, and falls to zero only when the list is empty.
    if (!_nowIsDoPickUp)
        _time = 0.0f;
    else if (_time < PickUpTime)
        _time += engine::Time::deltaTime();
    // A time of zero or less counts as full, which also avoids the division; such loot is given on
    // the first update with a unit inside.
    const float fill = PickUpTime > 0.0f ? engine::Mathf::Clamp01(_time / PickUpTime) : 1.0f;
    if (engine::ui::Image* ring = FillAmout.Get()) ring->SetFillAmount(fill);
    // Just under full is enough: a chest with 2 s opens once more than 1.98 s have passed.
    if (!_nowIsDoPickUp || fill <= 0.99f) return;

    UnitBase* unit = _unitsEntered.front().Get();
    if (!unit) {
        // The unit vanished inside: nobody received it, so it stays for whoever is left.
        std::erase_if(_unitsEntered, [](const engine::Ref<UnitBase>& u) { return !u; });
        return;
    }
    // A refusal, such as armour filled up elsewhere since entry, leaves the loot in place with its
    // time run out, so the next update tries again.
    if (!Give(*unit)) return;
    // Set before the listeners run and the object is destroyed, so a further Update can't give the
    // content twice.
    _taken = true;
    OnLootPickUp.Invoke();
    engine::Object::Destroy(&gameObject());
}

bool Loot::Give(UnitBase& unit) {
    const Vector3 here = transform().position();
    HealthBase* health = LootUnits::HealthOf(unit);
    Modules::Core::ModuleController* slot = LootUnits::SlotOf(unit);
    // Relies on the numbering of PickUpType: big kinds must be odd and small ones even.
    // Renumbering the enum would change the amounts given below.
    const bool big = static_cast<int>(CurrentPickUpType) % 2 == 1;
    switch (CurrentPickUpType) {
        case PickUpType::SmallArmour:
        case PickUpType::BigArmour:
            // Tested again although entry did so, since the armour may have been refilled while
            // the time ran.
            if (!health || LootUnits::Armour.Missing(*health) <= 0.0f) return false;
            LootUnits::Armour.Add(*health, big ? 50.0f : 25.0f);
            PlayArenaSound(ShieldPickUp, here);
            return true;
        case PickUpType::SmallHealth:
        case PickUpType::BigHealth:
            if (!health || LootUnits::Health.Missing(*health) <= 0.0f) return false;
            LootUnits::Health.Add(*health, big ? 40.0f : 20.0f);
            PlayArenaSound(HealPickUp, here);
            return true;
        case PickUpType::SmallAmmo:
        case PickUpType::BigAmmo:
            if (!slot) return false;
            slot->SetAdditiveAmmoCount(slot->AdditiveAmmoCount() + (big ? 1.0f : 0.33f));
            PlayArenaSound(AmmoPickUp, here);
            return true;
        case PickUpType::Module: {
            engine::GameObject* shown = _spawnedObject.Get();
            if (!slot || !shown) return false;
            // The shown model names the weapon it stands for.
            if (const auto* helper = shown->GetComponentInChildren<ModuleLootHelper>(true))
                if (helper->Type != ObjectType::Null) slot->SpawnModule(helper->Type);
            PlayArenaSound(WeaponPickUp, here);
            return true;
        }
        case PickUpType::Chest:
            // Burst reads this object's position, so it has to run before Update destroys the
            // loot.
            Burst();
            PlayArenaSound(ChestPickUp, here);
            return true;
    }
    return false;
}

void Loot::Burst() {
    if (!ChestLoot || !*ChestLoot) return;
    const Vector3 here = transform().position();
    // One of each per chest. Chest itself isn't among them, so a burst can't set off another.
    const PickUpType kinds[] = {PickUpType::Module, PickUpType::BigAmmo, PickUpType::BigHealth, PickUpType::BigArmour};
    for (PickUpType kind : kinds) {
        Vector3 at = here;
        // The module lands on the chest's spot; the others are scattered within one unit around it
        // at the same height. A random (0.6, -0.5) moves x by 0.6 and z by -0.5.
        if (kind != PickUpType::Module) {
            const engine::Vector2 r = engine::Random::insideUnitCircle();
            at += Vector3(r.x, 0.0f, r.y);
        }
        engine::GameObject* made = engine::Instantiate(*ChestLoot, at, engine::Quaternion::identity);
        if (!made) continue;
        // Must be set before the new loot's Start, which picks model and time from it.
        if (auto* loot = made->GetComponent<Loot>()) loot->CurrentPickUpType = kind;
    }
}
