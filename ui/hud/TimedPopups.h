#pragma once
// Small self-hiding HUD elements: the participants-left banner, the kill popup, and a plain
// message group that shows at full opacity and fades out.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/AnimationCurve.h"

namespace engine::ui {
class CanvasGroup;
class Text;
}  // namespace engine::ui

// Scales its object by a curve over normalised time, for as many seconds as the curve has
// keys, then deactivates the object.
class CurveScalePopup : public engine::Component {
public:
    engine::AnimationCurve Curve;

protected:
    void Restart();

private:
    engine::Task Animate();
    engine::TaskHandle _animation;
};

class PopupHowMuchLeft : public CurveScalePopup {
public:
    engine::Ref<engine::ui::Text> Text;
    // The HUD activates the banner's object first.
    void Show(int count);
};

// Starts by itself each time its object is activated.
class PopupKill : public CurveScalePopup {
protected:
    void OnEnable() override { Restart(); }
};

class Popup : public engine::Component {
public:
    float FadeTime = 2.0f;
    float WaitTime = 1.0f;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;

    void Show();

protected:
    void Start() override;

private:
    engine::Task Fade();
    engine::TaskHandle _animation;
};
