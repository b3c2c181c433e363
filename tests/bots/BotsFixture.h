#pragma once
// A small match scene for the bot tests: an 80 m floor with a navigation mesh, the match hub
// with its registry and level, the combat services recorded, and the bots' random source
// scripted: each kind of draw (keyed by its bounds) takes the next queued result, and draws
// nobody queued come from a seeded source.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "bots/AIBrain.h"
#include "bots/BotRandom.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "match/Level.h"
#include "tests/units/combat/CombatFixture.h"
#include "units/visual/VisionState.h"

namespace botstest {

using combattest::TestUnit;

class ScriptedRandom : public IBotRandom {
public:
    std::deque<float> values;
    std::map<std::pair<int, int>, std::deque<int>> ints;
    std::map<std::pair<float, float>, std::deque<float>> floats;
    std::deque<engine::Vector2> circles;
    int valueDraws = 0;

    void Int(int min, int max, std::initializer_list<int> results) {
        for (int r : results) ints[{min, max}].push_back(r);
    }
    void Float(float min, float max, std::initializer_list<float> results) {
        for (float r : results) floats[{min, max}].push_back(r);
    }

    float value() override {
        ++valueDraws;
        return Pop(values, [this] { return _fallback.value(); });
    }
    int Range(int min, int max) override {
        return Pop(ints[{min, max}], [&] { return _fallback.Range(min, max); });
    }
    float Range(float min, float max) override {
        return Pop(floats[{min, max}], [&] { return _fallback.Range(min, max); });
    }
    engine::Vector2 insideUnitCircle() override {
        return Pop(circles, [this] { return _fallback.insideUnitCircle(); });
    }

private:
    template <class T, class F>
    static T Pop(std::deque<T>& queue, F fallback) {
        if (queue.empty()) return fallback();
        T r = queue.front();
        queue.pop_front();
        return r;
    }
    engine::RandomSource _fallback{77};
};

struct TestBot : TestUnit {
    AIBrain* brain = nullptr;
    engine::NavMeshAgent* agent = nullptr;
};

class BotWorld : public combattest::CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        nav = engine.AddSystem<engine::NavigationSystem>();
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->transform().SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
        floor->AddComponent<engine::BoxCollider>(engine::Vector3(120.0f, 1.0f, 120.0f));
        floor->AddComponent<engine::NavMeshSource>()->SetBox(engine::Vector3::zero,
                                                             engine::Vector3(120.0f, 1.0f, 120.0f));
        level = engine::GameObject::Create("Level")->AddComponent<Level>();
        level->LevelHeight = engine::GameObject::Create("LevelHeight");
        hub->Level = level;
        random = std::make_shared<ScriptedRandom>();
        BotRandom::Set(random);
        Step();
        ASSERT_TRUE(nav->BakeScene(engine.activeScene()));
    }

    // A bot character: agent, brain with a trigger of `sense` metres, a rifle in its hand.
    TestBot Bot(const std::string& name, const engine::Vector3& at, float sense = 12.0f, bool armed = true) {
        TestBot made;
        engine::BuildObject(name + "Root", [&](engine::GameObject& root) {
            root.transform().SetPosition(at);
            static_cast<TestUnit&>(made) = content.BuildUnit<CharacterUnit>(root, name, UnitOwner::Bot);
            engine::GameObject& body = made.unit->gameObject();
            made.agent = body.AddComponent<engine::NavMeshAgent>();
            body.AddComponent<engine::Rigidbody>();
            body.AddComponent<engine::SphereCollider>(sense)->SetIsTrigger(true);
            made.brain = body.AddComponent<AIBrain>();
            made.brain->TurnOn = true;
            made.brain->UnitBase = made.unit;
            made.brain->ModuleController = made.slot;
            made.unit->Speed = 5.0f;
        });
        UnitsController::Add(registry->EnemyUnits, made.unit);
        UnitsController::Add(registry->BotUnits, made.unit);
        if (armed) made.slot->SpawnModule(ObjectType::Rifle);
        return made;
    }

    // A standing unit to be sensed: kinematic body, an optional weapon, a visual with its
    // grass state. A hidden one is made before the bots that are to sense it.
    TestUnit Target(const std::string& name, const engine::Vector3& at, bool armed,
                    VisibleState state = VisibleState::Visible) {
        TestUnit t = Enemy(name, at, UnitOwner::Enemy);
        t.unit->gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        engine::GameObject* visual = engine::GameObject::Create(name + "Visual");
        visual->transform().SetParent(&t.root->transform(), false);
        auto* vision = visual->AddComponent<VisionState>();
        if (state != VisibleState::Visible) {
            Step();  // its start shows it; then it goes into the grass
            vision->inGrass = true;
            vision->SetVisibleState(state);
        }
        t.unit->Visual = visual;
        if (armed) t.slot->SpawnModule(ObjectType::Rifle);
        return t;
    }

    engine::NavigationSystem* nav = nullptr;
    Level* level = nullptr;
    std::shared_ptr<ScriptedRandom> random;
};

}  // namespace botstest
