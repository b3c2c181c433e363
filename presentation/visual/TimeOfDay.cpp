/*
 * Runs a looping day from a cycle position that is set by a relay hook, by a random start or by
 * time ticking, then eased into a smoothed phase. That phase drives everything else in the frame:
 * gradient colour, ambient light, sun intensity, shadow strength and sun angle. Night lights read
 * the same smoothed phase, so they switch with the visible light and not with the raw position.
 * The light transfers are independent of the cycle and copy whatever their light holds at that
 * moment into shader globals.
 */
#include "presentation/visual/TimeOfDay.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "foundation/GameControllers.h"
#include "match/MatchHooks.h"
#include "network/NetworkManager.h"

using engine::Color;
using engine::Mathf::Clamp;
using engine::Mathf::PingPong;

namespace {

// The id is looked up on the first call and kept, so the engine is not asked for it during static
// initialisation.
int TimeOfDayColorId() {
    static const int id = engine::Shader::PropertyToID("_TimeOfDayColor");
    return id;
}

// False both when there is no network manager and when the manager has no stream.
bool HasRelaySession() {
    using GameSparks::NetworkFramework::Managers::NetworkManager;
    NetworkManager* manager = NetworkManager::Instance();
    return manager && manager->NetworkStream();
}

// A light's forward direction (w 1), colour and intensity under three global names.
void Publish(const engine::Light& light, int dir, int col, int pow) {
    const engine::Vector3 f = light.transform().forward();
    engine::Shader::SetGlobalVector(dir, engine::Vector4(f.x, f.y, f.z, 1.0f));
    engine::Shader::SetGlobalColor(col, light.color);
    engine::Shader::SetGlobalFloat(pow, light.intensity);
}

}  // namespace

float TimeOfDay::PhaseOf(float currentTime) { return PingPong(2.0f * currentTime, 1.0f); }

// The clamp holds the pitch between 25.2 degrees (0.32 * 360 - 90) and 154.8 degrees (0.68 * 360 -
// 90), so the sun's goal never reaches the horizon. A phase of 0.5 gives 90 degrees, straight
// down.
engine::Vector3 TimeOfDay::SunEulerAngles(float dayTime) {
    return engine::Vector3(Clamp(dayTime, 0.32f, 0.68f) * 360.0f - 90.0f, 45.0f, 0.0f);
}

void TimeOfDay::Awake() {
    // The relay's time of day reaches this scene's cycle for as long as it lives.
    MatchHooks::Current().InitializeTimeOfDay.Provide(*this, [this](float t) { Initialize(t); });
}

void TimeOfDay::Start() {
    // With a relay session the random start is skipped, so it cannot overwrite a time the relay
    // has given.
    if (RandomStartedTime && !HasRelaySession()) {
        CurrentTime = engine::Random::Range(0.0f, 1.0f);
        // Set directly, because Update would otherwise ease the light over from the old phase.
        DayTime = PhaseOf(CurrentTime);
    }
}

void TimeOfDay::Initialize(float currentTime) {
    // It comes from the network: a NaN would stick the cycle (never above 1) and every light.
    if (!std::isfinite(currentTime) || currentTime < 0.0f || currentTime > 1.0f) {
        engine::Log::Warning("TimeOfDay: ignored the time " + std::to_string(currentTime) + ", not within 0 to 1");
        return;
    }
    CurrentTime = currentTime;
    DayTime = PhaseOf(currentTime);
}

void TimeOfDay::Update() {
    const float dt = engine::Time::deltaTime();
    if (TimeTick) {
        CurrentTime += dt * TimeSpeed;
        // The overshoot is dropped, not carried over. The light does not jump here, since
        // positions 1 and 0 both have phase 0.
        if (CurrentTime > 1.0f) CurrentTime = 0.0f;
    }
    // Each frame closes about dt of the remaining gap, so the light trails the cycle by roughly a
    // second. This runs with TimeTick off too, which lets a changed CurrentTime still fade in.
    DayTime = engine::Mathf::Lerp(DayTime, PhaseOf(CurrentTime), dt);
    const Color c = TimeOfDayColor.Evaluate(DayTime);

    ApplyColor(c);
    if (engine::Light* sun = Sun.Get()) {
        sun->intensity = c.grayscale();
        // Runs from 0.2 at phase 0 through 0.475 at 0.5 to 0.75 at 1.
        sun->shadowStrength = DayTime * 0.55f + 0.2f;
        engine::Transform& t = sun->transform();
        // Eased a second time, on top of the smoothed DayTime, so the sun swings gradually towards
        // its goal even after Initialize has snapped the phase.
        t.SetLocalRotation(
            engine::Quaternion::Slerp(t.localRotation(), engine::Quaternion::Euler(SunEulerAngles(DayTime)), dt));
    }
}

