/*
 * Pins the direction of rotation: turning +X by -45 degrees about up must give equal parts +X and
 * +Z.
 */
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

using namespace engine;

TEST(Convention, TurnOfMinus45AboutUpMapsStickXToForwardRight) {
    const Vector3 stick(Vector2(1.0f, 0.0f));
    const Vector3 r = Quaternion::AngleAxis(-45.0f, Vector3::up) * stick;
    EXPECT_NEAR(r.x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.70710678f, 1e-5f);
}
