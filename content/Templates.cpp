#include <memory>
#include <string>

#include "bots/AIBrain.h"
#include "bots/AISimple.h"
#include "content/BotContent.h"
#include "content/CombatFeedback.h"
#include "content/DressingContent.h"
#include "content/EmoteContent.h"
#include "content/GroundRing.h"
#include "content/HudContent.h"
#include "content/MatchAudio.h"
#include "content/MatchContent.h"
#include "content/SkinLooks.h"
#include "content/UnitExtras.h"
#include "content/VisualContent.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "match/Parachute.h"
#include "match/destruction/DestroyByVehicle.h"
#include "network/NetworkManager.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/combat/ModuleLootHelper.h"
#include "units/combat/Projectile.h"
#include "units/combat/WeaponBackHolder.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/FlyingUnit.h"
#include "units/replication/SyncInput.h"
#include "units/replication/SyncTransformXZ.h"
#include "units/vehicles/EnterIntoVehicle.h"
#include "units/visual/ChangeSkin.h"
#include "units/visual/CharacterAnimation.h"
#include "units/visual/VisionState.h"

namespace content {

using Modules::Core::Module;
using Modules::Core::ModuleConfig;
using Modules::Core::ModuleController;
using Modules::Core::ModuleTemplate;
using Modules::Core::Projectile;
using Modules::Core::ProjectileConfig;

namespace {

// Parents without keeping the world position, so the new child starts at the parent's origin and
// the callers' SetLocal calls place it from there.
engine::GameObject* MakeChild(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

// A copy whose owner is another client goes where the owner's messages put it.
void BindFollow(UnitBase& unit, SyncTransformXZ& sync) {
    // The listeners outlive this call, so each holds its own copy of the Ref, not the function's
    // reference parameter. They write to the unit's transform, which is the "Unit" child; the
    // template's root stays where it is.
    engine::Ref<UnitBase> u(&unit);
    sync.OnPositionUpdate.AddListener(unit, [u](engine::Vector3 p) { u->transform().SetPosition(p); });
    sync.OnRotationUpdate.AddListener(unit, [u](engine::Quaternion q) { u->transform().SetRotation(q); });
}

void BuildProjectile(engine::GameObject& root, const std::shared_ptr<ProjectileConfig>& config, bool heavy = false) {
    // A bright ball, bigger and orange for rockets and shells, so shots read from the camera high above.
    heavy = heavy || config->DoRangeDamage;
    engine::GameObject* body = MakeChild(root, "Body");
    body->transform().SetLocalScale(engine::Vector3::one * (heavy ? 0.5f : 0.3f));
    body->AddComponent<engine::MeshRenderer>(
        engine::PrimitiveShape::Sphere,
        heavy ? engine::Color(1.0f, 0.55f, 0.1f, 1.0f) : engine::Color(1.0f, 0.95f, 0.3f, 1.0f));
    root.AddComponent<engine::SphereCollider>(0.1f)->SetIsTrigger(true);
    auto* rb = root.AddComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    auto* projectile = root.AddComponent<Projectile>();
    projectile->Config = config;
    AddProjectileDressing(root, heavy);
    // The hit: a burst of sparks left where the shot ended (in world space, as the spent shot
    // drops out of sight).
    engine::GameObject* sparks = MakeChild(root, "HitVFX");
    auto* particles = sparks->AddComponent<engine::ParticleSystem>();
    particles->main.loop = false;
    particles->main.playOnAwake = false;
    particles->main.startLifetime = 0.35f;
    particles->main.startSpeed = 4.0f;
    particles->main.startSize = heavy ? 0.3f : 0.18f;
    particles->main.startColor = engine::Color(1.0f, 0.9f, 0.6f, 1.0f);
    particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    particles->emission.rateOverTime = 0.0f;
    particles->shape.shapeType = engine::ParticleSystemShapeType::Sphere;
    particles->shape.radius = 0.2f;
    projectile->OnHitVFX = sparks;
}

void BuildModule(engine::GameObject& root, const std::shared_ptr<ModuleConfig>& config, const char* projectilePath,
                 int firePoints) {
    auto* module = root.AddComponent<Module>();
    module->ModuleConfig = config;
    module->Projectile = engine::Resources::LoadTemplate(projectilePath);
    for (int i = 0; i < firePoints; ++i) {
        engine::GameObject* point = MakeChild(root, "FirePoint" + std::to_string(i));
        point->transform().SetLocalPosition(engine::Vector3(0.0f, 0.0f, 0.5f));
        module->FirePoints.emplace_back(point);
        // The muzzle flash, shown while the weapon fires.
        engine::GameObject* flash = MakeChild(*point, "MuzzleFlash");
        flash->transform().SetLocalScale(engine::Vector3::one * 0.35f);
        flash->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Sphere,
                                                  engine::Color(1.0f, 0.85f, 0.4f, 0.9f));
        flash->SetActive(false);
        module->Effects.emplace_back(flash);
    }
}

// Every weapon a unit can pick up.
std::vector<ModuleTemplate> Weapons() {
    std::vector<ModuleTemplate> weapons;
    // Keeps the tuning's order. The path is put together just as in RegisterTemplates, so a change
    // to the naming has to be made in both places.
    for (const WeaponTuning& w : CurrentTuning().Weapons)
        weapons.push_back(ModuleTemplate{engine::Resources::LoadTemplate(ModulePathPrefix + w.Name), w.Config});
    return weapons;
}

// Health beside the unit, and a weapon slot whose modules sit 1 m up.
void AddHealthAndSlot(engine::GameObject& body, UnitBase& unit) {
    // Makes the slot only; the health comes from AddHealth, which BuildCharacter calls before
    // this. The point's name matters, as AddCharacterAnimation finds it by "ModulePoint".
    auto* slot = body.AddComponent<ModuleController>();
    engine::GameObject* modulePoint = MakeChild(body, "ModulePoint");
    modulePoint->transform().SetLocalPosition(engine::Vector3(0.0f, 1.0f, 0.0f));
    // Slot and unit are linked both ways, here and in the last line. Modules are spawned at the
    // same object that becomes their parent.
    slot->Unit = &unit;
    slot->SpawnPoint = modulePoint;
    slot->ModuleParent = modulePoint;
    slot->ModulesToSpawn = Weapons();
    unit.ModuleController = slot;
}

// Used for characters and the vehicle alike. The component is returned because the shield ripples
// of a character need it.
HealthUnitController* AddHealth(engine::GameObject& body) {
    auto* health = body.AddComponent<HealthUnitController>();
    health->DamageText = engine::Resources::LoadTemplate(DamageTextPath);
    return health;
}

// The grass stealth beside the animation, with a sense of its own for the grass: a trigger on
// the layer that meets only the grass, so that the grass reaches it and nothing else does.
void AddGrassStealth(engine::GameObject& visual, const engine::Vector3& centre) {
    visual.SetLayer(GrassSenseLayer);
    visual.AddComponent<engine::SphereCollider>(0.45f, centre)->SetIsTrigger(true);
    // Shared by every character, skin and weapon alike: white, so that each shape keeps its own
    // colour, opaque or faded.
    static const auto normal = std::make_shared<engine::Material>();
    static const auto faded = [] {
        auto m = std::make_shared<engine::Material>();
        m->name = "Faded";
        m->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.4f));
        m->SetRenderQueue(3000);
        return m;
    }();
    auto* vision = visual.AddComponent<VisionState>();
    vision->SkinNormalMaterial = vision->WeaponNormalMaterial = normal;
    vision->SkinTransparentMaterial = vision->WeaponTransparentMaterial = faded;
}

