/*
 * Pointer and code presses meet in Press, which runs one coroutine that enlarges the rectangle and
 * walks it back to the size TakeRect stored.
 */
#include "ui/menu/AnimateButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace MainMenu {

void AnimateButton::Start() { TakeRect(); }

bool AnimateButton::TakeRect() {
    if (!_rectTaken) {
        // Set even when the lookup finds nothing, so a button without a rectangle does not search
        // again.
        _rectTaken = true;
        _rect = GetComponent<engine::ui::RectTransform>();
        if (engine::ui::RectTransform* rect = _rect.Get()) _originalSize = rect->sizeDelta();
    }
    return _rect.Get() != nullptr;
}

void AnimateButton::OnPointerDown(engine::ui::PointerEventData&) { Press(); }

void AnimateButton::Press() {
    StopCoroutine(_animation);
    _animation = StartCoroutine(Animation());
}

engine::Task AnimateButton::Animation() {
    if (MenuSounds* sounds = MenuSounds::Instance()) sounds->Play(OnClickSoundType);
    if (!TakeRect()) {
        // Nothing to animate: the press ends at once.
        OnAnimationEnd.Invoke();
        co_return;
    }
    // Grows from the stored size, not the current one, so repeated presses do not add up.
    _rect->SetSizeDelta(_originalSize + engine::Vector2(maxSize, maxSize));
    for (;;) {
        engine::ui::RectTransform* rect = _rect.Get();
        if (!rect) co_return;
        if (rect->sizeDelta() == _originalSize) {
            OnAnimationEnd.Invoke();
            co_return;
        }
        // MoveTowards does not overshoot, so the equality test above can end the loop.
        rect->SetSizeDelta(
            engine::Vector2::MoveTowards(rect->sizeDelta(), _originalSize, speed * engine::Time::deltaTime()));
        co_await engine::NextFrame();
    }
}

}  // namespace MainMenu
