/*
 * Builds a small match around each test and lets the test drive it by hand. SetUp wires the hub,
 * level and sticks together and steps one frame; the test then makes units with MakeUnit, sets
 * stick axes or probe fields, and advances time with Step. The probes sit on the same object as
 * the unit and work both ways: their fields feed the unit what a test chooses, and their methods
 * record what the unit calls. Nothing is baked in SetUp, so a test that needs a navigation mesh
 * calls Bake itself.
 */
#pragma once
// A small match scene for the unit tests: an engine with navigation and physics, a 40 m floor
// (static collider and navigation source, top at y = 0), the match hub with its units
// registry and level, the input controller with its two sticks, and stand-ins for the
// components that later plug into the units (health, weapon slot, brain, animator).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/GameControllers.h"
#include "match/Level.h"
#include "tests/support/EngineTest.h"
#include "units/hooks/UnitHooks.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/FlyingUnit.h"
#include "units/kinds/TankUnit.h"
#include "units/registry/UnitsController.h"

namespace unitstest {

// One step is 0.02 s, so Step(50) covers one second.
inline constexpr float kDt = 1.0f / 50.0f;

// Heading in degrees of a rotation's forward, in (-180, 180].
inline float Heading(const engine::Quaternion& q) {
    const engine::Vector3 f = q * engine::Vector3::forward;
    // With x as the first argument, 0 is along +z and 90 along +x: a forward of (1, 0, 0) gives
    // atan2(1, 0), a quarter turn. The y part is ignored, so a moderate pitch does not change the
    // heading.
    return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
}

// False for infinity as well as for NaN in any one of the parts.
inline bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const engine::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The arguments of one ApplyDamage call. HealthProbe fills it by position, so the field order has
// to match the order in that push_back.
struct Damage {
    engine::Vector3 point;
    float amount;
    bool ignoreShield;
    UnitBase* killer;
    bool crit;
};

// Records hits without taking them off: current stays as the test set it, so a unit does not die
// here unless the test lowers the value itself.
class HealthProbe : public engine::Component, public IUnitHealth {
public:
    float current = 100.0f;
    float max = 100.0f;
    std::vector<Damage> damage;
    float CurrentHealth() const override { return current; }
    float MaxHealth() const override { return max; }
    void ApplyDamage(const engine::Vector3& p, float d, bool ignore, UnitBase* killer, bool crit) override {
        damage.push_back({p, d, ignore, killer, crit});
    }
};

// The test sets attacking, hasModule, attackNow and targeted for the unit to read; kills and
// controllable are written through the interface and read back by the test.
class SlotProbe : public engine::Component, public IWeaponSlot {
public:
    bool attacking = false;
    bool hasModule = false;
    bool attackNow = false;
    engine::Vector3 targeted;
    int kills = 0;
    bool controllable = false;
    bool IsAttacking() const override { return attacking; }
    bool HasActiveModule() const override { return hasModule; }
    bool ActiveModuleOnAttackNow() const override { return attackNow; }
    engine::Vector3 ActiveModuleTargeted() const override { return targeted; }
    int DestroyedEnemiesCount() const override { return kills; }
    void SetDestroyedEnemiesCount(int count) override { kills = count; }
    void SetControllable(bool c) override { controllable = c; }
};

class BrainProbe : public engine::Component, public IUnitBrain {
public:
    bool controllable = false;
    // Empty until SetNextPoint is called, which tells "no call" apart from a call with the zero
    // point.
    std::optional<engine::Vector3> nextPoint;
    void SetControllable(bool c) override { controllable = c; }
    void SetNextPoint(const engine::Vector3& p) override { nextPoint = p; }
};

// The tank's animator: the four states it plays, with their tags, all looping.
inline std::shared_ptr<engine::AnimatorController> TankAnimatorController() {
    auto c = std::make_shared<engine::AnimatorController>("Tank");
    auto& base = c->AddLayer("Base Layer");
    // AddState hands back the state by reference, so the tag is set on the one in the layer. The
    // two rotate states get no tag and can be told apart only by name.
    base.AddState("Idle", 1.0f, true).tag = "Idle";
    base.AddState("MoveForward", 1.0f, true).tag = "MoveForward";
    base.AddState("RotateRight", 1.0f, true);
    base.AddState("RotateLeft", 1.0f, true);
    return c;
}

// The defaults give a bare enemy unit at speed 1. Each flag adds its component in MakeUnit, and
// body adds both a rigidbody and a capsule.
struct UnitSetup {
    engine::Vector3 at;
    UnitOwner owner = UnitOwner::Enemy;
    bool agent = false;
    bool body = false;
    bool health = false;
    float speed = 1.0f;
    bool brain = false;
};

class UnitWorld : public EngineTest {
protected:
    void SetUp() override {
        nav = engine.AddSystem<engine::NavigationSystem>();
        // The result is not used: the call is made for its effect on the engine, before the first
        // collider is added.
        engine::PhysicsWorld::Of(engine);

        engine::GameObject* floor = engine::GameObject::Create("Floor");
        // The box is 1 m high, so a centre at -0.5 puts its top at y = 0, where units stand.
        floor->transform().SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
        floor->AddComponent<engine::BoxCollider>(engine::Vector3(40.0f, 1.0f, 40.0f));
        // Same centre and size as the collider, so the navigation surface and the physical floor
        // agree. Change both together.
        floor->AddComponent<engine::NavMeshSource>()->SetBox(engine::Vector3::zero,
                                                             engine::Vector3(40.0f, 1.0f, 40.0f));

        engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
        hub = hubObject->AddComponent<GameControllers>();
        registry = hubObject->AddComponent<UnitsController>();
        hub->UnitsController = registry;
        engine::GameObject* levelObject = engine::GameObject::Create("Level");
        level = levelObject->AddComponent<Level>();
        levelHeight = engine::GameObject::Create("LevelHeight");
        level->LevelHeight = levelHeight;
        hub->Level = level;

        engine::GameObject* inputObject = engine::GameObject::Create("InputController");
        input = inputObject->AddComponent<InputController>();
        moveStick = MakeStick("MoveStick", false);
        aimStick = MakeStick("AimStick", true);
        input->PositionStick = moveStick;
        input->RotationStick = aimStick;

        // The match runs: the end-of-match manager is there and not finished.
        UnitHooks::Current().EndGameIsFinish = [this] { return std::optional<bool>(finished); };
        Step();  // the sticks' first activation zeroes their axes
    }

