/*
 * Runs three end-of-match panels: a rank notice, a look at the killer and the final results. The
 * first two close through PressClose, which presses a button whose animation end raises _isFinish,
 * or raises the flag directly when there is no button. The results panel works out the experience
 * gained, saves whether the rank changed, posts the statistics and animates the experience bar
 * over several frames. Its close button leaves the match for the menu. References to widgets and
 * units are looked up at each use, and a missing one is skipped.
 */
#include "ui/endgame/EndScreens.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "foundation/SaveManager.h"
#include "match/LoadingManager.h"
#include "match/LootManager.h"
#include "network/NetworkManager.h"
#include "presentation/LevelCameraController.h"
#include "ui/endgame/ExpConverter.h"
#include "ui/endgame/NetworkSettings.h"
#include "ui/hooks/OnlineHooks.h"
#include "units/combat/HealthBase.h"
#include "engine/ui/RichTextMarkup.h"
#include "units/kinds/UnitBase.h"

using GameSparks::NetworkFramework::Managers::NetworkManager;
using GameSparks::NetworkFramework::Project::Scripts::Expand::SaveManager;

namespace {

void Write(const engine::Ref<TextLabel>& label, const std::string& value) {
    if (TextLabel* text = label.Get()) text->SetText(value);
}

void Fill(const engine::Ref<engine::ui::Image>& image, float amount) {
    if (engine::ui::Image* i = image.Get()) i->SetFillAmount(amount);
}

// The screen's close press; a screen placed without its button closes at once.
void PressClose(const engine::Ref<MainMenu::AnimateButton>& button, bool& isFinish) {
    if (MainMenu::AnimateButton* b = button.Get())
        b->Press();
    else
        isFinish = true;
}

// Null covers both a unit that is gone and one whose health is not a HealthBase, so callers need a
// single test.
const HealthBase* HealthOf(const engine::Ref<UnitBase>& unit) {
    const UnitBase* u = unit.Get();
    return u ? dynamic_cast<const HealthBase*>(u->Health()) : nullptr;
}

// The experience of the cached statistics record; none without the account cache.
int CachedExperience() {
    const OnlineHooksData::IAccountData* account = OnlineHooks::Current().AccountData();
    return account ? account->Snapshot().Experience : 0;
}

// A maximum of zero or less gives an empty bar instead of a division by zero.
float Fraction(float value, float max) { return max > 0.0f ? value / max : 0.0f; }

}  // namespace

// ---------------------------------------------------------------- PostScreen

void PostScreen::Show(int rank) {
    gameObject().SetActive(true);
    Write(RankText, "Rank #" + std::to_string(rank));
    // The press only starts the animation; the flag waits for its end, so the screen stays up
    // while the button plays.
    if (MainMenu::AnimateButton* button = CloseButton.Get())
        button->OnAnimationEnd.AddListener(*this, [this] { _isFinish = true; });
    StartCoroutine(PressLater());
}

engine::Task PostScreen::PressLater() {
    // Real time, so a changed time scale does not stretch the five seconds.
    co_await engine::WaitForSecondsRealtime(5.0f);
    PressClose(CloseButton, _isFinish);
}

// ---------------------------------------------------------------- Observation

void Observation::Show(UnitBase* killer) {
    gameObject().SetActive(true);
    // Without a killer the camera's target is cleared rather than left on an earlier object.
    if (LevelCameraController* camera = LevelCameraController::Instance())
        camera->ForDebug = killer ? &killer->gameObject() : nullptr;
    // A player's name is the player's own text, never markup.
    if (killer) Write(Name, engine::ui::EscapeRichText(killer->PlayerName));
    // Made-up figures, not the killer's own; the rank stays within the ranks that exist.
    Write(Rank, std::to_string(engine::Random::Range(1, ExpConverter::RankCount + 1)));
    // The upper bound is exclusive, which is also why the rank above adds 1: kills run from 10 to
    // 499 and wins from 5 to 99.
    Write(TotalKills, std::to_string(engine::Random::Range(10, 500)));
    Write(TotalWins, std::to_string(engine::Random::Range(5, 100)));
    if (MainMenu::AnimateButton* button = CloseButton.Get()) {
        // The bars' coroutine loops by itself, so closing by hand has to stop it; otherwise it
        // would go on pressing the button until its own end.
        button->OnAnimationEnd.AddListener(*this, [this] {
            _isFinish = true;
            StopCoroutine(_updateSliders);
            _updateSliders = {};
        });
    }
    _updateSliders = StartCoroutine(UpdateSliders(engine::Ref<UnitBase>(killer)));
}

