/*
 * Pins the arithmetic, geometry and interpolation of the vector types, along with the axis
 * convention that right is up cross forward, which decides the sign of turns and angles. ExpectVec
 * serves most of the Vector3 checks, while EXPECT_EQ goes through the vectors' own ==, which is
 * itself approximate and so doesn't prove identical bits. Vector2 and Vector4 are checked beside
 * Vector3 in the same tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "tests/engine/VectorExpect.h"

using namespace engine;
using engine_test::ExpectVec;

TEST(Convention, TurnOfMinus45AboutUpMapsStickXToForwardRight) {
    const Vector3 stick(Vector2(1.0f, 0.0f));
    // The stick becomes (1,0,0), and a turn by -45 takes it to (cos, 0, -sin) = (0.707, 0, 0.707),
    // halfway between right and forward.
    ExpectVec(Quaternion::AngleAxis(-45.0f, Vector3::up) * stick, Vector3(0.70710678f, 0.0f, 0.70710678f));
}

TEST(Convention, RightIsUpCrossForward) {
    // The three products follow one cycle; swapping the operands of any of them flips the sign of
    // its result.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
}

TEST(Vector3Test, ArithmeticAndLength) {
    const Vector3 a(1, 2, 3), b(4, -5, 6);
    ExpectVec(a + b, Vector3(5, -3, 9));
    ExpectVec(a - b, Vector3(-3, 7, -3));
    ExpectVec(-a, Vector3(-1, -2, -3));
    ExpectVec(a * 2.0f, Vector3(2, 4, 6));
    ExpectVec(2.0f * a, Vector3(2, 4, 6));
    ExpectVec(b / 2.0f, Vector3(2, -2.5f, 3));
    EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 4 - 10 + 18);
    // Spelled out by component to show the order of the terms; the result is (27, 6, -13).
    ExpectVec(Vector3::Cross(a, b), Vector3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).magnitude(), 13.0f);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169.0f);
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);
    ExpectVec(Vector3::Scale(a, b), Vector3(4, -10, 18));
    ExpectVec(Vector3::Min(a, b), Vector3(1, -5, 3));
    ExpectVec(Vector3::Max(a, b), Vector3(4, 2, 6));
}

TEST(Vector3Test, NormalizedKeepsZeroAndTinyVectorsAtZero) {
    ExpectVec(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f));
    EXPECT_EQ(Vector3::zero.normalized(), Vector3::zero);
    // This vector has a direction but is too short to normalize and becomes zero, so callers can't
    // count on a unit result for every nonzero input.
    EXPECT_EQ(Vector3(1e-7f, 0, 0).normalized(), Vector3::zero);
    EXPECT_EQ(Vector2::zero.normalized(), Vector2::zero);
    EXPECT_EQ(Vector4::zero.normalized(), Vector4::zero);
    Vector3 v(0, 0, -7);
    // Normalize changes the vector in place, while normalized() returns the result.
    v.Normalize();
    EXPECT_EQ(v, Vector3::back);
    EXPECT_FALSE(std::isnan(Vector3::zero.normalized().x));
}

TEST(Vector3Test, EqualityIsApproximateAtSquaredDistance1e10) {
    // An offset of 5e-6 squares to 2.5e-11, below the 1e-10 limit; 2e-5 in the next line squares
    // to 4e-10, above it.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1 + 5e-6f, 2, 3));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1 + 2e-5f, 2, 3));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.001f));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2 + 5e-6f));
    EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.001f));
}

TEST(Vector3Test, LerpClampsAndUnclampedExtrapolates) {
    const Vector3 a(0, 0, 0), b(10, -10, 4);
    ExpectVec(Vector3::Lerp(a, b, 0.25f), Vector3(2.5f, -2.5f, 1));
    // Lerp limits t to 0..1, so 2 gives b and -1 gives a. LerpUnclamped below goes beyond b.
    ExpectVec(Vector3::Lerp(a, b, 2.0f), b);
    ExpectVec(Vector3::Lerp(a, b, -1.0f), a);
    ExpectVec(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(15, -15, 6));
    EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(4, 2), 3.0f), Vector2(4, 2));
    EXPECT_EQ(Vector4::Lerp(Vector4::zero, Vector4::one, 0.5f), Vector4(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(Vector3Test, MoveTowardsStopsAtTarget) {
    const Vector3 target(0, 0, 10);
    ExpectVec(Vector3::MoveTowards(Vector3::zero, target, 3), Vector3(0, 0, 3));
    ExpectVec(Vector3::MoveTowards(Vector3::zero, target, 30), target);
    // The distance is zero here, so there is no direction to step in and dividing by it would give
    // NaN.
    ExpectVec(Vector3::MoveTowards(target, target, 1), target);
    // (3,4) is 5 long, so a step of 2.5 covers half of it. A step of exactly 5 in the next line
    // lands on the target.
    EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(3, 4), 2.5f), Vector2(1.5f, 2));
    EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(3, 4), 5.0f), Vector2(3, 4));
    EXPECT_EQ(Vector4::MoveTowards(Vector4::zero, Vector4(2, 0, 0, 0), 1), Vector4(1, 0, 0, 0));
}

TEST(Vector3Test, ClampReflectProject) {
    // The length is 10, so the vector is halved to fit 5. The next one is about 1.41 long and
    // passes through unchanged.
    ExpectVec(Vector3::ClampMagnitude(Vector3(0, 6, 8), 5), Vector3(0, 3, 4));
    ExpectVec(Vector3::ClampMagnitude(Vector3(0, 1, 1), 5), Vector3(0, 1, 1));
    EXPECT_EQ(Vector2::ClampMagnitude(Vector2(6, 8), 1), Vector2(0.6f, 0.8f));
    // The dot product with the normal is -1, so twice the normal is added: (1,-1,0) + (0,2,0) =
    // (1,1,0).
    ExpectVec(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect(Vector2(1, -2), Vector2(0, 1)), Vector2(1, 2));
    // The axis needn't be a unit vector: dot = 8 over a squared length of 4 gives 2, and 2 *
    // (0,2,0) = (0,4,0). A zero axis gives zero instead of dividing by it.
    ExpectVec(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
    ExpectVec(Vector3::Project(Vector3(3, 4, 5), Vector3::zero), Vector3::zero);
    // What remains after taking the projection away: (3,4,5) - (0,4,0).
    ExpectVec(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(3, 0, 5));
}

TEST(Vector3Test, AnglesUnsignedAndSigned) {
    struct Case {
        Vector3 from, to, axis;
        float signedAngle;
    };
    const Case cases[] = {
        {Vector3::forward, Vector3::right, Vector3::up, 90.0f},  // a right turn about up is positive
        {Vector3::right, Vector3::forward, Vector3::up, -90.0f},
        {Vector3::forward, Vector3::right, Vector3::down, -90.0f},
        {Vector3::forward, Vector3(1, 0, 1), Vector3::up, 45.0f},
        {Vector3::forward, Vector3(-1, 0, -1), Vector3::up, -135.0f},
        {Vector3(0, 0, 5), Vector3(0, 0, 2), Vector3::up, 0.0f},
        {Vector3::forward, Vector3::back, Vector3::up, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y << "," << c.to.z);
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f);
        // The unsigned angle ignores the axis, so it equals the size of the signed one in every
        // case.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), std::fabs(c.signedAngle), 1e-3f);
        // Positive exactly when dot(axis, from x to) > 0.
        if (c.signedAngle != 0.0f && std::fabs(c.signedAngle) != 180.0f) {
            // Angles of 0 and 180 are left out because their cross product is zero and has no sign
            // to compare.
            EXPECT_EQ(Vector3::SignedAngle(c.from, c.to, c.axis) > 0,
                      Vector3::Dot(c.axis, Vector3::Cross(c.from, c.to)) > 0);
        }
    }
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    // The cosine of 1e-4 radians is 1 - 5e-9, which rounds to 1 as a float. An angle taken from
    // that cosine alone would come out as 0, so this case demands a method that stays accurate for
    // tiny angles.
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1e-4f, 0)), 1e-4f * Mathf::Rad2Deg, 1e-6f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2(1, 0), Vector2(0, 1)), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2(1, 0), Vector2(0, -1)), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2(1, 0), Vector2(-1, 1)), 135.0f, 1e-4f);
}

TEST(Vector3Test, SlerpTurnsDirectionAndBlendsLength) {
    // Direction and length are blended separately: halfway between forward and right at 45
    // degrees, with length (2 + 4) / 2 = 3. A straight-line blend would give (2,0,1), which is
    // shorter and off the middle direction.
    const Vector3 mid = Vector3::Slerp(Vector3::forward * 2.0f, Vector3::right * 4.0f, 0.5f);
    ExpectVec(mid, Vector3(1, 0, 1).normalized() * 3.0f);
    ExpectVec(Vector3::Slerp(Vector3::forward, Vector3::right, 2.0f), Vector3::right);
}

TEST(Vector3Test, SlerpBetweenOppositeVectorsStaysWellDefined) {
    const Vector3 pairs[][2] = {
        {Vector3::forward, Vector3::back}, {Vector3::up, Vector3::down}, {Vector3(1, 2, 3), Vector3(-2, -4, -6)}};
    for (const auto& p : pairs) {
        for (const float t : {0.25f, 0.5f, 0.75f}) {
            // Opposite vectors have a zero cross product and so no natural turning axis, and a
            // straight blend of equal lengths vanishes at 0.5. The result must still have the
            // blended length and the right share of the half turn, for example 45 degrees at t =
            // 0.25.
            const Vector3 r = Vector3::Slerp(p[0], p[1], t);
            ASSERT_FALSE(std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z));
            EXPECT_NEAR(r.magnitude(), Mathf::Lerp(p[0].magnitude(), p[1].magnitude(), t), 1e-4f);
            EXPECT_NEAR(Vector3::Angle(p[0], r), 180.0f * t, 1e-2f);
        }
    }
    // Horizontal opposites turn about up.
    ExpectVec(Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f), Vector3::right);
}

TEST(VectorConversions, ExplicitBetweenSizes) {
    const Vector3 fromStick(Vector2(0.5f, -1.0f));
    ExpectVec(fromStick, Vector3(0.5f, -1.0f, 0.0f));
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1.0f), Vector4(1, 2, 3, 1));
    ExpectVec(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
    // is_convertible_v tests implicit conversion only, so the explicit forms above still compile.
    // Allowing an implicit one would break the build here, before any test runs.
    static_assert(!std::is_convertible_v<Vector3, Vector2>);
    static_assert(!std::is_convertible_v<Vector2, Vector3>);
}

TEST(Vector3Test, IsFiniteRejectsAnyNaNOrInfiniteComponent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 3e30 is finite but its square overflows a float, so a check based on the squared length
    // would wrongly reject this vector.
    EXPECT_TRUE(Vector3(1, -2, 3e30f).isFinite());
    EXPECT_TRUE(Vector2(0, -0.5f).isFinite());
    EXPECT_TRUE(Quaternion::identity.isFinite());
    // The bad value takes each position in turn, so skipping any one component would be noticed.
    for (const Vector3& v : {Vector3(nan, 0, 0), Vector3(0, inf, 0), Vector3(0, 0, -inf)}) EXPECT_FALSE(v.isFinite());
    EXPECT_FALSE(Vector2(0, nan).isFinite());
    EXPECT_FALSE(Quaternion(0, 0, 0, nan).isFinite());
}
