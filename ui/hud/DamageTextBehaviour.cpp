/*
 * Start fixes the origin and a random drift, then Update derives everything from one progress
 * value running from 0 to 1: position, opacity and background. Only the text's scale eases on its
 * own, by frame time. Text, colour and size are written again each frame, so a value set after
 * Start still shows.
 */
#include "ui/hud/DamageTextBehaviour.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using engine::Mathf::Clamp01;

// A size of 20 gives 30, while the default 42 would give 63 and is held at 40.
int DamageTextBehaviour::DrawnFontSize(float fontSize) {
    return engine::Mathf::RoundToInt(engine::Mathf::Clamp(fontSize * 1.5f, 20.0f, 40.0f));
}

void DamageTextBehaviour::Start() {
    _startPos = transform().localPosition();
    // The drift is never zero on either axis.
    while (_randomX == 0.0f) _randomX = static_cast<float>(engine::Random::Range(-1, 2)) * 0.5f;
    while (_randomZ == 0.0f) _randomZ = static_cast<float>(engine::Random::Range(-1, 2)) * 0.5f;
    _txtPro = gameObject().GetComponentInChildren<engine::ui::Text>(true);
    _img = gameObject().GetComponentInChildren<engine::ui::Image>(true);
    if (auto* text = _txtPro.Get()) text->transform().SetLocalScale(engine::Vector3::zero);
    _started = true;
}

void DamageTextBehaviour::Update() {
    if (!_started) return;
    const float dt = engine::Time::deltaTime();
    _timeTowards = Clamp01(_timeTowards + dt * _speed);
    const float p = _timeTowards;
    // The sine peaks near p = 0.45 and falls below zero from about 0.9, where the clamp keeps the
    // number invisible for the rest.
    _timeSin = Clamp01(std::sin(3.5f * p));
    // Reaches 1 at p = 0.29, so the rise ends early while the sideways drift goes on.
    _timeMod = Clamp01(3.5f * p);
    transform().SetLocalPosition(_startPos + engine::Vector3(p * _randomX, _timeMod * 0.5f, p * _randomZ));
    if (auto* text = _txtPro.Get()) {
        text->SetText(_damageText);
        engine::Color c = _textColor;
        // Doubling takes alpha past 1 between about p = 0.15 and 0.75, which holds the number
        // opaque before it fades.
        c.a = 2.0f * _timeSin;
        text->SetColor(c);
        text->SetFontSize(DrawnFontSize(_fontSize));
        text->transform().SetLocalScale(
            engine::Vector3::Lerp(text->transform().localScale(), engine::Vector3::one, dt * 10.0f));
    }
    if (auto* image = _img.Get()) image->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.2f * _timeSin));
}
