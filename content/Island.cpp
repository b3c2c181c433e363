/*
 * Builds the island of a match at run time: ground, shore, level bounds, spawn points, loot,
 * grass, props and, if the tuning asks for it, the shrinking zone. BuildIsland runs these steps in
 * turn, taking sizes and counts from CurrentTuning() and storing what the game needs on the hub's
 * components and on managers it creates. The ring layouts all go through OnRing, and the visible
 * primitives through Shape. The hub with its Level, UnitsController and SpawnManager must already
 * exist, and so must the canvas when the zone is on. AssignSceneInstanceIds is a separate step for
 * when the scene's objects are in place, since it numbers those it finds.
 */
#include "content/Island.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/DressingContent.h"
#include "content/MatchAudio.h"
#include "content/MatchContent.h"
#include "content/Scenes.h"
#include "content/WidgetRects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "foundation/Sound.h"
#include "match/Level.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "match/SpawnManager.h"
#include "match/destruction/Destruct.h"
#include "match/destruction/DestructParent.h"
#include "match/destruction/RocketAction.h"
#include "match/destruction/UFOAction.h"
#include "match/destruction/WindAction.h"
#include "network/NetworkBehaviour.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"
#include "units/visual/ConstantMotion.h"
#include "units/visual/VisionState.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Vector3;

// The scene's networked components draw their ids from this seed, so every client gets the same.
constexpr std::uint32_t kSceneIdSeed = 0x51A4D5u;

// `local` is in the parent's space, so the child moves, turns and scales with its parent.
GameObject* Child(GameObject& parent, const std::string& name, const Vector3& local = Vector3::zero) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetLocalPosition(local);
    return child;
}

// The scale goes on the object itself, so whatever is later put on it or under it is scaled too: a
// collider added to a shape takes its size in the shape's units, and a child's offset is
// multiplied by the shape's scale.
GameObject* Shape(GameObject& parent, const std::string& name, PrimitiveShape shape, const Color& colour,
                  const Vector3& local, const Vector3& scale) {
    GameObject* object = Child(parent, name, local);
    object->transform().SetLocalScale(scale);
    object->AddComponent<engine::MeshRenderer>(shape, colour);
    return object;
}

// A point on a ring: `i` of `count`, turned by `turn` steps.
Vector3 OnRing(int i, int count, float radius, float turn) {
    // Step 0 lies on +z and the angle grows towards +x. With count 4, radius 10 and turn 0, i = 1
    // gives (10, 0, 0); with turn 0.5, i = 0 gives about (7.07, 0, 7.07). `count` is a divisor and
    // must not be zero; the callers keep to that by calling from inside a loop over the count or
    // with a fixed 3.
    const float a = 2.0f * engine::Mathf::PI * (static_cast<float>(i) + turn) / static_cast<float>(count);
    return Vector3(std::sin(a), 0.0f, std::cos(a)) * radius;
}

