/*
 * Computes wind in two separate ways. WindManager evaluates a sum of four waves at one fixed point
 * and smooths the result into a shader global. The other path starts in WeatherData, whose
 * WindProperties turns random fractions into a velocity inside the configured ranges; FoliageWaver
 * adds that velocity to a damped force each physics step. The force drives a skew and a rotation,
 * which go to the plant's materials. The two paths share no state, so tuning one leaves the other
 * unchanged.
 */
#include "presentation/visual/Wind.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using engine::Vector2;
using engine::Vector4;

namespace {

// Multiplies component by component; each component carries one of the four waves.
Vector4 Mul(const Vector4& a, const Vector4& b) { return Vector4::Scale(a, b); }

}  // namespace

// Rounds down, not towards zero, so negative phases wrap forward: -0.25 becomes 0.75. Waves
// running backwards in time depend on this.
Vector4 WindManager::frac(const Vector4& v) {
    return Vector4(v.x - std::floor(v.x), v.y - std::floor(v.y), v.z - std::floor(v.z), v.w - std::floor(v.w));
}

Vector4 WindManager::mul(const Vector4& a, const Vector4& b) { return Mul(a, b); }

// Evaluates truncated power series, which are close only near the intended turn and grow quickly
// outside it, so callers must wrap val into 0 to 1 first. An input of 0 maps to -pi, 0.5 to about
// 0.063 and 1 to about 3.267.
void WindManager::FastSinCos(const Vector4& val, Vector4& s, Vector4& c) {
    const Vector4 v = val * 6.408849f - Vector4::one * 3.1415927f;
    const Vector4 v2 = Mul(v, v);
    const Vector4 v3 = Mul(v2, v);
    const Vector4 v4 = Mul(v2, v2);
    const Vector4 v5 = Mul(v4, v);
    const Vector4 v6 = Mul(v4, v2);
    const Vector4 v7 = Mul(v6, v);
    s = v - v3 * 0.16161616f + v5 * 0.0083333f - v7 * 0.00019841f;
    // The last term repeats the sixth power; the foliage shaders were tuned on this curve.
    c = Vector4::one - v2 * 0.5f + v4 * 0.041666664f - v6 * 0.0013888889f + v6 * 0.000024801588f;
}

// ShakeTime blends the time terms. At 1 the last two vanish and the phases drift backwards by W *
// t / 20; at 0 they advance by 3.05 * W * t, both times ShakeWindspeed. The uv terms give each
// wave its own spacing over the ground.
Vector4 WindManager::Waves(Vector2 uv, float t) const {
    const Vector4 T(t / 20.0f, t, 2.0f * t, 3.0f * t);
    const Vector4 sizeX(0.048f, 0.06f, 0.24f, 0.096f);
    const Vector4 sizeZ(0.024f, 0.04f, 0.08f, 0.2f);
    const Vector4 W(1.2f, 2.0f, 1.6f, 4.8f);
    return sizeX * uv.x + sizeZ * uv.y + W * (T.x * (1.0f - 2.0f * ShakeTime) * ShakeWindspeed) +
           W * (T.y * (1.0f - ShakeTime) * ShakeWindspeed * 2.0f) +
           W * (T.z * (1.0f - ShakeTime) * 0.5f * ShakeWindspeed);
}

Vector2 WindManager::Wind(Vector2 uv, float t) const {
    const Vector4 W(1.2f, 2.0f, 1.6f, 4.8f);
    const Vector4 moveX(0.024f, 0.04f, -0.12f, 0.096f);
    const Vector4 moveZ(0.006f, 0.05f, -0.02f, 0.1f);
    Vector4 s, c;
    // The phases grow without limit over time, so they are wrapped before the polynomial sees
    // them.
    FastSinCos(frac(Waves(uv, t)), s, c);
    s = s * ShakeBending;
    s = Mul(s, (W + c).normalized());
    s = Mul(s, c);
    const float fade = Vector4::Dot(s, c);
    // ShakeBending and ShakeDisplacement both scale the result linearly, so setting either to 0
    // stills the wind.
    return Vector2(Vector4::Dot(c, moveX * fade), Vector4::Dot(c, moveZ * fade)) * ShakeDisplacement;
}

