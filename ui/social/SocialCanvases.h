#pragma once
// The main menu's match search and its social canvas. MainCanvasController starts and cancels
// the search, mirrors its state from the framework's events and loads the match scene: online
// once the relay has connected, offline when the backend found no match; at its creation it
// offers the invite-friends popup after a rank-up. MainMenuCanvasManager swaps the main and
// social canvases; SocialCanvasController runs the social canvas's three tabs.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/menu/AnimateButton.h"
#include "ui/menu/UITweens.h"

class MainCanvasController : public engine::Component {
public:
    static constexpr const char* BattleShortCode = "QuorvexClassic";

    engine::Ref<MainMenu::AnimateButton> _findMatchBtn;
    engine::Ref<MainMenu::AnimateButton> _cancelMatchBtn;
    engine::Ref<engine::GameObject> _searchBattleInfo;
    engine::Ref<MainMenu::EventUIScaleAnimation> _inviteFriendsPopup;
    // An invite to the outside chat group; scene data only.
    engine::Ref<MainMenu::AnimateButton> _discordInviteButton;

    // Whether a search this menu started is running (a "not found" counts only then).
    bool Searching() const { return _searching; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Show(engine::Component* widget, bool show);
    void ShowIdle();
    void LoadBattle();
    void OfferShare();

    bool _searching = false;
    engine::SubscriptionId _onFound = 0, _onNotFound = 0, _onStart = 0, _onCancel = 0, _onConnected = 0;
};

class MainMenuCanvasManager : public engine::Component {
public:
    engine::Ref<engine::ui::Button> StartMatch;
    engine::Ref<engine::ui::Button> SocialOpen;
    engine::Ref<engine::ui::Button> SocialClose;
    engine::Ref<engine::ui::RectTransform> MainCanvasRoot;
    engine::Ref<engine::ui::RectTransform> SocialCanvasRoot;

    // Escape closes the social canvas as its back button does.
    void Update() override;

protected:
    void Awake() override;

private:
    void ShowSocial(bool social);
};

class SocialCanvasController : public engine::Component {
public:
    // A tab's button: active looks black text on an opaque image, inactive white text on a
    // transparent one; the image's red, green and blue stay.
    class TabButton {
    public:
        // The click acts while `owner` (the tab's controller) lives.
        TabButton(const engine::Object& owner, engine::ui::Button& button, std::function<void()> onClick);

        void Disable();

        engine::ui::Image* image() const { return _image.Get(); }
        engine::ui::TextBase* text() const { return _text.Get(); }

    private:
        void Look(bool active);

        engine::Ref<engine::ui::Image> _image;
        engine::Ref<engine::ui::TextBase> _text;
    };

    engine::Ref<engine::ui::Button> TeamBtn;
    engine::Ref<engine::ui::Button> FriendsBtn;
    engine::Ref<engine::ui::Button> InvitesBtn;
    engine::Ref<engine::ui::RectTransform> TeamRootObject;
    engine::Ref<engine::ui::RectTransform> FriendsRootObject;
    engine::Ref<engine::ui::RectTransform> InvitesRootObject;

    // Made at creation.
    TabButton* TeamTab() const { return _teamBtn.get(); }
    TabButton* FriendsTab() const { return _friendsBtn.get(); }
    TabButton* InvitesTab() const { return _invitesBtn.get(); }

protected:
    void Awake() override;

private:
    void ShowRoots(bool team, bool friends, bool invites);

    std::unique_ptr<TabButton> _teamBtn;
    std::unique_ptr<TabButton> _friendsBtn;
    std::unique_ptr<TabButton> _invitesBtn;
};