// The skin's animation: walk and stop, the bare-hand strike and its hit, the footsteps at the
// feet.
void AddCharacterAnimation(engine::GameObject& visual, engine::GameObject& body) {
    auto* animator = visual.AddComponent<engine::Animator>(engine::AnimatorController::Load(CharacterAnimatorPath));
    auto* animation = visual.AddComponent<CharacterAnimation>();
    animation->Anim = animator;
    animation->Footsteps = CurrentMatchAudio().Footstep;
    animation->StepsParticles.emplace_back(AddStepPuff(body));
    if (engine::Transform* point = body.transform().Find("ModulePoint")) animation->ModulePoint = &point->gameObject();
    for (float side : {-0.15f, 0.15f}) {
        engine::GameObject* foot = MakeChild(body, side < 0.0f ? "LeftFoot" : "RightFoot");
        foot->transform().SetLocalPosition(engine::Vector3(side, 0.0f, 0.0f));
        animation->StepTransforms.emplace_back(foot);
    }
}

// The weapon stowed on the back while it has no ammunition: one model a weapon, hidden until
// the slot stows that weapon.
void AddWeaponBack(engine::GameObject& skin) {
    engine::GameObject* back = MakeChild(skin, "WeaponBack");
    back->transform().SetLocalPosition(engine::Vector3(0.0f, 1.1f, -0.42f));
    back->transform().SetLocalRotation(engine::Quaternion::Euler(-70.0f, 0.0f, 0.0f));
    auto* holder = back->AddComponent<Modules::Core::WeaponBackHolder>();
    const std::vector<WeaponTuning>& weapons = CurrentTuning().Weapons;
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        engine::GameObject* model = MakeChild(*back, weapons[i].Name + "Back");
        model->transform().SetLocalScale(engine::Vector3(0.16f, 0.16f, 0.35f + weapons[i].Config->Range * 0.03f));
        model->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box, WeaponColour(i));
        model->AddComponent<ModuleLootHelper>()->Type = weapons[i].Config->ModuleType;
        model->SetActive(false);
        holder->Weapons.emplace_back(model);
    }
}

