/*
 * Checks the interpolation types against values worked out by hand: keyed curves, colour gradients
 * and splines. Each is built from a few keys or points and then evaluated at a parameter, inside
 * and outside its range. The tests also pin the degenerate inputs (no keys, one key, no knots)
 * and, for curves, how editing keeps the keys sorted by time and what index each edit returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"
#include "engine/math/Spline.h"

using namespace engine;

TEST(AnimationCurveTest, EvaluatesKeysHermiteBetweenAndClampsOutside) {
    // Key 0 leaves with slope 2, key 1 arrives flat, two seconds later.
    const AnimationCurve curve({Keyframe(0, 0, 0, 2), Keyframe(2, 1, 0, 0), Keyframe(3, -1, 0, 0)});
    struct Case {
        float time, value;
    };
    // s = 0.25: h10 = 0.140625, h01 = 0.15625 -> 0.140625 * 2 * 2 + 0.15625 = 0.71875.
    // s = 0.5:  h10 = 0.125,    h01 = 0.5     -> 0.125 * 2 * 2 + 0.5 = 1.
    const Case cases[] = {{-5, 0}, {0, 0}, {0.5f, 0.71875f}, {1, 1}, {2, 1}, {2.5f, 0}, {3, -1}, {10, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f);
    }
}

TEST(AnimationCurveTest, FactoryCurves) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 50, 1, 5);
    for (const float t : {0.0f, 1.0f / 6, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(linear.Evaluate(t), 50 - 45 * t, 1e-4f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    // EaseInOut follows 3s² - 2s³: 0.1875 - 0.03125 = 0.15625 at a quarter.
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
    const AnimationCurve constant = AnimationCurve::Constant(0, 4, 3);
    for (const float t : {-1.0f, 0.0f, 1.3f, 4.0f, 9.0f}) EXPECT_FLOAT_EQ(constant.Evaluate(t), 3.0f);
    // A curve without keys evaluates to 0, and a single key gives its value at any time.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve({Keyframe(1, 7)}).Evaluate(-3), 7.0f);
    // A straight fall from 1 to 0 given by explicit tangents of -1.
    const AnimationCurve fall({Keyframe(0, 1, -1, -1), Keyframe(1, 0, -1, -1)});
    EXPECT_NEAR(fall.Evaluate(0.3f), 0.7f, 1e-6f);
    // An infinite tangent holds the left value.
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({Keyframe(0, 1, 0, inf), Keyframe(1, 2)});
    // The segment is held, not blended, because an infinite slope would have no finite result in
    // the Hermite formula.
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1.0f);
}

TEST(AnimationCurveTest, KeyEditingKeepsTimeOrder) {
    // The keys are given out of order and the constructor sorts them.
    AnimationCurve curve({Keyframe(2, 20), Keyframe(0, 0)});
    ASSERT_EQ(curve.length(), 2);
    EXPECT_FLOAT_EQ(curve[0].time, 0);
    EXPECT_EQ(curve.AddKey(1, 10), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(3, 30)), 3);
    EXPECT_EQ(curve.AddKey(-1, -10), 0);
    // A refused key returns -1 and leaves the old one alone, which is why Evaluate(1) still gives
    // 10 below.
    EXPECT_EQ(curve.AddKey(1, 99), -1);  // a key already sits at 1
    ASSERT_EQ(curve.length(), 5);
    for (int i = 0; i < curve.length(); ++i) EXPECT_FLOAT_EQ(curve[i].time, static_cast<float>(i - 1));
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 10);

    // The returned index is the one after the move: taking out -1 leaves 0, 1, 2, 3, and 2.5 then
    // lands at index 3.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(2.5f, 25)), 3);  // -1 moves between 2 and 3
    EXPECT_FLOAT_EQ(curve[3].value, 25);
    EXPECT_FLOAT_EQ(curve[0].time, 0);
    // Moving onto an occupied time is refused and the key stays where it was. An index out of
    // range is refused in the same way.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(3, 0)), -1);
    EXPECT_FLOAT_EQ(curve[0].time, 0);
    EXPECT_EQ(curve.MoveKey(9, Keyframe(9, 9)), -1);

    curve.RemoveKey(3);
    curve.RemoveKey(-1);
    curve.RemoveKey(42);
    ASSERT_EQ(curve.length(), 4);
    EXPECT_FLOAT_EQ(curve[3].time, 3);
}

TEST(AnimationCurveTest, SmoothTangentsUseNeighbourChord) {
    AnimationCurve curve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(3, 0)});
    curve.SmoothTangents(1, 0);
    EXPECT_FLOAT_EQ(curve[1].inTangent, 0.0f);  // chord from (0,0) to (3,0) is flat
    curve.SmoothTangents(0, 0);
    // An end key has one neighbour, so its slope is that of the single segment, (1 - 0) / (1 - 0)
    // = 1, and goes into both tangents.
    EXPECT_FLOAT_EQ(curve[0].outTangent, 1.0f);
    EXPECT_FLOAT_EQ(curve[0].inTangent, 1.0f);
    curve.SmoothTangents(2, 0.5f);
    // The slope from key 1 is (0 - 1) / (3 - 1) = -0.5, and the weight scales it by 1 - weight:
    // 0.5 gives -0.25, and 1 gives flat.
    EXPECT_FLOAT_EQ(curve[2].inTangent, -0.25f);
    curve.SmoothTangents(2, 1);
    EXPECT_FLOAT_EQ(curve[2].outTangent, 0.0f);
    curve.SmoothTangents(5, 0);  // ignored
}

TEST(GradientTest, BlendsColourAndAlphaKeysSeparately) {
    // Colour keys may come in reverse order. Alpha runs on its own times, from 1 at 0 to 0 at 0.5,
    // so at 0.25 the colour is a quarter of the way to blue while alpha is already halved.
    const Gradient g({{Color::blue, 1.0f}, {Color::red, 0.0f}}, {{1.0f, 0.0f}, {0.0f, 0.5f}});
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0));
    EXPECT_EQ(g.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.5f));
    EXPECT_EQ(g.Evaluate(-1.0f), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(2.0f), Color(0, 0, 1, 0));
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white);
    // Without alpha keys the colour is opaque.
    const Gradient single({{Color::green, 0.4f}}, {});
    EXPECT_EQ(single.Evaluate(0.9f), Color::green);
}

TEST(SplineTest, CatmullRomSegmentRunsFromP1ToP2) {
    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 5);
    EXPECT_EQ(Spline::CatmullRom(p0, p1, p2, p3, 0), p1);
    EXPECT_EQ(Spline::CatmullRom(p0, p1, p2, p3, 1), p2);
    // Mid-point: (-p0 + 9 p1 + 9 p2 - p3) / 16.
    EXPECT_EQ(Spline::CatmullRom(p0, p1, p2, p3, 0.5f), (p1 * 9.0f + p2 * 9.0f - p0 - p3) / 16.0f);
    // Collinear evenly spaced points give a straight, evenly paced line.
    EXPECT_EQ(Spline::CatmullRom(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), 0.3f),
              Vector3(1.3f, 0, 0));
}

TEST(SplineTest, CubicBezierBernsteinForm) {
    const Vector3 a(0, 0, 0), b(0, 4, 0), c(4, 4, 0), d(4, 0, 0);
    EXPECT_EQ(Spline::CubicBezier(a, b, c, d, 0), a);
    EXPECT_EQ(Spline::CubicBezier(a, b, c, d, 1), d);
    // At the middle the weights are 1, 3, 3, 1 over 8: x = (12 + 4) / 8 = 2 and y = (12 + 12) / 8
    // = 3.
    EXPECT_EQ(Spline::CubicBezier(a, b, c, d, 0.5f), Vector3(2, 3, 0));
}

TEST(SplineTest, BezierPathPassesThroughKnotsAndIsContinuous) {
    const BezierPath path({Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(8, 2, 4)});
    ASSERT_EQ(path.segmentCount(), 3);
    // Knots sit at equal steps of the parameter, whatever the distance between them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(path.Evaluate(i / 3.0f), path.knots()[static_cast<size_t>(i)]);
    EXPECT_EQ(path.Evaluate(-1), path.knots().front());
    EXPECT_EQ(path.Evaluate(2), path.knots().back());
    // No jumps, including across knots.
    Vector3 previous = path.Evaluate(0);
    for (int i = 1; i <= 3000; ++i) {
        const Vector3 p = path.Evaluate(i / 3000.0f);
        // Neighbouring knots are at most about 4.5 apart and each segment gets 1000 steps, so an
        // average step is below 0.005. The limit leaves room for uneven speed but not for a jump.
        ASSERT_LT(Vector3::Distance(p, previous), 0.02f) << "at step " << i;
        previous = p;
    }
    // Smooth at an inner knot: the direction just before and just after agrees.
    const float k = 1.0f / 3.0f, e = 1e-3f;
    const Vector3 in = (path.Evaluate(k) - path.Evaluate(k - e)).normalized();
    const Vector3 out = (path.Evaluate(k + e) - path.Evaluate(k)).normalized();
    EXPECT_LT(Vector3::Angle(in, out), 2.0f);

    EXPECT_EQ(BezierPath().Evaluate(0.5f), Vector3::zero);
    EXPECT_EQ(BezierPath({Vector3(1, 2, 3)}).Evaluate(0.5f), Vector3(1, 2, 3));
    EXPECT_EQ(BezierPath({Vector3(0, 0, 0), Vector3(2, 0, 0)}).Evaluate(0.5f), Vector3(1, 0, 0));
}
