/*
 * A set of separate level editing components, most of them offering their work as editor commands.
 * The obstacle tools gather navigation obstacles below their object and select by object or parent
 * name, then add, resize or remove colliders, set tags or swap models. The grid components gather
 * DisplayGizmo markers and rely on SortByDistance, which reorders their stored lists in place, so
 * the order of those lists reflects the latest query. The others tile floors, scatter points,
 * assign a sound and draw the markers.
 */
#include "devtools/authoring/LevelTools.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "match/destruction/DestructParent.h"

namespace {

// An empty part counts as contained in any text.
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool ContainsAny(std::string_view text, const std::vector<std::string>& parts) {
    return std::any_of(parts.begin(), parts.end(), [&](const std::string& p) { return Contains(text, p); });
}

std::vector<engine::NavMeshObstacle*> Obstacles(const engine::GameObject& root) {
    return root.GetComponentsInChildren<engine::NavMeshObstacle>(true);
}

// Nearest first by distance to `point`.
void SortByDistance(std::vector<engine::Ref<engine::GameObject>>& list, const engine::Vector3& point) {
    // Goes first because the comparison below dereferences both refs. The caller's list is
    // shortened for good.
    std::erase_if(list, [](const engine::Ref<engine::GameObject>& o) { return !o; });
    // Squared distances sort the same way as real ones and save the square root. Objects equally
    // far away keep their earlier order.
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        return (a->transform().position() - point).sqrMagnitude() < (b->transform().position() - point).sqrMagnitude();
    });
}

// Matched as parts of a name, so "RedDesertObject (3)" counts too. ReplaceTag uses this list for
// both tagging and swapping.
const std::vector<std::string> kDesertNames = {"RedDesertObject", "DestructObjectCactus"};
// Used for swapping only; ChangeTag looks for "JungleObject" alone.
const std::vector<std::string> kJungleNames = {"JungleObject", "DestructObjectPillars"};

}  // namespace

// ---------------------------------------------------------------- FloorSetup

void FloorSetup::CreateMap() {
    if (!FloorPart) {
        engine::Log::Error("FloorSetup: no floor part to tile");
        return;
    }
    const engine::Vector3 origin = transform().position();
    // Offsets run along the world axes whatever the object's rotation: i = 2, j = 3 lands at (8,
    // 0, 12) from the origin. The default 60 by 60 makes 3600 tiles, and a count of zero makes
    // none. Earlier tiles are not removed, so run ClearMap before tiling again.
    for (int i = 0; i < XCount; ++i)
        for (int j = 0; j < YCount; ++j)
            engine::Instantiate(*FloorPart, origin + engine::Vector3(4.0f * i, 0.0f, 4.0f * j),
                                engine::Quaternion::identity, &transform());
}

void FloorSetup::ClearMap() {
    // Collected first: a destroyed child may leave the list at once and shift the rest.
    std::vector<engine::GameObject*> children;
    for (int i = 0; i < transform().childCount(); ++i) children.push_back(&transform().GetChild(i)->gameObject());
    for (engine::GameObject* child : children) engine::Object::Destroy(child);
}

std::vector<IEditorCommands::Command> FloorSetup::EditorCommands() {
    return {{"CreateMap", [this] { CreateMap(); }}, {"ClearMap", [this] { ClearMap(); }}};
}

// ---------------------------------------------------------------- AddCollidersToObstacles

namespace {

engine::Vector3 ObstacleColliderSize(const engine::NavMeshObstacle& obstacle) {
    const engine::Vector3 size = obstacle.size();
    // Narrower than the obstacle but of fixed height: an obstacle of (4, 1, 8) gets a box of (3,
    // 2, 6).
    return engine::Vector3(size.x * 0.75f, 2.0f, size.z * 0.75f);
}

template <class Visit>
void ForEachNamedObstacle(const engine::GameObject& root, Visit visit) {
    // The name must match exactly, so an object called "Obstacle (1)" is passed over.
    for (engine::NavMeshObstacle* obstacle : Obstacles(root))
        if (obstacle->gameObject().name() == "Obstacle") visit(*obstacle);
}

}  // namespace

void AddCollidersToObstacles::AddColliders() {
    ForEachNamedObstacle(gameObject(), [](engine::NavMeshObstacle& obstacle) {
        // Adds a box without looking for an existing one; to change sizes after a first run, use
        // ResetupColliders.
        obstacle.gameObject().AddComponent<engine::BoxCollider>(ObstacleColliderSize(obstacle));
    });
}

void AddCollidersToObstacles::ResetupColliders() {
    ForEachNamedObstacle(gameObject(), [](engine::NavMeshObstacle& obstacle) {
        // Obstacles without a box are skipped, not given one.
        if (auto* box = obstacle.gameObject().GetComponent<engine::BoxCollider>())
            box->SetSize(ObstacleColliderSize(obstacle));
    });
}

