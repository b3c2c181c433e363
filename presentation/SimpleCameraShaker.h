#pragma once
// Camera shake: each shake is smooth three-axis noise scaled by its magnitude and a fade
// factor that rises over the fade-in and falls over the fade-out; the shaker moves its own
// object by the sum of the shakes still running. Callers start shakes and never stop them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"

class SimpleCameraShake : public engine::Component {
public:
    // A shake's settings (also the weapon asset's camera-shake record).
    struct ShakeInstance {
        float Magnitude = 0.0f;
        float Duration = 0.0f;  // carried, not read
        float Roughness = 0.0f;
        float FadeIn = 0.0f;
        float FadeOut = 0.0f;
        float RoughnessSmooth = 0.0f;  // carried, not read
        float PositionSmooth = 0.0f;   // carried, not read

        ShakeInstance() = default;
        ShakeInstance(float magnitude, float roughness)
            : Magnitude(magnitude), Roughness(roughness), FadeIn(0.01f), FadeOut(0.01f) {}
        ShakeInstance(float magnitude, float roughness, float fadeIn, float fadeOut)
            : Magnitude(magnitude), Roughness(roughness), FadeIn(fadeIn), FadeOut(fadeOut) {}
    };

    enum class CameraShakeState : int { FadingIn = 0, FadingOut = 1, Sustained = 2, Inactive = 3 };

    engine::Vector3 Position;
    engine::Vector3 PositionInfluence = engine::Vector3::one;  // not applied to the displacement
    bool DeleteOnInactive = true;
    ShakeInstance Instance;
    float tick = 0.0f;
    float currentFadeTime = 0.0f;
    float roughMod = 1.0f;
    float magnMod = 1.0f;
    float fadeOutDuration = 0.0f;
    float fadeInDuration = 0.0f;
    bool sustain = false;
    engine::Vector3 amt;
    CameraShakeState CurState = CameraShakeState::Inactive;

    bool CanShake() const { return _canShake; }
    float NormalizedFadeTime() const { return currentFadeTime; }
    bool IsFadingIn() const { return currentFadeTime < 1.0f && sustain && fadeInDuration > 0.0f; }
    bool IsFadingOut() const { return !sustain && currentFadeTime > 0.0f; }
    bool IsShaking() const { return currentFadeTime > 0.0f || sustain; }

    // Starts (or restarts) the shake from Instance.
    void Shake();
    // This frame's displacement; also moves the fade and the noise time line on.
    engine::Vector3 UpdateShake(float magnitude, float roughness, float fadeIn, float fadeOut);

protected:
    void Update() override;

private:
    bool _canShake = false;
    engine::Vector3 _refPosition;
};

class SimpleCameraShaker : public Extentions::Patterns::Singleton<SimpleCameraShaker> {
public:
    std::vector<engine::Ref<SimpleCameraShake>> Shakes;
    engine::Vector3 PositionInfluence = engine::Vector3::one;
    engine::Vector3 CurrentPosition;

    // Fades of 0.01 s.
    SimpleCameraShake* ShakeOnce(float magnitude, float roughness);
    SimpleCameraShake* ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut);
    // A new "ShakeInstance" object under the container, with its shake component.
    SimpleCameraShake* CreateShakeInstance();

    engine::GameObject* Container() const { return _parent.Get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void EnsureContainer();

    engine::Ref<engine::GameObject> _parent;
};