// A skin model, worn under the character's body from its feet: its shapes in the skin's
// colours, the animation with the hand the weapons are held in and the feet, the grass stealth
// and the weapon on the back. The character's weapon slot and unit are given when it is worn.
void BuildSkin(engine::GameObject& root, int index) {
    root.SetName("Skin" + std::to_string(index));
    engine::GameObject* shape = MakeChild(root, "Body");
    shape->transform().SetLocalPosition(engine::Vector3(0.0f, 0.9f, 0.0f));
    shape->transform().SetLocalScale(engine::Vector3(0.8f, 0.9f, 0.8f));
    BuildSkinModel(*shape, index);
    MakeChild(root, "ModulePoint")->transform().SetLocalPosition(engine::Vector3(0.0f, 1.0f, 0.0f));
    AddCharacterAnimation(root, root);
    AddGrassStealth(root, engine::Vector3(0.0f, 0.9f, 0.0f));
    AddWeaponBack(root);
}

// The character: a physics body on the layer "Player", health, the weapon slot, and the
// position and stick synchronisation.
void BuildCharacter(engine::GameObject& root, const char* name, UnitOwner owner, bool navigates) {
    root.SetName(name);
    engine::GameObject* body = MakeChild(root, "Unit");
    body->SetLayer(engine::Layers::Player);
    body->AddComponent<engine::CapsuleCollider>(0.4f, 1.8f, 1, engine::Vector3(0.0f, 0.9f, 0.0f));
    if (navigates) {
        body->AddComponent<engine::NavMeshAgent>()->SetAcceleration(100.0f);
    } else {
        body->AddComponent<engine::Rigidbody>();
    }
    HealthUnitController* health = AddHealth(*body);
    auto* unit = body->AddComponent<CharacterUnit>();
    unit->Speed = navigates ? CurrentTuning().BotSpeed : CurrentTuning().CharacterSpeed;
    unit->SetIsPlayer(owner);
    AddHealthAndSlot(*body, *unit);
    auto* sync = body->AddComponent<SyncTransformXZ>();
    sync->UseSyncRotation = true;
    body->AddComponent<SyncInput>();
    BindFollow(*unit, *sync);
    // The skin is worn when the unit starts: the player's from the account, a bot's at random;
    // the switcher's object stands for the look until then.
    engine::GameObject* skinHolder = MakeChild(*body, "Skin");
    auto* skin = skinHolder->AddComponent<ChangeSkin>();
    skin->CharacterUnit = unit;
    for (int i = 0; i < SkinCount; ++i)
        skin->Skins.push_back(engine::Resources::LoadTemplate(SkinPathPrefix + std::to_string(i)));
    unit->Visual = skinHolder;
    AddNameLabel(*body, *unit);
    AddShieldRipples(*body, *health);
    AddCombatFeedback(*body, *unit);
    AddUnitDressing(root, *body, *unit, true);
    AddEmotes(*body);
    if (owner == UnitOwner::Bot) {
        BuildBotBrain(root, *unit);
        skin->AIBrain = root.GetComponentInChildren<AIBrain>(true);
        skin->AISimple = root.GetComponentInChildren<AISimple>(true);
        skin->AIControlLogicByDistance = root.GetComponent<AIControlLogicByDistance>();
    }
}

