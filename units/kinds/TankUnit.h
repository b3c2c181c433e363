#pragma once
// A ground vehicle that steers on the navigation mesh and plays turn and drive animations
// ("MoveForward", "Idle", "RotateRight", "RotateLeft"; tags "MoveForward" and "Idle").
#include "engine/animation/Animator.h"
#include "units/kinds/UnitBase.h"

class TankUnit : public UnitBase {
public:
    // Degrees per second the agent's heading turned in the last frame.
    float CurrentAngularVelocity = 0.0f;
    engine::Vector3 lastFacing;
    engine::Vector3 currentFacing;  // kept for the template; not used
    bool isRotating = false;

    // Set on the template.
    void SetAnimator(engine::Animator* animator) { _animator = animator; }

    // The state to play this frame, or nullptr: from the agent's speed, whether it rests on
    // its first corner, the unsigned (b) and signed (a) angle from forward to the target,
    // whether it is turning, and the current state's tags.
    static const char* ChooseAnimation(float agentSpeed, bool restsOnFirstCorner, float b, float a, bool rotating,
                                       bool inMoveForward, bool inIdle);

    // Runs only while the agent is on the navigation mesh: animation states, then the unit frame.
    void Update() override;

protected:
    void CalculateRotationAndPosition(const engine::Quaternion& rot) override;
    void CalculateRotation(const engine::Quaternion& rot) override;
    void CalculatePosition() override;
    void CalculatePosition(engine::Vector3 moveDir) override;

private:
    void UpdateAnimation();
    engine::Ref<engine::Animator> _animator;
};
