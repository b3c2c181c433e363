#include "content/DressingContent.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/MatchContent.h"
#include "content/Scenes.h"
#include "engine/core/ConstantMotion.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "foundation/GameControllers.h"
#include "match/destruction/UFOAction.h"
#include "presentation/visual/DistanceCulling.h"
#include "presentation/visual/GpuInstancingGrid.h"
#include "presentation/visual/MotionHelpers.h"
#include "presentation/visual/Shadows.h"
#include "presentation/visual/SmallVisuals.h"
#include "presentation/visual/TimeOfDay.h"
#include "presentation/visual/Wind.h"
#include "units/kinds/UnitBase.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Quaternion;
using engine::Vector3;

GameObject* Child(GameObject& parent, const std::string& name, const Vector3& local = Vector3::zero) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetLocalPosition(local);
    return child;
}

// A flat disc lying on the ground: drawn under whatever stands on it.
engine::MeshRenderer* Disc(GameObject& parent, const std::string& name, float diameter, const Color& colour,
                           const Vector3& local = Vector3(0.0f, 0.01f, 0.0f)) {
    GameObject* disc = Child(parent, name, local);
    disc->transform().SetLocalScale(Vector3(diameter, 0.004f, diameter));
    return disc->AddComponent<engine::MeshRenderer>(PrimitiveShape::Cylinder, colour);
}

std::shared_ptr<engine::Material> Tinted(const char* name, const Color& colour, int queue) {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    m->SetColor(colour);
    m->SetRenderQueue(queue);
    return m;
}

const std::shared_ptr<engine::Material>& UnitShadowMaterial() {
    static const auto m = Tinted("UnitShadow", Color(0.0f, 0.0f, 0.0f, 0.45f), engine::Material::kDefaultRenderQueue);
    return m;
}

bool Windowed() {
    const engine::RenderSystem* rendering = engine::RenderSystem::Current();
    return rendering && !rendering->headless();
}

void AddDust(GameObject& body, UnitBase& unit) {
    GameObject* dust = Child(body, "Dust", Vector3(0.0f, 0.05f, 0.0f));
    // Filled before it wakes: the floor is assigned then.
    dust->SetActive(false);
    dust->transform().SetLocalRotation(Quaternion::Euler(-90.0f, 0.0f, 0.0f));
    auto* particles = dust->AddComponent<engine::ParticleSystem>();
    particles->main.startLifetime = 0.5f;
    particles->main.startSpeed = 0.6f;
    particles->main.startSize = 0.22f;
    particles->main.gravityModifier = 0.3f;
    particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    particles->main.maxParticles = 8;
    particles->emission.rateOverTime = 6.0f;
    particles->shape.shapeType = engine::ParticleSystemShapeType::Hemisphere;
    particles->shape.radius = 0.25f;
    particles->collision.enabled = true;
    particles->collision.bounce = 0.2f;
    // Bounces off the level's floor.
    dust->AddComponent<AssignLevelFloorToParticle>()->FillVariables();
    dust->AddComponent<Dust>()->UnitOwner = &unit;
    dust->SetActive(true);
}

// Hazard stripes, worn by an enemy's marker.
std::shared_ptr<engine::Texture2D> Stripes() {
    static const auto texture = [] {
        auto t = std::make_shared<engine::Texture2D>(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) t->SetPixel(x, y, ((x + y) / 2) % 2 ? Color::white : Color(0.3f, 0.3f, 0.3f, 1.0f));
        t->Apply();
        return t;
    }();
    return texture;
}

