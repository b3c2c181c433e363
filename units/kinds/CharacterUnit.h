#pragma once
// The on-foot character of every player and bot.
#include "units/kinds/UnitBase.h"

class CharacterUnit : public UnitBase {
protected:
    void SlowDownSpeedWhenShooting() override;
    void CalculateRotationAndPosition(const engine::Quaternion& rot) override;
    void CalculateRotation(const engine::Quaternion& rot) override;
    void CalculatePosition() override;
    void CalculatePosition(engine::Vector3 moveDir) override;

private:
    // The stick's magnitude; for a bot, whether it moved (0 or 1).
    float SpeedFactor() const;
};
