/*
 * Builds the moving parts that the templates in Templates.cpp hang on weapons and on the flying
 * vehicle. RegisterUnitExtraAnimators files four small state machines under path constants, and
 * the two Add functions load them back by the same constants, so it has to run before a weapon or
 * vehicle template is built. AddWeaponVisuals picks an animator or a beam by weapon type and ties
 * it to the weapon's module. AddVehicleExtras rearranges a vehicle that is already assembled, so
 * that its hull and rotor can come away as a wreck, and hides the entry circle for the length of
 * the drop.
 */
#include "content/UnitExtras.h"

#include <memory>
#include <string>

#include "content/MatchContent.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/kinds/UnitBase.h"
#include "units/vehicles/DeadUnitController.h"
#include "units/visual/ConstantMotion.h"
#include "units/vehicles/PlayerCache.h"
#include "units/visual/DropUnitAnimation.h"
#include "units/visual/Line.h"
#include "units/visual/WeaponAnimations.h"

namespace content {

namespace {

using engine::AnimatorConditionMode;
using engine::Color;
using engine::GameObject;
using engine::Vector3;

constexpr const char* MachineGunAnimatorPath = "Animators/MachineGun";
constexpr const char* MissilesAnimatorPath = "Animators/AirMissiles";
constexpr const char* CannonAnimatorPath = "Animators/Cannon";
constexpr const char* VehicleDropAnimatorPath = "Animators/VehicleDrop";

// Parents first without keeping the world pose, then sets the position, so `at` is read in the
// parent's own space.
GameObject* Child(GameObject& parent, const std::string& name, const Vector3& at = Vector3::zero) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetLocalPosition(at);
    return child;
}

// The gun spins its barrel while "Firing" holds.
std::shared_ptr<engine::AnimatorController> MachineGun() {
    auto c = std::make_shared<engine::AnimatorController>("MachineGun");
    c->AddBool("Firing", false);
    auto& base = c->AddLayer("Base Layer");
    // The transition names "Firing" before that state is added on the next statement, so the two
    // names must stay spelled alike. The bool parameter and the state share the name but are
    // separate things.
    base.AddState("Idle", 1.0f, true).AddTransition("Firing").AddCondition(AnimatorConditionMode::If, 0.0f, "Firing");
    base.AddState("Firing", 0.2f, true)
        .AddTransition("Idle")
        .AddCondition(AnimatorConditionMode::IfNot, 0.0f, "Firing");
    return c;
}

// One launch state per pod, played from its start on each shot.
std::shared_ptr<engine::AnimatorController> Missiles() {
    auto c = std::make_shared<engine::AnimatorController>("AirMissiles");
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true);
    // No transition leads from "Idle" into these states and the controller has no parameters, so a
    // launch starts only when code plays a state by name. The way back carries no condition: exit
    // time alone returns it to "Idle" once the 0.3 launch has run.
    for (const char* fire : {"Fire1", "Fire2", "Fire3", "Fire4"}) base.AddState(fire, 0.3f, false).AddTransition("Idle").hasExitTime = true;
    return c;
}

// The recoil on the trigger "1stShoot".
std::shared_ptr<engine::AnimatorController> Cannon() {
    auto c = std::make_shared<engine::AnimatorController>("Cannon");
    c->AddParameter("1stShoot", engine::AnimatorControllerParameterType::Trigger);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true).AddTransition("Recoil").AddCondition(AnimatorConditionMode::If, 0.0f, "1stShoot");
    base.AddState("Recoil", 0.4f, false).AddTransition("Idle").hasExitTime = true;
    return c;
}

// The vehicle comes down in its first second; at the end its entry circle shows.
std::shared_ptr<engine::AnimatorController> VehicleDrop() {
    auto c = std::make_shared<engine::AnimatorController>("VehicleDrop");
    auto& base = c->AddLayer("Base Layer");
    // The state does not loop, so the event at its end comes once per drop; with a loop it would
    // come again on each pass.
    base.AddState("Drop", 1.0f, false).AddEvent(1.0f, "EnableDropCircle");
    return c;
}

// The rate equals the cap, so `count` particles come out over one second rather than all at once.
// With 30, the cap is reached after 1 s, before the first particle fades at 1.2 s. World space
// leaves them where they were emitted while the wreck moves on. Nothing plays until the owner
// starts it.
engine::ParticleSystem* Burst(GameObject& parent, const std::string& name, Color colour, float size, int count) {
    auto* particles = Child(parent, name)->AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->main.loop = false;
    particles->main.startLifetime = 1.2f;
    particles->main.startSpeed = 1.5f;
    particles->main.startSize = size;
    particles->main.startColor = colour;
    particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    particles->main.maxParticles = count;
    particles->emission.rateOverTime = static_cast<float>(count);
    return particles;
}

}  // namespace

void RegisterUnitExtraAnimators() {
    engine::AnimatorController::Register(MachineGunAnimatorPath, MachineGun());
    engine::AnimatorController::Register(MissilesAnimatorPath, Missiles());
    engine::AnimatorController::Register(CannonAnimatorPath, Cannon());
    engine::AnimatorController::Register(VehicleDropAnimatorPath, VehicleDrop());
}