// A pale ring under the player's character; under an enemy a red square with stripes (its
// object carries the enemy mark in its name, its unit's root too).
void AddTeamRing(GameObject& body, const UnitBase& unit) {
    const bool enemy = unit.IsPlayer() == UnitOwner::Bot || unit.IsPlayer() == UnitOwner::Enemy;
    engine::MeshRenderer* ring =
        Disc(body, enemy ? "Enemy_Ring" : "Ring", 1.0f, Color(1.0f, 1.0f, 1.0f, 0.25f), Vector3(0.0f, 0.015f, 0.0f));
    GameObject& marker = ring->gameObject();
    auto* filter = marker.AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(engine::Mesh::Primitive(PrimitiveShape::Cylinder));
    auto* shape = marker.AddComponent<ChangeUnitMeshesByTeamSide>();
    shape->RenderersToChangeMaterial.emplace_back(filter);
    shape->NewMeshes.push_back(engine::Mesh::Primitive(PrimitiveShape::Box));
    auto* side = marker.AddComponent<ChangeUnitMaterialByTeamSide>();
    side->_renderersToChangeMaterial.emplace_back(ring);
    static const auto red = Tinted("EnemyRing", Color(1.0f, 0.25f, 0.2f, 0.8f), engine::Material::kDefaultRenderQueue);
    side->RedColorMaterial = red;
    // After the red material: the stripes go on a copy of it.
    marker.AddComponent<ChangeTexture>()->texture = {nullptr, Stripes()};
}

// A post with a lamp that lights its ground at night, and a beacon on top that spins only
// while a camera sees it and is kept only near the player.
void BuildLamp(GameObject& parent, const Vector3& at, int index) {
    GameObject* post = Child(parent, "Lamp" + std::to_string(index), at);
    GameObject* pole = Child(*post, "Pole", Vector3(0.0f, 1.5f, 0.0f));
    pole->transform().SetLocalScale(Vector3(0.2f, 1.5f, 0.2f));
    pole->AddComponent<engine::MeshRenderer>(PrimitiveShape::Cylinder, Color(0.35f, 0.35f, 0.4f, 1.0f));

    GameObject* night = Child(*post, "NightLight", Vector3(0.0f, 3.0f, 0.0f));
    auto* light = night->AddComponent<engine::Light>();
    light->type = engine::LightType::Point;
    light->color = Color(1.0f, 0.85f, 0.55f, 1.0f);
    light->range = 6.0f;
    Disc(*night, "Glow", 6.0f, Color(1.0f, 0.85f, 0.45f, 0.25f), Vector3(0.0f, -2.99f, 0.0f));
    // The lamp's halo: a quad turned as the camera is, held in front of the lamp towards it.
    GameObject* halo = Child(*night, "Halo");
    halo->transform().SetLocalScale(Vector3::one * 1.2f);
    halo->AddComponent<engine::MeshRenderer>(PrimitiveShape::Quad, Color(1.0f, 0.9f, 0.6f, 0.35f));
    halo->AddComponent<LookAtCamera>()->PositionIsStatic = true;
    auto* front = halo->AddComponent<OffsetByCameraZ>();
    front->target = night;
    front->offset = 0.5f;
    front->UpdateValue = true;
    night->SetActive(false);
    post->AddComponent<LightShaft>()->Light = night;

    GameObject* beacon = Child(*post, "Beacon", Vector3(0.0f, 3.1f, 0.0f));
    beacon->transform().SetLocalScale(Vector3(0.5f, 0.15f, 0.15f));
    beacon->AddComponent<engine::MeshRenderer>(PrimitiveShape::Box, Color(0.95f, 0.3f, 0.2f, 1.0f));
    beacon->AddComponent<engine::ConstantMotion>()->rotationSpeed = Vector3(0.0f, 120.0f, 0.0f);
    beacon->AddComponent<VisibleRenderer>();
    auto* near = post->AddComponent<EnableGameObjectByDistance>();
    near->Obj = beacon;
    near->AdditiveRange = 20.0f;
}

