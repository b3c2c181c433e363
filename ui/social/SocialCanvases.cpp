/*
 * Connects menu buttons to the match search and to the social canvas by way of listeners
 * registered in each Awake. A click on find or cancel only sends a request through OnlineHooks;
 * the buttons and the search flag change when NetworkEventManager raises the matching event, so
 * the screen follows the framework and not the click. Two events lead on to the battle scene: a
 * relay connection, and a "not found" during a running search. The canvas switch and the tabs work
 * locally, by activating one root object and deactivating the others.
 */
#include "ui/social/SocialCanvases.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "foundation/SaveManager.h"
#include "match/LoadingManager.h"
#include "network/NetworkEventManager.h"
#include "ui/endgame/ExpConverter.h"
#include "ui/endgame/NetworkSettings.h"
#include "ui/hooks/OnlineHooks.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Project::Scripts::Expand::SaveManager;

namespace {

// Sends the same battle short code for both directions; isCancel alone tells a start from a
// cancel. Without a hub the request is only logged, and _searching stays as it was.
void FindMatch(bool isCancel) {
    OnlineHooks& online = OnlineHooks::Current();
    if (online.FindMatch.Available()) {
        online.FindMatch(MainCanvasController::BattleShortCode, isCancel);
    } else {
        engine::Log::Error("MainCanvas: no backend hub to search a match with");
    }
}

// With no account data the experience counts as 0, so OfferShare can still compute a rank.
int CachedExperience() {
    OnlineHooksData::IAccountData* account = OnlineHooks::Current().AccountData();
    return account ? account->Snapshot().Experience : 0;
}

}  // namespace

void MainCanvasController::Awake() {
    Show(_findMatchBtn.Get(), true);
    Show(_cancelMatchBtn.Get(), false);
    // The request waits for the end of the button's animation, not for the press itself.
    if (_findMatchBtn) _findMatchBtn->OnAnimationEnd.AddListener(*this, [] { FindMatch(false); });
    if (_cancelMatchBtn) _cancelMatchBtn->OnAnimationEnd.AddListener(*this, [] { FindMatch(true); });

    if (NetworkEventManager* events = NetworkEventManager::Instance()) {
        // A found match hides both buttons, since there is nothing left to start or cancel, but
        // does not load the scene yet: that waits for OnRuntimeConnected. Clearing _searching here
        // makes a later "not found" fall into the early return below.
        _onFound = events->OnMatchFound.Subscribe(*this, [this](const backend::MatchFoundMessage&) {
            _searching = false;
            Show(_findMatchBtn.Get(), false);
            Show(_cancelMatchBtn.Get(), false);
            if (_searchBattleInfo) _searchBattleInfo->SetActive(false);
        });
        _onNotFound = events->OnMatchNotFound.Subscribe(*this, [this](const backend::MatchNotFoundMessage&) {
            // A late answer to a search the player cancelled (or one already found) starts nothing.
            if (!_searching) {
                engine::Log::Info("MainCanvas: match not found for a search no longer running");
                return;
            }
            _searching = false;
            ShowIdle();
            LoadBattle();
        });
        // The only place that sets _searching. It must happen before a "not found" arrives, or
        // that answer is dropped and no battle loads.
        _onStart = events->OnStartSearchMatch.Subscribe(*this, [this] {
            _searching = true;
            Show(_findMatchBtn.Get(), false);
            Show(_cancelMatchBtn.Get(), true);
            if (_searchBattleInfo) _searchBattleInfo->SetActive(true);
        });
        _onCancel = events->OnCancelSearchMatch.Subscribe(*this, [this] {
            _searching = false;
            ShowIdle();
        });
        _onConnected = events->OnRuntimeConnected.Subscribe(*this, [this](bool connected) {
            if (connected)
                LoadBattle();
            else
                Show(_findMatchBtn.Get(), true);
        });
    }
    OfferShare();
}

void MainCanvasController::OnDestroy() {
    // The manager may be absent at teardown just as in Awake, in which case there is nothing to
    // unsubscribe from.
    if (NetworkEventManager* events = NetworkEventManager::Instance()) {
        events->OnMatchFound.Unsubscribe(_onFound);
        events->OnMatchNotFound.Unsubscribe(_onNotFound);
        events->OnStartSearchMatch.Unsubscribe(_onStart);
        events->OnCancelSearchMatch.Unsubscribe(_onCancel);
        events->OnRuntimeConnected.Unsubscribe(_onConnected);
    }
}

void MainCanvasController::Show(engine::Component* widget, bool show) {
    if (widget) widget->gameObject().SetActive(show);
}

void MainCanvasController::ShowIdle() {
    Show(_findMatchBtn.Get(), true);
    Show(_cancelMatchBtn.Get(), false);
    if (_searchBattleInfo) _searchBattleInfo->SetActive(false);
}

