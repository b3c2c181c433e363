#pragma once
// A small combat scene: an engine with physics and scripted input, the match hub with its
// units registry, the input controller with two sticks, the content's rifle, rocket launcher
// and their projectiles, and a damage number that records what it shows. The later match services (kill feed,
// loot, end of match, camera shake) are recorded through the hooks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/input/Handheld.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/GameControllers.h"
#include "tests/support/EngineTest.h"
#include "tests/support/FrameActions.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/combat/Projectile.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/UnitHooks.h"
#include "units/input/InputController.h"
#include "tests/support/StickWidgets.h"
#include "units/input/Joystick.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/FlyingUnit.h"
#include "units/registry/UnitsController.h"

namespace combattest {

using Modules::Core::Module;
using Modules::Core::ModuleConfig;
using Modules::Core::ModuleController;
using Modules::Core::ModuleTemplate;
using Modules::Core::MoveType;
using Modules::Core::Projectile;
using Modules::Core::ProjectileConfig;

inline constexpr float kDt = 1.0f / 50.0f;

// What a damage-number template was given.
class DamageTextProbe : public engine::Component, public IDamageText {
public:
    engine::Color color;
    std::string text;
    float size = 0.0f;
    void SetTextColor(const engine::Color& c) override { color = c; }
    void SetDamageText(const std::string& t) override { text = t; }
    void SetFontSize(float s) override { size = s; }
};

// A destructible prop that records its damage.
class PropProbe : public engine::Component, public IDestructParent {
public:
    std::vector<float> fromProjectiles;
    std::vector<float> fromHitters;
    void ApplyDamage(float d, Projectile&) override { fromProjectiles.push_back(d); }
    void ApplyDamage(float d, engine::GameObject&) override { fromHitters.push_back(d); }
};

struct KillRow {
    std::string killer;
    std::string killed;
    KillstreakType kind;
};
struct EndCall {
    UnitBase* killer;
    int kills;
    bool winner;
    int rank;
};
struct Loot {
    engine::Vector3 point;
    int id;
};

// The parts of a unit the tests reach into.
struct TestUnit {
    UnitBase* unit = nullptr;
    HealthUnitController* health = nullptr;
    ModuleController* slot = nullptr;
    engine::GameObject* root = nullptr;
    Module* module() const { return slot ? slot->ActiveModule.Get() : nullptr; }
};

// Builds the combat templates; shared by the offline scene and the networked clients.
struct CombatContent {
    // The game's weapons and projectiles with their tuning; a test changes the tuning it needs,
    // and it is set back when the test's content goes.
    content::Tuning& tuning = Registered();
    std::shared_ptr<ModuleConfig>& rifle = tuning.Rifle;
    std::shared_ptr<ModuleConfig>& launcher = tuning.RocketLauncher;
    std::shared_ptr<ProjectileConfig>& bullet = tuning.Bullet;
    std::shared_ptr<ProjectileConfig>& rocket = tuning.Rocket;

    const engine::Template& bulletTemplate = *engine::Resources::LoadTemplate(content::BulletPath);
    const engine::Template& rocketTemplate = *engine::Resources::LoadTemplate(content::RocketPath);
    const engine::Template& rifleTemplate = *engine::Resources::LoadTemplate(content::RiflePath);
    const engine::Template& launcherTemplate = *engine::Resources::LoadTemplate(content::RocketLauncherPath);
    // Records what a damage number was given.
    engine::Template damageText{"UI/DamageText",
                                [](engine::GameObject& root) { root.AddComponent<DamageTextProbe>(); }};

    CombatContent(const CombatContent&) = delete;
    CombatContent& operator=(const CombatContent&) = delete;
    // The rifle and the launcher the combat tests count with, whatever the game ships.
    CombatContent() {
        rifle->Cooldown = 0.11f;
        rifle->Range = 10.0f;
        rifle->Damage = engine::Vector2(15.0f, 30.0f);
        rifle->CritChance = 0;
        launcher->Cooldown = 1.0f;
        launcher->Range = 8.0f;
        launcher->Damage = engine::Vector2(100.0f, 100.0f);
        launcher->CritChance = 0;
        for (content::WeaponTuning& w : tuning.Weapons)
            if (w.Config == launcher) w.ProjectilePath = content::RocketPath;
    }
    ~CombatContent() { content::ResetTuning(); }

    static content::Tuning& Registered() {
        content::RegisterAll();
        return content::CurrentTuning();
    }

    std::vector<ModuleTemplate> Weapons() const {
        return {ModuleTemplate{&rifleTemplate, rifle}, ModuleTemplate{&launcherTemplate, launcher}};
    }

    // A unit under a root of its own: capsule collider on the layer "Player", health beside
    // the unit, a weapon slot whose modules sit 1 m up.
    template <class T = CharacterUnit>
    TestUnit BuildUnit(engine::GameObject& root, const std::string& name, UnitOwner owner,
                       const engine::Quaternion& rotation = engine::Quaternion::identity) {
        TestUnit made;
        made.root = &root;
        engine::GameObject* body = engine::GameObject::Create(name);
        body->transform().SetParent(&root.transform(), false);
        body->transform().SetLocalRotation(rotation);
        body->SetLayer(engine::Layers::Player);
        body->AddComponent<engine::CapsuleCollider>(0.4f, 1.8f, 1, engine::Vector3(0.0f, 0.9f, 0.0f));
        made.health = body->AddComponent<HealthUnitController>();
        made.health->DamageText = &damageText;
        made.unit = body->AddComponent<T>();
        made.unit->SetIsPlayer(owner);
        made.unit->PlayerName = name;
        engine::GameObject* modulePoint = engine::GameObject::Create("ModulePoint");
        modulePoint->transform().SetParent(&body->transform(), false);
        modulePoint->transform().SetLocalPosition(engine::Vector3(0.0f, 1.0f, 0.0f));
        made.slot = body->AddComponent<ModuleController>();
        made.slot->Unit = made.unit;
        made.slot->SpawnPoint = modulePoint;
        made.slot->ModuleParent = modulePoint;
        made.slot->ModulesToSpawn = Weapons();
        made.unit->ModuleController = made.slot;
        return made;
    }