// The meadow's clutter: small tufts on a grid round the centre, without scene objects.
void BuildClutter() {
    GameObject* clutter = GameObject::Create("GroundClutter");
    clutter->SetActive(false);
    constexpr float kSpacing = 1.5f;
    const float half = 0.5f * kSpacing * static_cast<float>(ClutterGridSide - 1);
    clutter->transform().SetPosition(Vector3(-half, 0.0f, -half));
    auto* grid = clutter->AddComponent<GpuInstancingGrid>();
    grid->_mesh = engine::Mesh::Primitive(PrimitiveShape::Box);
    grid->_material = Tinted("Clutter", Color(0.31f, 0.5f, 0.26f, 1.0f), engine::Material::kDefaultRenderQueue);
    grid->Width = grid->Depth = ClutterGridSide;
    grid->Spacing = kSpacing;
    grid->ScaleRandom = engine::Vector2(0.12f, 0.24f);
    clutter->SetActive(true);
    // Headless nothing is drawn: the copies would only be sorted and counted every frame.
    if (!Windowed()) grid->Switch();
}

// The UFO's beam flickers on the ground while it shows, drawn over the opaque world.
void DressUfoBeam() {
    UFOAction* ufo = engine::FindObjectOfType<UFOAction>(true);
    GameObject* beam = ufo ? ufo->UfoLight.Get() : nullptr;
    if (!beam) return;
    beam->AddComponent<SetRenderQueue>();
    GameObject* spot = Child(*beam, "BeamSpot");
    spot->transform().SetRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
    auto* projector = spot->AddComponent<engine::Projector>();
    projector->material = Tinted("BeamSpot", Color(0.6f, 1.0f, 0.6f, 0.35f), 3000);
    projector->orthographic = true;
    projector->orthographicSize = 1.2f;
    spot->AddComponent<WFX_LightProjectorFlicker>()->time = 0.12f;
}

}  // namespace

void AddUnitDressing(GameObject& root, GameObject& body, UnitBase& unit, bool character) {
    // The folder stays out of the body, so the shadow does not turn with the unit.
    GameObject* folder = Child(root, "ShadowFolder");
    // A little off the unit's foot, away from the midday sun, so it shows beside the unit.
    GameObject* caster = Child(*folder, "ShadowProjector", Vector3(0.3f, 2.0f, -0.3f));
    caster->transform().SetLocalRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
    auto* projector = caster->AddComponent<engine::Projector>();
    projector->material = UnitShadowMaterial();
    projector->orthographic = true;
    projector->orthographicSize = character ? 0.55f : 1.0f;
    projector->farClipPlane = 40.0f;
    auto* shadow = body.AddComponent<ShadowUnitController>();
    shadow->SetShadowFolder(&folder->transform());
    shadow->SetShadowPos(&body.transform());
    if (!character) {
        // The downwash under the hovering vehicle: beside the body, so it does not turn with it,
        // and kept under it at the physics rate.
        GameObject* wash = Child(root, "Downwash", body.transform().localPosition() - Vector3(0.0f, 0.98f, 0.0f));
        Disc(*wash, "Ring", 2.6f, Color(0.9f, 0.9f, 0.85f, 0.18f), Vector3::zero);
        wash->AddComponent<PointFollowTargetForCamera>()->target = &body;
        return;
    }
    AddDust(body, unit);
    // A walking bot's look leans into its steps; headless nothing is drawn, so it stays off.
    if (auto* agent = body.GetComponent<engine::NavMeshAgent>(); agent && unit.Visual) {
        auto* lean = unit.Visual->AddComponent<DelayAnimationByAgentVelocity>();
        lean->Agent = agent;
        lean->SetEnabled(Windowed());
    }
    AddTeamRing(body, unit);
}

engine::ParticleSystem* AddStepPuff(GameObject& body) {
    GameObject* puff = Child(body, "StepPuff");
    puff->transform().SetLocalRotation(Quaternion::Euler(-90.0f, 0.0f, 0.0f));
    auto* particles = puff->AddComponent<engine::ParticleSystem>();
    particles->main.playOnAwake = false;
    particles->main.loop = false;
    particles->main.startLifetime = 0.35f;
    particles->main.startSpeed = 0.4f;
    particles->main.startSize = 0.18f;
    particles->main.startColor = Color(0.85f, 0.78f, 0.6f, 0.6f);
    particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    particles->main.maxParticles = 6;
    particles->emission.rateOverTime = 0.0f;
    return particles;
}

