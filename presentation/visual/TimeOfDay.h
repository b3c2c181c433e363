#pragma once
// The match's day and night cycle and the light values handed to the shaders. TimeOfDay turns
// a cycle position into a light phase, tints the hemisphere ambient and the sun by a colour
// gradient, turns the sun and publishes "_TimeOfDayColor". The light transfers publish a
// light's direction, colour and intensity as global values; LightShaft switches a night light.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/render/Light.h"

namespace engine {
class Texture2D;
}

class TimeOfDay : public engine::Component {
public:
    // Position in the cycle, 0 to 1.
    float CurrentTime = 0.0f;
    // Start at a random time when there is no relay session.
    bool RandomStartedTime = false;
    // Cycle fraction per second while TimeTick is set.
    float TimeSpeed = 0.1f;
    // The smoothed light phase, 0 to 1; both ends are night, 0.5 is midday.
    float DayTime = 0.0f;
    bool TimeTick = false;
    engine::Gradient TimeOfDayColor;
    engine::Ref<engine::Light> Sun;
    engine::Color SkyColor = engine::Color::white;
    engine::Color EquatorColor = engine::Color::white;
    engine::Color GroundColor = engine::Color::white;

    bool IsNight() const { return DayTime > 0.8f || DayTime < 0.2f; }

    // The cycle position from the relay server (operation 152); the light phase snaps to it.
    // A value that is not a number in 0 to 1 is logged and ignored.
    void Initialize(float currentTime);
    // Editor presets: the gradient's colour at midday and at night, applied at once.
    void SetToMiddle();
    void SetToNight();

    // The light phase of a cycle position: up from 0 to 1 over the first half, back down after.
    static float PhaseOf(float currentTime);
    // The sun's goal rotation angles for a light phase.
    static engine::Vector3 SunEulerAngles(float dayTime);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ApplyColor(const engine::Color& c);
};

// Publishes the light on its object as "_LightDir", "_LightCol", "_LightPow" and three
// ambient colours as "_SkyCol", "_EquatorCol", "_GroundCol".
class LightTransfer : public engine::Component {
public:
    engine::Color SkyColor = engine::Color::white;
    engine::Color EquatorColor = engine::Color::white;
    engine::Color GroundColor = engine::Color::white;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Light> _light;
};

// Publishes a second light as "_Light2Dir", "_Light2Col", "_Light2Pow".
class AdditiveLightTransfer : public engine::Component {
protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Light> _light;
};

// Shows its light object only at night.
class LightShaft : public engine::Component {
public:
    engine::Ref<engine::GameObject> Light;
    // Taken from the match hub when empty.
    engine::Ref<::TimeOfDay> TimeOfDay;

protected:
    void Update() override;

private:
    bool _showLight = false;
};

// Editor tool: a 128 x 128 test pattern on the object's shared material.
class LightShapeGenerator : public engine::Component {
public:
    static constexpr int Size = 128;
    // White where the column and row share a set bit, grey elsewhere. Returns the texture.
    std::shared_ptr<engine::Texture2D> GenerateTexture();
};
