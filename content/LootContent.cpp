// The loot templates: one per loot kind, the flying-vehicle loot that falls from the sky, the
// loot point the death drops use, and the weapon models the module loot shows.
#include <string>
#include <type_traits>
#include <vector>

#include "content/DressingContent.h"
#include "content/GroundRing.h"
#include "content/HudContent.h"
#include "content/MatchContent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "match/LootBase.h"
#include "match/LootFall.h"
#include "match/LootManager.h"
#include "network/NetworkManager.h"
#include "units/combat/ModuleLootHelper.h"

namespace content {

namespace {

// Passes false to SetParent, as the other builders here do, and hands back the bare child for the
// caller to place and fill.
engine::GameObject* MakeChild(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

// What every loot has: a trigger of radius 1 on a kinematic body, the model it is seen by and
// the ring that fills while a unit stands in it.
template <class T>
T* BuildLoot(engine::GameObject& root, const char* name, engine::PrimitiveShape shape, engine::Color colour,
             engine::Vector3 size, const char* mark) {
    root.SetName(name);
    root.AddComponent<engine::SphereCollider>(1.0f)->SetIsTrigger(true);
    auto* body = root.AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    engine::GameObject* model = MakeChild(root, "Model");
    model->transform().SetLocalPosition(engine::Vector3(0.0f, size.y * 0.5f, 0.0f));
    model->transform().SetLocalScale(size);
    auto* renderer = model->AddComponent<engine::MeshRenderer>(shape, colour);
    // Loot on the ground bobs and turns so it catches the eye; the falling crate is moved by its
    // fall, which a bob anchored where it started would leave behind.
    if constexpr (!std::is_same_v<T, VehicleLoot>) AddLootBob(*model);
    engine::ui::Image* fill = GroundRing(*MakeChild(root, "FillRing"), 1.0f, engine::Color(1.0f, 0.95f, 0.6f, 0.85f));
    auto* loot = root.AddComponent<T>();
    AddLootMark(*loot, mark, colour, size.y + 0.9f);
    loot->PickUpTime = CurrentTuning().Island.LootPickUpTime;
    loot->FillAmout = fill;
    loot->VisibleRenderer = renderer;
    return loot;
}

// Each kind in a colour of its own, none of them the player's blue or the bots' red, and a letter:
// health green "+", armour violet "A", ammunition amber "B" (bullets), weapons white "W", the
// vehicle gold "V".
const engine::Color kArmour(0.65f, 0.4f, 0.95f, 1.0f);
const engine::Color kHealth(0.25f, 0.85f, 0.35f, 1.0f);
const engine::Color kAmmo(1.0f, 0.7f, 0.1f, 1.0f);
const engine::Color kWeapon(0.92f, 0.92f, 0.92f, 1.0f);
const engine::Color kVehicle(0.85f, 0.75f, 0.3f, 1.0f);

void BuildArmour(engine::GameObject& root, bool big) {
    const float s = big ? 0.7f : 0.5f;
    auto* loot = BuildLoot<ArmorLoot>(root, big ? "BigArmor" : "SmallArmor", engine::PrimitiveShape::Box, kArmour,
                                      engine::Vector3(s, s, s), "A");
    loot->AdditiveArmor = big ? 100.0f : 50.0f;
}

void BuildHealth(engine::GameObject& root, bool big) {
    const float s = big ? 0.7f : 0.5f;
    auto* loot = BuildLoot<HealthLoot>(root, big ? "BigHealth" : "SmallHealth", engine::PrimitiveShape::Box, kHealth,
                                       engine::Vector3(s, s, s), "+");
    loot->AdditiveHealth = big ? 100.0f : 50.0f;
}

void BuildAmmo(engine::GameObject& root, bool big) {
    const float s = big ? 0.6f : 0.4f;
    auto* loot = BuildLoot<AmmoLoot>(root, big ? "BigAmmo" : "SmallAmmo", engine::PrimitiveShape::Cylinder, kAmmo,
                                     engine::Vector3(s, s, s), "B");
    loot->AdditiveAmmoAlpha = big ? 2.0f : 1.0f;
}

// The module loot shows one weapon model, put under "ObjectLoot/Base".
void BuildModuleLoot(engine::GameObject& root) {
    auto* loot = BuildLoot<ModuleLoot>(root, "ModuleLoot", engine::PrimitiveShape::Sphere,
                                       engine::Color(kWeapon.r, kWeapon.g, kWeapon.b, 0.5f),
                                       engine::Vector3(0.3f, 0.3f, 0.3f), "W");
    engine::GameObject* object = MakeChild(root, "ObjectLoot");
    AddLootBob(*object);  // the weapon bobs with its sphere
    MakeChild(*object, "Base")->transform().SetLocalPosition(engine::Vector3(0.0f, 0.4f, 0.0f));
    for (const WeaponTuning& w : CurrentTuning().Weapons)
        if (w.InModuleLoot)
            if (const engine::Template* model = engine::Resources::LoadTemplate(LootModelPathPrefix + w.Name))
                loot->Modules.push_back(model);
}

}  // namespace

// Blends from green to red over the weapon list. With 17 weapons, index 0 gives red 0.3 and green
// 0.8, while index 16 gives about 0.86 and 0.33. The index must lie inside the list, and adding a
// weapon shifts the colours of those after the first.
engine::Color WeaponColour(std::size_t index) {
    const float hue = static_cast<float>(index) / static_cast<float>(CurrentTuning().Weapons.size());
    return engine::Color(0.3f + 0.6f * hue, 0.8f - 0.5f * hue, 0.4f, 1.0f);
}

namespace {

// A weapon model: a bar whose length grows with the weapon's range, in a colour of its own.
void BuildWeaponModel(engine::GameObject& root, const WeaponTuning& w, std::size_t index) {
    root.SetName(w.Name + "Model");
    // Marks the model with its module type, which ties it to a weapon independently of its name.
    // Config must be set here.
    root.AddComponent<ModuleLootHelper>()->Type = w.Config->ModuleType;
    // A range of 10 gives a bar 0.8 long, and a range of 0 still leaves 0.4 to see. The scale sits
    // on the root, so anything hung under the model would be stretched too.
    root.transform().SetLocalScale(engine::Vector3(0.2f, 0.2f, 0.4f + w.Config->Range * 0.04f));
    root.AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box, WeaponColour(index));
}

// The flying vehicle in a crate that falls from the sky to the ground below it.
void BuildVehicleLoot(engine::GameObject& root) {
    auto* loot = BuildLoot<VehicleLoot>(root, "Vehicle_FlyLoot", engine::PrimitiveShape::Box, kVehicle,
                                        engine::Vector3(1.0f, 0.6f, 1.0f), "V");
    auto* fall = root.AddComponent<LootFall>();
    fall->FallTime = CurrentTuning().Island.VehicleLootFallTime;
    fall->RandomRange = CurrentTuning().Island.VehicleLootRandomRange;
    fall->LootBase = loot;
}

}  // namespace

// Looks the templates up at once, so the loot paths must be registered before a point is filled.
// The vehicle loot is not among the kinds a point gets.
void FillLootPoint(SpawnLoot& point) {
    point.SmallArmor = engine::Resources::LoadTemplate(SmallArmorLootPath);
    point.BigArmor = engine::Resources::LoadTemplate(BigArmorLootPath);
    point.SmallHealth = engine::Resources::LoadTemplate(SmallHealthLootPath);
    point.BigHealth = engine::Resources::LoadTemplate(BigHealthLootPath);
    point.SmallAmmo = engine::Resources::LoadTemplate(SmallAmmoLootPath);
    point.BigAmmo = engine::Resources::LoadTemplate(BigAmmoLootPath);
    point.Module = engine::Resources::LoadTemplate(ModuleLootPath);
}

void RegisterLootTemplates() {
    using engine::Resources;
    Resources::RegisterTemplate(SmallArmorLootPath, [](engine::GameObject& root) { BuildArmour(root, false); });
    Resources::RegisterTemplate(BigArmorLootPath, [](engine::GameObject& root) { BuildArmour(root, true); });
    Resources::RegisterTemplate(SmallHealthLootPath, [](engine::GameObject& root) { BuildHealth(root, false); });
    Resources::RegisterTemplate(BigHealthLootPath, [](engine::GameObject& root) { BuildHealth(root, true); });
    Resources::RegisterTemplate(SmallAmmoLootPath, [](engine::GameObject& root) { BuildAmmo(root, false); });
    Resources::RegisterTemplate(BigAmmoLootPath, [](engine::GameObject& root) { BuildAmmo(root, true); });
    Resources::RegisterTemplate(ModuleLootPath, BuildModuleLoot);
    Resources::RegisterTemplate(VehicleFlyLootPath, BuildVehicleLoot);
    // The point is filled inside the builder, so the templates are looked up for each point built
    // and none are held from registration time.
    Resources::RegisterTemplate(SpawnLootPath, [](engine::GameObject& root) {
        root.SetName("SpawnLoot");
        FillLootPoint(*root.AddComponent<SpawnLoot>());
    });
    const std::vector<WeaponTuning>& weapons = CurrentTuning().Weapons;
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        const ObjectType type = weapons[i].Config->ModuleType;
        // Captures the type and index by value, not the weapon, because the tuning and its list
        // may be replaced after registration. The weapon is found again by type at build time; if
        // it is gone, the root stays bare. The path keeps the name the weapon had at registration,
        // and BuildModuleLoot looks under the current name, so the two must agree.
        Resources::RegisterTemplate(LootModelPathPrefix + weapons[i].Name, [type, i](engine::GameObject& root) {
            if (const WeaponTuning* w = CurrentTuning().Weapon(type)) BuildWeaponModel(root, *w, i);
        });
    }
    // The vehicle loot is the one loot registered with the network manager here, under the same
    // path as its local template.
    GameSparks::NetworkFramework::Managers::NetworkManager::RegisterNetworkTemplate(VehicleFlyLootPath);
}

}  // namespace content
