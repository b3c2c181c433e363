/*
 * Puts light, wind and shield effects into a match as game objects made in code.
 * RegisterVisualTemplates stores the recipe of the ripple under ShieldRipplePath; AddShieldRipples
 * loads it by that path, so the registration has to come first, and from then on armour hits drive
 * the ripples. BuildMatchVisuals makes the sun before the day cycle, because the cycle keeps a
 * pointer to the light, and then files the cycle with the scene's hub.
 */
#include "content/VisualContent.h"

#include "content/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "foundation/GameControllers.h"
#include "presentation/visual/Quality.h"
#include "presentation/visual/Shadows.h"
#include "presentation/visual/TimeOfDay.h"
#include "presentation/visual/Wind.h"
#include "units/combat/HealthUnitController.h"

namespace content {

namespace {

using engine::Color;

// Night blue, a warm dawn, then a bright day at midday (phase 0.5 is midday, both ends night).
engine::Gradient DayGradient() {
    // The keys mirror each other around 0.5 (0.2 with 0.8, 0.32 with 0.68), and both ends share
    // one colour, so the wrap from 1 back to 0 shows no jump.
    return engine::Gradient({{Color(0.30f, 0.35f, 0.60f, 1.0f), 0.0f},
                             {Color(0.45f, 0.45f, 0.65f, 1.0f), 0.2f},
                             {Color(1.00f, 0.72f, 0.50f, 1.0f), 0.32f},
                             {Color(1.00f, 0.97f, 0.90f, 1.0f), 0.5f},
                             {Color(1.00f, 0.72f, 0.50f, 1.0f), 0.68f},
                             {Color(0.45f, 0.45f, 0.65f, 1.0f), 0.8f},
                             {Color(0.30f, 0.35f, 0.60f, 1.0f), 1.0f}},
                            {});
}

}  // namespace

void RegisterVisualTemplates() {
    // A thin pale shell in front of the unit's middle; the ripple turns it to face the hit.
    engine::Resources::RegisterTemplate(ShieldRipplePath, [](engine::GameObject& root) {
        root.SetName("ShieldRipple");
        root.SetActive(false);
        root.AddComponent<ShieldObject>();
        // The mesh sits on a child, off the root's origin, so turning the root swings the shell
        // around the unit.
        engine::GameObject* shell = engine::GameObject::Create("Shell");
        shell->transform().SetParent(&root.transform(), false);
        shell->transform().SetLocalPosition(engine::Vector3(0.0f, 0.9f, 0.45f));
        shell->transform().SetLocalScale(engine::Vector3(0.9f, 1.2f, 0.12f));
        shell->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Sphere, Color(0.55f, 0.85f, 1.0f, 0.6f));
    });
}

void AddShieldRipples(engine::GameObject& body, HealthUnitController& health) {
    engine::GameObject* holder = engine::GameObject::Create("Shield");
    holder->transform().SetParent(&body.transform(), false);
    auto* shield = holder->AddComponent<ShieldAnimation>();
    shield->Shield = engine::Resources::LoadTemplate(ShieldRipplePath);
    // The callback holds the raw shield pointer, so it must not run once the holder is destroyed.
    health.OnArmorDamage.Subscribe(*shield, [shield](const engine::Vector3& point) { shield->Hit(point); });
}

void BuildMatchVisuals(MatchScene& scene) {
    engine::GameObject* sunObject = engine::GameObject::Create("Sun");
    // Starts at the midday angles, phase 0.5; the day cycle gets this light below.
    sunObject->transform().SetRotation(engine::Quaternion::Euler(TimeOfDay::SunEulerAngles(0.5f)));
    auto* sun = sunObject->AddComponent<engine::Light>();
    sun->type = engine::LightType::Directional;
    sun->shadows = engine::LightShadows::Soft;
    sunObject->AddComponent<LightTransfer>();
    engine::RenderSettings::SetSun(sun);

    engine::GameObject* timeObject = engine::GameObject::Create("TimeOfDay");
    // Kept inactive until its fields are set, so that activation finds them filled in. The weather
    // object below follows the same order.
    timeObject->SetActive(false);
    auto* time = timeObject->AddComponent<TimeOfDay>();
    time->TimeOfDayColor = DayGradient();
    time->Sun = sun;
    time->RandomStartedTime = true;
    time->CurrentTime = 0.25f;
    // Derived from CurrentTime so that the two agree; change the time above and the phase follows.
    time->DayTime = TimeOfDay::PhaseOf(time->CurrentTime);
    // A whole day and night in eight minutes.
    time->TimeTick = true;
    // In cycles per second: the half from night (0) to midday (0.5) takes 240 seconds.
    time->TimeSpeed = 1.0f / 480.0f;
    time->SkyColor = Color(0.55f, 0.62f, 0.75f, 1.0f);
    time->EquatorColor = Color(0.40f, 0.42f, 0.45f, 1.0f);
    time->GroundColor = Color(0.20f, 0.18f, 0.15f, 1.0f);
    timeObject->SetActive(true);
    // The hub must already exist, as it is used without a check.
    scene.Hub->TimeOfDay = time;

    engine::GameObject::Create("WindManager")->AddComponent<WindManager>();
    engine::GameObject* weatherObject = engine::GameObject::Create("WeatherData");
    weatherObject->SetActive(false);
    auto* weather = weatherObject->AddComponent<WeatherData>();
    weather->activateWind = true;
    weather->minMaxFrequency = engine::Vector2(4.0f, 8.0f);
    weather->minVelocity = engine::Vector2(0.2f, -0.1f);
    weather->maxVelocity = engine::Vector2(0.6f, 0.1f);
    weatherObject->SetActive(true);

    // It measures how fast frames are drawn: without a window there is nothing to measure, and
    // its verdict would switch the player's shadow and effects settings for good.
    const engine::RenderSystem* rendering = engine::RenderSystem::Current();
    // Having no render system at all counts the same as a headless one.
    if (rendering && !rendering->headless()) engine::GameObject::Create("FPSAnalyze")->AddComponent<FPSAnalyze>();
}

}  // namespace content
