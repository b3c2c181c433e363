// The level authoring tools and the destructible object preparation on small fixture scenes:
// tiling, obstacle colliders, theme tags and swaps, navigation points, grid markers, and the
// pairing, building and placeholder replacement of destructible objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "devtools/authoring/DestructPreparation.h"
#include "devtools/authoring/LevelTools.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Graphics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "match/destruction/Destruct.h"
#include "match/destruction/DestructParent.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The child is attached first and placed afterwards, and the place is in world space, not an
// offset from the parent. A child made at (0, 0, 10) under a parent standing at (0, 0, 10)
// therefore lands exactly on it.
GameObject* Child(GameObject& parent, const std::string& name, const Vector3& at = Vector3::zero) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetPosition(at);
    return child;
}

// Puts the obstacle on a child object of its own. The name matters as much as the size, because
// the collider tool picks its obstacles by name, and the size is what it works out the box from.
engine::NavMeshObstacle* Obstacle(GameObject& parent, const std::string& name, const Vector3& size) {
    auto* obstacle = Child(parent, name)->AddComponent<engine::NavMeshObstacle>();
    obstacle->SetSize(size);
    return obstacle;
}

// The names come in sibling order, so a comparison with a list also checks which child stands
// first.
std::vector<std::string> ChildNames(const engine::Transform& t) {
    std::vector<std::string> names;
    for (int i = 0; i < t.childCount(); ++i) names.push_back(t.GetChild(i)->gameObject().name());
    return names;
}

class AuthoringTest : public EngineTest {
protected:
    // Each template gives its root a name of its own, by which a test recognises a copy among the
    // children.
    void SetUp() override {
        engine::Resources::RegisterTemplate("AuthoringTest/Tile", [](GameObject& root) { root.SetName("Tile"); });
        engine::Resources::RegisterTemplate("AuthoringTest/Desert", [](GameObject& root) { root.SetName("Desert"); });
        root = GameObject::Create("Level");
        Frames(1);
    }
    GameObject* root = nullptr;
};

TEST_F(AuthoringTest, TheFloorIsSixtyBySixtyTilesFourApartAndClearingTakesThemAll) {
    // The level stands off the origin, so the checks below also show that the tiles are laid out
    // from the level's own position.
    root->transform().SetPosition(Vector3(10, 0, -5));
    auto* floor = root->AddComponent<FloorSetup>();
    floor->FloorPart = engine::Resources::LoadTemplate("AuthoringTest/Tile");
    floor->CreateMap();
    ASSERT_EQ(root->transform().childCount(), 3600);
    // The far corner is 59 steps of 4 from the first tile: 10 + 236 = 246 in x and -5 + 236 = 231
    // in z. The search starts from the level's position and moves on only to a tile that is no
    // smaller in both x and z.
    Vector3 farthest = Vector3(10, 0, -5);
    for (int i = 0; i < root->transform().childCount(); ++i) {
        const Vector3 p = root->transform().GetChild(i)->position();
        if (p.x >= farthest.x && p.z >= farthest.z) farthest = p;
    }
    EXPECT_EQ(farthest, Vector3(246, 0, 231));
    EXPECT_EQ(root->transform().GetChild(1)->position(), Vector3(10, 0, -1)) << "the inner count runs along z";
    floor->ClearMap();
    // A frame passes before the count, so that tiles whose destruction waits for the frame's end
    // are gone as well.
    Frames(1);
    EXPECT_EQ(root->transform().childCount(), 0);
}

TEST_F(AuthoringTest, OnlyObstaclesNamedObstacleGetSetUpAndLoseTheirBoxColliders) {
    auto* tool = root->AddComponent<AddCollidersToObstacles>();
    engine::NavMeshObstacle* named = Obstacle(*root, "Obstacle", Vector3(2, 1, 4));
    // The same size under a name that only begins with Obstacle: the match has to be on the whole
    // name.
    engine::NavMeshObstacle* other = Obstacle(*root, "Obstacle2", Vector3(2, 1, 4));
    tool->AddColliders();
    auto* box = named->gameObject().GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    // In x and z the box takes three quarters of the obstacle: 2 gives 1.5 and 4 gives 3. The
    // obstacle's height of 1 gives a box height of 2.
    EXPECT_EQ(box->size(), Vector3(1.5f, 2.0f, 3.0f));
    EXPECT_FALSE(other->gameObject().GetComponent<engine::BoxCollider>());

    named->SetSize(Vector3(4, 1, 8));
    // The box pointer from above is read again afterwards, so the tool has to resize the collider
    // that is there and not put a new one in its place. The larger obstacle gives 4 * 0.75 = 3 and
    // 8 * 0.75 = 6.
    tool->ResetupColliders();
    EXPECT_EQ(box->size(), Vector3(3.0f, 2.0f, 6.0f));
    tool->RemoveColliders();
    Frames(1);
    // The component is looked up afresh here, because the old box pointer must not be used once
    // the collider has been removed.
    EXPECT_FALSE(named->gameObject().GetComponent<engine::BoxCollider>());
}

