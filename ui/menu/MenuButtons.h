#pragma once
// The menus' own button behaviours (AnimateButton, the pop-and-shrink one, has its own file): a
// button that squashes while held and clicks only for a short tap; the light sweep
// across the play button; the chat invitation link; a click swallower; and an empty mover.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "ui/menu/AnimateButton.h"

namespace MainMenu {

// Shrinks while pressed; a release near the press point, before MaxTimeForCheckEvent, raises
// OnClick 0.15 s later after a brief squash.
class CustomMenuButton : public engine::Component,
                         public engine::ui::IPointerDownHandler,
                         public engine::ui::IPointerUpHandler {
public:
    engine::EventList<> OnClick;
    // Screen pixels between press and release beyond which the release is a drag.
    float MinDistancePixelsToEvent = 1.0f;
    // Seconds (unscaled) a press may last and still click.
    float MaxTimeForCheckEvent = 10.0f;
    // Squash only in the click animation, not while held.
    bool DoAnimationOnInvoke = false;

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Task Click();

    engine::Vector2 _startPos;
    engine::Vector2 _endPos;
    float _time = 0.0f;
    bool _onClick = false;
    engine::Vector3 _mainSize = engine::Vector3::one;
    engine::Vector3 _newSize{0.9f, 0.9f, 0.9f};
};

// A light sweeping from StartPos down to EndPos along x, then a pause of TimeForWait.
class PlayButtonLight : public engine::Component {
public:
    engine::Ref<engine::ui::RectTransform> Light;
    float StartPos = 0.0f;
    float EndPos = 0.0f;
    float CurPos = 0.0f;
    float Speed = 1.0f;
    float TimeForWait = 5.0f;

    bool moving() const { return _moving; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Task Pause();
    bool _moving = true;
};

// Opens the players' chat invitation link (a setting) in the browser.
class SocialButton : public engine::Component {
public:
    // The settings key of the link, and the link used while nothing is stored there.
    static constexpr const char* InviteLinkKey = "ChatInviteLink";
    static constexpr const char* DefaultInviteLink = "https://chat.quorvex.example/invite";

    static std::string InviteLink();
    void OpenDiscord();
};

// Takes pointer clicks on its object so they go no further.
class OverloadRaycastUI : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    void OnPointerClick(engine::ui::PointerEventData&) override {}
};

// Has no behaviour.
class ButtonLightMover : public engine::Component {};

}  // namespace MainMenu