// The walkable top of the island: a disc as a fan of triangles facing up.
void BuildGround(GameObject& island, float radius) {
    constexpr int kSides = 48;
    // Vertex 0 is the centre, so rim point i has index 1 + i.
    std::vector<Vector3> vertices{Vector3::zero};
    std::vector<int> triangles;
    for (int i = 0; i < kSides; ++i) vertices.push_back(OnRing(i, kSides, radius, 0.0f));
    for (int i = 0; i < kSides; ++i) {
        // Centre, rim point, next rim point: this order makes the face point up, and swapping two
        // of them would turn it down. The modulo closes the fan, the last triangle being 0, 48, 1.
        triangles.push_back(0);
        triangles.push_back(1 + i);
        triangles.push_back(1 + (i + 1) % kSides);
    }
    GameObject* ground = Child(island, "Ground");
    // The walkable surface is this collider alone. The discs drawn below get only a renderer, so
    // changing their size alters the look and not where units can go.
    ground->AddComponent<engine::MeshCollider>()->SetMesh(std::move(vertices), std::move(triangles));
    ground->AddComponent<engine::NavMeshSource>()->SetFromColliders();
    // As the window draws it: the sand, the grass on it and the sea round it. Each is thin enough
    // to count as lying on the ground, which the drawing puts under everything standing on it (a
    // thicker disc is sorted by its centre's depth among the units and hides those beyond it).
    Shape(island, "Sea", PrimitiveShape::Plane, Color(0.15f, 0.35f, 0.6f, 1.0f), Vector3(0.0f, -0.3f, 0.0f),
          Vector3(40.0f, 1.0f, 40.0f));
    // The sand reaches 1.5 beyond the walkable radius and the grass stops 1 short of it, leaving a
    // visible band of beach 2.5 wide. The shore walls, 1 thick, stand within the outer part of
    // that band.
    Shape(island, "Beach", PrimitiveShape::Cylinder, Color(0.85f, 0.78f, 0.55f, 1.0f), Vector3(0.0f, -0.06f, 0.0f),
          Vector3(radius * 2.0f + 3.0f, 0.02f, radius * 2.0f + 3.0f));
    Shape(island, "Meadow", PrimitiveShape::Cylinder, Color(0.36f, 0.55f, 0.30f, 1.0f), Vector3(0.0f, -0.02f, 0.0f),
          Vector3(radius * 2.0f - 2.0f, 0.02f, radius * 2.0f - 2.0f));
}

// Unseen walls round the shore: a body steered off the ground stops at the beach instead of
// walking on over the sea. They stand outside the ground, so the navigation mesh ignores them.
void BuildShore(GameObject& island, float radius) {
    constexpr int kSegments = 48;
    constexpr float kThickness = 1.0f;
    constexpr float kHeight = 4.0f;
    // The centre line of the walls lies half a thickness out, so their inner faces touch the
    // ground's radius. The length below is measured at the outer faces, where gaps would be
    // widest: for a radius of 50 it is 2π × 51 / 48 × 1.1, about 7.34.
    const float ring = radius + kThickness * 0.5f;
    // Each a little longer than its share of the ring, so that no gap opens between two.
    const float length = 2.0f * engine::Mathf::PI * (ring + kThickness * 0.5f) / kSegments * 1.1f;
    GameObject* shore = Child(island, "Shore");
    for (int i = 0; i < kSegments; ++i) {
        GameObject* wall = Child(*shore, "ShoreWall" + std::to_string(i), OnRing(i, kSegments, ring, 0.0f));
        // The same angle as OnRing gives for this i, in degrees, so the wall's thin z axis points
        // outwards and its long x axis runs along the shore: wall 12 stands on +x with a yaw of
        // 90. A turn passed to OnRing would have to be added here as well.
        const float yaw = 360.0f * static_cast<float>(i) / static_cast<float>(kSegments);
        wall->transform().SetRotation(engine::Quaternion::Euler(0.0f, yaw, 0.0f));
        wall->AddComponent<engine::BoxCollider>(Vector3(length, kHeight, kThickness), Vector3(0.0f, kHeight * 0.5f, 0.0f));
    }
}

void BuildLevel(MatchScene& scene, float radius) {
    GameObject* levelObject = &scene.Hub->Level->gameObject();
    // The box is centred at height 5 and is 20 high, so it runs from 5 below the ground to 15
    // above it.
    scene.Hub->Level->Bounds = engine::Bounds(Vector3(0.0f, 5.0f, 0.0f), Vector3(radius * 2.0f, 20.0f, radius * 2.0f));
    // A LevelHeight that is already set is kept and only moved. The position is set in world
    // space, so it ends at the origin wherever the level object stands.
    if (!scene.Hub->Level->LevelHeight) scene.Hub->Level->LevelHeight = Child(*levelObject, "LevelHeight");
    scene.Hub->Level->LevelHeight->transform().SetPosition(Vector3::zero);
}