TEST_F(AuthoringTest, ThemeTagsFollowTheObstaclesParentName) {
    struct Case {
        const char* parent;
        const char* tag;
    };
    // The obstacle has the same name in each case, so only the parent's name can decide the tag.
    // DestructObjectCactus and DestructObjectPillars share their beginning and still differ, so
    // that beginning alone gives no tag.
    const Case cases[] = {{"RedDesertObject_1", "Vegetation"},
                          {"DestructObjectCactus", "Vegetation"},
                          {"JungleObjectA", "Concrete"},
                          {"DestructObjectPillars", "Untagged"},
                          {"Rock", "Untagged"}};
    std::vector<engine::NavMeshObstacle*> obstacles;
    // Each case gets a parent of its own, and the obstacles are stored in the order of the cases,
    // so one index serves both lists below.
    for (const Case& c : cases) obstacles.push_back(Obstacle(*Child(*root, c.parent), "Obstacle", Vector3::one));
    root->AddComponent<ReplaceTag>()->ChangeTag();
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        SCOPED_TRACE(cases[i].parent);
        EXPECT_EQ(obstacles[i]->gameObject().tag(), cases[i].tag);
        // The parent is tagged along with its obstacle, not just read for its name.
        EXPECT_EQ(obstacles[i]->transform().parent()->gameObject().tag(), cases[i].tag);
    }
}

TEST_F(AuthoringTest, AThemeSwapReplacesAParentOnceHoweverManyObstaclesItHolds) {
    GameObject* group = Child(*root, "Group");
    GameObject* desert = Child(*group, "RedDesertObject_1", Vector3(3, 0, 4));
    // Two obstacles share this parent. A tool that replaced the parent once for each obstacle it
    // meets would leave two Desert objects behind.
    Obstacle(*desert, "Obstacle", Vector3::one);
    Obstacle(*desert, "Obstacle", Vector3::one);
    GameObject* jungle = Child(*group, "JungleObject_2", Vector3(8, 0, 0));
    Obstacle(*jungle, "Obstacle", Vector3::one);
    auto* tool = root->AddComponent<ReplaceTag>();
    tool->RedDesertObjectForReplace = engine::Resources::LoadTemplate("AuthoringTest/Desert");
    tool->ChangeObjectRedDesert();
    Frames(1);
    // The replacement joins the same group as its last child, behind the jungle object that was
    // second before. It carries the template's name, not that of the object it replaces.
    EXPECT_EQ(ChildNames(group->transform()), (std::vector<std::string>{"JungleObject_2", "Desert"}));
    EXPECT_EQ(group->transform().GetChild(1)->position(), Vector3(3, 0, 4));
    tool->ChangeObjectJungle();
    Frames(1);
    EXPECT_EQ(group->transform().childCount(), 2) << "without a jungle template nothing is replaced";
    // The missing template has to be reported as well, and the fixture gathers such reports in
    // this list.
    EXPECT_FALSE(problems.empty());
}

TEST_F(AuthoringTest, PointsWithoutANavigationMeshStandAtTheWorldOrigin) {
    // Away from the origin, the root tells the two possible outcomes apart: points left at their
    // parent would stand at (50, 0, 50), not at zero.
    root->transform().SetPosition(Vector3(50, 0, 50));
    auto* tool = root->AddComponent<CreatePointsInAreaOnNavMesh>();
    tool->CreatePoints();
    ASSERT_EQ(root->transform().childCount(), 1000);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().name(), "Point 0");
    EXPECT_EQ(root->transform().GetChild(999)->gameObject().name(), "Point 999");
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(root->transform().GetChild(i)->position(), Vector3::zero);
}

