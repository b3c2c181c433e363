/*
 * Samples Mathf::PerlinNoise directly and checks its range, smoothness, repeatability and lattice
 * values. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"

using namespace engine;

TEST(PerlinTest, StaysInUnitRangeAndUsesIt) {
    float lo = 1, hi = 0;
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j) {
            const float v = Mathf::PerlinNoise(i * 0.0731f - 7.0f, j * 0.0659f + 1000.0f);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
    // A constant 0.5 would pass the asserts above; these bounds also demand a real spread.
    EXPECT_LT(lo, 0.25f);
    EXPECT_GT(hi, 0.75f);
}

TEST(PerlinTest, ContinuousIncludingAcrossCellEdges) {
    const float step = 1e-3f;
    for (int i = 0; i < 4000; ++i) {
        const float x = -20.0f + i * 0.0107f, y = 3.3f + i * 0.0041f;
        const float v = Mathf::PerlinNoise(x, y);
        ASSERT_LT(std::fabs(Mathf::PerlinNoise(x + step, y) - v), 0.01f) << x << "," << y;
        ASSERT_LT(std::fabs(Mathf::PerlinNoise(x, y + step) - v), 0.01f) << x << "," << y;
    }
    // At 256 neighbouring floats are about 3e-5 apart, so an offset of 1e-4 still gives two
    // distinct inputs, one on each side of the edge.
    for (const float edge : {1.0f, 2.0f, -3.0f, 255.0f, 256.0f}) {
        EXPECT_NEAR(Mathf::PerlinNoise(edge - 1e-4f, 0.5f), Mathf::PerlinNoise(edge + 1e-4f, 0.5f), 1e-3f);
        EXPECT_NEAR(Mathf::PerlinNoise(0.5f, edge - 1e-4f), Mathf::PerlinNoise(0.5f, edge + 1e-4f), 1e-3f);
    }
}

TEST(PerlinTest, DeterministicAndVaried) {
    EXPECT_EQ(Mathf::PerlinNoise(1.37f, -4.2f), Mathf::PerlinNoise(1.37f, -4.2f));
    EXPECT_NE(Mathf::PerlinNoise(0.3f, 0.7f), Mathf::PerlinNoise(5.3f, 2.7f));
    // Lattice points sit at the middle value.
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3.0f, 8.0f), 0.5f);
    // NaN belongs to no cell; it must give the middle value instead of spreading.
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(NAN, 1.0f), 0.5f);
}
