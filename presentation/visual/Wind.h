#pragma once
// Vegetation moved by shader values computed here: WindManager publishes one smoothed wind
// vector a frame as "_GlobalWind"; WeatherData holds the wind settings and, with wind on, one
// random wind velocity; FoliageWaver sways a plant by that velocity and writes its sway into
// every material of its renderer each physics step.
#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "foundation/Singleton.h"

namespace engine {
class Renderer;
}

class WindManager : public engine::Component {
public:
    float ShakeDisplacement = 1.0f;
    float ShakeTime = 1.0f;
    float ShakeWindspeed = 1.0f;
    float Windspeed = 0.3f;  // carried; the formula does not use it
    float ShakeBending = 0.7f;

    // The wind at a point of the ground at game time t.
    engine::Vector2 Wind(engine::Vector2 uv, float t) const;
    // At the current game time.
    engine::Vector2 Wind(engine::Vector2 uv) const;
    // The wave phases before the sine (for checking the formula).
    engine::Vector4 Waves(engine::Vector2 uv, float t) const;
    engine::Vector2 PrevWind() const { return _prevWind; }

    // Polynomial sine and cosine over one turn: val 0..1 maps to -pi..pi.
    static void FastSinCos(const engine::Vector4& val, engine::Vector4& s, engine::Vector4& c);
    static engine::Vector4 frac(const engine::Vector4& v);
    static engine::Vector4 mul(const engine::Vector4& a, const engine::Vector4& b);

protected:
    void Update() override;

private:
    engine::Vector2 _prevWind = engine::Vector2::zero;
};

// A random wind velocity, drawn from ranges and kept until the ranges change.
class WindProperties {
public:
    // Raised when Update draws a new velocity.
    std::function<void()> OnPropertiesChanged;
    // The random source; uniform in [0, 1]. The engine's by default.
    std::function<float()> Draw;

    WindProperties(engine::Vector2 frequency, engine::Vector2 minVelocity, engine::Vector2 maxVelocity,
                   std::function<float()> draw = {});
    // Stores the ranges and draws again, only when one of them differs from the stored one.
    void ResetProperties(engine::Vector2 frequency, engine::Vector2 minVelocity, engine::Vector2 maxVelocity);
    // Counts the frame time and draws again every random interval. Nothing in the game calls it.
    void Update();
    void Update(float dt);
    engine::Vector2 randomVelocity() const { return _random_velocity; }
    float randomFrequency() const { return _random_frequency; }

private:
    void Roll();
    void Recalculate();

    float _time_passed = 0.0f;
    engine::Vector2 _frequency = engine::Vector2::zero;
    engine::Vector2 _min_velocity = engine::Vector2::zero;
    engine::Vector2 _max_velocity = engine::Vector2::zero;
    float _random_frequency = 0.0f;
    engine::Vector2 _random_velocity = engine::Vector2::zero;
    float _ran_for_frequency = 0.0f;
    engine::Vector2 _ran_for_velocity = engine::Vector2::zero;
    bool _stored = false;
};

class WeatherData : public Extentions::Patterns::Singleton<WeatherData> {
public:
    // Nothing raises it.
    engine::Event<> OnChange;
    bool activateWind = false;
    engine::Vector2 minMaxFrequency = engine::Vector2::zero;
    engine::Vector2 minVelocity = engine::Vector2::zero;
    engine::Vector2 maxVelocity = engine::Vector2::zero;

    WindProperties* windProperties() { return _wind ? &*_wind : nullptr; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    std::optional<WindProperties> _wind;
    engine::Vector2 _previous_min_velocity, _previous_max_velocity, _previous_min_max_frequency;
    bool _previous_activate_wind = false;
};

class FoliageWaver : public engine::Component {
public:
    // (min, max) ranges drawn once per plant.
    engine::Vector2 waveDissipation{0.54f, 0.57f};
    engine::Vector2 waveFriction{0.35f, 0.4f};
    engine::Vector2 shakeBending{1.1f, 1.15f};
    engine::Vector2 shakeSpeed{3.3f, 3.8f};
    engine::Vector2 coordinateApplication{0.02f, 1.0f};
    engine::Vector2 rotationPivot{0.0f, 0.0f};
    engine::Vector2 rotationStrength{0.038f, 0.21f};
    float rotationLimits = 0.04f;
    float rotationWaveSpeed = 0.2f;
    float rotationBounciness = 0.5f;
    bool underWater = false;

    float WaveScew() const { return _wave_scew; }
    float WaveForce() const { return _wave_force; }
    float RotAmount() const { return _rot_amount; }
    float WaveDissipation() const { return _wave_dissipation; }
    float WaveFriction() const { return _wave_friction; }
    // Fixes the drawn values (tests and tools).
    void SetDrawn(float dissipation, float friction, float bending, float speed, float rotation);

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    float _wave_scew = 0.0f;
    float _wave_force = 0.0f;
    engine::Ref<engine::Renderer> _rend;
    float _wave_dissipation = 0.0f, _wave_friction = 0.0f, _shake_bending = 0.0f, _shake_speed = 0.0f,
          _rotation_strength = 0.0f;
    float _wave_dissipation_rn = 0.5f, _wave_friction_rn = 0.5f, _shake_bending_rn = 0.5f, _shake_speed_rn = 0.5f,
          _rotation_strength_rn = 0.5f;
    float _time = 0.0f;
    float _rot_amount = 0.0f;
    engine::Vector2 _real_pivot = engine::Vector2::zero;
    int _shakeId = 0, _zoneId = 0, _rotationId = 0, _transformRotationId = 0;
};
