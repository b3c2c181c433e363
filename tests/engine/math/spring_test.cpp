/*
 * Checks Spring::Step for floats, vectors and quaternions. Each call returns the new value and
 * updates the velocity passed to it, so both must be carried into the next call, and the velocity
 * zeroed for a fresh start. The hand-worked cases use w * dt = 1, which makes the divisor 4.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Spring.h"

using namespace engine;

// Worked by hand: v := (v - (c - t) w^2 dt) / (1 + w dt)^2, c := c + v dt.
TEST(SpringTest, FloatStepsMatchHandWorkedValues) {
    // w = 10, dt = 0.1: w^2 dt = 10, (1 + w dt)^2 = 4.
    struct Step {
        float velocity, value;
    };
    // First step: v = (0 + 1 * 10) / 4 = 2.5 and c = 0.25. Third: v = (2.5 + 0.5 * 10) / 4 = 1.875
    // and c = 0.5 + 0.1875.
    const Step expected[] = {{2.5f, 0.25f}, {2.5f, 0.5f}, {1.875f, 0.6875f}, {1.25f, 0.8125f}};
    float c = 0, v = 0;
    for (const Step& s : expected) {
        c = Spring::Step(c, 1.0f, v, 10.0f, 0.1f);
        EXPECT_FLOAT_EQ(v, s.velocity);
        EXPECT_FLOAT_EQ(c, s.value);
    }
}

TEST(SpringTest, VectorStepsMatchHandWorkedValues) {
    // w = 4, dt = 0.25: w^2 dt = 4, (1 + w dt)^2 = 4.
    Vector3 v(0, 0, 0);
    Vector3 c = Spring::Step(Vector3(0, 0, 0), Vector3(2, -4, 8), v, 4.0f, 0.25f);
    EXPECT_EQ(v, Vector3(2, -4, 8));
    EXPECT_EQ(c, Vector3(0.5f, -1, 2));
    c = Spring::Step(c, Vector3(2, -4, 8), v, 4.0f, 0.25f);
    // v = ((2,-4,8) + (1.5,-3,6) * 4) / 4 = (2,-4,8)
    EXPECT_EQ(v, Vector3(2, -4, 8));
    EXPECT_EQ(c, Vector3(1, -2, 4));

    Vector2 v2(1, 0);
    const Vector2 c2 = Spring::Step(Vector2(1, 1), Vector2(0, 0), v2, 4.0f, 0.25f);
    // v = ((1,0) - (1,1) * 4) / 4 = (-0.75, -1)
    EXPECT_EQ(v2, Vector2(-0.75f, -1));
    EXPECT_EQ(c2, Vector2(1 - 0.1875f, 0.75f));

    Vector4 v4;
    // This relies on a default Vector4 being zero: v = 4 * 4 / 4 = 4, so each component moves by 4
    // * 0.25 = 1.
    EXPECT_EQ(Spring::Step(Vector4(0, 0, 0, 0), Vector4(4, 4, 4, 4), v4, 4.0f, 0.25f), Vector4(1, 1, 1, 1));
}

TEST(SpringTest, SettlesOnTargetWithoutOscillating) {
    float c = 0, v = 0, previous = 0;
    for (int i = 0; i < 200; ++i) {
        c = Spring::Step(c, 5.0f, v, 8.0f, 1.0f / 60);
        ASSERT_LE(c, 5.0f + 1e-4f);
        // The value may neither pass the target nor turn back, apart from rounding.
        ASSERT_GE(c, previous - 1e-6f);
        previous = c;
    }
    EXPECT_NEAR(c, 5.0f, 1e-3f);
}

TEST(SpringTest, QuaternionTakesTheNearSignOfTheTarget) {
    const Quaternion target = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion flipped(-target.x, -target.y, -target.z, -target.w);
    // One step with w = 10, dt = 0.1 from rest moves a quarter of the way as a 4-vector.
    Vector4 v;
    // The flipped target has a negative dot product with identity; stepping towards it as given
    // would drag w from 1 down towards -0.71, the long way round.
    const Quaternion r = Spring::Step(Quaternion::identity, flipped, v, 10.0f, 0.1f);
    const float s = std::sqrt(0.5f);
    const Quaternion expected = Quaternion(0, 0.25f * s, 0, 0.75f + 0.25f * s).normalized();
    EXPECT_NEAR(Quaternion::Angle(r, expected), 0.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::Dot(r, r), 1.0f, 1e-5f);
    EXPECT_LT(Quaternion::Angle(r, target), 90.0f);

    Quaternion q = Quaternion::identity;
    // Without this reset, the second run would start with the speed left by the single step.
    v = Vector4();
    for (int i = 0; i < 300; ++i) q = Spring::Step(q, flipped, v, 10.0f, 1.0f / 60);
    EXPECT_LT(Quaternion::Angle(q, target), 0.05f);
}
