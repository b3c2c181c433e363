#pragma once
// The turn of a HUD arrow towards a world target: the signed angle about the world up axis
// from (target - player) to the world forward axis, minus 45 degrees (the camera looks at the
// island turned by 45). The angle is taken in the ground plane, so a target above or below
// the player (falling vehicle loot) points where it will land.
#include "engine/math/Vector3.h"

inline float HudArrowAngle(const engine::Vector3& player, const engine::Vector3& target) {
    engine::Vector3 to = target - player;
    to.y = 0.0f;
    return engine::Vector3::SignedAngle(to, engine::Vector3::forward, engine::Vector3::up) - 45.0f;
}
