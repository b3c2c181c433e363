#pragma once
// Small components for interface objects: position copying, alpha followers of a text, a
// thick outline with an optional glint, a scroll drag detector and a cycling loading icon.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace MainMenu {

// Follows another element's anchored position on one or both axes.
class CopyUIPosition : public engine::Component {
public:
    enum class Axis : int { XY = 0, X = 1, Y = 2 };

    engine::Ref<engine::ui::RectTransform> CopyFrom;
    Axis CurrentAxis = Axis::XY;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::RectTransform> _transform;
};

// Its own image's alpha := the text's alpha x the image's alpha at first activation.
class ImageAlphaFromText : public engine::Component {
public:
    engine::Ref<engine::ui::Text> _text;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::Image> _img;
    float _startAlpha = 1.0f;
};

// Its own outline's alpha follows its own text the same way.
class OutlineAlphaFromText : public engine::Component {
protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::Text> _text;
    engine::Ref<engine::ui::Outline> _outline;
    float _startAlpha = 1.0f;
};

// Its own shadow's alpha follows its own text the same way.
class ShadowAlphaFromText : public engine::Component {
protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::Text> _text;
    engine::Ref<engine::ui::Shadow> _shadow;
    float _startAlpha = 1.0f;
};

// A thick outline: eight copies of the element at offsets of m_size around it, drawn
// beneath it in the effect colour, with an optional recolouring of some corner vertices.
class CustomOutline : public engine::ui::Shadow {
public:
    float m_size = 3.0f;
    bool glintEffect = false;
    int glintVertex = 0;
    int glintWidth = 0;
    engine::Color glintColor = engine::Color::white;

    void ModifyMesh(std::vector<engine::ui::UIVertex>& vertices) override;
};

// Tells a drag of the scroll list (its content moved over 5 % of the screen height while a
// touch is held) from a tap.
class LockScrollViewByVelocity : public engine::Component {
public:
    bool PrevMoved = false;
    float Ds = 0.0f;
    bool OnDrag = false;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Vector2 ContentPosition() const;
    engine::Ref<engine::ui::ScrollRect> _scrollRect;
    engine::Vector2 _startPos;
    engine::Vector2 _movePos;
    bool _alreadyAddListeners = false;
};

// Cycles the pictures of a loading icon, FrameTime seconds each.
class RotateLoadingIcon : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Sprite>> Frames;
    float FrameTime = 0.1f;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task Cycle();
    engine::Ref<engine::ui::RectTransform> _rect;
    engine::Ref<engine::ui::Image> _image;
};

}  // namespace MainMenu