void BuildSpawnPoints(MatchScene& scene) {
    const Tuning& tuning = CurrentTuning();
    const IslandTuning& island = tuning.Island;
    UnitsController* registry = scene.Hub->UnitsController.Get();
    GameObject* points = Child(scene.Hub->gameObject(), "SpawnPlayerPoints");
    // The inner ring is capped at the total, so `outer` can't go negative. With 10 points of which
    // 4 are inner, points 0 to 3 stand 90 degrees apart, and 4 to 9 stand 60 degrees apart on the
    // outer ring, starting at 30 because of the half-step turn.
    const int inner = std::min(island.InnerSpawnPoints, tuning.SpawnPointCount);
    const int outer = tuning.SpawnPointCount - inner;
    for (int i = 0; i < tuning.SpawnPointCount; ++i) {
        const bool onInner = i < inner;
        const Vector3 at = onInner ? OnRing(i, inner, island.InnerSpawnRadius, 0.0f)
                                   : OnRing(i - inner, outer, island.OuterSpawnRadius, 0.5f);
        GameObject* point = Child(*points, "SpawnPoint" + std::to_string(i));
        point->transform().SetPosition(at);
        // Points are appended, inner ring first, so a second build on the same registry would add
        // a second set.
        registry->SpawnPlayerPoints.emplace_back(point);
    }
}

// The loot points in ring order: that order is the index the relay's loot set-up uses.
void BuildLoot(MatchScene& scene) {
    GameObject* managerObject = GameObject::Create("LootManager");
    auto* manager = managerObject->AddComponent<LootManager>();
    manager->LootParent = GameObject::Create("LootParent");
    manager->SpawnLootPrefab = engine::Resources::LoadTemplate(SpawnLootPath);
    GameObject* points = GameObject::Create("LootSpawnPoints");
    // Turns count in steps of each ring's own spacing: 0.25 for the first ring, 0.75 for the
    // second, 1.25 for the third. Neighbouring rings with equal counts are thus staggered instead
    // of lining up.
    float turn = 0.25f;
    int n = 0;
    for (const auto& [count, radius] : CurrentTuning().Island.LootRings) {
        for (int i = 0; i < count; ++i) {
            // `n` runs on across the rings, so the number in the name follows the order in which
            // points enter LootSpawnPoints. Reordering LootRings or changing a count shifts the
            // index of later points.
            GameObject* point = Child(*points, "LootPoint" + std::to_string(n++), OnRing(i, count, radius, turn));
            auto* spawn = point->AddComponent<SpawnLoot>();
            FillLootPoint(*spawn);
            manager->LootSpawnPoints.emplace_back(spawn);
        }
        turn += 0.5f;
    }
    // The spawner is the hub's own and is only configured here, unlike the LootManager created
    // above.
    SpawnManager* spawner = scene.Hub->SpawnManager.Get();
    spawner->CharacterPlayerUnit = CharacterPlayerUnitPath;
    spawner->CharacterBotUnit = CharacterBotUnitPath;
    spawner->CharacterFly = VehicleFlyPath;
    spawner->ModuleLootPath = ModuleLootPath;
    spawner->SmallAmmoPath = SmallAmmoLootPath;
    spawner->BigAmmoPath = BigAmmoLootPath;
    spawner->SmallHealthPath = SmallHealthLootPath;
    spawner->BigHealthPath = BigHealthLootPath;
    spawner->SmallArmorPath = SmallArmorLootPath;
    spawner->BigArmorPath = BigArmorLootPath;
    spawner->VehicleFlyLoot = VehicleFlyLootPath;
}

void BuildGrass() {
    // Layer rules are global to the physics, so they are set before the first patch gets its
    // collider.
    SetUpGrassLayers();
    const IslandTuning& island = CurrentTuning().Island;
    GameObject* grass = GameObject::Create("Grass");
    for (int i = 0; i < island.GrassPatches; ++i) {
        GameObject* patch =
            Child(*grass, "GrassPatch" + std::to_string(i), OnRing(i, island.GrassPatches, island.GrassRadius, 0.0f));
        patch->SetTag(VisionState::GrassTag);
        patch->SetLayer(GrassLayer);
        // The centre is raised by half the height, so the box stands on the ground from 0 to 1.5.
        // As a trigger it reports overlaps without stopping anyone. The blades share its footprint
        // but have no collider, so the patch object alone carries the tag, the layer and the
        // detection.
        patch
            ->AddComponent<engine::BoxCollider>(Vector3(island.GrassSize, 1.5f, island.GrassSize),
                                                Vector3(0.0f, 0.75f, 0.0f))
            ->SetIsTrigger(true);
        AddGrassSway(*Shape(*patch, "Blades", PrimitiveShape::Box, Color(0.2f, 0.42f, 0.18f, 0.85f),
                            Vector3(0.0f, 0.4f, 0.0f), Vector3(island.GrassSize, 0.8f, island.GrassSize)));
    }
}