Vector2 WindManager::Wind(Vector2 uv) const { return Wind(uv, engine::Time::time()); }

void WindManager::Update() {
    static const int id = engine::Shader::PropertyToID("_GlobalWind");
    // Always sampled at (1, 1), so the whole scene gets one wind. It starts from zero and follows
    // the waves with a lag of about a second, which softens sudden changes.
    _prevWind = Vector2::Lerp(_prevWind, Wind(Vector2(1.0f, 1.0f)), engine::Time::deltaTime());
    engine::Shader::SetGlobalVector(id, Vector4(_prevWind.x, _prevWind.y, 0.0f, 0.0f));
}

// Draw has to be set before the body runs, because ResetProperties draws at once. An empty source
// falls back to the engine's random value.
WindProperties::WindProperties(Vector2 frequency, Vector2 minVelocity, Vector2 maxVelocity, std::function<float()> draw)
    : Draw(draw ? std::move(draw) : std::function<float()>([] { return engine::Random::value(); })) {
    ResetProperties(frequency, minVelocity, maxVelocity);
}

void WindProperties::ResetProperties(Vector2 frequency, Vector2 minVelocity, Vector2 maxVelocity) {
    // _stored forces the first draw: ranges that are all zero equal the initial fields and would
    // otherwise return here.
    if (_stored && frequency == _frequency && minVelocity == _min_velocity && maxVelocity == _max_velocity) return;
    _stored = true;
    _frequency = frequency;
    _min_velocity = minVelocity;
    _max_velocity = maxVelocity;
    Roll();
    Recalculate();
}

// Keeps raw fractions apart from the ranges; Recalculate maps them, so it must follow each Roll.
void WindProperties::Roll() {
    _ran_for_frequency = Draw();
    _ran_for_velocity = Vector2(Draw(), Draw());
}

void WindProperties::Recalculate() {
    // The axes are drawn independently. A range of -2 to 4 with fraction 0.25 gives -0.5.
    _random_velocity = Vector2(_min_velocity.x + (_max_velocity.x - _min_velocity.x) * _ran_for_velocity.x,
                               _min_velocity.y + (_max_velocity.y - _min_velocity.y) * _ran_for_velocity.y);
    // Despite the name this is a waiting time in seconds: a range of 2 to 6 with fraction 0.5
    // waits 4 seconds.
    _random_frequency = _frequency.x + (_frequency.y - _frequency.x) * _ran_for_frequency;
}

void WindProperties::Update() { Update(engine::Time::deltaTime()); }

void WindProperties::Update(float dt) {
    _time_passed += dt;
    // With both ends at 0 the velocity is kept for good; without this test a zero interval would
    // draw again on every call.
    if ((_frequency.x > 0.0f || _frequency.y > 0.0f) && _time_passed >= _random_frequency) {
        Roll();
        Recalculate();
        _time_passed = 0.0f;
        // Raised last, so a listener already reads the new velocity and interval.
        if (OnPropertiesChanged) OnPropertiesChanged();
    }
}

void WeatherData::Awake() {
    Singleton::Awake();
    // The velocity is created only if wind is on at this moment; otherwise windProperties() stays
    // null, which callers must check.
    if (activateWind) _wind.emplace(minMaxFrequency, minVelocity, maxVelocity);
}

void WeatherData::LateUpdate() {
    _previous_min_velocity = minVelocity;
    _previous_max_velocity = maxVelocity;
    _previous_min_max_frequency = minMaxFrequency;
    _previous_activate_wind = activateWind;
}

// Awake ends by calling this, so values fixed before Awake are overwritten by the random ones.
void FoliageWaver::SetDrawn(float dissipation, float friction, float bending, float speed, float rotation) {
    _wave_dissipation = dissipation;
    _wave_friction = friction;
    _shake_bending = bending;
    _shake_speed = speed;
    _rotation_strength = rotation;
}