    template <class T = CharacterUnit>
    TestUnit MakeUnit(const std::string& name, const engine::Vector3& at, UnitOwner owner,
                      const engine::Quaternion& rotation = engine::Quaternion::identity) {
        TestUnit made;
        engine::BuildObject(name + "Root", [&](engine::GameObject& root) {
            root.transform().SetPosition(at);
            made = BuildUnit<T>(root, name, owner, rotation);
        });
        return made;
    }

    // The parts of a unit found under its root object.
    static TestUnit Find(engine::GameObject& root) {
        TestUnit found;
        found.root = &root;
        found.unit = root.GetComponentInChildren<UnitBase>(true);
        found.health = root.GetComponentInChildren<HealthUnitController>(true);
        found.slot = root.GetComponentInChildren<ModuleController>(true);
        return found;
    }
};

using testsupport::FrameActions;

// Records the match services combat calls into.
struct HookLog {
    std::vector<KillRow> kills;
    std::vector<EndCall> ends;
    std::vector<bool> menuEnds;
    std::vector<Loot> loot;
    std::vector<engine::Vector3> destroySounds;
    int shakes = 0;
    std::optional<RedZoneState> zone;
    bool gameEnded = false;

    void Install() {
        CombatHooks& c = CombatHooks::Current();
        c.AddKillstreak = [this](const std::string& k, const std::string& v, KillstreakType t) {
            kills.push_back({k, v, t});
        };
        c.SpawnLoot = [this](const engine::Vector3& p, int id) { loot.push_back({p, id}); };
        c.PlayDestroy = [this](const engine::Vector3& p) { destroySounds.push_back(p); };
        c.EndGameManagerEnd = [this](UnitBase* k, int n, bool w, int r) { ends.push_back({k, n, w, r}); };
        c.EndGameMenuEnd = [this](bool win) { menuEnds.push_back(win); };
        c.RedZone = [this] { return zone; };
        c.GameEnded = [this] { return gameEnded; };
        UnitHooks& u = UnitHooks::Current();
        u.ShakeOnce = [this](float, float, float, float) { ++shakes; };
        u.EndGameIsFinish = [] { return std::optional<bool>(false); };
    }
};

class CombatWorld : public EngineTest {
protected:
    void SetUp() override {
        engine::Random::InitState(1234);
        engine::Handheld::ResetVibrationCounters();
        engine::PhysicsWorld::Of(engine);
        inputSystem = engine.AddSystem<engine::InputSystem>();

        engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
        hub = hubObject->AddComponent<GameControllers>();
        registry = hubObject->AddComponent<UnitsController>();
        hub->UnitsController = registry;

        engine::GameObject* inputObject = engine::GameObject::Create("InputController");
        input = inputObject->AddComponent<InputController>();
        moveStick = engine::GameObject::Create("MoveStick")->AddComponent<Joystick>();
        aimStick = engine::GameObject::Create("AimStick")->AddComponent<Joystick>();
        aimStick->IsRight = true;
        input->PositionStick = moveStick;
        input->RotationStick = aimStick;
        log.Install();
        actions = engine::GameObject::Create("FrameActions")->AddComponent<FrameActions>();
    }

    // Runs `action` in the next frame's update.
    void InFrame(std::function<void()> action) {
        actions->pending.push_back(std::move(action));
        Step();
    }

    // Puts the aim stick on the right half of an on-screen canvas (1000 x 500 pixels over
    // 2000 x 1000 units) that scripted touches reach through the interface: a drag of 35.36
    // pixels is a full push.
    void MakeAimStickTouchable() {
        widgets.emplace(engine);
        aimStick = widgets->Make("AimStick", true);
        input->RotationStick = aimStick;
    }

    TestUnit Player(const engine::Vector3& at = engine::Vector3::zero,
                    const engine::Quaternion& rot = engine::Quaternion::identity) {
        TestUnit p = content.MakeUnit("Player", at, UnitOwner::Player, rot);
        UnitsController::Add(registry->PlayerUnits, p.unit);
        registry->SetActiveUnit(p.unit);
        return p;
    }
    TestUnit Enemy(const std::string& name, const engine::Vector3& at, UnitOwner owner = UnitOwner::Bot) {
        TestUnit e = content.MakeUnit(name, at, owner);
        UnitsController::Add(registry->EnemyUnits, e.unit);
        if (owner == UnitOwner::Bot) UnitsController::Add(registry->BotUnits, e.unit);
        return e;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }

    engine::InputSystem* inputSystem = nullptr;
    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    InputController* input = nullptr;
    Joystick* moveStick = nullptr;
    Joystick* aimStick = nullptr;
    std::optional<testsupport::StickWidgets> widgets;
    CombatContent content;
    HookLog log;
    FrameActions* actions = nullptr;
};

// The stick direction (1, 0) in the world.
inline const engine::Vector3 kAimRight(0.70710678f, 0.0f, 0.70710678f);

}  // namespace combattest