// `Size` serves as the mesh's scale and as the size of the collider and the obstacle, so the three
// stay aligned. `Name` is a prefix for the model objects; the prop's own name is passed
// separately.
struct PropLook {
    const char* Name;
    PrimitiveShape Shape;
    Color Colour;
    Vector3 Size;
};

// A destructible prop as the preparation tool lays it out: the intact model (box trigger,
// navigation obstacle, DestructParent) and the inactive fractured model of four pieces.
GameObject* BuildProp(GameObject& parent, const PropLook& look, const Vector3& at, const std::string& name) {
    GameObject* root = Child(parent, name);
    root->transform().SetPosition(at);
    GameObject* model = Child(*root, std::string(look.Name) + "Model");
    // The model itself stays unscaled and its origin is at ground level: only the "Mesh" child
    // takes the scale. Sizes here are therefore plain units, and each box is lifted by half its
    // height to stand on the ground.
    model->AddComponent<engine::BoxCollider>(look.Size, Vector3(0.0f, look.Size.y * 0.5f, 0.0f));
    auto* obstacle = model->AddComponent<engine::NavMeshObstacle>();
    obstacle->SetCenter(Vector3(0.0f, look.Size.y * 0.5f, 0.0f));
    obstacle->SetSize(look.Size);
    Shape(*model, "Mesh", look.Shape, look.Colour, Vector3(0.0f, look.Size.y * 0.5f, 0.0f), look.Size);
    AddPropDressing(*model, look.Size);
    auto* prop = model->AddComponent<DestructParent>();
    prop->Health = CurrentTuning().Island.PropHealth;
    // Each prop sets its own sound's distance range, so it holds a copy.
    prop->sound = std::make_shared<Sound>(*CurrentMatchAudio().Break);

    // A sibling of the intact model, not its child, so the pieces can be shown while that model is
    // inactive.
    GameObject* broken = Child(*root, std::string(look.Name) + "Model_Destroyed");
    auto* pieces = broken->AddComponent<Destruct>();
    const Vector3 half = look.Size * 0.5f;
    for (int i = 0; i < 4; ++i) {
        // Two columns by two rows that together fill the intact box. For the crate of 1.2, `half`
        // is 0.6, so the centres are at x -0.3 and 0.3 and at y 0.3 and 0.9, each piece being 0.6
        // wide, 0.6 high and the full 1.2 deep.
        const Vector3 local((i % 2 == 0 ? -0.5f : 0.5f) * half.x, (i < 2 ? 0.5f : 1.5f) * half.y, 0.0f);
        GameObject* piece = Shape(*broken, "Piece" + std::to_string(i), look.Shape, look.Colour, local,
                                  Vector3(half.x, half.y, look.Size.z));
        // A unit box, because the piece's own scale already gives it its size; passing the real
        // size would apply it twice.
        piece->AddComponent<engine::BoxCollider>(Vector3::one);
        auto* body = piece->AddComponent<engine::Rigidbody>();
        body->SetMass(20.0f);
        piece->AddComponent<DestructPart>()->Physics = body;
        pieces->Objects.emplace_back(body);
    }
    // While inactive, the pieces neither collide nor fall. They become physical once the object
    // that `Replacement` points to is activated.
    broken->SetActive(false);
    prop->Replacement = broken;
    // Callers get the root, not the model, so what they add beside the prop doesn't depend on the
    // model staying active.
    return root;
}

