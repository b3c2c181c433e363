#include "content/BotContent.h"

#include <string>

#include "bots/AIBrain.h"
#include "bots/AISimple.h"
#include "bots/EnableUnitByDistance.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/UnitBase.h"

namespace content {

namespace {

BotTuning DefaultBotTuning() {
    BotTuning t;
    // Beyond the rifle's 10 m, so a bot closes in on what it senses, and as far as the
    // interest radius within which its path and aim go to the near peers.
    t.SenseRadius = 15.0f;
    // 30 m: beyond every weapon's reach and the sensing radius, and beyond what the camera
    // shows, so a human never meets a bot that is only a simplified bot.
    t.CheckingRange = AIControlLogicByDistance::TemplateCheckingRange;

    // Holds its bearing, keeps well back and rethinks its position about once a second.
    auto steady = std::make_shared<AIBehaviour>();
    steady->Speed = 6.0f;
    steady->NextSearchTargetsDelayRange = {1.0f, 1.0f};
    steady->NextSearchLootsDelayRange = {1.5f, 1.5f};
    steady->NextChangeAngleAndDistanceDelayRange = {0.8f, 1.2f};
    steady->AimChance = {0.6f, 7.0f};
    steady->ClosetsDistanceRangeInAttack = {0.6f, 1.0f};
    steady->AnglesRangeInAttack = {0, 0, 15, -15};

    // Circles its target, comes closer and looks round for targets more often.
    auto restless = std::make_shared<AIBehaviour>();
    restless->Speed = 6.0f;
    restless->NextSearchTargetsDelayRange = {0.5f, 1.0f};
    restless->NextSearchLootsDelayRange = {1.0f, 1.5f};
    restless->NextChangeAngleAndDistanceDelayRange = {0.4f, 0.8f};
    restless->AimChance = {0.4f, 3.0f};
    restless->ClosetsDistanceRangeInAttack = {0.4f, 0.8f};
    restless->AnglesRangeInAttack = {-45, -30, 30, 45};

    t.Behaviours = {steady, restless};
    t.SimpleBehaviour = steady;
    return t;
}

engine::GameObject* MakeChild(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

}  // namespace

BotTuning& CurrentBotTuning() {
    static BotTuning tuning = DefaultBotTuning();
    return tuning;
}

void ResetBotTuning() { CurrentBotTuning() = DefaultBotTuning(); }

void BuildBotBrain(engine::GameObject& root, UnitBase& unit) {
    const BotTuning& tuning = CurrentBotTuning();
    engine::GameObject& body = unit.gameObject();
    auto* slot = dynamic_cast<Modules::Core::ModuleController*>(unit.ModuleController.component());
    auto* health = body.GetComponent<HealthUnitController>();

    // The sensing volume rides on a body of its own so it reports what it passes; the brain
    // makes the body kinematic, the agent moves the unit.
    if (!body.GetComponent<engine::Rigidbody>()) body.AddComponent<engine::Rigidbody>();
    body.AddComponent<engine::SphereCollider>(tuning.SenseRadius)->SetIsTrigger(true);
    auto* brain = body.AddComponent<AIBrain>();
    brain->TurnOn = true;
    brain->Behaviours = tuning.Behaviours;
    brain->UnitBase = &unit;
    brain->ModuleController = slot;

    // Stands in for the unit while no human is near; built inactive, the switch turns it on.
    engine::GameObject* simple = MakeChild(root, "SimpleAI");
    simple->SetActive(false);
    simple->AddComponent<engine::NavMeshAgent>()->SetAcceleration(100.0f);
    auto* simpleAI = simple->AddComponent<AISimple>();
    simpleAI->Behaviour = tuning.SimpleBehaviour;
    simpleAI->ModuleController = slot;
    simpleAI->UnitBase = &unit;
    simple->AddComponent<AISimpleHealth>()->HealthUnitController = health;

    auto* logic = root.AddComponent<AIControlLogicByDistance>();
    logic->Physics = &body;
    logic->Visual = unit.Visual;
    logic->SimpleAI = simple;
    logic->CheckingRange = tuning.CheckingRange;

    // Nothing binds its unit, agent and brain, so it does nothing: bound, it would put a full
    // bot to sleep between 20 and 30 m and switch the visual against the distant-bot switch.
    auto* sleep = body.AddComponent<EnableUnitByDistance>();
    if (unit.Visual) sleep->Obj.emplace_back(unit.Visual);
}

void BuildVehicleBrain(engine::GameObject& body, UnitBase& unit) {
    const BotTuning& tuning = CurrentBotTuning();
    auto* agent = body.AddComponent<engine::NavMeshAgent>();
    agent->SetAcceleration(100.0f);
    agent->SetEnabled(false);
    body.AddComponent<engine::SphereCollider>(tuning.SenseRadius)->SetIsTrigger(true);
    auto* brain = body.AddComponent<AIBrain>();
    brain->TurnOn = true;
    brain->Behaviours = tuning.Behaviours;
    brain->UnitBase = &unit;
    brain->ModuleController = dynamic_cast<Modules::Core::ModuleController*>(unit.ModuleController.component());
}

}  // namespace content
