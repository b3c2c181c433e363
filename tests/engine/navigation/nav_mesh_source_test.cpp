/*
 * Builds scenes from game objects, bakes them into a navigation mesh and asks which points can be
 * stood on. One test gathers the colliders below a level object, the other gives sources an
 * explicit mesh or box. The order matters in both: the navigation system is added, the objects are
 * placed and configured, BakeScene reads them, and only then do the static NavMesh queries have a
 * mesh to answer from.
 */
#include "engine/navigation/NavMeshSource.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NavFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// The parent is set before the position, so joining it cannot shift the child afterwards. The
// level object keeps its default transform, so the positions passed here read as world positions.
GameObject* Child(GameObject* parent, const char* name, const Vector3& at) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&parent->transform());
    o->transform().SetPosition(at);
    return o;
}

// The short reach of 0.1 makes this a question about the point itself: a surface at another
// height, such as the ground below a wall top, does not count.
bool Walkable(const Vector3& p) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, hit, 0.1f, NavMesh::AllAreas);
}

}  // namespace

using NavMeshSourceColliders = EngineTest;
using NavMeshSourceShapes = EngineTest;

TEST_F(NavMeshSourceColliders, StaticSolidCollidersAreBakedAndMovingOrTriggerOnesAreNot) {
    auto* nav = engine.AddSystem<NavigationSystem>();
    GameObject* level = GameObject::Create("Level");
    level->AddComponent<NavMeshSource>()->SetFromColliders();
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0, the height used by the
    // ground queries below.
    Child(level, "Ground", {0.0f, -0.5f, 0.0f})->AddComponent<BoxCollider>(Vector3(20.0f, 1.0f, 20.0f));
    Child(level, "WallA", navtest::kWallA)->AddComponent<BoxCollider>(navtest::kWallASize);
    Child(level, "WallB", navtest::kWallB)->AddComponent<BoxCollider>(navtest::kWallBSize);
    // A ramp as a mesh collider, turned a quarter about up: the triangles must stay upward.
    GameObject* ramp = Child(level, "Ramp", {-7.0f, 0.0f, -7.0f});
    ramp->transform().SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    // The quad rises from y = 0 at one end to 0.5 at the other, and its triangles are wound so
    // that their normals point up.
    ramp->AddComponent<MeshCollider>()->SetMesh(
        {{-1.0f, 0.0f, -1.0f}, {-1.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.0f}, {1.0f, 0.0f, -1.0f}}, {0, 1, 2, 0, 2, 3});
    GameObject* crate = Child(level, "Crate", {-5.0f, 1.0f, 5.0f});
    // The body is what keeps this box out of the bake. Without it the crate, resting on y = 0,
    // would be a static solid and block the ground below.
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>(Vector3(2.0f, 2.0f, 2.0f));
    Child(level, "Zone", {5.0f, 1.0f, -5.0f})->AddComponent<BoxCollider>(Vector3(2.0f, 2.0f, 2.0f))->SetIsTrigger(true);
    // Radius 1 at y = 1 puts the sphere between y = 0 and y = 2, the two heights queried for it.
    Child(level, "Pillar", {-5.0f, 1.0f, -2.0f})->AddComponent<SphereCollider>(1.0f);

    // The queries mean nothing without a mesh, so a failed bake ends the test here and prints the
    // bake's error.
    ASSERT_TRUE(nav->BakeScene(engine.activeScene())) << nav->mesh().error();
    EXPECT_TRUE(Walkable(navtest::kSouth));
    EXPECT_FALSE(Walkable({0.0f, 2.0f, 0.0f}));    // a wall top is too narrow once cut back
    EXPECT_TRUE(Walkable({-5.0f, 0.0f, 5.0f}));    // under the crate a body moves
    EXPECT_TRUE(Walkable({5.0f, 0.0f, -5.0f}));    // under the trigger
    EXPECT_FALSE(Walkable({-5.0f, 0.0f, -2.0f}));  // the sphere blocks
    EXPECT_FALSE(Walkable({-5.0f, 2.0f, -2.0f}));  // and is not stood on
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({-7.0f, 0.3f, -7.0f}, hit, 0.2f, NavMesh::AllAreas));
    // The tolerance still tells the ramp from the flat ground: the lowest height accepted is 0.13,
    // above the ground's 0.
    EXPECT_NEAR(hit.position.y, 0.25f, 0.12f);  // half way up the ramp

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(navtest::kSouth, navtest::kNorth, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    for (size_t i = 1; i < path.corners().size(); ++i) {
        const float x = navtest::CrossingX(path.corners()[i - 1], path.corners()[i]);
        // Segments for which CrossingX gives NaN are skipped; the others must pass between the two
        // edges of the gap.
        if (!std::isnan(x)) {
            EXPECT_GT(x, navtest::kGapMinX);
            EXPECT_LT(x, navtest::kGapMaxX);
        }
    }
}

TEST_F(NavMeshSourceShapes, ScaledTurnedAndMirroredSourcesKeepTheirTopsUp) {
    auto* nav = engine.AddSystem<NavigationSystem>();
    NavMeshGeometry quad;
    quad.AddQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0.0f, 1.0f, 0.0f});
    // A negative scale on one axis reverses the winding of the triangles, so the bake has to turn
    // them back for the top to count as floor. The 2 by 2 quad becomes 10 by 10 at y = 1, which
    // puts the query at 3.5 well inside its edge at 5.
    floor->transform().SetLocalScale({-5.0f, 1.0f, 5.0f});  // mirrored
    floor->AddComponent<NavMeshSource>()->SetMesh(quad);
    GameObject* block = GameObject::Create("Block");
    block->transform().SetPosition({20.0f, 0.5f, 0.0f});
    block->transform().SetRotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
    auto* box = block->AddComponent<NavMeshSource>();
    // Height 1 around a centre at y = 0.5 puts the walkable top at y = 1.
    box->SetBox(Vector3::zero, {6.0f, 1.0f, 6.0f});
    // The area comes back from a query as a bit: area 5 gives a mask of 1 << 5, which is 32.
    box->SetArea(5);
    GameObject* off = GameObject::Create("Disabled");
    off->transform().SetPosition({-20.0f, 0.0f, 0.0f});
    off->AddComponent<NavMeshSource>()->SetMesh(quad);
    off->GetComponent<NavMeshSource>()->SetEnabled(false);

    ASSERT_TRUE(nav->BakeScene(engine.activeScene()));
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({3.5f, 1.0f, 3.5f}, hit, 0.1f, NavMesh::AllAreas));
    ASSERT_TRUE(NavMesh::SamplePosition({20.0f, 1.0f, 0.0f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 5);
    // The wider reach of 1 shows that the disabled source left nothing near its place, not just
    // nothing at the exact point.
    EXPECT_FALSE(NavMesh::SamplePosition({-20.0f, 0.0f, 0.0f}, hit, 1.0f, NavMesh::AllAreas));
}
