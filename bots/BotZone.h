#pragma once
// The safe zone as the bots read it: the next (white) and current (red) circles and the step.
#include <optional>

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "match/MovingBattleArea.h"

struct BotZone {
    struct Circle {
        engine::Vector3 Center;
        float Radius = 0.0f;
    };
    Circle White;
    Circle Red;
    int CurStep = -1;
    int StepsToEnd = 6;

    // nullopt while the scene has no zone.
    static std::optional<BotZone> Read() {
        MovingBattleArea* area = MovingBattleArea::Instance();
        if (!area || !area->WhiteCircle || !area->RedCircle) return std::nullopt;
        BotZone zone;
        zone.White = {area->WhiteCircle->transform().position(), area->WhiteCircle->Radius};
        zone.Red = {area->RedCircle->transform().position(), area->RedCircle->Radius};
        zone.CurStep = area->CurStep();
        zone.StepsToEnd = area->StepsToEnd;
        return zone;
    }

    // Chance of heading for the next circle: 0.25 before the first shrink, falling with the steps.
    float NextCircleChance() const {
        const float t = static_cast<float>(CurStep) * 1.0001f / static_cast<float>(StepsToEnd) * 1.0001f;
        return engine::Mathf::Lerp(0.25f, 0.0f, t);
    }
    // The circle a roaming bot heads for, given its uniform draw in [0, 1].
    Circle RoamingCircle(float draw) const { return NextCircleChance() < draw ? Red : White; }
};