// Shared by Update and the presets. The three ambient colours are tints multiplied by the gradient
// colour, so white passes it through unchanged.
void TimeOfDay::ApplyColor(const Color& c) {
    engine::RenderSettings::SetAmbientEquatorColor(EquatorColor * c);
    engine::RenderSettings::SetAmbientGroundColor(GroundColor * c);
    engine::RenderSettings::SetAmbientSkyColor(SkyColor * c);
    if (engine::Light* sun = Sun.Get()) sun->color = c;
    engine::Shader::SetGlobalColor(TimeOfDayColorId(), c);
}

// Neither preset changes CurrentTime, DayTime or the sun's angle and intensity, so the next Update
// replaces the preset's colour.
void TimeOfDay::SetToMiddle() { ApplyColor(TimeOfDayColor.Evaluate(0.5f)); }
void TimeOfDay::SetToNight() { ApplyColor(TimeOfDayColor.Evaluate(1.0f)); }

void LightTransfer::Start() { _light = GetComponent<engine::Light>(); }

void LightTransfer::Update() {
    const engine::Light* light = _light.Get();
    // Without a light the ambient colours are not published either, and the globals keep their
    // last values.
    if (!light) return;
    static const int dir = engine::Shader::PropertyToID("_LightDir");
    static const int col = engine::Shader::PropertyToID("_LightCol");
    static const int pow = engine::Shader::PropertyToID("_LightPow");
    static const int sky = engine::Shader::PropertyToID("_SkyCol");
    static const int equator = engine::Shader::PropertyToID("_EquatorCol");
    static const int ground = engine::Shader::PropertyToID("_GroundCol");
    Publish(*light, dir, col, pow);
    engine::Shader::SetGlobalColor(sky, SkyColor);
    engine::Shader::SetGlobalColor(equator, EquatorColor);
    engine::Shader::SetGlobalColor(ground, GroundColor);
}

void AdditiveLightTransfer::Start() { _light = GetComponent<engine::Light>(); }

void AdditiveLightTransfer::Update() {
    const engine::Light* light = _light.Get();
    if (!light) return;
    static const int dir = engine::Shader::PropertyToID("_Light2Dir");
    static const int col = engine::Shader::PropertyToID("_Light2Col");
    static const int pow = engine::Shader::PropertyToID("_Light2Pow");
    Publish(*light, dir, col, pow);
}

void LightShaft::Update() {
    // Tried again every frame until the hub exists and has a cycle to give.
    if (!TimeOfDay) {
        if (GameControllers* hub = GameControllers::Instance()) TimeOfDay = hub->TimeOfDay;
    }
    ::TimeOfDay* time = TimeOfDay.Get();
    engine::GameObject* light = Light.Get();
    if (!time || !light) return;
    // _showLight remembers the last switch, so the object is touched only when night begins or
    // ends, not every frame.
    if (time->IsNight() && !_showLight) {
        _showLight = true;
        if (!light->activeSelf()) light->SetActive(true);
    } else if (!time->IsNight() && _showLight) {
        _showLight = false;
        if (light->activeSelf()) light->SetActive(false);
    }
}

std::shared_ptr<engine::Texture2D> LightShapeGenerator::GenerateTexture() {
    auto texture = std::make_shared<engine::Texture2D>(Size, Size);
    if (engine::Renderer* renderer = GetComponent<engine::Renderer>()) {
        // The engine's default material is shared by every renderer that was given none.
        if (!renderer->sharedMaterial() || renderer->sharedMaterial() == engine::Material::defaultMaterial())
            renderer->SetSharedMaterial(std::make_shared<engine::Material>());
        // A material that other renderers share shows the pattern on them as well.
        renderer->sharedMaterial()->SetMainTexture(texture);
    }
    const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    // Column 3 and row 1 share bit 1 and give white; column 1 and row 2 share none and give grey.
    // Column 0 and row 0 are grey throughout.
    for (int x = 0; x < Size; ++x)
        for (int y = 0; y < Size; ++y) texture->SetPixel(x, y, (x & y) != 0 ? Color::white : grey);
    texture->Apply();
    return texture;
}
