#pragma once
// Show and hide tweens started when an object becomes active: a show curve on the object's
// scale or on a colour's opacity, then after a delay a hide curve, optionally deactivating
// the object at the end; and two setters that write a colour or a number at each activation.
// Tweens run on game time; a curve maps tween time 0..1 to the applied factor, and a missing
// (empty) curve applies 0 throughout.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/hud/PopupNotification.h"

namespace MainMenu {

// What the family shares: the curves, the timing and the tween task itself.
class TweenBase : public engine::Component {
public:
    engine::AnimationCurve ShowAnimationCurve;
    engine::AnimationCurve HideAnimationCurve;
    float TimeToHide = 1.0f;
    float AnimationSpeed = 5.0f;
    bool HideOnEnd = true;

protected:
    // One tween: each frame t grows by frame time x speed and the curve's value at t is
    // applied; the first step that finds t >= 1 deactivates the object when asked and ends.
    engine::Task Tween(bool show, bool deactivateAtEnd);
    // Starts the show tween and, TimeToHide of game time after the start, the hide tween.
    engine::Task ShowThenHide(bool hideAfterDelay);

    virtual void Apply(float value) = 0;
    virtual void TweenStarted(bool /*show*/) {}
    virtual void TweenEnded(bool /*show*/) {}
};

// Scales the object: local scale := start scale x curve value.
class EventUIScaleAnimation : public TweenBase, public IPopupPanel {
public:
    bool HideByTime = true;
    bool HideByTimeImmediately = false;
    engine::EventList<> onAnimationStart;
    engine::EventList<> onAnimationEnd;
    engine::EventList<> onEndAnimationStart;
    engine::EventList<> onEndAnimationEnd;

    // Cancels a pending timed hide and hides now; nothing while the object is inactive.
    void Hide() override;

    engine::EventList<>& AnimationStartEvent() override { return onAnimationStart; }
    engine::EventList<>& HideEndEvent() override { return onEndAnimationEnd; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Apply(float value) override;
    void TweenStarted(bool show) override;
    void TweenEnded(bool show) override;

private:
    engine::Task DeactivateAfterDelay();
    engine::Vector3 _startSize = engine::Vector3::one;
};

// The same on any object, at speed 1; its Hide starts the hide tween without stopping
// anything and without testing that the object is active.
class EventGameObjectScaleAnimation : public TweenBase {
public:
    EventGameObjectScaleAnimation() { AnimationSpeed = 1.0f; }
    bool HideByTime = true;

    void Hide();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Apply(float value) override;

private:
    engine::Vector3 _startSize = engine::Vector3::one;
};

// Fades an image: colour := (start red, green, blue, start alpha x curve value).
class EventUIImageColorAnimation : public TweenBase {
public:
    EventUIImageColorAnimation() { HideOnEnd = false; }
    engine::Ref<engine::ui::Image> Image;
    engine::Color Color = engine::Color::white;
    // Take the start colour from Color at every activation rather than from the image.
    bool GetStartColorFromVar = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Apply(float value) override;

private:
    engine::Color _startColor{0.0f, 0.0f, 0.0f, 0.0f};
};

// Fades a rich-text label the same way.
class EventUITextColorAnimation : public TweenBase {
public:
    EventUITextColorAnimation() { HideOnEnd = false; }
    engine::Ref<engine::ui::RichText> Text;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Apply(float value) override;

private:
    engine::Color _startColor{0.0f, 0.0f, 0.0f, 0.0f};
};

// Writes Color to the label at each activation.
class EventUITextSetColor : public engine::Component {
public:
    engine::Ref<engine::ui::Text> Text;
    engine::Color Color = engine::Color::white;

protected:
    void OnEnable() override;
};

// Writes Seconds in decimal to the label at each activation.
class EventUITextSetNumber : public engine::Component {
public:
    engine::Ref<engine::ui::Text> Text;
    int Seconds = 10;

protected:
    void OnEnable() override;
};

}  // namespace MainMenu
