#pragma once
// The parachute drop: the canopy opens, the parachute drifts down under the player's move
// stick (the world landing marker follows it) and, on touching down, the player's character
// unit is created where it landed: through the spawner, so that other clients receive it too,
// or from MainCharacterObject locally when the scene has no spawner. ParachuteAnimation is a
// camera-space version of the opening fall.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/math/Vector3.h"

class UnitBase;

class Parachute : public engine::Component {
public:
    static constexpr float kLandingHeight = 0.86f;  // above the level's ground
    static constexpr float kOpenHeight = 4.0f;

    bool StartAnimation = false;
    float ScaleSpeed = 1.0f;
    float FallSpeed = 5.0f;
    // The canopy: the child named "parachute".
    engine::Ref<engine::GameObject> parachute;
    // The player's character unit, created here when the scene has no spawner.
    const engine::Template* MainCharacterObject = nullptr;
    engine::Vector3 StartPos;
    engine::Vector3 EndPos;
    engine::Vector3 rot;

    // Starts opening the canopy.
    void AnimateParachute();

protected:
    void Update() override;

private:
    engine::Task OpenCanopy();
    void Steer(float dt);
    void Land();
    static float GroundHeight();
};

class ParachuteAnimation : public engine::Component {
public:
    engine::Ref<engine::GameObject> Character;

    void StartAnimation();
    float Alpha() const { return _alpha; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Task Begin();
    engine::Task Fall();

    engine::Vector3 _startPos;
    engine::Vector3 _endPos;
    engine::Vector3 _curPos;
    engine::Vector3 _curPosRef;
    float _alpha = 0.0f;
    float _alphaLerp = 0.0f;
    float _alphaRef = 0.0f;
    bool _fromFreeToFast = false;
    bool _placed = false;
    bool _falling = false;
};
