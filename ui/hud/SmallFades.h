#pragma once
// Small components placed on widgets in the scenes: a widget sliding between two anchored
// positions, an image fading in or out by a flag, and a text or image blinking by opacity.
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

class FadeChangePositionUI : public engine::Component {
public:
    engine::Vector2 StartPos;
    engine::Vector2 NewPos;
    // Reference-screen heights per second (unscaled time).
    float Speed = 5.0f;
    bool MoveToNewOnEnable = false;

    void ChangeState(bool state) { _goToNewPos = state; }
    // Slides home, then hides its object.
    void OnDisableNew();
    void SetStartPos();
    void SetNewPos();
    bool GoingToNewPos() const { return _goToNewPos; }

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Task SlideHome();
    float ReferenceHeight() const;

    bool _goToNewPos = false;
    engine::Ref<engine::ui::RectTransform> _transform;
};

class FadeImage : public engine::Component {
public:
    // true fades in, false fades out.
    bool Fade = true;
    // Opacity per second.
    float FadeSpeed = 5.0f;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Task TakeImage();

    engine::Ref<engine::ui::Image> _img;
    engine::Color _startColor;
    float _alpha = 0.0f;
};

class UIColorBlink : public engine::Component {
public:
    float Speed = 2.0f;
    float MinAlpha = 0.0f;
    bool DoBlink = true;

    void ChangeActionState(bool state) { DoBlink = state; }
    float Alpha() const { return _alpha; }
    // 1 - PingPong(time * speed, 1 - minAlpha); opaque when there is no swing (minAlpha 1).
    static float BlinkAlpha(float time, float speed, float minAlpha);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::Text> _text;
    engine::Ref<engine::ui::Image> _image;
    engine::Color _startColor;
    float _alpha = 1.0f;
};
