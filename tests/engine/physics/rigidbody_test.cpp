/*
 * Checks rigid body behaviour by placing balls, boxes and meshes in a physics world, advancing it
 * a fixed number of steps and comparing velocity, position and attachment with values worked out
 * by hand. Ball creates a body, Steps runs the simulation and dt gives the step length, so most
 * expectations are closed formulas in dt. Calls that act at once are asserted before the next
 * Steps, and effects that need integration after it. Tests that loop over cases destroy their ball
 * and step once more before the next case begins.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"

using namespace physics_test;

using RigidbodyTest = PhysicsTest;

// With a step of 0.02 s, 50 steps give v = -9.81 and y = 100 - 9.81 * 0.0004 * 1275 = 94.997. The
// continuous formula would give 95.095, so the tolerance of 1e-3 pins the order of integration and
// not just the fall.
TEST_F(RigidbodyTest, FreeFallFollowsTheFixedStepIntegrationExactly) {
    Rigidbody* rb = Ball("ball", Vector3(0, 100, 0), 0.5f, true);
    const int n = 50;
    Steps(n);
    // Velocity first, then position: v_n = n g dt, y_n = y0 + g dt^2 n (n + 1) / 2.
    const float g = -9.81f, h = dt();
    EXPECT_NEAR(rb->velocity().y, n * g * h, 1e-3f);
    EXPECT_NEAR(rb->transform().position().y, 100.0f + g * h * h * n * (n + 1) / 2.0f, 1e-3f);
    EXPECT_NEAR(rb->position().y, rb->transform().position().y, 1e-6f);
    EXPECT_NEAR(rb->transform().position().x, 0.0f, 1e-6f);
}

TEST_F(RigidbodyTest, GravityIsAWorldSettingAndBodiesMayOptOut) {
    Physics::SetGravity(Vector3(0, 0, 2));
    EXPECT_EQ(Physics::gravity(), Vector3(0, 0, 2));
    Rigidbody* falling = Ball("falling", Vector3(0, 0, 0), 0.5f, true);
    Rigidbody* floating = Ball("floating", Vector3(5, 0, 0), 0.5f, false);
    Steps(10);
    // Ten steps of 0.02 s at 2 units per second squared give 0.4. The other ball was made with its
    // last argument false, so it must stay exactly where it was, hence the exact comparisons.
    EXPECT_NEAR(falling->velocity().z, 10 * 2 * dt(), 1e-4f);
    EXPECT_EQ(floating->velocity(), Vector3::zero);
    EXPECT_EQ(floating->transform().position(), Vector3(5, 0, 0));
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirDefinition) {
    struct Case {
        ForceMode mode;
        float immediate;  // velocity x right after AddForce
        float afterStep;  // after one step
    };
    // mass 2, force 10 along x, step 0.02
    const Case cases[] = {
        {ForceMode::Force, 0.0f, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 0.0f, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f, 10.0f},
    };
    // Force and Acceleration are held until the step and scaled by its length, giving 0.1 and 0.2.
    // Impulse and VelocityChange act inside the call, giving 5 and 10. Force and Impulse divide by
    // the mass of 2, the other two ignore it.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = Ball("ball", Vector3(0, 0, 0));
        rb->SetMass(2.0f);
        rb->AddForce(Vector3(10, 0, 0), c.mode);
        EXPECT_NEAR(rb->velocity().x, c.immediate, 1e-5f);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f);
        Steps(1);  // a force lasts one step only
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f);
        // The extra step after Destroy separates the cases, since the next ball starts at the same
        // origin and must not meet the old one.
        Object::Destroy(&rb->gameObject());
        Steps(1);
    }
}

TEST_F(RigidbodyTest, ForceAtAPositionOffTheCentreAlsoSpins) {
    Rigidbody* rb = Ball("ball", Vector3(0, 0, 0));
    rb->AddForceAtPosition(Vector3(0, 0, 1), Vector3(1, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
    // Torque r x J = (1,0,0) x (0,0,1) = (0,-1,0).
    EXPECT_LT(rb->angularVelocity().y, -0.1f);
    EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-5f);

    Rigidbody* frozen = Ball("frozen", Vector3(5, 0, 0));
    frozen->SetFreezeRotation(true);
    EXPECT_TRUE(frozen->freezeRotation());
    // The point lies one unit from the centre at x = 5, the same lever arm as above. Freezing
    // rotation drops the spin but must leave the linear part whole.
    frozen->AddForceAtPosition(Vector3(0, 0, 1), Vector3(6, 0, 0), ForceMode::Impulse);
    EXPECT_EQ(frozen->angularVelocity(), Vector3::zero);
    EXPECT_NEAR(frozen->velocity().z, 1.0f, 1e-5f);
}

TEST_F(RigidbodyTest, ExplosionPushesAwayWithLinearFalloffAndSparesBodiesOutsideTheRadius) {
    struct Case {
        const char* what;
        Vector3 body;
        float radius;
        float upwards;
        Vector3 velocity;  // VelocityChange of force 10 from the origin
    };
    // Each component of a unit vector at 45 degrees, about 0.707. An upwards modifier of 5 lowers
    // the apparent origin to (0, -5, 0), so a body at (5, 0, 0) is pushed along (1, 1, 0). The
    // falloff still uses the true distance of 5, so the speed stays 10 * (1 - 5 / 10) = 5.
    const float r2 = std::sqrt(0.5f);
    const Case cases[] = {
        {"halfway along x", Vector3(5, 0, 0), 10, 0, Vector3(5, 0, 0)},
        {"a quarter along -z", Vector3(0, 0, -2.5f), 10, 0, Vector3(0, 0, -7.5f)},
        {"outside the radius", Vector3(12, 0, 0), 10, 0, Vector3::zero},
        {"lifted by the upwards modifier", Vector3(5, 0, 0), 10, 5, Vector3(r2, r2, 0) * 5.0f},
        {"radius zero: no falloff", Vector3(50, 0, 0), 0, 0, Vector3(10, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody* rb = Ball("ball", c.body);
        rb->AddExplosionForce(10.0f, Vector3::zero, c.radius, c.upwards, ForceMode::VelocityChange);
        ExpectVec(rb->velocity(), c.velocity, 1e-4f);
        Object::Destroy(&rb->gameObject());
        Steps(1);
    }
}

TEST_F(RigidbodyTest, ExplosionInTheDefaultForceModeActsOverOneStep) {
    Rigidbody* rb = Ball("ball", Vector3(0, 0, 4));
    rb->SetMass(4.0f);
    rb->AddExplosionForce(100.0f, Vector3::zero, 8.0f);
    Steps(1);
    // Distance 4 in a radius of 8 halves the force to 50. Divided by mass 4 and applied for 0.02 s
    // that is 0.25.
    ExpectVec(rb->velocity(), Vector3(0, 0, 100.0f * 0.5f / 4.0f * dt()), 1e-5f);
}

TEST_F(RigidbodyTest, DragDecaysVelocityExponentiallyPerSecond) {
    Rigidbody* rb = Ball("ball", Vector3::zero);
    rb->SetDrag(1.0f);
    rb->SetVelocity(Vector3(10, 0, 0));
    Steps(50);  // one second
    // The expected speed is 3.679. Scaling by (1 - drag * dt) at every step would give about
    // 3.642, which the tolerance rejects.
    EXPECT_NEAR(rb->velocity().x, 10.0f * std::exp(-1.0f), 1e-3f);
}

TEST_F(RigidbodyTest, FrozenPositionAxisIgnoresGravity) {
    Rigidbody* rb = Ball("ball", Vector3(0, 3, 0), 0.5f, true);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY);
    rb->AddForce(Vector3(1, 0, 0), ForceMode::VelocityChange);
    Steps(10);
    EXPECT_NEAR(rb->transform().position().y, 3.0f, 1e-6f);
    // The other axes stay free: a speed of 1 over ten steps moves the ball 0.2 along x while
    // gravity pulls on the frozen y.
    EXPECT_NEAR(rb->transform().position().x, 10 * dt(), 1e-5f);
}

TEST_F(RigidbodyTest, KinematicBodyIgnoresForcesAndGravity) {
    Rigidbody* rb = Ball("ball", Vector3(0, 3, 0), 0.5f, true);
    rb->SetIsKinematic(true);
    // The impulse must be discarded and not saved up. If it were kept, the ball would shoot
    // upwards once it turns dynamic and the last check would fail.
    rb->AddForce(Vector3(0, 100, 0), ForceMode::Impulse);
    rb->SetVelocity(Vector3(1, 0, 0));
    Steps(5);
    EXPECT_EQ(rb->transform().position(), Vector3(0, 3, 0));
    EXPECT_EQ(rb->velocity(), Vector3::zero);
    // Back to dynamic: gravity takes over.
    rb->SetIsKinematic(false);
    Steps(5);
    EXPECT_LT(rb->transform().position().y, 3.0f);
}

TEST_F(RigidbodyTest, KinematicBodyReportsTheVelocityOfItsMove) {
    Rigidbody* rb = Ball("ball", Vector3::zero);
    rb->SetIsKinematic(true);
    // This first step lets the body settle at the origin, so the next one measures the whole move:
    // 0.1 in 0.02 s is a speed of 5. A step without a move brings the reported velocity back to
    // zero.
    Steps(1);
    rb->transform().SetPosition(Vector3(0.1f, 0, 0));
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 0.1f / dt(), 1e-3f);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, BodyFallsAndComesToRestOnABox) {
    // The box is centred half its height below zero, so its top is at y = 0 and a ball of radius
    // 0.5 rests at 0.5.
    StaticBox("ground", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    Rigidbody* rb = Ball("ball", Vector3(0, 3, 0), 0.5f, true);
    Steps(150);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    // Falling asleep is asserted after four more seconds; at three seconds the ball need only be
    // nearly still.
    Steps(200);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, BodyLandsOnAStaticTriangleMesh) {
    GameObject* ground = Object("ground", Vector3(0, 1, 0));
    // Two triangles facing up (clockwise seen from above).
    ground->AddComponent<MeshCollider>()->SetMesh(
        {Vector3(-5, 0, -5), Vector3(-5, 0, 5), Vector3(5, 0, 5), Vector3(5, 0, -5)}, {0, 1, 2, 0, 2, 3});
    // The mesh is flat at local y = 0 and its object stands at 1, so the ball rests at 1.5. It
    // comes down where x is greater than z, on the second triangle and clear of the shared
    // diagonal, which shows that the mesh is more than its first triangle.
    Rigidbody* rb = Ball("ball", Vector3(0.3f, 4, -0.7f), 0.5f, true);
    Steps(150);
    EXPECT_NEAR(rb->transform().position().y, 1.5f, 0.03f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

TEST_F(RigidbodyTest, SleepHoldsTheBodyUntilWokenUp) {
    Rigidbody* rb = Ball("ball", Vector3(0, 10, 0), 0.5f, true);
    // One step gives the ball some downward speed before it sleeps, so the exact comparison of y
    // shows that both motion and gravity are suspended.
    Steps(1);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    const float y = rb->transform().position().y;
    Steps(10);
    EXPECT_EQ(rb->transform().position().y, y);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    Steps(10);
    EXPECT_LT(rb->transform().position().y, y);
}

TEST_F(RigidbodyTest, TransformAndBodyFollowEachOther) {
    Rigidbody* rb = Ball("ball", Vector3::zero);
    rb->SetVelocity(Vector3(1, 0, 0));
    Steps(1);
    EXPECT_NEAR(rb->transform().position().x, dt(), 1e-6f);
    // A teleport through the transform keeps the velocity.
    rb->transform().SetPosition(Vector3(0, 5, 0));
    // x ends at 0.02 and not 0.04, because the step starts from the new transform position and not
    // from where the body had moved before.
    Steps(1);
    EXPECT_NEAR(rb->transform().position().x, dt(), 1e-6f);
    EXPECT_NEAR(rb->transform().position().y, 5.0f, 1e-6f);
    // And through the body, at once.
    rb->SetPosition(Vector3(7, 0, 0));
    EXPECT_EQ(rb->transform().position(), Vector3(7, 0, 0));
    EXPECT_EQ(rb->position(), Vector3(7, 0, 0));
}

TEST_F(RigidbodyTest, SettingsAndVelocitySurviveDisableAndEnable) {
    Rigidbody* rb = Ball("ball", Vector3::zero);
    rb->SetVelocity(Vector3(0, 0, 3));
    rb->gameObject().SetActive(false);
    EXPECT_EQ(rb->velocity(), Vector3(0, 0, 3));
    // The mass is changed while the object is inactive and must still count after activation: 3 +
    // 5 / 5 = 4. A body that came back with mass 1 would reach 8.
    rb->SetMass(5.0f);
    rb->gameObject().SetActive(true);
    EXPECT_EQ(rb->velocity(), Vector3(0, 0, 3));
    rb->AddForce(Vector3(0, 0, 5), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 4.0f, 1e-5f);
}

TEST_F(RigidbodyTest, ChildCollidersBelongToTheNearestBody) {
    // The chain is root, child, inner, with bodies on root and inner. The child's box has no body
    // of its own and goes to root, while inner's box stops at the body beside it.
    GameObject* root = Object("root", Vector3(0, 5, 0));
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* child = Object("child", Vector3(2, 5, 0));
    child->transform().SetParent(&root->transform());
    auto* box = child->AddComponent<BoxCollider>();
    GameObject* inner = Object("inner", Vector3(4, 5, 0));
    inner->transform().SetParent(&child->transform());
    auto* innerRb = inner->AddComponent<Rigidbody>();
    innerRb->SetIsKinematic(true);  // carried by its parent's transform
    auto* innerBox = inner->AddComponent<BoxCollider>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(innerBox->attachedRigidbody(), innerRb);

    // The child collider moves with the falling root.
    Steps(10);
    RaycastHit hit;
    const float y = child->transform().position().y;
    EXPECT_LT(y, 5.0f);
    // The ray goes down at x = 2, through the child's box and past the inner one at x = 4. It
    // should meet the top face, half a unit above the child's centre. The hit names the child's
    // collider but reports the transform of the body that owns it, not the child's.
    ASSERT_TRUE(Physics::Raycast(Vector3(2, 20, 0), Vector3::down, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), &root->transform());

    // Without the body the collider is static.
    Object::Destroy(rb);
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    const float yStatic = child->transform().position().y;
    Steps(5);
    // A tolerance of zero demands that the child does not move at all once the body is gone.
    EXPECT_NEAR(child->transform().position().y, yStatic, 0.0f);
}
