/*
 * Puts questions to a physics world that is not stepped: raycasts, sphere casts, and overlap and
 * check spheres. The fixture lines up four colliders along z, and each test compares the collider,
 * distance, point or normal with values worked out from that row. New objects are found without a
 * step or a call to SyncTransforms. Layer mask and trigger rule decide together which colliders a
 * query can see.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <optional>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/LayerMask.h"

using namespace physics_test;
using ::testing::ElementsAre;

namespace {

const char* NameOf(const RaycastHit& h) { return h.collider ? h.collider->gameObject().name().c_str() : "none"; }

// Along +z from the origin: trigger "zone" at 3, box "crate" at 5, sphere "unit" (layer Player) at 10,
// capsule "pillar" at 15.
class QueriesTest : public PhysicsTest {
protected:
    // Along the axis the near surfaces are at z = 2.5 for the zone, 4.5 for the crate, 9 for the
    // unit and 14.5 for the pillar. The expected distances are these values less the start of the
    // ray.
    void SetUp() override {
        StaticBox("zone", Vector3(0, 0, 3), Vector3(1, 1, 1))->SetIsTrigger(true);
        StaticBox("crate", Vector3(0, 0, 5), Vector3(1, 1, 1));
        Object("unit", Vector3(0, 0, 10), Layers::Player)->AddComponent<SphereCollider>(1.0f);
        Object("pillar", Vector3(0, 0, 15))->AddComponent<CapsuleCollider>(0.5f, 3.0f);
    }
};

}  // namespace

TEST_F(QueriesTest, RaycastHitsTheNearestColliderThatPassesMaskAndTriggerRule) {
    // For a miss, expected is "none" and the distance and normal are not looked at.
    struct Case {
        const char* what;
        Vector3 origin;
        Vector3 direction;
        float maxDistance;
        int mask;
        QueryTriggerInteraction triggers;
        const char* expected;
        float distance;
        Vector3 normal;
    };
    const int all = Physics::AllLayers;
    const auto ignore = QueryTriggerInteraction::Ignore, collide = QueryTriggerInteraction::Collide,
               global = QueryTriggerInteraction::UseGlobal;
    // From z = 7 the pillar is 14.5 - 7 = 7.5 away. The capsule is 3 high, so its cap is at y =
    // 1.5, and a ray from y = 5 travels 3.5. A ray that starts inside a collider or on its face
    // passes it over and reports the next one.
    const Case cases[] = {
        {"triggers ignored", Vector3::zero, Vector3::forward, 100, all, ignore, "crate", 4.5f, Vector3::back},
        {"triggers included", Vector3::zero, Vector3::forward, 100, all, collide, "zone", 2.5f, Vector3::back},
        {"world default includes triggers", Vector3::zero, Vector3::forward, 100, all, global, "zone", 2.5f,
         Vector3::back},
        {"direction need not be unit", Vector3::zero, Vector3(0, 0, 7), 100, all, ignore, "crate", 4.5f, Vector3::back},
        {"mask of Player only", Vector3::zero, Vector3::forward, 100, LayerMask::GetMask("Player"), collide, "unit",
         9.0f, Vector3::back},
        {"mask without Player", Vector3(0, 0, 7), Vector3::forward, 100, ~LayerMask::GetMask("Player"), ignore,
         "pillar", 7.5f, Vector3::back},
        {"short of the first hit", Vector3::zero, Vector3::forward, 4.4f, all, ignore, "none", 0, Vector3::zero},
        {"origin inside the crate skips it", Vector3(0, 0, 5), Vector3::forward, 100, all, ignore, "unit", 4.0f,
         Vector3::back},
        {"origin inside the sphere skips it", Vector3(0, 0, 10), Vector3::back, 100, all, ignore, "crate", 4.5f,
         Vector3::forward},
        {"origin on the crate's face skips it", Vector3(0, 0, 4.5f), Vector3::forward, 100, all, ignore, "unit", 4.5f,
         Vector3::back},
        {"capsule side", Vector3(3, 0.5f, 15), Vector3::left, 100, all, ignore, "pillar", 2.5f, Vector3::right},
        {"capsule cap", Vector3(0, 5, 15), Vector3::down, 100, all, ignore, "pillar", 3.5f, Vector3::up},
        {"sphere from the side", Vector3(-4, 0, 10), Vector3::right, 100, all, ignore, "unit", 3.0f, Vector3::left},
        {"unlimited distance", Vector3(0, 0, -1000), Vector3::forward, Mathf::Infinity, all, ignore, "crate", 1004.5f,
         Vector3::back},
        {"zero direction", Vector3::zero, Vector3::zero, 100, all, collide, "none", 0, Vector3::zero},
        {"pointing away", Vector3::zero, Vector3::back, 100, all, collide, "none", 0, Vector3::zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(found, std::string(c.expected) != "none");
        // The form without a hit result must give the same answer for the same arguments.
        EXPECT_EQ(found, Physics::Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers));
        if (!found) continue;
        EXPECT_STREQ(NameOf(hit), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
        ExpectVec(hit.normal, c.normal, 1e-4f);
        // The direction is normalised here because distances are in world units whatever its
        // length: (0, 0, 7) still gives 4.5 for the crate.
        ExpectVec(hit.point, c.origin + c.direction.normalized() * hit.distance, 1e-3f);
    }
}

TEST_F(QueriesTest, WorldTriggerDefaultAppliesToUseGlobalOnly) {
    // Changes only what UseGlobal means, which is also what a call without a trigger argument
    // uses. A call that asks for Collide still finds the zone.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_STREQ(NameOf(hit), "crate");
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100, -1, QueryTriggerInteraction::Collide));
    EXPECT_STREQ(NameOf(hit), "zone");
}

TEST_F(QueriesTest, RaycastAllListsEveryColliderNearestFirst) {
    std::vector<std::string> names;
    std::vector<float> distances;
    for (const RaycastHit& h : Physics::RaycastAll(Vector3::zero, Vector3::forward)) {
        names.push_back(NameOf(h));
        distances.push_back(h.distance);
    }
    EXPECT_THAT(names, ElementsAre("zone", "crate", "unit", "pillar"));
    // Checked apart from the names, so that the order follows from the distances and not from the
    // order of creation, which happens to be the same here.
    EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
    // A limit of 2 ends before the nearest surface at 2.5, and the result is an empty list.
    EXPECT_TRUE(Physics::RaycastAll(Vector3::zero, Vector3::forward, 2.0f).empty());
}

TEST_F(QueriesTest, RotatedAndScaledCollidersAreHitOnTheirSurface) {
    // A box turned 45 degrees about up: the ray meets its edge at sqrt(2)/2 before the centre.
    GameObject* diamond = Object("diamond", Vector3(20, 0, 0));
    diamond->transform().SetRotation(Quaternion::AngleAxis(45, Vector3::up));
    diamond->AddComponent<BoxCollider>(Vector3(1, 1, 1));
    // A sphere of radius 0.5 scaled by 3, offset by its centre (scaled too).
    GameObject* big = Object("big", Vector3(-20, 0, 0));
    big->transform().SetLocalScale(Vector3(3, 3, 3));
    // The scale of 3 applies to both values: the radius becomes 1.5 and the centre moves 3 along
    // z, so the near surface is at z = 1.5.
    big->AddComponent<SphereCollider>(0.5f, Vector3(0, 0, 1));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(20, 0.25f, -5), Vector3::forward, hit));
    EXPECT_STREQ(NameOf(hit), "diamond");
    EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(0.5f), 1e-3f);
    // The ray meets the edge shared by two faces, and either normal is right. They differ only in
    // the sign of x, hence the absolute value.
    EXPECT_NEAR(std::fabs(hit.normal.x), std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(hit.normal.z, -std::sqrt(0.5f), 1e-3f);

    ASSERT_TRUE(Physics::Raycast(Vector3(-20, 0, -10), Vector3::forward, hit));
    EXPECT_STREQ(NameOf(hit), "big");
    EXPECT_NEAR(hit.point.z, 3.0f - 1.5f, 1e-3f);
}

TEST_F(QueriesTest, MeshIsHitOnItsFrontFacesOnly) {
    GameObject* floor = Object("floor", Vector3(0, -10, 0));
    // The winding makes the normals point up, so the top is the front face.
    floor->AddComponent<MeshCollider>()->SetMesh(
        {Vector3(-5, 0, -5), Vector3(-5, 0, 5), Vector3(5, 0, 5), Vector3(5, 0, -5)}, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(1, -5, 1), Vector3::down, hit));
    EXPECT_STREQ(NameOf(hit), "floor");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    ExpectVec(hit.normal, Vector3::up, 1e-4f);
    // From below the ray meets the back of the triangles and goes on. Its 20 units reach y = 5,
    // well past the floor, so the miss is not for lack of length.
    EXPECT_FALSE(Physics::Raycast(Vector3(1, -15, 1), Vector3::up, 20.0f, LayerMask::GetMask("Default")));
    // The floor is at y = -10. A centre 0.4 above it is within the radius of 0.5, while 0.6 in the
    // next check is not.
    EXPECT_TRUE(Physics::CheckSphere(Vector3(4.5f, -9.6f, 4.5f), 0.5f));
    EXPECT_FALSE(Physics::CheckSphere(Vector3(4.5f, -9.4f, 4.5f), 0.5f));
}

TEST_F(QueriesTest, MalformedMeshIsLoggedAndIgnored) {
    int errors = 0;
    [[maybe_unused]] auto sub =
        Log::MessageReceived().Subscribe([&](const std::string&, const std::string&, LogType t) {
            if (t == LogType::Error) ++errors;
        });
    // The error is expected, so it is kept out of the test output while subscribers still receive
    // it. Output is turned on again right after the call.
    Log::SetStderrEnabled(false);
    GameObject* bad = Object("bad", Vector3(0, -10, 0));
    // Index 7 has no vertex, as only two are given.
    bad->AddComponent<MeshCollider>()->SetMesh({Vector3(0, 0, 0), Vector3(1, 0, 0)}, {0, 1, 7});
    Log::SetStderrEnabled(true);
    EXPECT_EQ(errors, 1);
    // The ray passes the place of the rejected mesh, which must not have left anything to hit.
    EXPECT_FALSE(Physics::Raycast(Vector3(0.2f, -5, 0.1f), Vector3::down, 10.0f));
}

TEST_F(QueriesTest, OverlapSphereByPlayerLayerWithTriggersIgnored) {
    const int player = LayerMask::GetMask("Player");
    GameObject* near1 = Object("near1", Vector3(30, 0, 0.4f), Layers::Player);
    // The surface is 0.4 - 0.3 = 0.1 from the query point, so radius 0.5 reaches it and radius
    // 0.05 does not.
    near1->AddComponent<CapsuleCollider>(0.3f, 1.8f);
    GameObject* sensor = Object("sensor", Vector3(30, 0, -0.3f), Layers::Player);
    sensor->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
    GameObject* prop = Object("prop", Vector3(30.2f, 0, 0), Layers::Default);
    // Only 0.1 from the query point, so it is the layer mask and not the distance that keeps it
    // out of the player queries.
    prop->AddComponent<BoxCollider>(Vector3(0.2f, 0.2f, 0.2f));
    GameObject* near2 = Object("near2", Vector3(29.5f, 0, 0), Layers::Player);
    // The near face is at x = 29.7, which is 0.3 from the query point.
    near2->AddComponent<BoxCollider>(Vector3(0.4f, 2, 0.4f));
    GameObject* far = Object("far", Vector3(32, 0, 0), Layers::Player);
    // The nearest point is at x = 31.5, out of reach of every query here.
    far->AddComponent<SphereCollider>(0.5f);

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject().name());
        return out;
    };
    const Vector3 at(30, 0, 0);
    EXPECT_THAT(names(Physics::OverlapSphere(at, 0.5f, player, QueryTriggerInteraction::Ignore)),
                ElementsAre("near1", "near2"));
    // The results are compared in order, and they come in the order the objects were created, not
    // by distance.
    EXPECT_THAT(names(Physics::OverlapSphere(at, 0.5f, player, QueryTriggerInteraction::Collide)),
                ElementsAre("near1", "sensor", "near2"));
    EXPECT_THAT(names(Physics::OverlapSphere(at, 0.5f, LayerMask::GetMask("Default"), QueryTriggerInteraction::Ignore)),
                ElementsAre("prop"));
    EXPECT_THAT(names(Physics::OverlapSphere(at, 0.05f, player, QueryTriggerInteraction::Ignore)), ElementsAre());
    EXPECT_TRUE(Physics::CheckSphere(at, 0.5f, player, QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::CheckSphere(Vector3(40, 0, 0), 0.5f));
    // A disabled collider is gone from queries.
    near1->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_THAT(names(Physics::OverlapSphere(at, 0.5f, player, QueryTriggerInteraction::Ignore)), ElementsAre("near2"));
}

TEST_F(QueriesTest, SphereCastReportsWhereTheSphereFirstTouches) {
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::SphereCast(Vector3::zero, 0.5f, Vector3::forward, hit, 100.0f, -1, QueryTriggerInteraction::Ignore));
    EXPECT_STREQ(NameOf(hit), "crate");
    // The distance is how far the centre travels: the crate's face is at 4.5, less the radius of
    // 0.5. The point reported is on the crate, not the centre of the sphere.
    EXPECT_NEAR(hit.distance, 4.0f, 0.01f);
    ExpectVec(hit.point, Vector3(0, 0, 4.5f), 0.01f);
    ExpectVec(hit.normal, Vector3::back, 0.01f);
    // Passing beside the crate at 0.9 from its axis still grazes it with radius 0.5.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0.9f, 0, 0), 0.5f, Vector3::forward, hit, 100.0f, -1,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_STREQ(NameOf(hit), "crate");
    // Starting in touch with the crate ignores it.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 4.2f), 0.5f, Vector3::forward, hit, 100.0f, -1,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_STREQ(NameOf(hit), "unit");
    EXPECT_NEAR(hit.distance, 10.0f - 1.5f - 4.2f, 0.01f);
    // The limit applies to the travel of the centre, and 3 is short of the 4 needed to touch the
    // crate.
    EXPECT_FALSE(
        Physics::SphereCast(Vector3::zero, 0.5f, Vector3::forward, hit, 3.0f, -1, QueryTriggerInteraction::Ignore));
}