// The vehicle's slot holds a machine gun from the start; it fires once somebody drives.
void AddVehicleWeapon(engine::GameObject& body, UnitBase& unit) {
    AddHealthAndSlot(body, unit);
    auto* slot = body.GetComponent<ModuleController>();
    slot->Controllable = false;
    const WeaponTuning* gun = CurrentTuning().Weapon(ObjectType::MachineGun);
    if (!gun) return;
    engine::GameObject* mount = MakeChild(*slot->ModuleParent, "MachineGun");
    BuildModule(*mount, gun->Config, gun->ProjectilePath.c_str(), gun->FirePoints);
    slot->ActiveModule = mount->GetComponent<Module>();
}

// A trigger a little wider than the hull: it flattens the props the vehicle flies into and
// pushes their debris.
void AddVehicleBumper(engine::GameObject& body, UnitBase& unit) {
    engine::GameObject* bumper = MakeChild(body, "DestroyByVehicle");
    bumper->AddComponent<engine::SphereCollider>(1.0f)->SetIsTrigger(true);
    bumper->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    bumper->AddComponent<DestroyByVehicle>()->UnitBase = &unit;
}

void BuildVehicle(engine::GameObject& root) {
    root.SetName("Vehicle_Fly");
    engine::GameObject* body = MakeChild(root, "Unit");
    body->transform().SetLocalPosition(engine::Vector3(0.0f, 1.0f, 0.0f));
    body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<engine::BoxCollider>(engine::Vector3(1.0f, 0.5f, 1.0f));
    engine::GameObject* hull = MakeChild(*body, "Hull");
    hull->transform().SetLocalScale(engine::Vector3(1.0f, 0.5f, 1.0f));
    hull->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box, engine::Color(0.8f, 0.75f, 0.3f, 1.0f));
    AddHealth(*body);
    auto* unit = body->AddComponent<FlyingUnit>();
    unit->Speed = CurrentTuning().VehicleSpeed;
    unit->SetIsPlayer(UnitOwner::Null);
    AddVehicleWeapon(*body, *unit);
    BuildVehicleBrain(*body, *unit);
    AddVehicleBumper(*body, *unit);
    AddUnitDressing(root, *body, *unit, false);
    auto* sync = body->AddComponent<SyncTransformXZ>();
    body->AddComponent<SyncInput>();
    BindFollow(*unit, *sync);
    engine::GameObject* circle = MakeChild(root, "EnterCircle");
    circle->transform().SetLocalPosition(engine::Vector3(3.0f, 0.0f, 0.0f));
    circle->AddComponent<engine::SphereCollider>(1.5f)->SetIsTrigger(true);
    auto* entry = circle->AddComponent<EnterIntoVehicle>();
    entry->Vehicle = unit;
    entry->CircleFill = GroundRing(*MakeChild(*circle, "Ring"), 1.5f, engine::Color(0.4f, 0.8f, 1.0f, 0.85f));
    AddVehicleExtras(root, *body, *unit, *circle);
}

}  // namespace

