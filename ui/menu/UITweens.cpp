/*
 * Runs show and hide animations as coroutines started when a component is enabled.
 * TweenBase::Tween advances the time and hands each curve value to the subclass's Apply, which
 * scales the transform or a colour's alpha. The starting scale or colour has to be recorded before
 * the coroutine starts, because Apply multiplies that value and not the current one; OnDisable
 * writes it back.
 */
#include "ui/menu/UITweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace MainMenu {

namespace {
const engine::Color kUncaptured{0.0f, 0.0f, 0.0f, 0.0f};
}

engine::Task TweenBase::Tween(bool show, bool deactivateAtEnd) {
    TweenStarted(show);
    float t = 0.0f;
    // t grows before the curve is sampled, so the last sample lies at or past 1. With speed 5 and
    // frames of 0.125 s the curve is read at 0.625 and 1.25, then the loop ends.
    while (t < 1.0f) {
        t += engine::Time::deltaTime() * AnimationSpeed;
        Apply((show ? ShowAnimationCurve : HideAnimationCurve).Evaluate(t));
        co_await engine::NextFrame();
    }
    if (deactivateAtEnd) gameObject().SetActive(false);
    TweenEnded(show);
}

engine::Task TweenBase::ShowThenHide(bool hideAfterDelay) {
    // The delay counts from the activation, while the show tween runs.
    StartCoroutine(Tween(true, false));
    if (!hideAfterDelay) co_return;
    // At the default values the show tween takes about 0.2 s (1 / speed 5) of this 1 s wait.
    co_await engine::WaitForSeconds(TimeToHide);
    co_await Tween(false, HideOnEnd);
}

// Scale on a UI object.

void EventUIScaleAnimation::OnEnable() {
    _startSize = transform().localScale();
    StartCoroutine(ShowThenHide(HideByTime));
    // A second timer of the same TimeToHide that switches the object off outright, without letting
    // a hide tween play out.
    if (HideByTimeImmediately) StartCoroutine(DeactivateAfterDelay());
}

void EventUIScaleAnimation::OnDisable() { transform().SetLocalScale(_startSize); }

engine::Task EventUIScaleAnimation::DeactivateAfterDelay() {
    co_await engine::WaitForSeconds(TimeToHide);
    gameObject().SetActive(false);
}

void EventUIScaleAnimation::Hide() {
    if (!gameObject().activeInHierarchy()) return;
    // Ends a running show tween and the pending timers, which would otherwise go on setting the
    // scale or hide the object a second time.
    StopAllCoroutines();
    StartCoroutine(Tween(false, HideOnEnd));
}

void EventUIScaleAnimation::Apply(float value) { transform().SetLocalScale(_startSize * value); }

void EventUIScaleAnimation::TweenStarted(bool show) { (show ? onAnimationStart : onEndAnimationStart).Invoke(); }

void EventUIScaleAnimation::TweenEnded(bool show) { (show ? onAnimationEnd : onEndAnimationEnd).Invoke(); }

// Scale on any object.

void EventGameObjectScaleAnimation::OnEnable() {
    _startSize = transform().localScale();
    StartCoroutine(ShowThenHide(HideByTime));
}

void EventGameObjectScaleAnimation::OnDisable() { transform().SetLocalScale(_startSize); }

void EventGameObjectScaleAnimation::Hide() { StartCoroutine(Tween(false, HideOnEnd)); }

void EventGameObjectScaleAnimation::Apply(float value) { transform().SetLocalScale(_startSize * value); }

// Image fade.

void EventUIImageColorAnimation::OnEnable() {
    if (!Image) return;
    // A start colour of transparent black counts as not captured yet.
    if (_startColor == kUncaptured && !GetStartColorFromVar) _startColor = Image->color();
    if (GetStartColorFromVar) _startColor = Color;
    // Fades have no HideByTime switch, so the hide tween follows each show.
    StartCoroutine(ShowThenHide(true));
}

void EventUIImageColorAnimation::OnDisable() {
    if (Image) Image->SetColor(_startColor);
}

void EventUIImageColorAnimation::Apply(float value) {
    // Only the alpha is scaled: a start alpha of 0.5 and a curve value of 0.5 give 0.25.
    if (Image) Image->SetColor(engine::Color(_startColor.r, _startColor.g, _startColor.b, _startColor.a * value));
}

// Rich-text fade.

void EventUITextColorAnimation::OnEnable() {
    if (!Text) return;
    if (_startColor == kUncaptured) _startColor = Text->color();
    StartCoroutine(ShowThenHide(true));
}

void EventUITextColorAnimation::OnDisable() {
    if (Text) Text->SetColor(_startColor);
}

void EventUITextColorAnimation::Apply(float value) {
    if (Text) Text->SetColor(engine::Color(_startColor.r, _startColor.g, _startColor.b, _startColor.a * value));
}

// Setters.

void EventUITextSetColor::OnEnable() {
    if (Text) Text->SetColor(Color);
}

void EventUITextSetNumber::OnEnable() {
    if (Text) Text->SetText(std::to_string(Seconds));
}

}  // namespace MainMenu
