#pragma once
// Vector comparison for the engine tests: axis by axis, so a failure names the one that is off.
#include <gtest/gtest.h>

#include "engine/math/Vector3.h"

namespace engine_test {

inline void ExpectVec(const engine::Vector3& actual, const engine::Vector3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace engine_test