void RegisterTemplates() {
    engine::Resources::RegisterTemplate(
        BulletPath, [](engine::GameObject& root) { BuildProjectile(root, CurrentTuning().Bullet); });
    engine::Resources::RegisterTemplate(
        RocketPath, [](engine::GameObject& root) { BuildProjectile(root, CurrentTuning().Rocket); });
    engine::Resources::RegisterTemplate(
        MissilePath, [](engine::GameObject& root) { BuildProjectile(root, CurrentTuning().Missile, true); });
    engine::Resources::RegisterTemplate(ShellPath,
                                        [](engine::GameObject& root) { BuildProjectile(root, CurrentTuning().Shell); });
    // Read when built, so a test's change of the tuning reaches the next copy.
    for (const WeaponTuning& w : CurrentTuning().Weapons) {
        const ObjectType type = w.Config->ModuleType;
        engine::Resources::RegisterTemplate(ModulePathPrefix + w.Name, [type](engine::GameObject& root) {
            const WeaponTuning* weapon = CurrentTuning().Weapon(type);
            if (!weapon) return;
            const int firePoints = type == ObjectType::Rifle ? CurrentTuning().RifleFirePoints : weapon->FirePoints;
            BuildModule(root, weapon->Config, weapon->ProjectilePath.c_str(), firePoints);
            AddWeaponVisuals(root, *root.GetComponent<Module>(), type);
        });
    }
    for (int i = 0; i < SkinCount; ++i)
        engine::Resources::RegisterTemplate(SkinPathPrefix + std::to_string(i),
                                            [i](engine::GameObject& root) { BuildSkin(root, i); });
    engine::Resources::RegisterTemplate(DamageTextPath, BuildDamageText);
    engine::Resources::RegisterTemplate(CharacterPlayerUnitPath, [](engine::GameObject& root) {
        BuildCharacter(root, "CharacterPlayerUnit", UnitOwner::Player, false);
    });
    engine::Resources::RegisterTemplate(CharacterBotUnitPath, [](engine::GameObject& root) {
        BuildCharacter(root, "Enemy_CharacterBotUnit", UnitOwner::Bot, true);
    });
    engine::Resources::RegisterTemplate(VehicleFlyPath, [](engine::GameObject& root) { BuildVehicle(root); });
    // The parachute: its canopy opens from nothing; the unit comes through the spawner.
    engine::Resources::RegisterTemplate(ParachutePath, [](engine::GameObject& root) {
        root.SetName("Parachute");
        auto* parachute = root.AddComponent<Parachute>();
        parachute->MainCharacterObject = engine::Resources::LoadTemplate(CharacterPlayerUnitPath);
        engine::GameObject* canopy = engine::GameObject::Create("parachute");
        canopy->transform().SetParent(&root.transform(), false);
        canopy->transform().SetLocalPosition(engine::Vector3(0.0f, 1.5f, 0.0f));
        canopy->transform().SetLocalScale(engine::Vector3::zero);
        canopy->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Sphere,
                                                   engine::Color(0.9f, 0.4f, 0.2f, 1.0f));
    });
    for (const char* path : {CharacterPlayerUnitPath, CharacterBotUnitPath, VehicleFlyPath})
        GameSparks::NetworkFramework::Managers::NetworkManager::RegisterNetworkTemplate(path);
}

}  // namespace content