TEST_F(AuthoringTest, TheGridGivesTheNearestMarkerAndItsVisualAndNothingWithoutMarkers) {
    GameObject* gridObject = GameObject::Create("Grid");
    // The grid object stays inactive while it is built and is switched on last, so that the
    // markers are already there when the grid component wakes up and gathers its points.
    gridObject->SetActive(false);
    for (float z : {0.0f, 10.0f, 20.0f}) {
        GameObject* marker = Child(*gridObject, "Marker" + std::to_string(static_cast<int>(z)), Vector3(0, 0, z));
        marker->AddComponent<DisplayGizmo>();
        // The visual stands on its marker and hangs under it, which is how the grid gets from the
        // nearest marker to the object it returns.
        Child(*marker, "Visual" + std::to_string(static_cast<int>(z)), Vector3(0, 0, z));
    }
    auto* grid = gridObject->AddComponent<SpawnGridSnaping>();
    gridObject->SetActive(true);
    ASSERT_EQ(grid->GridPoints.size(), 3u);
    // From z 9 the marker at 10 is 1 away, the one at 0 is 9 away and the one at 20 is 11 away.
    engine::Transform* nearest = grid->GetClosetsPoint(Vector3(0, 0, 9));
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->gameObject().name(), "Marker10");
    EXPECT_EQ(grid->VisualizeClosetsPoint(Vector3(0, 0, 19))->name(), "Visual20");
    // Emptying the list by hand leaves the marker objects in the scene, so the null results show
    // that both lookups go by the list.
    grid->GridPoints.clear();
    EXPECT_EQ(grid->GetClosetsPoint(Vector3::zero), nullptr);
    EXPECT_EQ(grid->VisualizeClosetsPoint(Vector3::zero), nullptr);
}

TEST_F(AuthoringTest, EachMarkerTakesTheNearestMeshObjectAndTheMeshObjectsStartHidden) {
    GameObject* holder = GameObject::Create("Images");
    holder->SetActive(false);
    GameObject* left = Child(*holder, "Left", Vector3(0, 0, 0));
    left->AddComponent<DisplayGizmo>();
    GameObject* right = Child(*holder, "Right", Vector3(10, 0, 0));
    right->AddComponent<DisplayGizmo>();
    // The mesh objects are created in the opposite order to the markers. Pairing them by index
    // would give NearRight to Left, while by distance it is 1 from Right and 9 from Left.
    GameObject* nearRight = Child(*holder, "NearRight", Vector3(9, 0, 0));
    nearRight->AddComponent<engine::MeshRenderer>();
    GameObject* nearLeft = Child(*holder, "NearLeft", Vector3(1, 0, 0));
    nearLeft->AddComponent<engine::MeshRenderer>();
    auto* tool = holder->AddComponent<SciptForParentImagesInPoints>();
    holder->SetActive(true);
    // Four children, but only the two with a marker component count as grid points. The other two
    // are the mesh objects, which are hidden on activation.
    EXPECT_EQ(tool->GridPoints.size(), 2u);
    EXPECT_FALSE(nearLeft->activeSelf());
    EXPECT_FALSE(nearRight->activeSelf());
    tool->SetParents();
    // The mesh objects are inactive by now, so the pairing has to reach hidden objects too.
    EXPECT_EQ(nearLeft->transform().parent(), &left->transform());
    EXPECT_EQ(nearRight->transform().parent(), &right->transform());
    EXPECT_EQ(nearRight->transform().position(), Vector3(9, 0, 0)) << "they keep their place";
}

