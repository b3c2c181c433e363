/*
 * Checks the scalar helpers with tables of inputs and expected results, chosen around the places
 * where they bend: wrap points, half turns, exact halves, clamped factors and reversed or empty
 * ranges. The damping tests instead run the function step by step, feeding position and velocity
 * back in, and check what must hold on the way. The last test compares string hashes with fixed
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Hash.h"
#include "engine/math/Mathf.h"

using namespace engine;

TEST(MathfTest, Constants) {
    EXPECT_FLOAT_EQ(Mathf::Rad2Deg, 57.29578f);
    EXPECT_NEAR(Mathf::Deg2Rad * 180.0f, Mathf::PI, 1e-6f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
}

TEST(MathfTest, RepeatAndPingPong) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // At t equal to length Repeat is already back at 0, while PingPong is at its peak. Negative
    // input stays in range: -0.5 with length 3 repeats to 2.5 but bounces to 0.5.
    const Case cases[] = {
        {0, 2, 0, 0},           {1, 2, 1, 1},          {2, 2, 0, 2},
        {3, 2, 1, 1},           {4, 2, 0, 0},          {5, 2, 1, 1},
        {-1, 2, 1, 1},          {2.5f, 2, 0.5f, 1.5f}, {7.25f, 3, 1.25f, 1.25f},
        {-0.5f, 3, 2.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " length=" << c.length);
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f);
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f);
    }
}

TEST(MathfTest, AnglesWrapTheShortWay) {
    struct Case {
        float current, target, delta;
    };
    // Whole turns are dropped first, so 1080 counts as 0. A half turn comes out as +180 in either
    // direction, and 190 is shorter the other way round, as -170.
    const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180},
                          {1080, 90, 90}, {-45, 45, 90}, {0, 190, -170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f);
    }
    // LerpAngle adds part of the difference to the start and does not wrap, so halfway is 360 and
    // the test folds it back.
    EXPECT_NEAR(Mathf::Repeat(Mathf::LerpAngle(350, 10, 0.5f), 360), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.25f), 355.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 5.0f), 370.0f, 1e-4f);  // t clamped to 1
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // When the step covers the remaining 20 degrees the target is returned as given, 10 and not
    // 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 30), 10.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(10, 350, 5), 5.0f, 1e-4f);
}

TEST(MathfTest, LerpFamilyAndMoveTowards) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, -1.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10, 20, 2.0f), 30.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    // A reversed range works too: (12 - 20) / (10 - 20) = 0.8. An empty range gives 0 and not the
    // undefined 0 / 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 12), 0.8f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(1.5f), 1.0f);
}

TEST(MathfTest, RoundsHalvesToEven) {
    struct Case {
        float in, out;
    };
    // Rounding away from zero, as std::round does, would turn 2.5 into 3. A result of -0 for -0.4
    // still compares equal to 0.
    const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2},
                          {1.4f, 1}, {1.6f, 2}, {-1.6f, -2}, {-0.4f, 0},  {7.0f, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Mathf::Round(c.in), c.out);
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out));
    }
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(1.1f), 2);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
}

TEST(MathfTest, ApproximatelyIsRelativeWithAFloor) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // The tolerance grows with the values, so half a unit passes at a million, while near zero a
    // difference of 1e-6 is already too much.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    struct Case {
        float from, to, smoothTime, dt, velocity;
    };
    // Besides plain runs, this covers a step ten times the smoothing time and starting speeds that
    // already rush at the target.
    const Case cases[] = {{0, 10, 0.3f, 1.0f / 60, 0}, {5, -5, 0.1f, 0.02f, 0},     {0, 1, 0.05f, 0.5f, 0},
                          {0, 100, 1.0f, 0.1f, 0},     {0, 1, 0.3f, 1.0f / 60, 20}, {0, -2, 0.2f, 0.05f, -40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " dt " << c.dt << " v " << c.velocity);
        float x = c.from, v = c.velocity;
        // Multiplying by the direction lets one pair of checks serve rising and falling runs: a
        // positive gap means past the target.
        const float dir = c.to > c.from ? 1.0f : -1.0f;
        float previous = x;
        for (float t = 0; t < c.smoothTime * 20; t += c.dt) {
            // SmoothDamp updates v in place, so the same variable must be passed to each step of
            // one motion.
            x = Mathf::SmoothDamp(x, c.to, v, c.smoothTime, c.dt);
            ASSERT_LE((x - c.to) * dir, 1e-5f) << "overshot at t=" << t;
            ASSERT_GE((x - previous) * dir, -1e-6f) << "moved backwards at t=" << t;
            previous = x;
        }
        // After twenty smoothing times the rest must be within one percent of the whole distance.
        EXPECT_NEAR(x, c.to, 1e-2f * std::fabs(c.to - c.from));
    }
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
    float x = 0, v = 0;
    // With six arguments the speed limit comes before the frame time. Fifty steps of 0.02 make one
    // second, so x ends near 2 and far short of 100.
    for (int i = 0; i < 50; ++i) x = Mathf::SmoothDamp(x, 100, v, 0.2f, 2.0f, 0.02f);
    // One second at no more than about 2 units per second.
    EXPECT_GT(x, 1.0f);
    EXPECT_LT(x, 2.5f);
    // A zero frame time changes nothing.
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(x, 100, v, 0.2f, 0.0f), x);
}

TEST(HashTest, Fnv1aKnownValues) {
    // A static_assert needs the hash to be computable at compile time, so this fails to build if
    // that is lost.
    static_assert(Hash::Fnv1a32("") == 0x811c9dc5u);
    EXPECT_EQ(Hash::Fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(Hash::Fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(Hash::Fnv1a32("foobar"), 0xbf9cf968u);
    EXPECT_NE(Hash::Fnv1a32("ab"), Hash::Fnv1a32("ba"));
    // Bytes above 0x7f are hashed unsigned, the same wherever char is signed.
    EXPECT_EQ(Hash::Fnv1a32("\xff"), (0x811c9dc5u ^ 0xffu) * 16777619u);
}