// A UFO parked on a pad: breaking the pad lifts it off, it takes the cow beside it and vanishes.
void AddUfo(GameObject& root) {
    GameObject* ufo = Shape(root, "UFO", PrimitiveShape::Sphere, Color(0.7f, 0.75f, 0.8f, 1.0f),
                            Vector3(0.0f, 1.6f, 0.0f), Vector3(2.5f, 0.6f, 2.5f));
    ufo->AddComponent<ConstantMotion>()->RotationSpeed = Vector3(0.0f, 180.0f, 0.0f);
    // The spin is prepared but switched off, so the parked UFO stands still until the component is
    // enabled.
    ufo->GetComponent<ConstantMotion>()->SetEnabled(false);
    auto* action = ufo->AddComponent<UFOAction>();
    // A child of the UFO, so its scale of (2.5, 0.6, 2.5) applies: the offset of -1.5 becomes 0.9
    // below the UFO's centre, and the width of 0.5 becomes 1.25.
    GameObject* light = Shape(*ufo, "UfoLight", PrimitiveShape::Cylinder, Color(0.6f, 1.0f, 0.6f, 0.4f),
                              Vector3(0.0f, -1.5f, 0.0f), Vector3(0.5f, 2.0f, 0.5f));
    light->SetActive(false);
    action->UfoLight = light;
    GameObject* cow = Shape(root, "Cow", PrimitiveShape::Box, Color(0.95f, 0.95f, 0.9f, 1.0f),
                            Vector3(2.5f, 0.4f, 0.0f), Vector3(1.0f, 0.8f, 0.5f));
    action->PickUpObjects.emplace_back(cow);
    // Both curves run from time 0 to 1: halfway, the XY factor is 0.6 and the Z factor 2, which
    // makes for something ever thinner and longer.
    action->ScaleCurveXY = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.2f);
    action->ScaleCurveZ = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 3.0f);
}

// A rocket on its launch stand: breaking the stand sends it up.
void AddRocket(GameObject& root) {
    GameObject* rocket = Shape(root, "Rocket", PrimitiveShape::Cylinder, Color(0.9f, 0.9f, 0.95f, 1.0f),
                               Vector3(0.0f, 2.0f, 0.0f), Vector3(0.6f, 1.5f, 0.6f));
    rocket->AddComponent<RocketAction>();
}

// A wind turbine: breaking its base stops the blades; the mast goes with the debris.
void AddFan(GameObject& root) {
    GameObject* mast = Shape(root, "Mast", PrimitiveShape::Cylinder, Color(0.9f, 0.9f, 0.9f, 1.0f),
                             Vector3(0.0f, 3.0f, 0.0f), Vector3(0.3f, 3.0f, 0.3f));
    // The mast's scale of (0.3, 3, 0.3) applies to the blades as well: they sit 3 above its
    // centre, at height 6, and their width of 4 comes out as 1.2. Changing the mast's scale
    // reshapes them. Unlike the UFO's, this motion is left enabled and turns from the start.
    GameObject* blades = Shape(*mast, "Blades", PrimitiveShape::Box, Color(0.95f, 0.95f, 0.95f, 1.0f),
                               Vector3(0.0f, 1.0f, 0.3f), Vector3(4.0f, 0.1f, 0.3f));
    auto* spin = blades->AddComponent<ConstantMotion>();
    spin->RotationSpeed = Vector3(0.0f, 0.0f, 120.0f);
    // The action sits on an object of its own beside the mast, so removing the mast doesn't remove
    // the action with it.
    auto* action = Child(root, "Fan")->AddComponent<WindAction>();
    action->FanMotion = spin;
    action->MainParent = mast;
}