void AddPropDressing(GameObject& root, const Vector3& size) {
    engine::MeshRenderer* blob = Disc(root, "BlobShadow", 1.4f * engine::Mathf::Max(size.x, size.z),
                                      Color(0.0f, 0.0f, 0.0f, 0.3f), Vector3(0.0f, 0.005f, 0.0f));
    blob->gameObject().AddComponent<Shadow>()->CanShadowMove = true;
    blob->gameObject().AddComponent<EnableRendererByDistance>();
}

void AddGrassSway(GameObject& blades) { blades.AddComponent<FoliageWaver>(); }

void AddLootBob(GameObject& model) { model.AddComponent<SmoothPingPong>()->SetEnabled(Windowed()); }

void AddProjectileDressing(GameObject& root, bool explodes) {
    GameObject* glow = Child(root, "Glow");
    glow->transform().SetLocalScale(Vector3::one * (explodes ? 0.9f : 0.5f));
    glow->AddComponent<engine::MeshRenderer>(PrimitiveShape::Quad, explodes ? Color(1.0f, 0.6f, 0.2f, 0.35f)
                                                                               : Color(1.0f, 1.0f, 0.6f, 0.3f));
    glow->AddComponent<ProjectileGlow>();
    // Its light on the ground: shown only with the effects setting on.
    GameObject* ground = Child(root, "GroundLight");
    ground->AddComponent<ProjectileLight>();
    auto* light = ground->AddComponent<engine::Light>();
    light->type = engine::LightType::Point;
    light->color = explodes ? Color(1.0f, 0.6f, 0.2f, 1.0f) : Color(1.0f, 0.95f, 0.5f, 1.0f);
    light->range = 2.0f;
    Disc(*ground, "Spot", explodes ? 1.6f : 0.9f, Color(light->color.r, light->color.g, light->color.b, 0.25f),
         Vector3::zero);
    ground->AddComponent<FireLightSettings>();
}

void BuildMatchDressing(MatchScene& scene) {
    BuildClutter();
    GameObject* lamps = GameObject::Create("Lamps");
    for (int i = 0; i < 3; ++i) {
        const float a = 2.0f * engine::Mathf::PI * (static_cast<float>(i) + 0.15f) / 3.0f;
        BuildLamp(*lamps, Vector3(std::sin(a), 0.0f, std::cos(a)) * 11.0f, i);
    }
    // A cool fill light from the other side of the sun, handed to the shaders as the second light.
    GameObject* fill = GameObject::Create("FillLight");
    fill->transform().SetRotation(Quaternion::Euler(40.0f, 225.0f, 0.0f));
    auto* light = fill->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    light->color = Color(0.55f, 0.65f, 0.9f, 1.0f);
    light->intensity = 0.3f;
    fill->AddComponent<AdditiveLightTransfer>();
    (void)scene;

    for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>(true))
        if (r->gameObject().name() == "Sea") r->gameObject().AddComponent<AddOffsetToUV>()->_scrollSpeedXY =
                                                 engine::Vector2(0.02f, 0.01f);
    DressUfoBeam();

    // Light on the water that drifts against the camera's moves.
    GameObject* glints = GameObject::Create("SeaGlints");
    glints->transform().SetPosition(Vector3(0.0f, -0.28f, 0.0f));
    glints->transform().SetLocalScale(Vector3(30.0f, 1.0f, 30.0f));
    glints->AddComponent<engine::MeshRenderer>(PrimitiveShape::Plane, Color(0.8f, 0.9f, 1.0f, 0.06f));
    glints->AddComponent<ParallaxBackground>();
}

}  // namespace content
