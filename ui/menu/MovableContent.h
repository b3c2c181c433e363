#pragma once
// The menu's swipers: a drag tracker that follows the scene's touch service in canvas units
// (pixels divided by the HUD's scale factor), and its three kinds: the three main pages that
// turn one at a time, the five level islands that snap page by page, and the card list that
// scrolls with inertia. The manager lets one of the main pages and the card list move per
// touch: the first axis past its threshold wins.
//
// Touch phases reach a swiper one frame late: a press runs Enter and Stay in the next frame,
// every held frame runs Stay, a release runs Exit in the next frame.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

class TouchInputController;

namespace MainMenu {

class MovableContentBase : public engine::Component {
public:
    // Written by the manager.
    bool IsEnabled = true;

    bool OnDragX() const { return _onDragX; }
    bool OnDragY() const { return _onDragY; }
    // The touch listeners; the position is not read.
    void Began(engine::Vector3 pos);
    void Ended(engine::Vector3 pos);

    // The moved content: its own rectangle, taken at first activation.
    engine::ui::RectTransform* content() const { return _transform.Get(); }

protected:
    void Start() override;
    void Update() override { Step(); }

    virtual void Stay();
    virtual void Enter();
    virtual void Exit();
    virtual void Step() { BaseStep(); }
    void BaseStep();

    // The touch position in canvas units; false without the touch service or the HUD.
    bool TouchOnCanvas(engine::Vector2& pos) const;
    // Distance of two screen points in viewport units of the main camera.
    static float ViewportDistance(engine::Vector3 a, engine::Vector3 b);

    engine::Ref<engine::ui::RectTransform> _transform;
    engine::Vector2 _startPos;
    engine::Vector2 _movePos;
    engine::Vector2 _deltaPos;
    float _distance = 0.0f;
    float _distanceX = 0.0f;
    float _distanceY = 0.0f;
    float _time = 0.0f;
    float _signX = 0.0f;
    float _signY = 0.0f;
    bool _stay = false;
    bool _enter = false;
    bool _exit = false;
    bool _onDragX = false;
    bool _onDragY = false;
    bool _alreadyAddListeners = false;
};

// Three pages 1920 canvas units apart on x (page n at x = -1920 n).
class MoveContent : public MovableContentBase {
public:
    engine::Ref<engine::ui::Scrollbar> _scrollBarVisuals;
    // One label per page; scaled up and opaque for the current page.
    std::vector<engine::Ref<engine::GameObject>> _menuLabels;
    std::function<void(int)> OnPageChanged;

    // Springs to the page, when enabled. Bound to buttons.
    void ChangePageTo(int numberOfPage);
    // The current page as 0, -1 or -2.
    float RoundedValue() const { return _roundedValue; }
    void SetRoundedValue(float value);
    float currentValue() const { return _currentValue; }

protected:
    void Stay() override;
    void Exit() override;
    void Step() override;

private:
    engine::Vector2 _deltaLerp;
    float _roundedValue = 0.0f;
    float _currentValue = 0.0f;
    float _currentValueLerp = 0.0f;
    float _refCurrentValue = 0.0f;
    bool _notClamped = true;
    bool _alreadyMoved = false;
};

// Five pages 1080 units apart on y (page n at y = 1080 n), with one glow per page.
class IslandsContent : public MovableContentBase {
public:
    std::vector<engine::Ref<engine::ui::Image>> _levelsGlow;
    const std::vector<engine::Ref<engine::ui::Image>>& LevelsGlow() const { return _levelsGlow; }

    // Jumps there without animation and lights the glow of the island.
    void ShowOn(float positionY, int currentIslandIndex);
    float roundedValue() const { return _roundedValue; }
    float currentValue() const { return _currentValue; }

protected:
    void Stay() override;
    void Exit() override;
    void Step() override;

private:
    engine::Vector2 _deltaLerp;
    float _roundedValue = 0.0f;
    float _currentValue = 0.0f;
    float _currentValueLerp = 0.0f;
    float _refCurrentValue = 0.0f;
    bool _notClamped = true;
};

// A vertical list with inertia, 1080 units of it visible; it reacts only while its origin lies
// within a quarter of the screen width of the left edge.
class CardsContent : public MovableContentBase {
public:
    // The list's target y kept inside [0, max(0, height - 1080)].
    static float ClampTarget(float value, float height);
    float currentValue() const { return _currentValue; }
    bool localyEnabled() const { return _localyEnabled; }

protected:
    void Enter() override;
    void Exit() override;
    void Step() override;

private:
    engine::Vector2 _prevPos;
    engine::Vector2 _deltaLerp;
    engine::Vector2 _delta;
    engine::Vector2 _refCurrentValues;
    float _currentValue = 0.0f;
    float _currentValueLerp = 0.0f;
    bool _localyEnabled = true;
    float dst = 0.0f;
    bool _alreadyMoved = false;
};

class MovableContentManager : public engine::Component {
public:
    engine::Ref<MovableContentBase> MainContent;
    engine::Ref<MovableContentBase> IslandsContent;
    engine::Ref<MovableContentBase> CardsContent;
    bool CantMoveContent = false;

    void SetMoveState(bool state) { CantMoveContent = state; }

protected:
    void Update() override;

private:
    void Ended();
    bool _alreadyAddListeners = false;
};

// On a scroll view of its own inside a page (the skins): a touch that starts on it holds the
// pages and the card list still until it ends, so a drag across it scrolls the view rather
// than turning the page.
class HoldPagesWhilePressed : public engine::Component, public engine::ui::IInitializePotentialDragHandler {
public:
    // The scene's manager when unset.
    engine::Ref<MovableContentManager> Manager;

    void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
    bool Holding() const { return _holding; }

private:
    void Release();
    bool _holding = false;
    bool _listening = false;
};

// The scene's touch service, or nullptr.
TouchInputController* SceneTouchService();

}  // namespace MainMenu
