/*
 * Turns touches into movement of the menu's pages, islands and card list. The touch service's
 * begin and end events only set flags; a swiper's per-frame Step consumes them through BaseStep,
 * which refreshes the drag deltas and then runs Enter, Stay and Exit. Step sets _distance and any
 * clamp before calling BaseStep, because the phases read them, and places the content afterwards.
 * The paged swipers add a smoothed drag offset to a sprung resting value and choose a new page on
 * release, while the card list coasts. The manager and the hold steer the main pages and cards
 * through IsEnabled and CantMoveContent.
 */
#include "ui/menu/MovableContent.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Spring.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "presentation/PresentationHooks.h"
#include "presentation/TouchInputController.h"

namespace MainMenu {

namespace {

constexpr float kPageWidth = 1920.0f;
constexpr float kIslandHeight = 1080.0f;
constexpr float kCardsViewHeight = 1080.0f;

// Differences up to 0.05 count as no movement: 0.03 gives 0, -2 gives -1.
float Sign(float v) {
    if (std::fabs(v) <= 0.05f) return 0.0f;
    return v > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

TouchInputController* SceneTouchService() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->TouchInputController.Get() : nullptr;
}

// The drag tracker.

void MovableContentBase::Start() {
    if (!_transform) _transform = &engine::ui::RequireRectTransform(gameObject());
}

// A press replaces an Exit still waiting for the next step.
void MovableContentBase::Began(engine::Vector3) {
    _exit = false;
    _stay = true;
    _enter = true;
}

// Clearing _enter matters for a tap that begins and ends between two steps: only Exit runs then,
// and no start point is taken.
void MovableContentBase::Ended(engine::Vector3) {
    _exit = true;
    _stay = false;
    _enter = false;
}

bool MovableContentBase::TouchOnCanvas(engine::Vector2& pos) const {
    TouchInputController* touch = SceneTouchService();
    const std::optional<HudCanvas> hud = PresentationHooks::Current().CurrentHud();
    // Zero is refused because the next line divides by it. On false pos is left as it was, so
    // Enter and Stay keep their last points.
    if (!touch || !hud || hud->ScaleFactor == 0.0f) return false;
    pos = touch->TouchPos() / hud->ScaleFactor;
    return true;
}

float MovableContentBase::ViewportDistance(engine::Vector3 a, engine::Vector3 b) {
    if (engine::Camera* cam = engine::Camera::main())
        return engine::Vector3::Distance(cam->ScreenToViewportPoint(a), cam->ScreenToViewportPoint(b));
    // Without a main camera the screen size serves as the viewport; the floor of 1 prevents a
    // division by zero.
    const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
    return engine::Vector2::Distance(engine::Vector2(a.x / w, a.y / h), engine::Vector2(b.x / w, b.y / h));
}

void MovableContentBase::BaseStep() {
    if (!_transform) return;
    // Tried again in each step until the service exists; the flag keeps the listeners from being
    // added twice.
    if (!_alreadyAddListeners)
        if (TouchInputController* touch = SceneTouchService()) {
            touch->EventBegan().AddListener(*this, [this](engine::Vector3 p) { Began(p); });
            touch->EventEnded().AddListener(*this, [this](engine::Vector3 p) { Ended(p); });
            _alreadyAddListeners = true;
        }
    // Measured before the phases below, so the deltas describe the touch as the previous step left
    // it. That is why Exit still sees the signs of the last drag.
    _deltaPos = _movePos - _startPos;
    _signY = Sign(_deltaPos.y);
    _signX = Sign(_deltaPos.x);
    // Canvas units passed as screen pixels, as the page rules were tuned with.
    _distanceY = ViewportDistance(engine::Vector3(0.0f, _movePos.y, 0.0f), engine::Vector3(0.0f, _startPos.y, 0.0f));
    _distanceX = ViewportDistance(engine::Vector3(_movePos.x, 0.0f, 0.0f), engine::Vector3(_startPos.x, 0.0f, 0.0f));
    // Enter goes first so that Stay measures a new touch against its own start point.
    if (_enter) {
        _enter = false;
        Enter();
    }
    if (_stay) {
        Stay();
    } else {
        _onDragX = false;
        _onDragY = false;
    }
    if (_exit) {
        _exit = false;
        Exit();
    }
    // Counts from when the drag passes 5 % of the viewport, not from the press, and drops to 0
    // below that. Exit has already run here, so it read the time up to the previous step.
    _time = std::fabs(_distance) > 0.05f ? _time + engine::Time::deltaTime() : 0.0f;
}

void MovableContentBase::Enter() {
    engine::Vector2 pos;
    if (!TouchOnCanvas(pos)) return;
    _startPos = pos;
    _movePos = pos;
}

void MovableContentBase::Stay() {
    engine::Vector2 pos;
    if (!TouchOnCanvas(pos)) return;
    _movePos = pos;
    // Once set, a drag flag holds until release, even if the finger comes back. On a 1920 by 1080
    // screen the thresholds are 192 on x and 180 on y. IsEnabled blocks only a new claim.
    if (IsEnabled && !_onDragX &&
        std::fabs(_movePos.x - _startPos.x) > static_cast<float>(engine::Screen::width() / 10))
        _onDragX = true;
    if (IsEnabled && !_onDragY &&
        std::fabs(_movePos.y - _startPos.y) > static_cast<float>(engine::Screen::height() / 6))
        _onDragY = true;
}

// Overrides that need _startPos must read it before calling this.
void MovableContentBase::Exit() {
    _startPos = engine::Vector2::zero;
    _movePos = engine::Vector2::zero;
}

// The main pages.

void MoveContent::ChangePageTo(int numberOfPage) {
    if (IsEnabled) _currentValue = static_cast<float>(numberOfPage) * -kPageWidth;
}

void MoveContent::SetRoundedValue(float value) {
    // The callback runs before the field is stored: inside it RoundedValue() still returns the old
    // page, and the argument carries the new one.
    if (!engine::Mathf::Approximately(value, _roundedValue) && OnPageChanged) OnPageChanged(static_cast<int>(value));
    _roundedValue = value;
}

void MoveContent::Step() {
    const float dt = engine::Time::deltaTime();
    _distance = _distanceX;
    // The page follows the sprung value without the drag offset, so pulling alone does not change
    // it. The added 1 settles the midpoint: -960 gives -959 / 1920, about -0.4995, which rounds to
    // page 0.
    SetRoundedValue(engine::Mathf::Round((_currentValueLerp + 1.0f) / kPageWidth));
    // No dragging to the left of the first page or to the right of the last.
    _notClamped = !((_signX > 0.0f && _roundedValue == 0.0f) || (_signX < 0.0f && _roundedValue < -1.0f));
    BaseStep();
    if (!_transform) return;
    if (!_alreadyMoved && std::fabs(_deltaPos.x) >= static_cast<float>(engine::Screen::width() / 10))
        _alreadyMoved = true;
    // The offset is subtracted below, so the page follows the finger: a drag of 300 to the left
    // brings _deltaLerp.x towards 300 and the content 300 left of its sprung value.
    _deltaLerp =
        engine::Vector2::Lerp(_deltaLerp, IsEnabled && _alreadyMoved ? -_deltaPos : engine::Vector2::zero, dt * 25.0f);
    _currentValueLerp = engine::Spring::Step(_currentValueLerp, _currentValue, _refCurrentValue, 25.0f, dt);
    _transform->SetAnchoredPosition(engine::Vector2(_currentValueLerp - _deltaLerp.x, 0.0f));
    // 3840 is the travel of two page turns, so the bar rests at 0, 0.5 and 1.
    if (_scrollBarVisuals) _scrollBarVisuals->SetValue(std::fabs(_transform->anchoredPosition().x) / 3840.0f);
    const float current = engine::Mathf::Round(-_roundedValue);
    for (std::size_t i = 0; i < _menuLabels.size(); ++i) {
        engine::GameObject* label = _menuLabels[i].Get();
        if (!label) continue;
        const bool isCurrent = static_cast<float>(i) == current;
        label->transform().SetLocalScale(
            engine::Vector3::Lerp(label->transform().localScale(),
                                  isCurrent ? engine::Vector3::one : engine::Vector3::one * 0.75f, dt * 3.0f));
        if (auto* text = label->GetComponent<engine::ui::Text>())
            text->SetColor(engine::Color::Lerp(
                text->color(), isCurrent ? engine::Color::white : engine::Color(1.0f, 1.0f, 1.0f, 0.5f), dt * 3.0f));
    }
}

void MoveContent::Stay() {
    // Skipping the base leaves _movePos at its last point, so the content follows the finger no
    // further.
    if (IsEnabled && _notClamped) MovableContentBase::Stay();
}

void MoveContent::Exit() {
    const float r = _roundedValue;
    // Scales the distance a slow drag needs. On page 0, in a viewport 1920 wide, a touch begun at
    // x 1600 gives 0.833, so the drag must cover a quarter of that, about 0.208.
    const float d =
        ViewportDistance(engine::Vector3(r * -kPageWidth, 0.0f, 0.0f), engine::Vector3(_startPos.x, 0.0f, 0.0f));
    float target = r * kPageWidth;
    if (IsEnabled && _alreadyMoved) {
        // One whole page in the direction of the drag: _signX -1 gives Round(0.667) = 1 and a step
        // of -1920, so page 1 at -1920 aims for -3840. A zero sign gives no step.
        const float step = engine::Mathf::Round(_signX / -3.0f * 2.0f) * -kPageWidth;
        if (_time < 0.5f && _distance > 0.15f) {
            if (_notClamped) target += step;
        } else if (_time >= 0.5f && _distance >= d * 0.25f && _notClamped) {
            target += step;
            engine::Log::Info("MoveContent: page target " + std::to_string(target));
        }
    }
    MovableContentBase::Exit();
    // With an unchanged target _deltaLerp simply eases to 0 and the page slides back. On a turn
    // the anchored position already contains the drag offset, so the offset is cleared, or it
    // would count twice.
    if (IsEnabled && _alreadyMoved && std::fabs(_currentValue - target) > 0.05f) {
        _currentValue = target;
        // The spring starts where the finger left the content.
        _currentValueLerp = _transform->anchoredPosition().x;
        _deltaLerp = engine::Vector2::zero;
        _deltaPos = engine::Vector2::zero;
    }
    _alreadyMoved = false;
}

// The islands.

void IslandsContent::ShowOn(float positionY, int currentIslandIndex) {
    // Setting the target and the sprung value together leaves the spring nothing to travel.
    _currentValue = positionY;
    _currentValueLerp = positionY;
    if (!_transform) _transform = &engine::ui::RequireRectTransform(gameObject());
    _transform->SetAnchoredPosition(engine::Vector2(0.0f, positionY));
    // An index without a glow still moves the content but leaves the glows unchanged.
    if (currentIslandIndex < 0 || currentIslandIndex >= static_cast<int>(_levelsGlow.size())) return;
    for (std::size_t i = 0; i < _levelsGlow.size(); ++i)
        if (engine::ui::Image* glow = _levelsGlow[i].Get())
            glow->SetColor(static_cast<int>(i) == currentIslandIndex ? engine::Color::white
                                                                     : engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
}

void IslandsContent::Step() {
    const float dt = engine::Time::deltaTime();
    _distance = _distanceY;
    _roundedValue = engine::Mathf::Round((_currentValueLerp + 1.0f) / kIslandHeight);
    // The first island refuses a drag towards smaller y and the fifth one towards larger y.
    _notClamped = !((_signY < 0.0f && _roundedValue <= 0.0f) || (_signY > 0.0f && _roundedValue >= 4.0f));
    BaseStep();
    if (!_transform) return;
    // Unlike the main pages, the islands follow without a starting threshold and without reading
    // IsEnabled.
    _deltaLerp = engine::Vector2::Lerp(_deltaLerp, -_deltaPos, dt * 25.0f);
    _currentValueLerp = engine::Spring::Step(_currentValueLerp, _currentValue, _refCurrentValue, 25.0f, dt);
    _transform->SetAnchoredPosition(engine::Vector2(0.0f, _currentValueLerp - _deltaLerp.y));
    const float current = engine::Mathf::Round(_roundedValue);
    for (std::size_t i = 0; i < _levelsGlow.size(); ++i)
        if (engine::ui::Image* glow = _levelsGlow[i].Get())
            glow->SetColor(engine::Color::Lerp(
                glow->color(),
                static_cast<float>(i) == current ? engine::Color::white : engine::Color(1.0f, 1.0f, 1.0f, 0.0f),
                dt * 3.0f));
}

void IslandsContent::Stay() {
    if (_notClamped) MovableContentBase::Stay();
}

void IslandsContent::Exit() {
    const float r = _roundedValue;
    const float d =
        ViewportDistance(engine::Vector3(0.0f, r * -kIslandHeight, 0.0f), engine::Vector3(0.0f, _startPos.y, 0.0f));
    float target = r * kIslandHeight;
    // A drag towards larger y gives Round(-0.8) = -1 and a step of +1080, so island 2 at 2160 aims
    // for 3240.
    const float step = engine::Mathf::Round(_signY / 5.0f * -4.0f) * -kIslandHeight;
    if (_time < 0.5f && _distance > 0.15f && _notClamped) {
        target += step;
    } else if (_time >= 0.5f && _distance >= d * 0.25f && _notClamped) {
        target += step;
        engine::Log::Info("IslandsContent: page target " + std::to_string(target));
    }
    MovableContentBase::Exit();
    if (std::fabs(_currentValue - target) > 0.05f) {
        _currentValue = target;
        _currentValueLerp = _transform->anchoredPosition().y;
        _deltaLerp = engine::Vector2::zero;
        _deltaPos = engine::Vector2::zero;
    }
}

// The card list.

float CardsContent::ClampTarget(float value, float height) {
    // A list shorter than the view has no room to scroll: it rests at 0.
    const float upper = std::max(0.0f, height - kCardsViewHeight);
    // A list 3000 high has an upper limit of 1920: 2100 becomes 1920 and -50 becomes 0.
    if (value < 0.0f) return 0.0f;
    if (value > upper) return upper;
    return value;
}

void CardsContent::Enter() {
    MovableContentBase::Enter();
    engine::Vector2 pos;
    // Without this the first delta would span the gap from the previous touch.
    if (TouchOnCanvas(pos)) _prevPos = pos;
}

void CardsContent::Exit() {
    MovableContentBase::Exit();
    // _deltaLerp is kept: it fades out in Step and gives the list its inertia.
    _delta = engine::Vector2::zero;
}

void CardsContent::Step() {
    const float dt = engine::Time::deltaTime();
    _distance = _distanceY;
    BaseStep();
    if (!_transform) return;
    const int width = engine::Screen::width();
    engine::Vector2 screen;
    engine::ui::RectTransformUtility::WorldToScreenPoint(*_transform, _transform->position(), screen);
    const float half = static_cast<float>(width) / 2.0f;
    // The halves cancel, leaving the absolute screen x: on a 1920 wide screen the limit is 480.
    dst = engine::Vector2::Distance(engine::Vector2(screen.x + half, 0.0f), engine::Vector2(half, 0.0f));
    _localyEnabled = dst <= static_cast<float>(width / 4);

    const engine::Vector2 anchored = _transform->anchoredPosition();
    _transform->SetAnchoredPosition(
        engine::Spring::Step(anchored, engine::Vector2(anchored.x, _currentValueLerp), _refCurrentValues, 65.0f, dt));
    const float h = _transform->sizeDelta().y;
    _deltaLerp =
        engine::Vector2::Lerp(_deltaLerp, _stay ? _delta : engine::Vector2::zero, _stay ? dt * 35.0f : dt * 5.0f);
    // Release does not clear this flag, only the list being disabled or out of place does, so
    // coasting still passes through the branch below.
    if (!_alreadyMoved && std::fabs(_deltaPos.y) >= static_cast<float>(engine::Screen::height() / 6))
        _alreadyMoved = true;
    if (IsEnabled && _localyEnabled && _alreadyMoved) {
        // Both values take the step, but only _currentValue is clamped below, so a held list can
        // be pulled past its ends.
        _currentValue -= _deltaLerp.y;
        _currentValueLerp -= _deltaLerp.y;
    } else {
        // Following the real position here lets the next drag start from where the list stands.
        _currentValue = _transform->anchoredPosition().y;
        _currentValueLerp = _currentValue;
    }
    _currentValue = ClampTarget(_currentValue, h);
    if (!(IsEnabled && _localyEnabled)) {
        _alreadyMoved = false;
    } else if (!_stay) {
        // Released: the spring brings an over-pulled list back inside its range.
        _currentValueLerp = _currentValue;
    } else if (!(_prevPos == _movePos)) {
        _delta = _prevPos - _movePos;
        _prevPos = _movePos;
    } else {
        // A finger that rests before release feeds in zeros, so little or no coasting remains.
        _delta = engine::Vector2::zero;
    }
}

// The arbiter.

void MovableContentManager::Update() {
    if (!_alreadyAddListeners)
        if (TouchInputController* touch = SceneTouchService()) {
            touch->EventEnded().AddListener(*this, [this](engine::Vector3) { Ended(); });
            _alreadyAddListeners = true;
        }
    MovableContentBase* main = MainContent.Get();
    MovableContentBase* cards = CardsContent.Get();
    MovableContentBase* islands = IslandsContent.Get();
    // Returning here keeps both off for as long as the hold or the islands last, although Ended
    // switches them on at each touch end.
    if (CantMoveContent || (islands && islands->gameObject().activeInHierarchy())) {
        if (main) main->IsEnabled = false;
        if (cards) cards->IsEnabled = false;
        return;
    }
    if (!main || !cards) return;
    // The loser cannot claim the touch later, since Stay sets no new drag flag while IsEnabled is
    // false.
    if (cards->IsEnabled && main->OnDragX())
        cards->IsEnabled = false;
    else if (main->IsEnabled && cards->OnDragY())
        main->IsEnabled = false;
    // Also reopens both after a hold or once the islands close, without waiting for a touch to
    // end.
    if (!main->OnDragX() && !cards->OnDragY()) {
        main->IsEnabled = true;
        cards->IsEnabled = true;
    }
}

void MovableContentManager::Ended() {
    if (MainContent) MainContent->IsEnabled = true;
    if (CardsContent) CardsContent->IsEnabled = true;
}

// The hold.

void HoldPagesWhilePressed::OnInitializePotentialDrag(engine::ui::PointerEventData&) {
    if (!Manager) Manager = engine::FindObjectOfType<MovableContentManager>();
    MovableContentManager* manager = Manager.Get();
    if (!manager) return;
    // The swipers hear the touch a frame after the press: held from here, they never move.
    manager->SetMoveState(true);
    _holding = true;
    if (!_listening)
        if (TouchInputController* touch = SceneTouchService()) {
            touch->EventEnded().AddListener(*this, [this](engine::Vector3) { Release(); });
            _listening = true;
        }
}

void HoldPagesWhilePressed::Release() {
    // The listener stays registered and hears later touches too; the flag limits the release to a
    // hold begun here, so a CantMoveContent set elsewhere is left alone.
    if (!_holding) return;
    _holding = false;
    if (MovableContentManager* manager = Manager.Get()) manager->SetMoveState(false);
}

}  // namespace MainMenu
