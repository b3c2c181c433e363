/*
 * Shows the match's waiting and result panels, using coroutines that write a label and then wait.
 * The countdowns are tasks that last as long as their count. The rank and killer screens start
 * their own coroutine from Show, which ends in Close and so raises the flag that IsFinish reports.
 * Labels are optional: a missing one loses its text but leaves the timing unchanged.
 */
#include "match/StandInScreens.h"

#include <string>

#include "engine/core/Time.h"
#include "match/LoadingManager.h"
#include "network/NetworkManager.h"
#include "units/combat/HealthBase.h"
#include "units/kinds/UnitBase.h"

using GameSparks::NetworkFramework::Managers::NetworkManager;

namespace {

void Show(const engine::Ref<TextLabel>& label, bool shown) {
    if (TextLabel* text = label.Get()) text->gameObject().SetActive(shown);
}

void Write(const engine::Ref<TextLabel>& label, const std::string& value) {
    if (TextLabel* text = label.Get()) text->SetText(value);
}

// Whole seconds as the default number format writes them.
std::string Seconds(float time) { return std::to_string(static_cast<int>(time)); }

}  // namespace

void BattlePrepareStandIn::Awake() {
    Show(BigTimer, false);
    Show(WaitingForPlayers, false);
    Show(ReadyForBattle, false);
}

engine::Task BattlePrepareStandIn::WaitPlayersTimer(float time) {
    Show(WaitingForPlayers, true);
    // A time of 3 gives 3, 2, 1, 0 and so lasts four seconds; a negative time ends at once with
    // the label left on.
    while (time >= 0.0f) {
        Write(WaitingForPlayers, "Waitning for players... " + Seconds(time));
        time -= 1.0f;
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

engine::Task BattlePrepareStandIn::ReadyForBattleTimer(float time) {
    Show(WaitingForPlayers, false);
    Show(ReadyForBattle, true);
    Show(BigTimer, true);
    while (time >= 0.0f) {
        Write(BigTimer, Seconds(time));
        time -= 1.0f;
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

void PostScreenStandIn::Show(int rank) {
    gameObject().SetActive(true);
    Write(RankText, "Rank #" + std::to_string(rank));
    StartCoroutine(CloseLater());
}

engine::Task PostScreenStandIn::CloseLater() {
    co_await engine::WaitForSecondsRealtime(5.0f);
    Close();
}

void ObservationStandIn::Show(UnitBase* killer) {
    gameObject().SetActive(true);
    if (killer) Write(Name, killer->PlayerName);
    StartCoroutine(Watch(engine::Ref<UnitBase>(killer)));
}

engine::Task ObservationStandIn::Watch(engine::Ref<UnitBase> killer) {
    float timer = 0.0f;
    for (;;) {
        // Looked up again each frame, because the killer can go away meanwhile; without a
        // HealthBase to ask, the timer alone closes the screen.
        const HealthBase* health = killer ? dynamic_cast<const HealthBase*>(killer->Health()) : nullptr;
        if (health && health->IsDead) {
            Close();
            co_return;
        }
        timer += engine::Time::deltaTime();
        if (timer >= 5.0f) {
            Close();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void AfterMatchStandIn::Show(int kills, int, bool, int rank) {
    gameObject().SetActive(true);
    _shown = true;
    Write(Header, "#" + std::to_string(rank));
    Write(Kills, std::to_string(kills));
}

void AfterMatchStandIn::Close() {
    NetworkManager* manager = NetworkManager::Instance();
    LoadingManager* loader = LoadingManager::Instance();
    // Both are needed before anything is dropped, so the session is not cut with no way to load
    // the menu.
    if (!manager || !loader) return;
    manager->Disconnect();
    loader->AsyncLoad(LoadingManager::SceneType::Menu);
}
