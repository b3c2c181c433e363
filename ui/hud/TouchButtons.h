#pragma once
// In-match interface pieces driven by the match's touch gesture service rather than by the
// widgets' own pointer events: a button with a press-shrink and a short delay before its
// click, and a panel dragged between two positions by a handle.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Image;
class RectTransform;
}  // namespace engine::ui

class CustomMenuButtonByTouchController : public engine::Component {
public:
    bool Interactable = true;
    // Ignore releases the touch service reports as over the interface.
    bool DontWorkOnGUI = false;
    engine::EventList<> OnClick;
    // Compared with a distance in viewport units (fractions of the screen).
    float MinDistancePixelsToEvent = 1.0f;
    float MaxTimeForCheckEvent = 10.0f;
    // Shrink at the click instead of while pressed.
    bool DoAnimationOnInvoke = false;

    void OnPointerDown(const engine::Vector3& eventData);
    void OnPointerUp(const engine::Vector3& eventData);
    bool CheckArea(const engine::Vector3& eventData) const;
    void AddListeners();
    engine::Task Invoke();

    bool Pressed() const { return _onClick; }

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Vector2 _startPos;
    engine::Vector2 _endPos;
    float _time = 0.0f;
    bool _onClick = false;
    engine::Vector3 _mainSize;
    engine::Vector3 _newSize;
    bool _alreadyAddListeners = false;
};

class SlideUI : public engine::Component {
public:
    // The last started panel.
    static engine::Ref<SlideUI>& instance();

    engine::Ref<engine::GameObject> cardsPanel;
    float animateSpeed = 10.0f;
    // Seconds a flick may take.
    float fastSlideMaxLenght = 1.0f;
    // Screen units a flick must cover.
    float minDistForFastSlide = 300.0f;
    engine::Vector2 selectionPanelPos;
    engine::Vector2 cardsPanelPos;
    engine::Ref<engine::ui::Image> selectionArrow;
    engine::Ref<engine::ui::Image> cardsArrow;
    engine::Vector2 currentDestinationPos;
    engine::Vector2 startTouchPos;
    bool dragging = false;
    engine::Vector2 startDragPos;
    bool animating = false;
    float timer = 0.0f;

    void StartPanelDrag(const engine::Vector3& pos);
    void EndDrag();
    void AnimatePanel(bool success);
    void HideCardsPanel();
    void ShowCardsPanel();
    void ToggleUiPanel(bool toggle);
    // Follows the finger while dragging, else eases to the destination.
    void DragPanel();
    engine::Task AnimatePanel(engine::Vector2 destination);

protected:
    void Start() override;
    void Update() override { DragPanel(); }

private:
    engine::Vector2 TouchPos() const;
    engine::ui::RectTransform* Rect() const { return _rectTransform.Get(); }

    engine::Ref<engine::ui::RectTransform> _rectTransform;
};

// The drag handle of the sliding panel.
class ArrowDrag : public engine::Component,
                  public engine::ui::IBeginDragHandler,
                  public engine::ui::IDragHandler,
                  public engine::ui::IEndDragHandler {
public:
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData&) override {}
    void OnEndDrag(engine::ui::PointerEventData& data) override;
};