TEST_F(AuthoringTest, MarkersDrawTheirKindInTheirColourInTheGizmoStep) {
    auto* rendering = engine.AddSystem<engine::RenderSystem>(engine::CreateNullRenderBackend(320, 240));
    auto* marker = Child(*root, "Marker", Vector3(1, 2, 3))->AddComponent<DisplayGizmo>();
    marker->Type = DisplayGizmo::GizmoType::WireSphere;
    marker->SphereSize = 2.0f;
    marker->GizmoColor = engine::Color::red;
    auto* hidden = Child(*root, "Selected only")->AddComponent<DisplayGizmo>();
    // This second marker is active but asks to be drawn only when selected, so it must add nothing
    // to the single shape expected below.
    hidden->OnlySelected = true;
    // The request has to come before the frame, since the shapes read below are those left by the
    // last frame.
    rendering->SetDrawGizmos(true);
    Frames(1);
    const std::vector<engine::DebugShape>& shapes = rendering->lastDebugShapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, engine::DebugShapeKind::WireSphere);
    EXPECT_EQ(shapes[0].a, Vector3(1, 2, 3));
    EXPECT_EQ(shapes[0].radius, 2.0f);
    EXPECT_EQ(shapes[0].color, engine::Color::red);
    // The marker drew in red, so white here means that the colour was put back for whatever draws
    // next.
    EXPECT_EQ(engine::Gizmos::color(), engine::Color::white);
}

class DestructPreparationTest : public EngineTest {
protected:
    void SetUp() override {
        // Intact models are one box; the broken barrel is two boxes of extents (1, 1, 1).
        for (const char* name : {"Lowpoly objects/Barrel", "Lowpoly objects/Crate"})
            engine::Resources::RegisterTemplate(name, [](GameObject& root) { root.AddComponent<engine::MeshRenderer>(); });
        // The name differs from the intact Barrel in its first letter's case only, which is the
        // difference the pairing has to overlook. Crate gets no broken model at all.
        engine::Resources::RegisterTemplate("Destroyed/barrel", [](GameObject& root) {
            for (float x : {-1.0f, 1.0f}) {
                GameObject* piece = Child(root, "Piece", Vector3(x, 1, 0));
                // Scaled by 2, a piece has extents (1, 1, 1), whose length is the square root of
                // 3, about 1.732. The health, mass, drag and smoke figures expected below are
                // multiples of it.
                piece->transform().SetLocalScale(Vector3(2, 2, 2));
                piece->AddComponent<engine::MeshRenderer>();
            }
        });
        engine::Resources::RegisterTemplate("DestructTest/Smoke", [](GameObject& root) {
            root.AddComponent<engine::ParticleSystem>();
        });
        tool = GameObject::Create("Preparation")->AddComponent<PrepareAllDestructedObjects>();
        Frames(1);
    }
    PrepareAllDestructedObjects* tool = nullptr;
};

TEST_F(DestructPreparationTest, ABrokenTwinOfTheSameNameInOtherLettersBecomesADestructibleObject) {
    tool->Smoke = engine::Resources::LoadTemplate("DestructTest/Smoke");
    tool->PrepareObjects();
    GameObject* holder = nullptr;
    // The broken model inside the new parent is called barrel too, so the name alone would not do.
    // Only the new parent has no parent itself.
    for (const auto& object : engine.objects())
        if (object->name() == "barrel" && object->transform().parent() == nullptr) holder = object.get();
    ASSERT_TRUE(holder) << "one new parent, named like the broken model";
    // The order is relied on below, where child 0 is taken as the intact model and child 1 as the
    // broken one.
    ASSERT_EQ(ChildNames(holder->transform()), (std::vector<std::string>{"Barrel", "barrel"}));
    EXPECT_FALSE(engine::FindObjectOfType<DestructParent>(true)->gameObject().name() == "Crate")
        << "the crate has no broken twin";

    GameObject& intact = holder->transform().GetChild(0)->gameObject();
    GameObject& broken = holder->transform().GetChild(1)->gameObject();
    EXPECT_TRUE(intact.activeSelf());
    EXPECT_FALSE(broken.activeSelf()) << "the pieces wait hidden";
    EXPECT_EQ(intact.transform().localPosition(), Vector3::zero);

    auto* destructible = intact.GetComponent<DestructParent>();
    ASSERT_TRUE(destructible);
    EXPECT_EQ(destructible->Replacement.Get(), &broken);
    // About 17.32, ten times the extent length of one piece. It is not doubled for the two pieces.
    EXPECT_NEAR(destructible->Health, std::sqrt(3.0f) * 10.0f, 1e-3f);
    auto* trigger = intact.GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->isTrigger());
    // With a height of 1 and its centre at 0.5, the trigger reaches from the object's base at 0 up
    // to 1.
    EXPECT_EQ(trigger->center(), Vector3(0, 0.5f, 0));
    EXPECT_EQ(trigger->size(), Vector3(0.5f, 1, 0.5f));

    auto* destruct = broken.GetComponent<Destruct>();
    ASSERT_TRUE(destruct);
    ASSERT_EQ(destruct->Objects.size(), 2u);
    for (const auto& body : destruct->Objects) {
        // For each piece the mass is about 346.4, the drag about 0.173 and the angular drag about
        // 0.346.
        EXPECT_NEAR(body->mass(), std::sqrt(3.0f) * 200.0f, 1e-2f);
        EXPECT_NEAR(body->drag(), std::sqrt(3.0f) / 10.0f, 1e-4f);
        EXPECT_NEAR(body->angularDrag(), std::sqrt(3.0f) / 5.0f, 1e-4f);
        // Each piece's part has to refer to the body on the same object, not to that of another
        // piece.
        EXPECT_EQ(body->gameObject().GetComponent<DestructPart>()->Physics.Get(), body.Get());
    }
    ASSERT_TRUE(destructible->Smoke);
    EXPECT_EQ(destructible->Smoke->shape.scale, Vector3(1, 1, 1));
    EXPECT_EQ(destructible->Smoke->shape.position, Vector3(0, 0.5f, 0));
    // The burst count is a whole number: a hundred times 1.732 is 173.2, which becomes 173.
    EXPECT_EQ(destructible->Smoke->emission.GetBurst(0).count, 173);
    // Under the broken model the smoke stays inactive along with the pieces.
    EXPECT_EQ(destructible->Smoke->transform().parent(), &broken.transform());
}

