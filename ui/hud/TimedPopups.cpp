/*
 * Runs timed animations as coroutines whose handles are kept, so that showing an element again
 * replaces the run in progress. The curve popups end by deactivating their object, while the
 * message group only fades to zero opacity.
 */
#include "ui/hud/TimedPopups.h"

#include "engine/core/Time.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "ui/hud/UIController.h"

void CurveScalePopup::Restart() {
    // An earlier run left alive would deactivate the object in the middle of the new one.
    StopCoroutine(_animation);
    _animation = StartCoroutine(Animate());
}

engine::Task CurveScalePopup::Animate() {
    // As many seconds as the curve has keys; the curve itself runs over 0..1.
    const float length = static_cast<float>(Curve.length());
    const float end = engine::Time::time() + length;
    // A curve without keys skips the loop, and so the division by length.
    while (engine::Time::time() < end) {
        const float now = engine::Time::time();
        transform().SetLocalScale(engine::Vector3::one * Curve.Evaluate(1.0f - (end - now) / length));
        // With 2 keys, 0.5 s in, this evaluates the curve at 1 - 1.5 / 2 = 0.25.
        co_await engine::NextFrame{};
    }
    gameObject().SetActive(false);
}

void PopupHowMuchLeft::Show(int count) {
    const char* text = UIController::HowMuchLeftText(count);
    if (auto* label = Text.Get(); label && *text != '\0') label->SetText(text);
    Restart();
}

void Popup::Start() {
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<engine::ui::CanvasGroup>();
}

void Popup::Show() {
    StopCoroutine(_animation);
    _animation = StartCoroutine(Fade());
}

engine::Task Popup::Fade() {
    if (auto* group = canvasGroup.Get()) group->SetAlpha(1.0f);
    co_await engine::WaitForSeconds{WaitTime};
    float t = 1.0f;
    while (t > 0.0f) {
        // A zero FadeTime hides the group in one step.
        t = FadeTime > 0.0f ? t - engine::Time::deltaTime() / FadeTime : 0.0f;
        if (auto* group = canvasGroup.Get()) group->SetAlpha(t);
        if (t > 0.0f) co_await engine::NextFrame{};
    }
}
