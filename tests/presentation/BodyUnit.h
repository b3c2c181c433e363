#pragma once
// A unit that only stands for the player's body: it moves where the test puts it.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "units/kinds/UnitBase.h"

class BodyUnit : public UnitBase {
public:
    void CalculateRotationAndPosition(const engine::Quaternion&) override {}
    void CalculateRotation(const engine::Quaternion&) override {}
    void CalculatePosition() override {}
    void CalculatePosition(engine::Vector3) override {}
};