void BuildProps() {
    const IslandTuning& island = CurrentTuning().Island;
    GameObject* props = GameObject::Create("Props");
    const PropLook crate{"Crate", PrimitiveShape::Box, Color(0.55f, 0.4f, 0.25f, 1.0f), Vector3(1.2f, 1.2f, 1.2f)};
    const PropLook barrel{"Barrel", PrimitiveShape::Cylinder, Color(0.7f, 0.2f, 0.15f, 1.0f),
                          Vector3(0.8f, 1.0f, 0.8f)};
    // `n` isn't reset between rings, which keeps the names unique and lets crates and barrels
    // alternate across them: after a first ring of 5, the second begins with a barrel.
    int n = 0;
    float turn = 0.5f;
    for (const auto& [count, radius] : island.PropRings) {
        for (int i = 0; i < count; ++i, ++n)
            BuildProp(*props, n % 2 == 0 ? crate : barrel, OnRing(i, count, radius, turn), "Prop" + std::to_string(n));
        turn += 0.25f;
    }
    // One prop of each action, between the rings.
    const PropLook pad{"Pad", PrimitiveShape::Box, Color(0.4f, 0.4f, 0.45f, 1.0f), Vector3(2.0f, 0.4f, 2.0f)};
    const PropLook stand{"LaunchStand", PrimitiveShape::Box, Color(0.5f, 0.5f, 0.5f, 1.0f), Vector3(1.5f, 1.0f, 1.5f)};
    const PropLook base{"TurbineBase", PrimitiveShape::Box, Color(0.6f, 0.6f, 0.6f, 1.0f), Vector3(1.0f, 1.0f, 1.0f)};
    // The three stand 120 degrees apart, and the turn of 0.3 steps puts them at 36, 156 and 276
    // degrees.
    AddUfo(*BuildProp(*props, pad, OnRing(0, 3, island.ActionPropRadius, 0.3f), "UfoProp"));
    AddRocket(*BuildProp(*props, stand, OnRing(1, 3, island.ActionPropRadius, 0.3f), "RocketProp"));
    AddFan(*BuildProp(*props, base, OnRing(2, 3, island.ActionPropRadius, 0.3f), "TurbineProp"));
}

engine::ui::Text* ZoneText(GameObject& canvas, const std::string& name, float y) {
    GameObject* object = Child(canvas, name);
    auto& rect = *object->AddComponent<engine::ui::RectTransform>();
    // Anchored to the top centre of the canvas, so a negative `y` moves the text down from the
    // upper edge. It starts hidden and shows only once its object is activated.
    rect.SetAnchors(engine::Vector2(0.5f, 1.0f), engine::Vector2(0.5f, 1.0f));
    rect.SetAnchoredPosition(engine::Vector2(0.0f, y));
    rect.SetSizeDelta(engine::Vector2(200.0f, 40.0f));
    auto* text = object->AddComponent<engine::ui::Text>();
    text->SetFontSize(28);
    object->SetActive(false);
    return text;
}

Circle* ZoneCircle(const std::string& name, const Color& colour, float radius) {
    GameObject* object = GameObject::Create(name);
    // The circle lies in its object's x/y plane: turned to lie on the ground.
    object->transform().SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    object->transform().SetPosition(Vector3(0.0f, 0.05f, 0.0f));
    auto* line = object->AddComponent<engine::LineRenderer>();
    // The line's points are taken in the object's own space; in world space the rotation and the
    // lift above the ground would have no effect on them.
    line->useWorldSpace = false;
    line->startWidth = line->endWidth = 0.4f;
    line->startColor = line->endColor = colour;
    auto* circle = object->AddComponent<Circle>();
    circle->Segments = CurrentTuning().Island.CircleSegments;
    circle->Radius = radius;
    return circle;
}