TEST_F(DestructPreparationTest, PlaceholdersAreSwappedOneAFrameForTheFirstTemplateTheirNameContains) {
    engine::Resources::RegisterTemplate("DestructTest/Rock", [](GameObject& root) { root.SetName("RockDone"); });
    engine::Resources::RegisterTemplate("DestructTest/Tree", [](GameObject& root) { root.SetName("TreeDone"); });
    std::vector<std::string> logged;
    engine::Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, engine::LogType) { logged.push_back(text); });

    // No destination is set yet, so the start is refused: the flag stays off and one message is
    // logged.
    tool->StartReplacing();
    EXPECT_FALSE(tool->replace);
    ASSERT_EQ(logged, (std::vector<std::string>{"Transfering Parent is NULL return"}));
    // Cleared so that the comparison at the end sees only the messages of the replacement itself.
    logged.clear();

    GameObject* destination = GameObject::Create("Placed");
    tool->parent = destination;
    // The placeholders come as tree, then rock, and the templates below as rock, then tree. The
    // result therefore shows that the children set the order and the names choose the template.
    Child(tool->gameObject(), "Tree_01", Vector3(1, 0, 0));
    Child(tool->gameObject(), "Rock_02", Vector3(2, 0, 0));
    tool->StartReplacing();
    Frames(3);
    EXPECT_TRUE(tool->replace) << "with no templates nothing happens until it is stopped";
    EXPECT_EQ(tool->transform().childCount(), 2);

    // The templates arrive while the replacement is already running, and the next frame picks them
    // up without a new start.
    tool->prefabs = {engine::Resources::LoadTemplate("DestructTest/Rock"),
                     engine::Resources::LoadTemplate("DestructTest/Tree")};
    Frames(1);
    EXPECT_EQ(ChildNames(destination->transform()), (std::vector<std::string>{"TreeDone"}));
    // One of these frames swaps the second placeholder. The others leave room for the tool to
    // notice that none is left, log its last message and switch itself off.
    Frames(3);
    EXPECT_FALSE(tool->replace);
    EXPECT_EQ(ChildNames(destination->transform()), (std::vector<std::string>{"TreeDone", "RockDone"}));
    EXPECT_EQ(destination->transform().GetChild(1)->position(), Vector3(2, 0, 0));
    // The index counts from 1 and the total stays at 2 even after the first placeholder has gone.
    // The template is logged by the last part of its path, Tree, although the object it builds is
    // called TreeDone.
    EXPECT_EQ(logged, (std::vector<std::string>{"Name: Tree_01 / Tree / ChildIndex: 1 / 2",
                                                "Name: Rock_02 / Rock / ChildIndex: 2 / 2", "Replaced "}));
}

}  // namespace
