/*
 * Turns touches into button clicks and panel slides. A button subscribes to the touch service,
 * remembers a press that began inside its area, and on release checks distance, duration and
 * interface overlap before starting the delayed click. The sliding panel is moved every frame by
 * DragPanel, while the drag calls only change its state and destination. The handle passes drag
 * start and end to the panel registered last, which reads the finger position from the touch
 * service itself.
 */
#include "ui/hud/TouchButtons.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GameControllers.h"
#include "presentation/TouchInputController.h"
#include "ui/hud/UIController.h"

using engine::Vector2;
using engine::Vector3;

namespace {

TouchInputController* TouchService() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->TouchInputController.Get() : nullptr;
}

// Without a main camera the position is divided by the screen size. A zero dimension leaves that
// coordinate in pixels.
Vector2 ToViewport(Vector2 screen) {
    if (engine::Camera* camera = engine::Camera::main()) {
        const Vector3 v = camera->ScreenToViewportPoint(Vector3(screen.x, screen.y, 0.0f));
        return Vector2(v.x, v.y);
    }
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return Vector2(w > 0.0f ? screen.x / w : screen.x, h > 0.0f ? screen.y / h : screen.y);
}

}  // namespace

// ---------------------------------------------------------------- touch button

void CustomMenuButtonByTouchController::Start() { _mainSize = _newSize = transform().localScale(); }

void CustomMenuButtonByTouchController::OnEnable() {
    // Start has not recorded the size yet, and applying zero would make the button vanish. Once it
    // is known, this undoes a shrink that was cut short when the object was disabled.
    if (_mainSize == Vector3::zero) return;
    transform().SetLocalScale(_mainSize);
    _newSize = _mainSize;
}

// Leaves _alreadyAddListeners false when the service is absent, so Update tries again each frame
// until the subscription succeeds, and then stops so that no listener is added twice.
void CustomMenuButtonByTouchController::AddListeners() {
    TouchInputController* touch = TouchService();
    if (!touch) return;
    touch->EventBegan().AddListener(*this, [this](const Vector3& p) { OnPointerDown(p); });
    touch->EventEnded().AddListener(*this, [this](const Vector3& p) { OnPointerUp(p); });
    _alreadyAddListeners = true;
}

void CustomMenuButtonByTouchController::Update() {
    if (!_alreadyAddListeners) AddListeners();
    if (_onClick) _time += engine::Time::unscaledDeltaTime();
    // With DoAnimationOnInvoke set, the target size is left to Invoke; otherwise it follows the
    // press here and overrides what Invoke sets.
    if (!DoAnimationOnInvoke) _newSize = _onClick ? _mainSize * 0.9f : _mainSize;
    transform().SetLocalScale(Vector3::Lerp(transform().localScale(), _newSize, engine::Time::deltaTime() * 15.0f));
}

// Tests a screen point against a box centred on the widget's position, edges excluded. A width of
// 200 at scale 1 and canvas factor 1.5 gives a half width of 150, so with the centre at x = 400
// the point must lie between 250 and 550.
bool CustomMenuButtonByTouchController::CheckArea(const Vector3& p) const {
    const engine::ui::RectTransform& rect = engine::ui::RequireRectTransform(gameObject());
    // Widgets on an overlay canvas stand at screen pixels; a world canvas maps through its camera.
    Vector2 c;
    if (!engine::ui::RectTransformUtility::WorldToScreenPoint(rect, rect.position(), c)) return false;
    const UIController* hud = UIController::Instance();
    const float scaleFactor = hud ? hud->ScaleFactor() : 1.0f;
    const engine::Rect r = rect.rect();
    const Vector3 scale = rect.localScale();
    const Vector2 h(r.width * scale.x / 2.0f * scaleFactor, r.height * scale.y / 2.0f * scaleFactor);
    return c.x - h.x < p.x && p.x < c.x + h.x && c.y - h.y < p.y && p.y < c.y + h.y;
}

void CustomMenuButtonByTouchController::OnPointerDown(const Vector3& p) {
    _time = 0.0f;
    if (!CheckArea(p)) return;
    _onClick = true;
    _startPos = Vector2(p.x, p.y);
}

// The release need not be inside the area; only its distance from the press counts. The press is
// cleared before the checks, so a rejected release still lets the button return to full size.
void CustomMenuButtonByTouchController::OnPointerUp(const Vector3& p) {
    if (!_onClick) return;
    _onClick = false;
    _endPos = Vector2(p.x, p.y);
    // On a screen 1920 pixels wide, a horizontal move of 192 pixels counts as 0.1.
    const float d = Vector2::Distance(ToViewport(_startPos), ToViewport(_endPos));
    TouchInputController* touch = TouchService();
    const bool overGui = DontWorkOnGUI && touch && touch->PreviouslyOnGUI();
    if (d <= MinDistancePixelsToEvent && !overGui && _time < MaxTimeForCheckEvent && Interactable)
        StartCoroutine(Invoke());
}

// OnClick fires 0.15 s after the release: half of that for the shrink, half for the way back.
engine::Task CustomMenuButtonByTouchController::Invoke() {
    if (DoAnimationOnInvoke) _newSize = _mainSize * 0.9f;
    co_await engine::WaitForSeconds{0.075f};
    _newSize = _mainSize;
    co_await engine::WaitForSeconds{0.075f};
    OnClick.Invoke();
}