void AddCollidersToObstacles::RemoveColliders() {
    ForEachNamedObstacle(gameObject(), [](engine::NavMeshObstacle& obstacle) {
        // Removes the one box that GetComponent returns for each obstacle.
        if (auto* box = obstacle.gameObject().GetComponent<engine::BoxCollider>()) engine::Object::Destroy(box);
    });
}

std::vector<IEditorCommands::Command> AddCollidersToObstacles::EditorCommands() {
    return {{"AddColliders", [this] { AddColliders(); }},
            {"ResetupColliders", [this] { ResetupColliders(); }},
            {"RemoveColliders", [this] { RemoveColliders(); }}};
}

// ---------------------------------------------------------------- ReplaceTag

void ReplaceTag::ChangeTag() {
    for (engine::NavMeshObstacle* obstacle : Obstacles(gameObject())) {
        engine::Transform* parent = obstacle->transform().parent();
        // An obstacle at the top of the scene has no parent whose name could be tested.
        if (!parent) continue;
        const std::string& name = parent->gameObject().name();
        // The desert names are tested first, so a parent name that fits both themes gets
        // "Vegetation". Other names leave the tags untouched.
        const char* tag = ContainsAny(name, kDesertNames) ? "Vegetation" : Contains(name, "JungleObject") ? "Concrete" : nullptr;
        if (!tag) continue;
        // A parent with several obstacles is simply given the same tag again for each.
        parent->gameObject().SetTag(tag);
        obstacle->gameObject().SetTag(tag);
    }
}

void ReplaceTag::ReplaceParents(const std::vector<std::string>& names, const engine::Template* by) {
    if (!by) {
        engine::Log::Error("ReplaceTag: no template to replace with");
        return;
    }
    // The parents first, each once: replacing while walking the obstacles would reach a parent
    // again through its next obstacle.
    std::vector<engine::Ref<engine::GameObject>> parents;
    for (engine::NavMeshObstacle* obstacle : Obstacles(gameObject())) {
        engine::Transform* parent = obstacle->transform().parent();
        // The tool's own object is excluded even if its name fits, since replacing it would
        // destroy the tool and everything below it.
        if (!parent || parent == &transform() || !ContainsAny(parent->gameObject().name(), names)) continue;
        engine::GameObject* object = &parent->gameObject();
        // Compares the objects themselves, so two parents sharing a name are both kept.
        if (std::none_of(parents.begin(), parents.end(), [&](const auto& p) { return p.Get() == object; }))
            parents.emplace_back(object);
    }
    for (const auto& ref : parents) {
        engine::GameObject* object = ref.Get();
        // A ref reads as null once its object is gone, so it is checked again just before use.
        if (!object) continue;
        // Must come before the Destroy, as the place, rotation and parent are read from the old
        // object. Its scale is not carried over.
        engine::Instantiate(*by, object->transform().position(), object->transform().rotation(),
                            object->transform().parent());
        engine::Object::Destroy(object);
    }
}

void ReplaceTag::ChangeObjectRedDesert() { ReplaceParents(kDesertNames, RedDesertObjectForReplace); }

void ReplaceTag::ChangeObjectJungle() { ReplaceParents(kJungleNames, JungleObjectForReplace); }

std::vector<IEditorCommands::Command> ReplaceTag::EditorCommands() {
    return {{"ChangeTag", [this] { ChangeTag(); }},
            {"ChangeObjectRedDesert", [this] { ChangeObjectRedDesert(); }},
            {"ChangeObjectJungle", [this] { ChangeObjectJungle(); }}};
}

// ---------------------------------------------------------------- CreatePointsInAreaOnNavMesh

void CreatePointsInAreaOnNavMesh::CreatePoints() {
    for (int i = 0; i < NumberOfPoints; ++i) {
        engine::GameObject* point = engine::GameObject::Create("Point " + std::to_string(i));
        // The parent is set first; SetPosition below then fixes the final place.
        point->transform().SetParent(&transform(), false);
        // The candidate lies up to Radius from the centre, and the sample may look another Radius
        // around it. With the default 10, a point can therefore end up as far as 20 away.
        const engine::Vector3 candidate = transform().position() + engine::Random::insideUnitSphere() * Radius;
        engine::NavMeshHit hit;
        point->transform().SetPosition(engine::NavMesh::SamplePosition(candidate, hit, Radius, 1) ? hit.position
                                                                                                   : engine::Vector3::zero);
    }
}

std::vector<IEditorCommands::Command> CreatePointsInAreaOnNavMesh::EditorCommands() {
    return {{"CreatePoints", [this] { CreatePoints(); }}};
}

// Shows the sphere the candidates are drawn from.
void CreatePointsInAreaOnNavMesh::OnDrawGizmos() { engine::Gizmos::DrawWireSphere(transform().position(), Radius); }

