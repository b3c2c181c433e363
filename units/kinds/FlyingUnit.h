#pragma once
// The flying vehicle a character drives; it also damages what it runs into.
#include "units/kinds/UnitBase.h"

namespace engine {
struct Collision;
}

class FlyingUnit : public UnitBase {
public:
    // Smoothed physics velocity.
    engine::Vector3 vel;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

protected:
    void CalculateRotationAndPosition(const engine::Quaternion& rot) override;
    void CalculateRotation(const engine::Quaternion& rot) override;
    void CalculatePosition() override;
    void CalculatePosition(engine::Vector3 moveDir) override;

private:
    // The stick's magnitude; for a bot, whether its agent wants to move (0 or 1).
    float SpeedFactor() const;
    void UpdateSpeed();
    engine::Vector3 OwnVelocity() const;

    // Smoothed speed factor.
    float _magnitude = 0.0f;
};