// The zone at the island's centre. Until it has its circles, the red circle encloses the whole
// island, so nobody takes red-zone damage before the first shrink.
void BuildZone(MatchScene& scene) {
    const IslandTuning& island = CurrentTuning().Island;
    GameObject* zoneObject = GameObject::Create("MovingBattleArea");
    auto* zone = zoneObject->AddComponent<MovingBattleArea>();
    zone->OverallRadius = island.ZoneOverallRadius;
    zone->StartRadius = island.ZoneStartRadius;
    zone->EndRadius = island.ZoneEndRadius;
    zone->StepsToEnd = island.ZoneSteps;
    zone->ResetupAreasOnStart = true;
    zone->WhiteCircle = ZoneCircle("WhiteCircle", Color(1.0f, 1.0f, 1.0f, 0.9f), island.ZoneStartRadius);
    // Half as wide again as the island: for a radius of 50 the red circle starts at 75, well past
    // the shore.
    zone->RedCircle = ZoneCircle("RedCircle", Color(0.95f, 0.15f, 0.1f, 0.9f), island.Radius * 1.5f);
    // The count-downs under the players' counters, on a canvas of their own beside the HUD's.
    GameObject* timer = GameObject::Create("ZoneTimer");
    timer->transform().SetParent(&scene.Canvas->transform(), false);
    ScreenCanvas(*timer, -1);
    // Both count-downs occupy the same spot, so they are readable only if at most one is active at
    // a time.
    zone->TimeBeetwenChangingSize = ZoneText(*timer, "TimeBeetwenChangingSize", -115.0f);
    zone->TimeInChangingSize = ZoneText(*timer, "TimeInChangingSize", -115.0f);
    zone->TimerSound = CurrentMatchAudio().ZoneTick;
    zone->AreaChangeSizeSound = CurrentMatchAudio().ZoneChange;
    // A straight line from 0 to 1, which gives an even pace: a quarter of the way in, the value is
    // 0.25.
    zone->Curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);

    GameObject* redArea = GameObject::Create("RedArea");
    redArea->transform().SetPosition(Vector3(0.0f, 0.01f, 0.0f));
    redArea->transform().SetLocalScale(Vector3(1.0f, 0.01f, 1.0f));
    redArea->AddComponent<engine::MeshRenderer>(PrimitiveShape::Cylinder, Color(0.9f, 0.1f, 0.1f, 0.08f));
    // Takes the circle from the zone, so this has to come after RedCircle is assigned above.
    redArea->AddComponent<RedArea>()->RedCircle = zone->RedCircle;
}

}  // namespace

// Leaves the two grass layers colliding with each other and nothing else, themselves included. The
// exception is needed in both calls: the pair comes up twice in the loop, and without it in either
// one, that call would switch the pair off. Running this again sets the same state.
void SetUpGrassLayers() {
    engine::LayerMask::SetLayerName(GrassLayer, "Grass");
    engine::LayerMask::SetLayerName(GrassSenseLayer, "GrassSense");
    for (int layer = 0; layer < engine::LayerMask::kLayerCount; ++layer) {
        engine::Physics::IgnoreLayerCollision(GrassLayer, layer, layer != GrassSenseLayer);
        engine::Physics::IgnoreLayerCollision(GrassSenseLayer, layer, layer != GrassLayer);
    }
}

// Meant to run once per scene: each call creates a new set of objects and appends its spawn points
// to the hub's list.
void BuildIsland(MatchScene& scene) {
    const float radius = CurrentTuning().Island.Radius;
    GameObject* island = GameObject::Create("Island");
    BuildGround(*island, radius);
    BuildShore(*island, radius);
    BuildLevel(scene, radius);
    BuildSpawnPoints(scene);
    BuildLoot(scene);
    BuildGrass();
    BuildProps();
    // With the zone off, neither the battle area nor its circles, count-downs and red area are
    // created here.
    if (CurrentTuning().Island.Zone) BuildZone(scene);
}

void AssignSceneInstanceIds() {
    auto* ids = GameObject::Create("InstanceIdManager")->AddComponent<InstanceIdManager>();
    // The draw of the game's own random source carries on after the ids.
    const auto carry = static_cast<std::uint32_t>(engine::Random::Range(0, std::numeric_limits<int>::max()));
    // Nothing else may draw random numbers between here and the second InitState, or the ids would
    // shift. `carry` is drawn before the fixed seed is set; drawn after it, it would be the same
    // number each time, and so would the whole random sequence that follows.
    engine::Random::InitState(kSceneIdSeed);
    ids->FindAllInstancesInScene();
    engine::Random::InitState(carry);
}

}  // namespace content
