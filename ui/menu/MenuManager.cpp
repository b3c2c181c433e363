/*
 * Connects the find-match menu to the network events and simulates the figures of the search
 * panel. A button press only sends a request; the buttons change when the network manager reports
 * the start, the cancelling or the result of the search. A successful runtime connection starts
 * LoadLevel, which brings in the battle scene and then removes the menu. The search panel is
 * independent of this and runs two endless counters while it is enabled.
 */
#include "ui/menu/MenuManager.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/ui/RichTextMarkup.h"
#include "network/NetworkEventManager.h"

namespace MainMenu {

namespace {
using GameSparks::NetworkFramework::Managers::NetworkEventManager;

// One hook both starts and cancels a search, told apart by the flag. While it is not available a
// press does nothing.
void FindMatch(bool isCancel) {
    OnlineHooks& online = OnlineHooks::Current();
    if (online.FindMatch.Available()) online.FindMatch(MenuManager::BattleShortCode, isCancel);
}
}  // namespace

void MenuManager::Awake() {
    if (_findMatchBtn) _findMatchBtn->onClick.AddListener(*this, [] { FindMatch(false); });
    if (_cancelMatchBtn) _cancelMatchBtn->onClick.AddListener(*this, [] { FindMatch(true); });
    // Subscribed once, here: the manager has to exist by now, or the menu hears none of these
    // events.
    if (NetworkEventManager* events = NetworkEventManager::Instance()) {
        _onStart = events->OnStartSearchMatch.Subscribe(*this, [this] { ShowButtons(false, true); });
        _onCancel = events->OnCancelSearchMatch.Subscribe(*this, [this] { ShowButtons(true, false); });
        _onFound = events->OnMatchFound.Subscribe(
            *this, [this](const backend::MatchFoundMessage&) { ShowButtons(false, false); });
        _onNotFound = events->OnMatchNotFound.Subscribe(
            *this, [this](const backend::MatchNotFoundMessage&) { ShowButtons(true, false); });
        _onConnected = events->OnRuntimeConnected.Subscribe(*this, [this](bool isSuccess) {
            if (isSuccess)
                StartCoroutine(LoadLevel());
            else if (_findMatchBtn)
                _findMatchBtn->gameObject().SetActive(true);
        });
    }
    WriteNickname();
    _account = OnlineHooks::Current().AccountData();
    // The name is written above from what is known already, and again whenever the account data
    // changes.
    if (_account) _onAccount = _account->OnDataUpdated().Subscribe(*this, [this] { WriteNickname(); });
}

// The handlers capture this menu, so they must be taken off sources that may live longer than it
// does.
void MenuManager::OnDestroy() {
    if (NetworkEventManager* events = NetworkEventManager::Instance()) {
        events->OnStartSearchMatch.Unsubscribe(_onStart);
        events->OnCancelSearchMatch.Unsubscribe(_onCancel);
        events->OnMatchFound.Unsubscribe(_onFound);
        events->OnMatchNotFound.Unsubscribe(_onNotFound);
        events->OnRuntimeConnected.Unsubscribe(_onConnected);
    }
    // The account cache outlives the menu.
    if (_account && _account == OnlineHooks::Current().AccountData()) _account->OnDataUpdated().Unsubscribe(_onAccount);
    _account = nullptr;
}

void MenuManager::ShowButtons(bool find, bool cancel) {
    if (_findMatchBtn) _findMatchBtn->gameObject().SetActive(find);
    if (_cancelMatchBtn) _cancelMatchBtn->gameObject().SetActive(cancel);
}

void MenuManager::WriteNickname() {
    if (!_nickname) return;
    OnlineHooksData::IAccountData* account = OnlineHooks::Current().AccountData();
    if (!account) return;
    const OnlineHooksData::AccountSnapshot info = account->Snapshot();
    // The name is player text shown in a rich text label, so its markup is escaped. Name Ann with
    // tag 42 reads Ann#42.
    _nickname->SetText(engine::ui::EscapeRichText(info.DisplayName) + "#" + std::to_string(info.Tag));
}

engine::Task MenuManager::LoadLevel() {
    engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::High);
    co_await engine::WaitForSeconds(1.0f);
    if (_loadingSlider) _loadingSlider->gameObject().SetActive(true);
    _sceneAo = engine::Engine::Current().LoadSceneAsync(SceneName);
    if (!_sceneAo) co_return;
    // Activation is held back so that the slider can be filled first. The loop therefore takes a
    // progress of 0.9, not isDone, as the sign to let the scene in.
    _sceneAo->SetAllowSceneActivation(false);
    while (!_sceneAo->isDone()) {
        if (_loadingSlider) _loadingSlider->SetValue(_sceneAo->progress());
        if (_sceneAo->progress() >= 0.9f) {
            if (_loadingSlider) _loadingSlider->SetValue(1.0f);
            _sceneAo->SetAllowSceneActivation(true);
        }
        co_await engine::NextFrame();
    }
    co_await engine::WaitForSeconds(1.0f);
    // The priority was raised only for this load and is put back before the menu destroys its own
    // object.
    engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::Normal);
    engine::Object::Destroy(&gameObject());
}

// The search panel.

int SearchbattleInfoController::NextCount(int count) {
    // The upper bound of the whole-number Range is excluded. From 31 the count reaches 32 or 33
    // and falls back to between 27 and 31, so a count that starts below 32 stays below it.
    count += engine::Random::Range(1, 3);
    if (count >= MaxPlayers) count -= engine::Random::Range(2, 6);
    return count;
}

// Each opening of the panel starts again from zero seconds and a new random player count.
void SearchbattleInfoController::OnEnable() {
    StartCoroutine(CountSeconds());
    StartCoroutine(CountPlayers());
}

// Neither loop ends by itself; stopping them here keeps a reopened panel to one pair of counters.
void SearchbattleInfoController::OnDisable() { StopAllCoroutines(); }

engine::Task SearchbattleInfoController::CountSeconds() {
    if (Timer) Timer->SetText("0sec.");
    int n = 0;
    while (true) {
        if (Timer) Timer->SetText(std::to_string(n) + "sec.");
        ++n;
        // Real time, so the counter does not depend on the game's time scale. It counts finished
        // waits and reads no clock, so it can fall slightly behind.
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

engine::Task SearchbattleInfoController::CountPlayers() {
    // Starts at 2 to 15, but NextCount runs before the first display, so the first figure shown is
    // 3 to 17.
    int count = engine::Random::Range(2, 16);
    while (true) {
        count = NextCount(count);
        if (PlayersCount) PlayersCount->SetText(std::to_string(count) + "/" + std::to_string(MaxPlayers));
        co_await engine::WaitForSecondsRealtime(engine::Random::Range(0.2f, 2.0f));
    }
}

}  // namespace MainMenu
