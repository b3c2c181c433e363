/*
 * Turns presses into delayed clicks, sweeps a light over a button and opens the chat link. In
 * CustomMenuButton the pointer handlers record where and how long the press was, Update eases the
 * scale towards _newSize, and Click raises the event after the squash. PlayButtonLight alternates
 * between moving in Update and waiting in Pause.
 */
#include "ui/menu/MenuButtons.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace MainMenu {

// CustomMenuButton.

void CustomMenuButton::Start() { _newSize = _mainSize; }

// Puts the scale back at once, so a button hidden in mid-squash does not reappear shrunken.
void CustomMenuButton::OnEnable() {
    if (_mainSize == engine::Vector3::zero) return;
    _newSize = _mainSize;
    transform().SetLocalScale(_mainSize);
}

void CustomMenuButton::OnPointerDown(engine::ui::PointerEventData& data) {
    _onClick = true;
    _time = 0.0f;
    _startPos = data.position;
}

void CustomMenuButton::OnPointerUp(engine::ui::PointerEventData& data) {
    _onClick = false;
    _endPos = data.position;
    // Both positions and the limit are screen pixels.
    const float d = engine::Vector2::Distance(_startPos, _endPos);
    if (d <= MinDistancePixelsToEvent && _time < MaxTimeForCheckEvent) StartCoroutine(Click());
}

void CustomMenuButton::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (_onClick) _time += dt;
    // In this mode the target is rewritten each frame from the held state, so the sizes set in
    // Click matter only when DoAnimationOnInvoke is on.
    if (!DoAnimationOnInvoke) _newSize = _onClick ? _mainSize * 0.9f : _mainSize;
    transform().SetLocalScale(engine::Vector3::Lerp(transform().localScale(), _newSize, dt * 15.0f));
}

engine::Task CustomMenuButton::Click() {
    if (DoAnimationOnInvoke) _newSize = _mainSize * 0.9f;
    co_await engine::WaitForSeconds(0.075f);
    _newSize = _mainSize;
    co_await engine::WaitForSeconds(0.075f);
    OnClick.Invoke();
}

// PlayButtonLight.

void PlayButtonLight::Start() { CurPos = StartPos; }

void PlayButtonLight::Update() {
    if (_moving) CurPos -= engine::Time::deltaTime() * Speed;
    if (CurPos <= EndPos) StartCoroutine(Pause());
    if (Light) Light->SetAnchoredPosition(engine::Vector2(CurPos, Light->anchoredPosition().y));
}

engine::Task PlayButtonLight::Pause() {
    // The jump back comes before the wait, so the light rests at StartPos during the pause.
    if (CurPos < EndPos) CurPos = StartPos;
    _moving = false;
    co_await engine::WaitForSeconds(TimeForWait);
    _moving = true;
}

// SocialButton.

std::string SocialButton::InviteLink() { return engine::Settings::GetString(InviteLinkKey, DefaultInviteLink); }

// The setting is read at each call, so a newly stored link works without a restart.
void SocialButton::OpenDiscord() { engine::Application::OpenURL(InviteLink()); }

}  // namespace MainMenu