// ---------------------------------------------------------------- sliding panel

engine::Ref<SlideUI>& SlideUI::instance() { return engine::Engine::Current().SingletonSlot<engine::Ref<SlideUI>>(); }

void SlideUI::Start() {
    _rectTransform = &engine::ui::RequireRectTransform(gameObject());
    // A panel started later takes over the slot, and the handles then drive that one.
    instance() = this;
    currentDestinationPos = cardsPanelPos;
}

Vector2 SlideUI::TouchPos() const {
    TouchInputController* touch = TouchService();
    return touch ? touch->TouchPos() : Vector2::zero;
}

void SlideUI::StartPanelDrag(const Vector3&) {
    if (animating) return;
    dragging = true;
    timer = 0.0f;
    const Vector2 touch = TouchPos();
    const Vector3 panel = transform().position();
    // Stores the horizontal gap between panel and finger so the panel does not jump to the touch.
    // With the panel at 500 and the finger at 620 the gap is -120, and a finger at 700 then puts
    // the panel at 580.
    startDragPos = Vector2(panel.x - touch.x, panel.y);
    startTouchPos = touch;
}

void SlideUI::EndDrag() {
    dragging = false;
    startDragPos = Vector2::zero;
    const Vector2 other = currentDestinationPos == cardsPanelPos ? selectionPanelPos : cardsPanelPos;
    const Vector2 at = Rect() ? Rect()->anchoredPosition() : Vector2::zero;
    const float d1 = Vector2::Distance(at, other);
    const float d2 = Vector2::Distance(selectionPanelPos, cardsPanelPos);
    const float d3 = Vector2::Distance(startTouchPos, TouchPos());
    // The panel switches sides when it is nearer to the other position than half the distance
    // between the two, or after a quick flick. With positions 800 apart, it must come within 400
    // of the other one. If neither holds, the destination stays and DragPanel eases the panel
    // back.
    AnimatePanel(d1 < 0.5f * d2 || (timer <= fastSlideMaxLenght && d3 > minDistForFastSlide));
}

// Picks the destination and matching arrow only; the movement follows in DragPanel. A false
// argument keeps the destination but still refreshes the arrows.
void SlideUI::AnimatePanel(bool success) {
    if (success) currentDestinationPos = currentDestinationPos == cardsPanelPos ? selectionPanelPos : cardsPanelPos;
    const bool towardsCards = currentDestinationPos == cardsPanelPos;
    auto show = [](engine::ui::Image* arrow, bool on) {
        if (!arrow) return;
        arrow->SetEnabled(on);
        if (arrow->transform().childCount() > 0)
            if (auto* child = arrow->transform().GetChild(0)->gameObject().GetComponent<engine::ui::Image>())
                child->SetEnabled(on);
    };
    show(selectionArrow.Get(), towardsCards);
    show(cardsArrow.Get(), !towardsCards);
}

void SlideUI::HideCardsPanel() {
    if (auto* panel = cardsPanel.Get()) panel->SetActive(false);
    // This is a toggle: the panel heads for whichever position is not its current destination.
    AnimatePanel(true);
}

void SlideUI::ShowCardsPanel() {
    if (auto* panel = cardsPanel.Get()) panel->SetActive(true);
}

void SlideUI::ToggleUiPanel(bool toggle) { gameObject().SetActive(toggle); }

void SlideUI::DragPanel() {
    engine::ui::RectTransform* rect = Rect();
    if (!rect) return;
    if (dragging) {
        timer += engine::Time::deltaTime();
        Vector3 p = transform().position();
        // Only x follows the finger, so the panel keeps its height during a drag.
        p.x = TouchPos().x + startDragPos.x;
        transform().SetPosition(p);
    } else {
        // At animateSpeed 10 a 0.01 s frame covers a tenth of the remaining way, so the panel
        // slows as it arrives.
        rect->SetAnchoredPosition(
            Vector2::Lerp(rect->anchoredPosition(), currentDestinationPos, engine::Time::deltaTime() * animateSpeed));
    }
}

// Moves at a constant speed and blocks new drags through the animating flag. MoveTowards lands
// exactly on the destination, which the inequality test relies on to finish.
engine::Task SlideUI::AnimatePanel(Vector2 destination) {
    animating = true;
    while (Rect() && Rect()->anchoredPosition() != destination) {
        Rect()->SetAnchoredPosition(
            Vector2::MoveTowards(Rect()->anchoredPosition(), destination, engine::Time::deltaTime() * animateSpeed));
        co_await engine::NextFrame{};
    }
    animating = false;
}

// ---------------------------------------------------------------- handle

void ArrowDrag::OnBeginDrag(engine::ui::PointerEventData&) {
    // No panel has started yet: nothing to drag.
    if (SlideUI* panel = SlideUI::instance().Get()) panel->StartPanelDrag(transform().position());
}

void ArrowDrag::OnEndDrag(engine::ui::PointerEventData&) {
    // Nothing happens between start and end here, because DragPanel follows the finger by itself.
    if (SlideUI* panel = SlideUI::instance().Get()) panel->EndDrag();
}