void MainCanvasController::LoadBattle() {
    if (LoadingManager* loader = LoadingManager::Instance()) {
        loader->AsyncLoad(LoadingManager::SceneType::Battle);
    } else {
        engine::Log::Error("MainCanvas: no scene loader");
    }
}

// Offers the popup at even ranks above zero while the saved level-up flag is set. At rank 4 with
// the flag set it shows; at rank 3 the method returns before clearing the flag, so the flag stays
// saved and a later call at rank 4 can still use it. Rank 0 needs its own test because 0 % 2 is 0.
void MainCanvasController::OfferShare() {
    std::optional<NetworkSettings> saved = SaveManager::Restore<NetworkSettings>();
    const int rank = ExpConverter::GetRank(CachedExperience());
    if (!saved || !saved->IsLvlUp || rank % 2 != 0 || rank == 0) return;
    // The cleared flag is saved before anything is shown, so the next creation of this menu does
    // not repeat the offer for the same rank-up.
    saved->IsLvlUp = false;
    SaveManager::Save(*saved);
    if (_inviteFriendsPopup) _inviteFriendsPopup->gameObject().SetActive(true);
    OnlineHooks& online = OnlineHooks::Current();
    if (online.EventShareShow.Available()) online.EventShareShow();
}

// Canvas switch.

void MainMenuCanvasManager::Awake() {
    if (StartMatch) StartMatch->onClick.AddListener(*this, [] {});
    if (SocialOpen) SocialOpen->onClick.AddListener(*this, [this] { ShowSocial(true); });
    if (SocialClose) SocialClose->onClick.AddListener(*this, [this] { ShowSocial(false); });
}

void MainMenuCanvasManager::Update() {
    // Escape counts only while the social canvas is really visible, parents included; elsewhere
    // the key is left alone.
    if (!SocialCanvasRoot || !SocialCanvasRoot->gameObject().activeInHierarchy()) return;
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (SocialClose)
        SocialClose->Press();
    else
        ShowSocial(false);
}

void MainMenuCanvasManager::ShowSocial(bool social) {
    if (SocialCanvasRoot) SocialCanvasRoot->gameObject().SetActive(social);
    if (MainCanvasRoot) MainCanvasRoot->gameObject().SetActive(!social);
}

// Tabs.

SocialCanvasController::TabButton::TabButton(const engine::Object& owner, engine::ui::Button& button,
                                             std::function<void()> onClick)
    : _image(button.gameObject().GetComponent<engine::ui::Image>()),
      _text(button.gameObject().GetComponentInChildren<engine::ui::TextBase>(true)) {
    // The listener keeps a raw pointer to this TabButton, so the object must stay at its address
    // while the owner lives; the controller ensures this by holding each tab in a unique_ptr. The
    // onClick callback runs first and turns the other tabs off, then this tab takes the active
    // look.
    button.onClick.AddListener(owner, [this, onClick = std::move(onClick)] {
        if (onClick) onClick();
        Look(true);
    });
}

void SocialCanvasController::TabButton::Disable() { Look(false); }

void SocialCanvasController::TabButton::Look(bool active) {
    if (engine::ui::TextBase* text = _text.Get()) text->SetColor(active ? engine::Color::black : engine::Color::white);
    if (engine::ui::Image* image = _image.Get()) {
        engine::Color color = image->color();
        color.a = active ? 1.0f : 0.0f;
        image->SetColor(color);
    }
}

// Each callback looks up its sibling tabs at click time, not at creation, so the first tab can
// refer to ones made after it. The null tests cover a tab whose button is not set in the scene. No
// tab is selected here: looks and roots stay as the scene has them until the first click.
void SocialCanvasController::Awake() {
    if (TeamBtn)
        _teamBtn = std::make_unique<TabButton>(*this, *TeamBtn, [this] {
            if (_friendsBtn) _friendsBtn->Disable();
            if (_invitesBtn) _invitesBtn->Disable();
            ShowRoots(true, false, false);
        });
    if (FriendsBtn)
        _friendsBtn = std::make_unique<TabButton>(*this, *FriendsBtn, [this] {
            if (_teamBtn) _teamBtn->Disable();
            if (_invitesBtn) _invitesBtn->Disable();
            ShowRoots(false, true, false);
        });
    if (InvitesBtn)
        _invitesBtn = std::make_unique<TabButton>(*this, *InvitesBtn, [this] {
            if (_teamBtn) _teamBtn->Disable();
            if (_friendsBtn) _friendsBtn->Disable();
            ShowRoots(false, false, true);
        });
}

// The callers pass exactly one true, so a click on the friends tab gives (false, true, false) and
// leaves only the friends root active. A root that is not set is skipped.
void SocialCanvasController::ShowRoots(bool team, bool friends, bool invites) {
    if (TeamRootObject) TeamRootObject->gameObject().SetActive(team);
    if (FriendsRootObject) FriendsRootObject->gameObject().SetActive(friends);
    if (InvitesRootObject) InvitesRootObject->gameObject().SetActive(invites);
}
