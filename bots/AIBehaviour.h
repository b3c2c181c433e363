#pragma once
// The tuning asset of a bot: ranges (x lower, y upper bound) from which its timings, distances
// and chances are drawn anew each time they are read. Several bots share one asset; nothing
// writes it at run time.
#include <memory>
#include <vector>

#include "engine/math/Vector2.h"

class AIBehaviour {
public:
    bool EnableInertia = true;
    float Speed = 5.0f;
    engine::Vector2 NextPointDelayRange{5.0f, 5.0f};
    engine::Vector2 NextSearchTargetsDelayRange{1.0f, 1.0f};
    engine::Vector2 NextSearchLootsDelayRange{1.5f, 1.5f};
    engine::Vector2 NextChangeAngleAndDistanceDelayRange{0.5f, 1.0f};
    float NextPointSearhDelay = 2.0f;
    engine::Vector2 ChanceGoToPlayerRange{0.5f, 0.5f};
    engine::Vector2 PlayerRange{5.0f, 5.0f};
    engine::Vector2 AimSpeed{2.0f, 6.0f};
    engine::Vector2 AimChance{0.6f, 7.0f};
    engine::Vector2 AngleRangeInAttack{-45.0f, 45.0f};
    engine::Vector2 ClosetsDistanceRangeInAttack{0.5f, 1.0f};
    engine::Vector2 ChancePickUpArmor{0.0f, 40.0f};
    engine::Vector2 ChancePickUpBullets{0.0f, 60.0f};
    engine::Vector2 ChancePickUpModules{0.0f, 10.0f};
    std::vector<int> AnglesRangeInAttack{0, 0};

    // The tuning a brain falls back to when its template gives none: a new asset's values.
    static std::shared_ptr<const AIBehaviour> Defaults() {
        static const std::shared_ptr<const AIBehaviour> defaults = std::make_shared<AIBehaviour>();
        return defaults;
    }
};
