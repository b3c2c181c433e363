/*
 * Checks random draws for bounds, evenness and repeatability, using fixed seeds so the statistical
 * tolerances give the same verdict on each run. Most tests own a RandomSource, whose output
 * depends on its seed and on the calls made so far. The static Random functions share one state,
 * so comparing them with an instance means seeding both and then making the same calls in the same
 * order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/math/Random.h"

using namespace engine;

namespace {
constexpr int kDraws = 100000;
}

TEST(RandomTest, IntRangeExcludesUpperBound) {
    RandomSource rng(1234);
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 10}, {-3, 3}, {5, 6}, {-100, -90}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        std::vector<int> counts(static_cast<size_t>(c.max - c.min), 0);
        for (int i = 0; i < kDraws; ++i) {
            const int v = rng.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++counts[static_cast<size_t>(v - c.min)];
        }
        // Every value shows up about equally often.
        const double expected = double(kDraws) / double(counts.size());
        // For {0, 10} this expects 10000 hits with an allowance of 1000, about ten standard
        // deviations, so an even generator passes easily while a skewed one doesn't.
        for (const int n : counts) EXPECT_NEAR(n, expected, expected * 0.1);
    }
    for (int i = 0; i < 1000; ++i) {
        // INT_MAX - INT_MIN doesn't fit in an int, so this covers a width that overflows signed
        // arithmetic. No lower check is needed, as no int is below INT_MIN.
        const int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, IntRangeReturnsMinWhenEmptyOrReversed) {
    RandomSource rng(1);
    EXPECT_EQ(rng.Range(5, 5), 5);
    // Reversed int bounds are not swapped, unlike the float overload: the answer is min, not a
    // value in 3..5.
    EXPECT_EQ(rng.Range(5, 3), 5);
    EXPECT_EQ(Random::Range(-2, -7), -2);
}

TEST(RandomTest, FloatRangeIncludesBothEndsInEitherOrder) {
    RandomSource rng(99);
    struct Case {
        float a, b;
    };
    const Case cases[] = {{0.0f, 1.0f}, {-10.0f, 10.0f}, {10.0f, -10.0f}, {2.0f, 2.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        const float lo = std::fmin(c.a, c.b), hi = std::fmax(c.a, c.b);
        double sum = 0;
        for (int i = 0; i < kDraws; ++i) {
            const float v = rng.Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v;
        }
        // The allowance is 1% of the width, so 0.2 for -10..10. The extra 1e-6 keeps it above zero
        // for {2, 2}, where the width is 0.
        EXPECT_NEAR(sum / kDraws, (lo + hi) / 2.0, (hi - lo) * 0.01 + 1e-6);
    }
    // Between two neighbouring floats both bounds must come up, the upper one included.
    const float lo = 1.0f, hi = std::nextafter(1.0f, 2.0f);
    for (const bool reversed : {false, true}) {
        int low = 0, high = 0;
        for (int i = 0; i < 1000; ++i) {
            const float v = reversed ? rng.Range(hi, lo) : rng.Range(lo, hi);
            // No float lies between lo and hi, so a result has to be one of them.
            ASSERT_TRUE(v == lo || v == hi);
            (v == lo ? low : high)++;
        }
        EXPECT_GT(low, 100);
        EXPECT_GT(high, 100);
    }
}

TEST(RandomTest, ValueStaysInUnitInterval) {
    RandomSource rng(7);
    float lo = 1, hi = 0;
    for (int i = 0; i < kDraws; ++i) {
        const float v = rng.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    }
    // With 100000 even draws, about 100 fall below 0.001 and as many above 0.999.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

TEST(RandomTest, SameSeedSameSequence) {
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const int ia = a.Range(0, 1000);
        ASSERT_EQ(ia, b.Range(0, 1000));
        ASSERT_EQ(a.Range(-5.0f, 5.0f), b.Range(-5.0f, 5.0f));
        // Vectors are compared with their own approximate ==, while the int and float draws around
        // this must match exactly.
        ASSERT_EQ(a.onUnitSphere(), b.onUnitSphere());
        // Single draws may coincide between seeds, so one difference in 200 rounds is enough.
        differs |= ia != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
    // Re-seeding restarts the sequence; the static source follows the same mapping.
    a.InitState(5);
    // Seeding both sources just before the loop makes the result independent of earlier use of the
    // shared one.
    Random::InitState(5);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(a.Range(0, 100), Random::Range(0, 100));
        ASSERT_EQ(a.value(), Random::value());
        ASSERT_EQ(a.insideUnitCircle(), Random::insideUnitCircle());
    }
}

TEST(RandomTest, SequenceIsPinnedForASeed) {
    // Fixed here so a change of mapping (which would change every seeded replay) is noticed.
    RandomSource rng(2024);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(rng.Range(0, 100));
    // These are the first eight draws after seeding; a draw added before them would shift the
    // list.
    const std::vector<int> expected = {12, 50, 84, 60, 23, 80, 50, 71};
    EXPECT_EQ(got, expected);
}

TEST(RandomTest, UnitCircleAndSphere) {
    RandomSource rng(3);
    double sx = 0, sy = 0, sz = 0;
    float farthest = 0;
    for (int i = 0; i < 20000; ++i) {
        const Vector2 c = rng.insideUnitCircle();
        ASSERT_LE(c.sqrMagnitude(), 1.0f);
        farthest = std::fmax(farthest, c.magnitude());
        const Vector3 s = rng.insideUnitSphere();
        ASSERT_LE(s.sqrMagnitude(), 1.0f);
        const Vector3 on = rng.onUnitSphere();
        ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
        sx += on.x;
        sy += on.y;
        sz += on.z;
        const Quaternion q = rng.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // About 2% of a disc's area lies beyond radius 0.99, so 20000 even draws put some 400 there.
    EXPECT_GT(farthest, 0.99f);
    // Directions spread evenly over the sphere average out to zero on each axis; a lean to one
    // side would show up here.
    EXPECT_NEAR(sx / 20000, 0.0, 0.03);
    EXPECT_NEAR(sy / 20000, 0.0, 0.03);
    EXPECT_NEAR(sz / 20000, 0.0, 0.03);
}
