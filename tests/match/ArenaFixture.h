#pragma once
// The combat scene with the arena on top: a loot manager with its death-drop point template,
// loot templates of every kind (a trigger of radius 1 on a kinematic body, each tagged with
// the kind it was made for) and helpers to walk units in and out of a loot.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "match/ArenaHooks.h"
#include "match/Loot.h"
#include "match/LootBase.h"
#include "match/LootManager.h"
#include "tests/units/combat/CombatFixture.h"
#include "units/combat/ModuleLootHelper.h"

namespace arenatest {

// The kind a loot template was made for.
class KindTag : public engine::Component {
public:
    Loot::PickUpType kind = Loot::PickUpType::Module;
};

inline void AddTrigger(engine::GameObject& root) {
    root.AddComponent<engine::SphereCollider>(1.0f)->SetIsTrigger(true);
    auto* body = root.AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
}

struct ArenaContent {
    // Weapon models of the module loot: a rifle and a rocket launcher.
    engine::Template rifleModel{"Loot/Models/Rifle", [](engine::GameObject& root) {
                                    root.AddComponent<ModuleLootHelper>()->Type = ObjectType::Rifle;
                                }};
    engine::Template launcherModel{"Loot/Models/RocketLauncher", [](engine::GameObject& root) {
                                       root.AddComponent<ModuleLootHelper>()->Type = ObjectType::RocketLauncher;
                                   }};
    std::map<Loot::PickUpType, engine::Template> loot;
    engine::Template point{"Loot/Point", [this](engine::GameObject& root) { Fill(*root.AddComponent<SpawnLoot>()); }};

    ArenaContent() {
        using K = Loot::PickUpType;
        for (K kind : {K::SmallArmour, K::BigArmour, K::SmallHealth, K::BigHealth, K::SmallAmmo, K::BigAmmo, K::Module})
            loot[kind] = engine::Template{"Loot/" + std::to_string(static_cast<int>(kind)),
                                          [this, kind](engine::GameObject& root) { Build(root, kind); }};
    }
    ArenaContent(const ArenaContent&) = delete;

    void Build(engine::GameObject& root, Loot::PickUpType kind) const {
        using K = Loot::PickUpType;
        AddTrigger(root);
        root.AddComponent<KindTag>()->kind = kind;
        engine::GameObject* object = engine::GameObject::Create("ObjectLoot");
        object->transform().SetParent(&root.transform(), false);
        engine::GameObject* base = engine::GameObject::Create("Base");
        base->transform().SetParent(&object->transform(), false);
        switch (kind) {
            case K::SmallArmour:
            case K::BigArmour:
                root.AddComponent<ArmorLoot>()->AdditiveArmor = kind == K::BigArmour ? 50.0f : 25.0f;
                break;
            case K::SmallHealth:
            case K::BigHealth: root.AddComponent<HealthLoot>(); break;
            case K::SmallAmmo:
            case K::BigAmmo: root.AddComponent<AmmoLoot>(); break;
            default: {
                auto* module = root.AddComponent<ModuleLoot>();
                module->Modules = {&rifleModel, &launcherModel};
                break;
            }
        }
    }

    void Fill(SpawnLoot& p) const {
        using K = Loot::PickUpType;
        p.SmallArmor = &loot.at(K::SmallArmour);
        p.BigArmor = &loot.at(K::BigArmour);
        p.SmallHealth = &loot.at(K::SmallHealth);
        p.BigHealth = &loot.at(K::BigHealth);
        p.SmallAmmo = &loot.at(K::SmallAmmo);
        p.BigAmmo = &loot.at(K::BigAmmo);
        p.Module = &loot.at(K::Module);
    }
};

class ArenaWorld : public combattest::CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        engine::GameObject* managerObject = engine::GameObject::Create("LootManager");
        manager = managerObject->AddComponent<LootManager>();
        lootParent = engine::GameObject::Create("LootParent");
        manager->LootParent = lootParent;
        manager->SpawnLootPrefab = &arena.point;
    }

    // A loot point placed in the scene (it rolls its loot at its first frame offline).
    SpawnLoot* PlacePoint(const engine::Vector3& at) {
        SpawnLoot* p = nullptr;
        engine::BuildObject("LootPoint", [&](engine::GameObject& root) {
            root.transform().SetPosition(at);
            p = root.AddComponent<SpawnLoot>();
            arena.Fill(*p);
        });
        return p;
    }

    // Loot of a kind lying at a point, set up like the relay's loot.
    template <class T = LootBase>
    T* Drop(Loot::PickUpType kind, const engine::Vector3& at, int id = 0, int moduleIndex = -1) {
        LootBase* loot = manager->SpawnLoot(at, id, kind, moduleIndex);
        return dynamic_cast<T*>(loot);
    }

    static void MoveTo(const combattest::TestUnit& u, const engine::Vector3& at) {
        u.root->transform().SetPosition(at);
    }

    ArenaContent arena;
    LootManager* manager = nullptr;
    engine::GameObject* lootParent = nullptr;
};

}  // namespace arenatest