    // A stick without a dot: its Axis is set by the test.
    Joystick* MakeStick(const std::string& name, bool right) {
        auto* stick = engine::GameObject::Create(name)->AddComponent<Joystick>();
        stick->IsRight = right;
        return stick;
    }

    // Reads the scene as it is at the call, so geometry a test adds has to be in place first.
    bool Bake() { return nav->BakeScene(engine.activeScene()); }

    // Everything is set inside the BuildObject callback, so the unit already has its companions,
    // speed and owner when the build returns. T is added after the optional components, which lets
    // it find them on its own object from the start. The returned pointer is the unit on the child
    // object, not on "UnitRoot".
    template <class T>
    T* MakeUnit(const UnitSetup& desc) {
        T* unit = nullptr;
        engine::BuildObject("UnitRoot", [&](engine::GameObject& root) {
            root.transform().SetPosition(desc.at);
            engine::GameObject* body = engine::GameObject::Create("Unit");
            // False keeps the local pose, so the child sits exactly at the root's position instead
            // of holding its old place in the world.
            body->transform().SetParent(&root.transform(), false);
            if (desc.agent) body->AddComponent<engine::NavMeshAgent>();
            if (desc.body) {
                body->AddComponent<engine::Rigidbody>();
                // Height 1.8 with its centre at 0.9 spans 0 to 1.8 above the unit's origin, so the
                // feet are at the origin.
                body->AddComponent<engine::CapsuleCollider>(0.4f, 1.8f, 1, engine::Vector3(0.0f, 0.9f, 0.0f));
            }
            if (desc.health) body->AddComponent<HealthProbe>();
            if (desc.brain) body->AddComponent<BrainProbe>();
            unit = body->AddComponent<T>();
            unit->Speed = desc.speed;
            unit->SetIsPlayer(desc.owner);
            unit->PlayerName = "unit";  // keeps the label logic out of the way
        });
        return unit;
    }

    void Step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) engine.Step(dt);
    }

    engine::NavigationSystem* nav = nullptr;
    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    Level* level = nullptr;
    engine::GameObject* levelHeight = nullptr;
    InputController* input = nullptr;
    Joystick* moveStick = nullptr;
    Joystick* aimStick = nullptr;
    // The hook set in SetUp reads this at each call, so a test can end the match midway by setting
    // it to true.
    bool finished = false;
};

}  // namespace unitstest
