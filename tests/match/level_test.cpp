/*
 * Checks the two answers a level gives to placement code: the ground height, read from a separate
 * height object, and the box test and clamp around the level. The tests set positions and box
 * fields directly and read the answers back without stepping the engine.
 */
#include <gtest/gtest.h>

#include "tests/units/UnitsFixture.h"

using namespace engine;
using namespace unitstest;

using LevelBounds = UnitWorld;

TEST_F(LevelBounds, GroundHeightIsTheHeightObjectsY) {
    levelHeight->transform().SetPosition(Vector3(12, 1.25f, -3));
    EXPECT_FLOAT_EQ(hub->Level->GetLevelHeight(), 1.25f);
    levelHeight->transform().SetPosition(Vector3(0, -2.5f, 0));
    EXPECT_FLOAT_EQ(hub->Level->GetLevelHeight(), -2.5f) << "moving it moves every later x/z placement";
    // With the reference cleared the height falls back to 0, although the object last stood at
    // -2.5.
    level->LevelHeight.Reset();
    EXPECT_FLOAT_EQ(level->GetLevelHeight(), 0.0f);
}

// The field's extents are its full size: (10, 10, 10) at the origin reaches 5 to each side.
TEST_F(LevelBounds, AreaTestIsStrictAndClampReachesTheFaces) {
    level->Bounds.center = Vector3::zero;
    level->Bounds.extents = Vector3(10, 10, 10);
    EXPECT_TRUE(level->CheckArea(Vector3(4.9f, 0, 0)));
    EXPECT_FALSE(level->CheckArea(Vector3(5, 0, 0)));
    EXPECT_FALSE(level->CheckArea(Vector3(0, -5, 0)));
    EXPECT_EQ(level->ClampedArea(Vector3(8, 0, 0)), Vector3(5, 0, 0));
    // Each axis clamps on its own: -8 goes to the face at -5, 2 is inside and stays, 30 goes to 5.
    EXPECT_EQ(level->ClampedArea(Vector3(-8, 2, 30)), Vector3(-5, 2, 5));

    // Relative to the object: centre + position.
    level->transform().SetPosition(Vector3(100, 0, 0));
    level->Bounds.center = Vector3(0, 1, 0);
    EXPECT_TRUE(level->CheckArea(Vector3(104.9f, 5.9f, 0)));
    EXPECT_FALSE(level->CheckArea(Vector3(4.9f, 0, 0)));
    // The box now spans x from 95 to 105, so the origin is moved to the near face while y and z
    // stay.
    EXPECT_EQ(level->ClampedArea(Vector3(0, 0, 0)), Vector3(95, 0, 0));

    auto* field = GameObject::Create("Field")->AddComponent<InAreaField>();
    field->Bounds.extents = Vector3(2, 2, 2);
    EXPECT_TRUE(field->CheckArea(Vector3(0.99f, 0.99f, -0.99f)));
    EXPECT_FALSE(field->CheckArea(Vector3(0.99f, 1.0f, 0)));
}