#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Text.h"
#include "match/LootFall.h"
#include "match/MovingBattleArea.h"
#include "match/SpawnManager.h"
#include "units/hooks/VisualHooks.h"

namespace arenatest {

struct PlayedSound {
    std::string name;
    float time;
    float volume;  // the share of the definition's volume it was played at
};
struct VehicleDrop {
    engine::Ref<engine::GameObject> object;
    int curStep;
};

// A sound definition told apart by its pitch, which the zone leaves as it is.
inline std::shared_ptr<const Sound> NamedSound(float tag) {
    auto sound = std::make_shared<Sound>();
    sound->pitch = engine::Vector2(tag, tag);
    sound->volume = engine::Vector2(0.5f, 0.5f);
    return sound;
}

// Builds a zone at `at`: white and red circles as line loops, a linear curve, defaults.
inline MovingBattleArea* MakeZone(const engine::Vector3& at) {
    MovingBattleArea* zone = nullptr;
    engine::BuildObject("MovingBattleArea", [&](engine::GameObject& root) {
        root.transform().SetPosition(at);
        zone = root.AddComponent<MovingBattleArea>();
        zone->TimerSound = NamedSound(1.0f);
        zone->AreaChangeSizeSound = NamedSound(2.0f);
        for (auto* text : {&zone->TimeBeetwenChangingSize, &zone->TimeInChangingSize}) {
            engine::GameObject* o = engine::GameObject::Create("CountDown");
            o->transform().SetParent(&root.transform(), false);
            *text = o->AddComponent<engine::ui::Text>();
        }
        for (const char* name : {"WhiteCircle", "RedCircle"}) {
            engine::GameObject* o = engine::GameObject::Create(name);
            o->transform().SetParent(&root.transform(), false);
            o->AddComponent<engine::LineRenderer>();
            auto* circle = o->AddComponent<Circle>();
            circle->Radius = 60.0f;
            (std::string(name) == "RedCircle" ? zone->RedCircle : zone->WhiteCircle) = circle;
        }
    });
    return zone;
}

// An island of navigation mesh 160 m across with its top at y = 0, and the arena services
// recorded.
class ZoneWorld : public ArenaWorld {
protected:
    void SetUp() override {
        ArenaWorld::SetUp();
        nav = engine.AddSystem<engine::NavigationSystem>();
        engine::GameObject* island = engine::GameObject::Create("Island");
        island->transform().SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
        island->AddComponent<engine::NavMeshSource>()->SetBox(engine::Vector3::zero,
                                                              engine::Vector3(160.0f, 1.0f, 160.0f));
        ASSERT_TRUE(nav->BakeScene(engine.activeScene()));
        spawner = hub->gameObject().AddComponent<SpawnManager>();
        hub->SpawnManager = spawner;
        VisualHooks::Current().PlaySound = [this](const std::shared_ptr<const Sound>& sound, const engine::Vector3&) {
            const char* name = sound->pitch.x == 1.0f ? "timer" : sound->pitch.x == 2.0f ? "change" : "other";
            sounds.push_back({name, engine::Time::time(), sound->volume.x / 0.5f});
        };
        // The spawner's vehicle drop: a vehicle loot that falls, noted with the zone's step.
        engine::Resources::RegisterTemplate(SpawnManager::kVehicleFlyLootPath, [this](engine::GameObject& root) {
            AddTrigger(root);
            root.AddComponent<VehicleLoot>();
            auto* fall = root.AddComponent<LootFall>();
            fall->FallTime = 4.0f;
            fall->RandomRange = 2.0f;
            drops.push_back({engine::Ref<engine::GameObject>(&root), zone ? zone->CurStep() : -2});
        });
    }

    void TearDown() override {
        engine::Resources::RegisterTemplate(SpawnManager::kVehicleFlyLootPath, [](engine::GameObject&) {});
        ArenaWorld::TearDown();
    }

    // Steps until the zone has its circles; the time it got them.
    float StartZone() {
        for (int i = 0; i < 10 && !zone->HasCircles(); ++i) Step();
        return engine::Time::time();
    }

    engine::NavigationSystem* nav = nullptr;
    MovingBattleArea* zone = nullptr;
    std::vector<PlayedSound> sounds;
    std::vector<VehicleDrop> drops;
    SpawnManager* spawner = nullptr;
};

}  // namespace arenatest
