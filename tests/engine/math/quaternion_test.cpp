/*
 * Pins the rotation conventions of Quaternion, then checks conversion, composition and
 * interpolation against them. Expected rotations are mostly built with AngleAxis, whose own
 * direction is tied to sine and cosine. Results are compared either by the vectors they turn or by
 * the angle between two rotations, which ignores the sign of the quaternion. The tests share one
 * helper and no mutable state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "tests/engine/VectorExpect.h"

using namespace engine;
using engine_test::ExpectVec;

namespace {

// Same rotation, allowing for q and -q.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float maxDegrees = 1e-2f) {
    // A failure is reported at this line and not at the caller's, so a loop over cases needs
    // SCOPED_TRACE to show which one failed.
    EXPECT_LT(Quaternion::Angle(a, b), maxDegrees);
}

}  // namespace

TEST(QuaternionTest, TurnAboutUpMapsForwardToSinCos) {
    for (const float deg : {-135.0f, -45.0f, 0.0f, 30.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(deg);
        const float r = deg * Mathf::Deg2Rad;
        const Quaternion q = Quaternion::AngleAxis(deg, Vector3::up);
        // For 90 degrees, sin = 1 and cos = 0, so forward (0,0,1) lands on right (1,0,0); a
        // positive turn about up goes from forward to right.
        ExpectVec(q * Vector3::forward, Vector3(std::sin(r), 0, std::cos(r)));
        ExpectVec(q * Vector3::right, Vector3(std::cos(r), 0, -std::sin(r)));
        ExpectVec(Quaternion::Euler(0, deg, 0) * Vector3::forward, Vector3(std::sin(r), 0, std::cos(r)));
    }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    const float angles[][3] = {{30, 0, 0}, {0, 0, 60}, {20, 40, 60}, {-70, 200, 15}, {90, 45, 30}};
    for (const auto& a : angles) {
        // The right-hand factor of a product acts first, so this reads from the bottom up: z from
        // a[2], then x from a[0], then y from a[1].
        const Quaternion expected = Quaternion::AngleAxis(a[1], Vector3::up) *
                                    Quaternion::AngleAxis(a[0], Vector3::right) *
                                    Quaternion::AngleAxis(a[2], Vector3::forward);
        ExpectSameRotation(Quaternion::Euler(a[0], a[1], a[2]), expected, 1e-3f);
    }
    // Positive x pitches the nose down; positive z rolls right to up.
    ExpectVec(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);
    ExpectVec(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 in;
        Vector3 canonical;  // the expected eulerAngles, each in [0, 360)
    };
    // Every x here lies strictly between -90 and 90, so the angles come back changed by whole
    // turns only, such as -30 to 330 or 720 to 0. Past 90 another triple describes the same
    // rotation: (100,0,0) equals (80,180,180), and comparing angle by angle would fail.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{10, 20, 30}, {10, 20, 30}},   {{-30, 200, 45}, {330, 200, 45}},
        {{45, -90, -10}, {45, 270, 350}}, {{80, 359, 1}, {80, 359, 1}},   {{-89, 123, 321}, {271, 123, 321}},
        {{0, 720, 0}, {0, 0, 0}},         {{0, 180, 180}, {0, 180, 180}}, {{-45, 0, 0}, {315, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.eulerAngles();
        for (const float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Compared on the circle: 359.9999 and 0 are the same answer.
        EXPECT_NEAR(Mathf::DeltaAngle(e.x, c.canonical.x), 0.0f, 2e-3f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.canonical.y), 0.0f, 2e-3f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.z, c.canonical.z), 0.0f, 2e-3f);
        ExpectSameRotation(Quaternion::Euler(e), q);
    }
}

TEST(QuaternionTest, EulerAnglesRoundTripAtStraightUpAndDown) {
    // x = +-90: only y - z (or y + z) is defined, but the rotation must survive.
    const Vector3 cases[] = {{90, 30, 0}, {90, 30, 50}, {-90, 10, 20}, {270, 0, 45}, {89.99f, 10, 20}};
    for (const Vector3& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        const Quaternion q = Quaternion::Euler(c);
        // The angles themselves are not compared, because several triples are right: at x = 90,
        // (90,30,50) and (90,340,0) both have y - z = -20 and give one rotation.
        ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q, 0.05f);
    }
}

TEST(QuaternionTest, LookRotationBasisHasRightEqualUpCrossForward) {
    struct Case {
        Vector3 forward, up;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},     {{0, 0, -1}, {0, 1, 0}}, {{-1, 0, -1}, {0, 1, 0}},
        {{1, 2, 3}, {0, 1, 0}}, {{0, -1, 0.2f}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}},  {{3, -1, 2}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        const Vector3 f = c.forward.normalized();
        // The expected axes are worked out from cross products alone. Forward is kept exactly,
        // while up only settles the roll and is rebuilt perpendicular to it. For forward (1,0,0)
        // and up (0,1,0), right is (0,0,-1) and up stays (0,1,0). A case with up parallel to
        // forward can't go in this table, as the cross product would be zero.
        const Vector3 r = Vector3::Cross(c.up, f).normalized();
        ExpectVec(q * Vector3::forward, f);
        ExpectVec(q * Vector3::right, r);
        ExpectVec(q * Vector3::up, Vector3::Cross(f, r));
    }
}

TEST(QuaternionTest, LookRotationDegenerateInputs) {
    // A zero forward gives no direction to look in, so the result is no rotation at all.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // Forward parallel to up still points +z along forward.
    ExpectVec(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up);
    // Only the direction of +z is checked, since the roll is arbitrary here. The length of 3 shows
    // that forward needn't be a unit vector.
    ExpectVec(Quaternion::LookRotation(Vector3(0, -3, 0)) * Vector3::forward, Vector3::down);
}

TEST(QuaternionTest, FromToRotationIncludingOpposites) {
    const Vector3 pairs[][2] = {{{0, 0, 1}, {1, 0, 0}},
                                {{1, 2, 3}, {-3, 0, 1}},
                                {{0, 0, 1}, {0, 0, -5}},
                                {{0, 1, 0}, {0, -1, 0}},
                                {{2, 0, 0}, {2, 0, 0}}};
    for (const auto& p : pairs) {
        const Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        // For opposite vectors the cross product is zero and names no axis, yet the result must
        // still be a unit quaternion. Lengths such as 1 and 5 differ, so only directions are
        // compared below.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        ExpectVec(q * p[0].normalized(), p[1].normalized());
    }
}

TEST(QuaternionTest, ComposeInverseAndAngle) {
    const Quaternion a = Quaternion::Euler(10, 50, -20);
    const Quaternion b = Quaternion::AngleAxis(70, Vector3(1, 1, 0));
    const Vector3 v(1, -2, 3);
    // Composition must match applying b first and then a.
    ExpectVec((a * b) * v, a * (b * v), 1e-4f);
    ExpectVec(Quaternion::Inverse(a) * (a * v), v, 1e-4f);
    ExpectSameRotation(a * Quaternion::Inverse(a), Quaternion::identity);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(70, Vector3(1, 1, 0))), 70, 1e-3f);
    // The two turns are 200 degrees apart one way and 160 the other; Angle reports the smaller.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::AngleAxis(-100, Vector3::up), Quaternion::AngleAxis(100, Vector3::up)),
                160, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, a), 0.0f, 1e-3f);
    // q and -q are the same rotation.
    EXPECT_EQ(a, Quaternion(-a.x, -a.y, -a.z, -a.w));
    EXPECT_NE(a, b);
    const Quaternion n = Quaternion(0, 2, 0, 2).normalized();
    EXPECT_NEAR(Quaternion::Dot(n, n), 1.0f, 1e-6f);
}

TEST(QuaternionTest, SlerpAndLerpTakeTheShortWay) {
    const Quaternion a = Quaternion::AngleAxis(170, Vector3::up);
    const Quaternion b = Quaternion::AngleAxis(-170, Vector3::up);  // 20 degrees away through 180
    // Blending the angles as plain numbers would give 0 here. The two quaternions have a dot
    // product of about -0.98, so one sign has to be flipped for the blend to pass through 180.
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(180, Vector3::up));
    ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(180, Vector3::up));
    const Quaternion c = Quaternion::AngleAxis(80, Vector3::right);
    ExpectSameRotation(Quaternion::Slerp(Quaternion::identity, c, 0.25f), Quaternion::AngleAxis(20, Vector3::right));
    // Slerp limits t to 0..1, so 3 ends at c and -1 stays at the start. SlerpUnclamped carries on
    // past the end: 1.5 * 80 = 120 degrees.
    ExpectSameRotation(Quaternion::Slerp(Quaternion::identity, c, 3.0f), c);
    ExpectSameRotation(Quaternion::Slerp(Quaternion::identity, c, -1.0f), Quaternion::identity);
    ExpectSameRotation(Quaternion::SlerpUnclamped(Quaternion::identity, c, 1.5f),
                       Quaternion::AngleAxis(120, Vector3::right));
}

TEST(QuaternionTest, SlerpBetweenOppositeOrEqualRotationsStaysWellDefined) {
    const Quaternion q = Quaternion::Euler(20, 30, 40);
    const Quaternion negQ(-q.x, -q.y, -q.z, -q.w);
    const Quaternion half = Quaternion::AngleAxis(180, Vector3::up);
    for (const float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        SCOPED_TRACE(t);
        // q and negQ are one rotation but cancel out when added, so a Lerp at 0.5 that ignored the
        // sign would have nothing to normalize.
        ExpectSameRotation(Quaternion::Slerp(q, negQ, t), q);
        ExpectSameRotation(Quaternion::Slerp(q, q, t), q);
        ExpectSameRotation(Quaternion::Lerp(q, negQ, t), q);
        const Quaternion s = Quaternion::Slerp(Quaternion::identity, half, t);
        ASSERT_FALSE(std::isnan(s.x) || std::isnan(s.w));
        // At 180 degrees both ways round are equally short, so the test accepts either axis
        // direction and checks only the angle from the start, for example 54 degrees at t = 0.3.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, s), 180.0f * t, 1e-2f);
    }
}

TEST(QuaternionTest, RotateTowardsIsBoundedByMaxDegrees) {
    const Quaternion from = Quaternion::identity;
    const Quaternion to = Quaternion::AngleAxis(90, Vector3::up);
    ExpectSameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::AngleAxis(30, Vector3::up));
    // A step larger than the remaining 90 degrees stops at the target instead of passing it.
    ExpectSameRotation(Quaternion::RotateTowards(from, to, 500), to);
    ExpectSameRotation(Quaternion::RotateTowards(to, to, 5), to);
    // A negative step moves away from the target, here to 10 degrees on the other side of the
    // start.
    ExpectSameRotation(Quaternion::RotateTowards(from, to, -10), Quaternion::AngleAxis(-10, Vector3::up));
}