engine::Task Observation::UpdateSliders(engine::Ref<UnitBase> killer) {
    float timer = 0.0f;
    for (;;) {
        const HealthBase* health = HealthOf(killer);
        // Death is tested before the bars are drawn: it presses close once and ends the loop,
        // leaving the bars at their last values.
        if (health && health->IsDead) {
            PressClose(CloseButton, _isFinish);
            co_return;
        }
        // Unreadable health counts as 0, which also meets the near-empty test below and so asks
        // for the close.
        const float healthFraction = health ? Fraction(health->CurrentHealth(), health->MaxHealth()) : 0.0f;
        const float armourFraction = health ? Fraction(health->CurrentArmor(), health->MaxArmor()) : 0.0f;
        Fill(HealthSlider, healthFraction);
        Fill(ArmourSlider, armourFraction);
        // Each press restarts the button's animation, so while this holds the screen closes
        // by the killer's death or the time limit.
        if (std::abs(healthFraction) < 0.01f) PressClose(CloseButton, _isFinish);
        timer += engine::Time::deltaTime();
        if (timer >= 5.0f) {
            PressClose(CloseButton, _isFinish);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// ---------------------------------------------------------------- AfterMatch

int AfterMatch::ExpGained(int kills, int place) {
    // The thresholds must stay in descending order, since the first match wins. With 3 kills,
    // place 5 gives 3 + 15 = 18, while first place gives a flat 50 whatever the kills.
    if (place >= 20) return kills + 5;
    if (place >= 10) return kills + 10;
    if (place >= 5) return kills + 15;
    if (place >= 2) return kills + 20;
    return 50;
}

backend::EventRequest AfterMatch::MatchPostDataRequest(int kills, int place, int lootPickUps, int gunPickUps,
                                                       int vehiclePickUps, bool isWinner) {
    backend::EventRequest request("MatchPostDataRequest");
    // The place travels under the key "usersLeft", so with 4 units left the value sent is 5.
    request.SetInt("kills", kills)
        .SetInt("usersLeft", place)
        .SetInt("lootPickUps", lootPickUps)
        .SetInt("gunsPickUps", gunPickUps)
        .SetInt("vehiclePickUps", vehiclePickUps)
        .SetInt("isWinner", isWinner ? 1 : 0);
    return request;
}

void AfterMatch::Show(int kills, int usersLeft, bool isWinner, int rank) {
    gameObject().SetActive(true);
    Write(Header, "#" + std::to_string(rank));
    Write(Kills, std::to_string(kills));

    // The player's own place comes right after those still standing: none left means place 1.
    const int place = usersLeft + 1;
    const int gained = ExpGained(kills, place);
    Write(Exp, std::to_string(gained));
    // Taken before the statistics are posted, because the answer can replace the cached record
    // these totals start from.
    _prevXp = CachedExperience();
    _currentXp = _prevXp + gained;
    // Reads the cached experience again as the old value, so it too has to come before the post.
    CheckLvlUp(_currentXp);
    PostStatistics(kills, place, isWinner);

    if (ExpSlider) StartCoroutine(MoveSlider());

    if (NetworkManager::Instance() && LoadingManager::Instance()) {
        if (MainMenu::AnimateButton* button = CloseButton.Get()) {
            button->OnAnimationEnd.AddListener(*this, [this] {
                // A second press while the menu loads leaves nothing more to do.
                if (_leaving) return;
                // Both managers are looked up again at the press, as they may have gone since
                // Show. _leaving is set only once both are found, so a press that fails here can
                // be repeated.
                NetworkManager* manager = NetworkManager::Instance();
                LoadingManager* loader = LoadingManager::Instance();
                if (!manager || !loader) return;
                _leaving = true;
                manager->Disconnect();
                loader->AsyncLoad(LoadingManager::SceneType::Menu);
            });
        }
    }
}

void AfterMatch::CheckLvlUp(int currentExp) {
    SaveManager::Save(
        NetworkSettings{ExpConverter::GetRank(CachedExperience()) != ExpConverter::GetRank(currentExp)});
}

void AfterMatch::PostStatistics(int kills, int place, bool isWinner) {
    OnlineHooks& online = OnlineHooks::Current();
    if (!online.SendEventRequest) return;
    // Without a loot manager the three pick-up counts go out as zeros.
    int loot = 0, guns = 0, vehicles = 0;
    if (const LootManager* manager = LootManager::Instance()) {
        loot = manager->PlayerPickUpLoot;
        guns = manager->PlayerPickUpGuns;
        vehicles = manager->PlayerPickUpVehicle;
    }
    // The answer may come after the menu has loaded: it only updates the cached record.
    online.SendEventRequest(MatchPostDataRequest(kills, place, loot, guns, vehicles, isWinner),
                            [](const backend::Answer& answer) {
                                std::optional<backend::DataObject> statistics =
                                    answer.ScriptData().GetObject("statistics");
                                // An answer without statistics leaves the cached record as it was.
                                if (!statistics) return;
                                OnlineHooks& hooks = OnlineHooks::Current();
                                if (hooks.StoreStatistics) hooks.StoreStatistics(*statistics);
                            });
}

engine::Task AfterMatch::StepTowards(float target) {
    engine::ui::Image* slider = ExpSlider.Get();
    // A lerp by a factor below 1 only nears its target: the last thousandth is one step.
    while (slider && slider->fillAmount() < target - 0.001f) {
        // Each frame covers a share of the remaining gap: from 0.2 towards 0.8 with a factor of
        // 0.1, the bar moves to 0.26.
        slider->SetFillAmount(
            engine::Mathf::Lerp(slider->fillAmount(), target, engine::Time::deltaTime() * SliderSpeed));
        co_await engine::NextFrame();
        // The image may be destroyed during the wait, so the pointer is fetched anew before the
        // loop touches it.
        slider = ExpSlider.Get();
    }
    // The max keeps the bar from moving backwards when it already stands above the target.
    if (slider) slider->SetFillAmount(std::max(slider->fillAmount(), target));
}

engine::Task AfterMatch::MoveSlider() {
    const float target = ExpConverter::GetAlpha(_currentXp);
    Fill(ExpSlider, ExpConverter::GetAlpha(_prevXp));
    if (ExpConverter::GetRank(_prevXp) == ExpConverter::GetRank(_currentXp)) {
        co_await StepTowards(target);
        co_return;
    }
    // A new rank fills the bar to the end, empties it and climbs again: from 0.9 to 1, then from 0
    // to 0.2. Gaining several ranks still shows one such lap.
    co_await StepTowards(1.0f);
    Fill(ExpSlider, 0.0f);
    co_await StepTowards(target);
}