// ---------------------------------------------------------------- setsoundscript

void setsoundscript::ChangeSounds() {
    // There is no check for an unset snd, so running the command then overwrites the sounds
    // already assigned.
    for (DestructParent* destructible : gameObject().GetComponentsInChildren<DestructParent>(true))
        destructible->sound = snd;
}

std::vector<IEditorCommands::Command> setsoundscript::EditorCommands() {
    return {{"ChangeSounds", [this] { ChangeSounds(); }}};
}

// ---------------------------------------------------------------- DisplayGizmo

void DisplayGizmo::OnDrawGizmos() {
    if (OnlySelected) return;
    // The gizmo colour is shared by whatever draws next, so it is saved here and put back at the
    // end.
    const engine::Color previous = engine::Gizmos::color();
    engine::Gizmos::SetColor(GizmoColor);
    const engine::Vector3 at = transform().position();
    switch (Type) {
        case GizmoType::Cube: engine::Gizmos::DrawCube(at, BoxExtens); break;
        case GizmoType::Sphere: engine::Gizmos::DrawSphere(at, SphereSize); break;
        case GizmoType::WireCube: engine::Gizmos::DrawWireCube(at, BoxExtens); break;
        case GizmoType::WireSphere: engine::Gizmos::DrawWireSphere(at, SphereSize); break;
        case GizmoType::Line:
            // Without a target nothing is drawn, but the case still breaks out so the colour is
            // restored.
            if (engine::GameObject* target = LineTarget.Get()) engine::Gizmos::DrawLine(at, target->transform().position());
            break;
        case GizmoType::Ray: engine::Gizmos::DrawRay(at, transform().forward() * RayLength); break;
    }
    // The cases leave by break, not return, so that this line is reached.
    engine::Gizmos::SetColor(previous);
}

// ---------------------------------------------------------------- SpawnGridSnaping

void SpawnGridSnaping::Awake() {
    // This override hides the base version, so the singleton's own setup runs only because it is
    // called here.
    Singleton::Awake();
    // Markers are gathered once; those created later are not considered unless added to
    // GridPoints.
    GridPoints.clear();
    for (DisplayGizmo* marker : gameObject().GetComponentsInChildren<DisplayGizmo>(true))
        GridPoints.emplace_back(&marker->gameObject());
}

engine::Transform* SpawnGridSnaping::GetClosetsPoint(const engine::Vector3& point) {
    // Sorts the whole list on each call, which also drops destroyed markers, so the front is the
    // nearest living one. Don't rely on indices into GridPoints across calls.
    SortByDistance(GridPoints, point);
    return GridPoints.empty() ? nullptr : &GridPoints.front()->transform();
}

engine::GameObject* SpawnGridSnaping::VisualizeClosetsPoint(const engine::Vector3& point) {
    engine::Transform* nearest = GetClosetsPoint(point);
    // Gives null both when there are no points and when the nearest one has no child.
    return nearest && nearest->childCount() > 0 ? &nearest->GetChild(0)->gameObject() : nullptr;
}

// ---------------------------------------------------------------- SciptForParentImagesInPoints

void SciptForParentImagesInPoints::Awake() { Collect(); }

void SciptForParentImagesInPoints::Collect() {
    // Both lists are rebuilt from scratch, so repeated runs do not pile up duplicates.
    GridPoints.clear();
    GridImages.clear();
    for (DisplayGizmo* marker : gameObject().GetComponentsInChildren<DisplayGizmo>(true))
        GridPoints.emplace_back(&marker->gameObject());
    for (engine::MeshRenderer* image : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        GridImages.emplace_back(&image->gameObject());
    DisableImages();
}

void SciptForParentImagesInPoints::SetParents() {
    for (const auto& point : GridPoints) {
        engine::GameObject* p = point.Get();
        if (!p) continue;
        // Reorders GridImages while the loop walks GridPoints; they are separate lists, so the
        // loop is not disturbed.
        SortByDistance(GridImages, p->transform().position());
        // A chosen image stays in the list and can be taken again. With one image and two markers,
        // it ends up under the second.
        if (!GridImages.empty()) GridImages.front()->transform().SetParent(&p->transform(), true);
    }
}

void SciptForParentImagesInPoints::DisableImages() {
    for (const auto& image : GridImages)
        if (engine::GameObject* o = image.Get()) o->SetActive(false);
}

std::vector<IEditorCommands::Command> SciptForParentImagesInPoints::EditorCommands() {
    // SetParents and DisableImages work on the lists Collect fills, so Collect, or Awake which
    // calls it, has to run first.
    return {{"Collect", [this] { Collect(); }},
            {"SetParents", [this] { SetParents(); }},
            {"DisableImages", [this] { DisableImages(); }}};
}
