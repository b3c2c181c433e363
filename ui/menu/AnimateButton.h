#pragma once
// A menu button that pops its rectangle larger on a press, with a click sound, and shrinks it
// back; OnAnimationEnd is raised once it is back at its size. A press during the animation
// restarts it. Screens also press it from code (Press) to close through the same animation.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "presentation/audio/MenuSounds.h"
#include "ui/hud/PopupNotification.h"

namespace MainMenu {

class AnimateButton : public engine::Component, public engine::ui::IPointerDownHandler, public IPopupButton {
public:
    float maxSize = 40.0f;
    float speed = 1000.0f;
    engine::EventList<> OnAnimationEnd;
    MenuSounds::SoundType OnClickSoundType = MenuSounds::SoundType::Simple;

    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    // The press without a pointer.
    void Press();

    // As the popup queue's button.
    engine::EventList<>& AnimationEndEvent() override { return OnAnimationEnd; }

protected:
    void Start() override;

private:
    // The rectangle and its resting size, taken once: at the first activation, or at a press
    // that comes before it.
    bool TakeRect();
    engine::Task Animation();

    engine::Vector2 _originalSize;
    engine::Ref<engine::ui::RectTransform> _rect;
    bool _rectTaken = false;
    engine::TaskHandle _animation;
};

}  // namespace MainMenu
