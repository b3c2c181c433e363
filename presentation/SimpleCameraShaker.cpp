/*
 * Gives each shake its own child object, whose component advances the noise and fade every frame
 * and leaves the result in Position. The shaker's Update adds up those positions, writes the sum
 * to its own transform and destroys shakes that have gone Inactive. Settings must be in Instance
 * before Shake() is called, since it sets up the fade from them.
 */
#include "presentation/SimpleCameraShaker.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "units/hooks/UnitHooks.h"

using engine::Vector3;

// Leaves Inactive at once, because the shaker would otherwise drop the shake before its first
// update. With a fade-in the factor starts near zero and climbs; without one it starts at 1 and
// goes straight into the fade-out.
void SimpleCameraShake::Shake() {
    fadeOutDuration = Instance.FadeOut;
    fadeInDuration = Instance.FadeIn;
    sustain = Instance.FadeIn > 0.0f;
    currentFadeTime = Instance.FadeIn > 0.0f ? 0.001f : 1.0f;
    CurState = CameraShakeState::Sustained;
    _canShake = true;
    tick = static_cast<float>(engine::Random::Range(-100, 100));
}

Vector3 SimpleCameraShake::UpdateShake(float magnitude, float roughness, float fadeIn, float fadeOut) {
    const float dt = engine::Time::deltaTime();
    fadeOutDuration = fadeOut;
    fadeInDuration = fadeIn;
    amt = Vector3(engine::Mathf::PerlinNoise(tick, 0.0f) - 0.5f, engine::Mathf::PerlinNoise(0.0f, tick) - 0.5f,
                  engine::Mathf::PerlinNoise(tick, tick) - 0.5f);

    // With a fade-in of 0.5 s, a fade-out of 1 s and 0.1 s frames, the factor gains 0.2 a call and
    // reaches 1.001 on the fifth; the sixth clears sustain and already takes off 0.1.
    if (fadeIn > 0.0f && sustain) {
        if (currentFadeTime < 1.0f)
            currentFadeTime += dt / fadeIn;
        else if (fadeOut > 0.0f)
            sustain = false;
    }
    if (!sustain) currentFadeTime -= dt / fadeOut;

    // The noise slows down as the shake fades out.
    tick += sustain ? dt * roughness * roughMod : dt * roughness * roughMod * currentFadeTime;

    // The last step may take the factor below zero; the state is then Inactive and the shaker
    // leaves that Position out of its sum.
    if (!sustain && currentFadeTime > 0.0f)
        CurState = CameraShakeState::FadingOut;
    else if (!sustain && currentFadeTime <= 0.0f)
        CurState = CameraShakeState::Inactive;
    else if (sustain && currentFadeTime < 1.0f && fadeInDuration > 0.0f)
        CurState = CameraShakeState::FadingIn;

    return amt * (magnitude * magnMod * currentFadeTime);
}

void SimpleCameraShake::Update() {
    if (!_canShake) return;
    Position = UpdateShake(Instance.Magnitude, Instance.Roughness, Instance.FadeIn, Instance.FadeOut);
    _refPosition = Position;
}

void SimpleCameraShaker::Awake() {
    Singleton::Awake();
    UnitHooks::Current().ShakeOnce.Provide(*this,
                                           [this](float magnitude, float roughness, float fadeIn, float fadeOut) {
                                               ShakeOnce(magnitude, roughness, fadeIn, fadeOut);
                                           });
}

void SimpleCameraShaker::Start() { EnsureContainer(); }

// Also called from CreateShakeInstance, as a shake may be asked for before Start has run.
void SimpleCameraShaker::EnsureContainer() {
    if (_parent) return;
    engine::GameObject* container = engine::GameObject::Create(" Shakers ");
    container->transform().SetParent(&transform(), false);
    container->transform().SetLocalPosition(Vector3::zero);
    _parent = container;
}

SimpleCameraShake* SimpleCameraShaker::CreateShakeInstance() {
    EnsureContainer();
    engine::GameObject* object = engine::GameObject::Create("ShakeInstance");
    object->transform().SetParent(&_parent->transform(), false);
    object->transform().SetLocalPosition(Vector3::zero);
    auto* shake = object->AddComponent<SimpleCameraShake>();
    shake->PositionInfluence = PositionInfluence;
    return shake;
}

SimpleCameraShake* SimpleCameraShaker::ShakeOnce(float magnitude, float roughness) {
    return ShakeOnce(magnitude, roughness, 0.01f, 0.01f);
}

// The returned pointer is good only until the shake fades out: with DeleteOnInactive set, Update
// then destroys its object.
SimpleCameraShake* SimpleCameraShaker::ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut) {
    SimpleCameraShake* shake = CreateShakeInstance();
    shake->Instance = SimpleCameraShake::ShakeInstance(magnitude, roughness, fadeIn, fadeOut);
    shake->Shake();
    Shakes.emplace_back(shake);
    return shake;
}

void SimpleCameraShaker::Update() {
    Vector3 sum = Vector3::zero;
    for (std::size_t i = 0; i < Shakes.size();) {
        SimpleCameraShake* shake = Shakes[i].Get();
        if (!shake) {
            // The next element slides into slot i, so i is not advanced.
            Shakes.erase(Shakes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (shake->CurState == SimpleCameraShake::CameraShakeState::Inactive) {
            if (shake->DeleteOnInactive) {
                Shakes.erase(Shakes.begin() + static_cast<std::ptrdiff_t>(i));
                // Nothing uses a dropped shake again: its object goes with it.
                engine::Object::Destroy(&shake->gameObject());
                continue;
            }
        } else {
            sum += shake->Position;
        }
        ++i;
    }
    CurrentPosition = sum;
    // Overwrites the local position, so a resting offset belongs on a parent; with no shakes
    // running it is zero.
    transform().SetLocalPosition(sum);
    if (engine::Input::GetKeyDown("q")) ShakeOnce(1.0f, 10.0f, 0.5f, 1.0f);
}