// Call it after BuildModule, which sets the module's config: the beam reads its range from there.
// A type without a case keeps just the muzzle flashes that BuildModule made.
void AddWeaponVisuals(GameObject& root, Modules::Core::Module& module, ObjectType type) {
    switch (type) {
        case ObjectType::MachineGun: {
            root.AddComponent<engine::Animator>(engine::AnimatorController::Load(MachineGunAnimatorPath));
            root.AddComponent<MachineGunAnimation>()->Module = &module;
            break;
        }
        case ObjectType::AirMissiles:
        case ObjectType::RocketLauncher: {
            root.AddComponent<engine::Animator>(engine::AnimatorController::Load(MissilesAnimatorPath));
            root.AddComponent<AirMissilesAnimation>()->RocketLauncher = &module;
            break;
        }
        case ObjectType::Cannon: {
            root.AddComponent<engine::Animator>(engine::AnimatorController::Load(CannonAnimatorPath));
            root.AddComponent<CannonAnimation>()->Module = &module;
            break;
        }
        case ObjectType::Laser:
        case ObjectType::TeslaCoil:
        case ObjectType::MicrowaveGun: {
            // A beam from the muzzle that reaches the weapon's range while it fires.
            GameObject* beam = Child(root, "Beam", Vector3(0.0f, 0.0f, 0.5f));
            auto* renderer = beam->AddComponent<engine::LineRenderer>();
            // Points are local to "Beam", so the line turns with the weapon. "Beam" sits 0.5
            // ahead, the same offset BuildModule gives the fire points.
            renderer->useWorldSpace = false;
            renderer->SetPositionCount(2);
            renderer->startWidth = 0.12f;
            renderer->endWidth = 0.04f;
            renderer->startColor = type == ObjectType::Laser ? Color(1.0f, 0.3f, 0.3f, 0.9f) : Color(0.5f, 0.8f, 1.0f, 0.9f);
            // Same hue as the start, with alpha falling from 0.9 to 0.3, so the beam thins out
            // towards its far end.
            renderer->endColor = Color(renderer->startColor.r, renderer->startColor.g, renderer->startColor.b, 0.3f);
            auto* line = root.AddComponent<Line>();
            line->Lines.emplace_back(renderer);
            // The range is copied once, 12 for the default laser, so a later change to the config
            // does not reach a beam already built. Without a config the line keeps its own default
            // distance.
            if (module.ModuleConfig) line->SetMaxFireDistance(module.ModuleConfig->Range);
            module.Line = line;
            break;
        }
        default: break;
    }
}

// Expects `body` to have its "Hull" child and its HealthUnitController already; BuildVehicle calls
// this last for that reason.
void AddVehicleExtras(GameObject& root, GameObject& body, UnitBase& unit, GameObject& enterCircle) {
    root.AddComponent<PlayerCache>()->UnitBase = &unit;

    // The wreck: the hull and the rotor over it, which leave the unit when it dies.
    GameObject* wreck = Child(body, "Wreck");
    // "Wreck" sits unrotated and unscaled at the body's origin, so the hull keeps its place and
    // size under the new parent. The rotor becomes the hull's sibling, which keeps the hull's
    // flattened scale off it.
    if (engine::Transform* hull = body.transform().Find("Hull")) hull->SetParent(&wreck->transform(), false);
    auto* spin = wreck->AddComponent<ConstantMotion>();
    spin->RotationSpeed = Vector3(0.0f, 240.0f, 30.0f);
    // Off from the start, or the hull of a living vehicle would tumble; the rotor blades below
    // have their own motion, which stays on.
    spin->SetEnabled(false);
    auto* crash = wreck->AddComponent<DeadUnitController>();
    crash->_rotationController = spin;
    crash->_healthUnitController = body.GetComponent<HealthUnitController>();
    GameObject* rotor = Child(*wreck, "Rotor", Vector3(0.0f, 0.4f, 0.0f));
    for (int i = 0; i < 2; ++i) {
        GameObject* blade = Child(*rotor, "Blade" + std::to_string(i));
        // Two boxes crossed at 0 and 90 degrees look like four arms, each reaching 1.1 from the
        // hub. Both turn at the same speed, so the cross holds its shape.
        blade->transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 90.0f * static_cast<float>(i), 0.0f));
        // The stretch is put on a child, so the blade that turns stays unscaled.
        GameObject* shape = Child(*blade, "Shape");
        shape->transform().SetLocalScale(Vector3(2.2f, 0.05f, 0.18f));
        shape->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box, Color(0.3f, 0.3f, 0.32f, 1.0f));
        auto* turn = blade->AddComponent<ConstantMotion>();
        turn->RotationSpeed = Vector3(0.0f, 900.0f, 0.0f);
        crash->_blades.emplace_back(turn);
    }
    crash->_particlesOnStartFall = Burst(*wreck, "Smoke", Color(0.2f, 0.2f, 0.2f, 0.7f), 0.6f, 30);
    crash->_particlesOnEndFall = Burst(*wreck, "Dust", Color(0.85f, 0.78f, 0.6f, 0.7f), 0.9f, 20);
    auto* collider = wreck->AddComponent<engine::BoxCollider>(Vector3(1.0f, 0.5f, 1.0f));
    // The body already has a box of this size, so the wreck's own stays off while the vehicle is
    // whole.
    collider->SetEnabled(false);
    crash->Collider = collider;
    crash->_fallRadius = 1.5f;
    crash->_moveSpeed = 6.0f;
    crash->_hideSpeed = 0.5f;
    crash->_waitBeforeHide = 3.0f;

    // Hidden until the drop has ended.
    enterCircle.SetActive(false);
    // The animator goes on the root beside DropUnitAnimation, which holds the circle; the
    // "EnableDropCircle" event of the drop state ties the two together.
    root.AddComponent<engine::Animator>(engine::AnimatorController::Load(VehicleDropAnimatorPath));
    root.AddComponent<DropUnitAnimation>()->EnterCircle = &enterCircle;
}

}  // namespace content
