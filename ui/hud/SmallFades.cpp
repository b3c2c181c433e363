/*
 * Drives three unrelated widget effects from per-frame updates. The sliding widget heads for one
 * of two anchored positions chosen by a flag, and its hide routine only flips that flag and waits
 * for the update to bring it home. The image fade steps its opacity towards 0 or 1 once the image
 * has been picked up, shortly after start. The blink keeps no progress of its own and works out
 * its opacity from the game clock.
 */
#include "ui/hud/SmallFades.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using engine::Vector2;

// ---------------------------------------------------------------- FadeChangePositionUI

void FadeChangePositionUI::Start() {
    _transform = &engine::ui::RequireRectTransform(gameObject());
    _transform->SetAnchoredPosition(StartPos);
}

// SlideHome leaves the flag false, so this is what sends a re-enabled widget out again.
void FadeChangePositionUI::OnEnable() {
    if (MoveToNewOnEnable) _goToNewPos = true;
}

float FadeChangePositionUI::ReferenceHeight() const {
    // Without a scaler above it the widget moves by screen heights.
    if (auto* scaler = gameObject().GetComponentInParent<engine::ui::CanvasScaler>(true))
        return scaler->referenceResolution().y;
    return static_cast<float>(engine::Screen::height());
}

void FadeChangePositionUI::Update() {
    engine::ui::RectTransform* rect = _transform.Get();
    if (!rect) return;
    const Vector2 target = _goToNewPos ? NewPos : StartPos;
    // With a reference height of 1080, Speed 5 and a 0.01 s frame, the step is 54 units.
    // MoveTowards stops on the target instead of passing it.
    rect->SetAnchoredPosition(Vector2::MoveTowards(rect->anchoredPosition(), target,
                                                   ReferenceHeight() * engine::Time::unscaledDeltaTime() * Speed));
}

void FadeChangePositionUI::OnDisableNew() { StartCoroutine(SlideHome()); }

engine::Task FadeChangePositionUI::SlideHome() {
    _goToNewPos = false;
    while (_transform && Vector2::Distance(_transform->anchoredPosition(), StartPos) > 0.1f)
        co_await engine::NextFrame{};
    gameObject().SetActive(false);
}

void FadeChangePositionUI::SetStartPos() {
    StartPos = engine::ui::RequireRectTransform(gameObject()).anchoredPosition();
}

void FadeChangePositionUI::SetNewPos() { NewPos = engine::ui::RequireRectTransform(gameObject()).anchoredPosition(); }

// ---------------------------------------------------------------- FadeImage

void FadeImage::Start() { StartCoroutine(TakeImage()); }

engine::Task FadeImage::TakeImage() {
    // Until this wait ends _img is unset and Update does nothing. The fade then begins from the
    // image's own opacity, so there is no jump.
    co_await engine::WaitForSeconds{0.1f};
    _img = gameObject().GetComponent<engine::ui::Image>();
    if (auto* image = _img.Get()) {
        _startColor = image->color();
        _alpha = _startColor.a;
    }
}

void FadeImage::Update() {
    engine::ui::Image* image = _img.Get();
    if (!image) return;
    _alpha = engine::Mathf::MoveTowards(_alpha, Fade ? 1.0f : 0.0f, engine::Time::deltaTime() * FadeSpeed);
    if (image->color().a != _alpha) {
        engine::Color c = _startColor;
        c.a = _alpha;
        image->SetColor(c);
    }
}

// ---------------------------------------------------------------- UIColorBlink

float UIColorBlink::BlinkAlpha(float time, float speed, float minAlpha) {
    // With minAlpha 0.4 the swing is 0.6. At speed 2 and time 0.5, PingPong(1.0, 0.6) is 0.2,
    // giving an opacity of 0.8.
    const float length = 1.0f - minAlpha;
    if (length <= 0.0f) return 1.0f;
    return 1.0f - engine::Mathf::PingPong(time * speed, length);
}

void UIColorBlink::Start() {
    _text = gameObject().GetComponent<engine::ui::Text>();
    if (!_text) _image = gameObject().GetComponent<engine::ui::Image>();
    if (auto* text = _text.Get()) _startColor = text->color();
    if (auto* image = _image.Get()) _startColor = image->color();
}

void UIColorBlink::Update() {
    // Blinkers with equal Speed and MinAlpha stay in step because they share the clock.
    _alpha = DoBlink ? BlinkAlpha(engine::Time::time(), Speed, MinAlpha) : 1.0f;
    engine::Color c = _startColor;
    c.a = _alpha;
    if (auto* text = _text.Get()) text->SetColor(c);
    if (auto* image = _image.Get()) image->SetColor(c);
}
