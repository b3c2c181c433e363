#pragma once
// Tuning of a projectile kind: how it flies and how it deals its damage.
#include "engine/math/Vector3.h"

namespace Modules::Core {

enum class MoveType : int { Linear = 0, Parabola = 1 };

struct ProjectileConfig {
    MoveType MovingType = MoveType::Linear;
    // Linear: velocity = (aim point - start) * Speed, so the aim point is reached after
    // 1 / Speed seconds whatever its distance.
    float Speed = 2.0f;
    // Jitter of the aim point in world x and y, each uniform in [-spread, spread].
    float ProjectileSpread = 0.0f;
    engine::Vector3 Offset;
    // Parabola: downward acceleration and launch angle in degrees.
    float Gravity = 10.0f;
    float FiringAngle = 45.0f;
    // Area damage instead of direct damage; Range is its radius for units, a third of it for
    // props and bodies.
    bool DoRangeDamage = false;
    float Range = 5.0f;
    // Direct hits bypass armour.
    bool IgnoreShield = false;

    bool ShowParabolaVars() const { return MovingType == MoveType::Parabola; }
};

}  // namespace Modules::Core