void FoliageWaver::Awake() {
    _real_pivot = rotationPivot;
    _shakeId = engine::Shader::PropertyToID("_FoliageShake");
    _zoneId = engine::Shader::PropertyToID("_FoliageZoneApplicationAndTime");
    _rotationId = engine::Shader::PropertyToID("_FoliageRotation");
    _transformRotationId = engine::Shader::PropertyToID("_FoliageTransformRotation");
    _rend = GetComponent<engine::Renderer>();
    _wave_dissipation_rn = engine::Random::value();
    _wave_friction_rn = engine::Random::value();
    _shake_bending_rn = engine::Random::value();
    _shake_speed_rn = engine::Random::value();
    _rotation_strength_rn = engine::Random::value();
    // Maps a fraction into a (min, max) range: friction 0.35 to 0.4 with fraction 0.5 gives 0.375.
    auto pick = [](Vector2 range, float fraction) { return range.x + (range.y - range.x) * fraction; };
    SetDrawn(pick(waveDissipation, _wave_dissipation_rn), pick(waveFriction, _wave_friction_rn),
             pick(shakeBending, _shake_bending_rn), pick(shakeSpeed, _shake_speed_rn),
             pick(rotationStrength, _rotation_strength_rn));
}

void FoliageWaver::FixedUpdate() {
    _time += engine::Time::fixedDeltaTime();
    WeatherData* weather = WeatherData::Instance();
    // The wind may be missing, disabled or switched off; the plant then gets no new push and its
    // force dies away.
    if (weather && weather->isActiveAndEnabled() && weather->windProperties() && weather->activateWind)
        _wave_force += weather->windProperties()->randomVelocity().x * 0.1f;

    const float f = 1.0f - _wave_friction;
    _wave_scew = (_wave_scew + _wave_force) * f;
    // The skew above uses the force before this damping, the rotation below uses it after. With
    // dissipation 0.55 the force keeps 94.5 percent per step, so under a steady velocity of 1 it
    // settles near 1.72.
    _wave_force *= 1.0f - 0.1f * _wave_dissipation;
    const float side = _wave_scew > 0.0f ? 1.0f : -1.0f;

    _rot_amount += _wave_force * _rotation_strength * 0.05f;
    // The clamped value is what is stored, so strong wind cannot build up rotation beyond the
    // limit that would later have to unwind.
    _rot_amount = engine::Mathf::Clamp(
        (_rot_amount + rotationBounciness * 0.005f * std::sin(_wave_force * rotationWaveSpeed) + _wave_force * 0.005f) *
            f,
        -rotationLimits, rotationLimits);

    // Mirrored from the configured pivot each step, so the sign never accumulates. A skew of
    // exactly 0 counts as the negative side.
    _real_pivot = Vector2(side * rotationPivot.x, rotationPivot.y);
    const engine::Vector3 position = transform().position();
    const Vector2 pivot = Vector2(position.x, position.y) + _real_pivot;

    engine::Renderer* renderer = _rend.Get();
    // Checked only after the sway is updated, so the motion keeps advancing without a renderer.
    if (!renderer) return;
    // Converts degrees to radians (pi / 180).
    const engine::Vector3 euler = transform().eulerAngles() * 0.017453292f;
    for (const auto& material : renderer->materials()) {
        material->SetVector(_shakeId, Vector4(underWater ? 1.0f : 0.0f, _wave_scew, _shake_bending, _shake_speed));
        material->SetVector(_zoneId, Vector4(coordinateApplication.x, coordinateApplication.y, _time / 20.0f, 0.0f));
        material->SetVector(_rotationId, Vector4(pivot.x, pivot.y, _rot_amount, 0.0f));
        material->SetVector(_transformRotationId, Vector4(euler.x, euler.y, euler.z, 0.0f));
    }
}
