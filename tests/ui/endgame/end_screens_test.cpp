// The end screens on the content's match scene: the rank screen's timed close, the killer
// camera's close rules and bars, the after-match experience, level-up flag, bar, statistics
// request and its answer, and the close button's animation.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "foundation/SaveManager.h"
#include "match/EndGameManager.h"
#include "match/LootManager.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "presentation/LevelCameraController.h"
#include "tests/match/flow/MatchFixture.h"
#include "ui/endgame/EndScreens.h"
#include "ui/endgame/GameWinLosePanel.h"
#include "ui/endgame/NetworkSettings.h"
#include "ui/hooks/OnlineHooks.h"
#include "ui/menu/AnimateButton.h"
#include "ui/menu/Localization.h"
#include "ui/menu/MenuButtons.h"

namespace {

using GameSparks::NetworkFramework::Project::Scripts::Expand::SaveManager;
using matchtest::kDt;
using matchtest::Unit;

// Hands the screens an account record the test fills in. Snapshot returns a copy, and the two
// setters do nothing, so the record stays as the test left it.
class FakeAccount : public OnlineHooksData::IAccountData {
public:
    OnlineHooksData::AccountSnapshot snapshot;
    engine::Event<> updated;
    OnlineHooksData::AccountSnapshot Snapshot() const override { return snapshot; }
    engine::Event<>& OnDataUpdated() override { return updated; }
    void SetCurrentSkinIndex(int) override {}
    void ForceUpdate() override {}
};

// One request as it was captured, with its callback kept: the test chooses when to answer, with
// what, and how often.
struct SentRequest {
    nlohmann::json attributes;
    std::string key;
    std::function<void(const backend::Answer&)> onAnswer;
};

// Adds a player, a bot and recording online hooks to the offline match. A test that wants the
// hooks calls OnlineWithExperience before it shows a screen; otherwise nothing is recorded in
// `sent` or `stored`.
class EndScreens : public matchtest::OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        LoadMatch();
        // A fatal failure here keeps the test body from running, so the tests use these three
        // screens without checking them again.
        ASSERT_TRUE(scene.post && scene.observation && scene.after);
        player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
        bot = scene.Spawn(content::CharacterBotUnitPath, engine::Vector3(5, 0, 0), UnitOwner::Bot);
        Step(2);
    }
    void TearDown() override {
        // The hooks hold this fixture's address, so they are emptied before it goes, and before
        // the base class takes the match down.
        OnlineHooks::Current().Account = nullptr;
        OnlineHooks::Current().SendEventRequest = nullptr;
        OnlineHooks::Current().StoreStatistics = nullptr;
        OfflineMatch::TearDown();
    }

    void OnlineWithExperience(int experience) {
        account.snapshot.Experience = experience;
        OnlineHooks& hooks = OnlineHooks::Current();
        hooks.Account = [this] { return static_cast<OnlineHooksData::IAccountData*>(&account); };
        hooks.SendEventRequest = [this](const backend::EventRequest& request,
                                        std::function<void(const backend::Answer&)> onAnswer) {
            // Nothing is answered here: the request stays open until a test calls its `onAnswer`.
            // The parts are kept as values because the request is only a reference passed in for
            // this call.
            sent.push_back({request.Attributes(), request.EventKey(), std::move(onAnswer)});
        };
        hooks.StoreStatistics = [this](const backend::DataObject& statistics) { stored.push_back(statistics.Json()); };
    }

    // Records the bar's fill each frame while `seconds` pass.
    std::vector<float> RecordBar(float seconds) {
        // Each sample is taken after a frame, so the first one already holds one frame of movement
        // and isn't the fill at the moment of Show. The frame count is rounded down.
        std::vector<float> fills;
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            Step();
            fills.push_back(scene.after->ExpSlider->fillAmount());
        }
        return fills;
    }

    // Three outcomes: nothing when no settings were saved, otherwise the saved true or false. A
    // test can thus tell a flag saved as false from one never saved.
    std::optional<bool> SavedLevelUp() {
        std::optional<NetworkSettings> saved = SaveManager::Restore<NetworkSettings>();
        return saved ? std::optional<bool>(saved->IsLvlUp) : std::nullopt;
    }

    FakeAccount account;
    std::vector<SentRequest> sent;
    std::vector<nlohmann::json> stored;
    Unit player, bot;
};

TEST_F(EndScreens, TheCloseButtonPopsLargerShrinksBackAndReportsTheEndOncePerFinishedAnimation) {
    MainMenu::AnimateButton* button = scene.post->CloseButton.Get();
    ASSERT_TRUE(button);
    scene.post->gameObject().SetActive(true);
    Step();
    auto* rect = button->GetComponent<engine::ui::RectTransform>();
    const engine::Vector2 rest = rect->sizeDelta();
    int ends = 0;
    button->OnAnimationEnd.AddListener([&] { ++ends; });

    // The press pops it 40 units larger each way and takes the first step back at once.
    engine::Vector2 top;
    InFrame([&] {
        button->Press();
        top = rect->sizeDelta();
    });
    // 1000 units a second along the diagonal.
    EXPECT_NEAR(top.x - rest.x, 40.0f - 1000.0f * kDt / std::sqrt(2.0f), 1e-3f);
    // The step back is split evenly over both axes, hence the division by the root of two. With a
    // frame of 1/60 s it would be 16.67 units along the diagonal, 11.79 on each axis, leaving
    // 28.21 of the 40.
    EXPECT_FLOAT_EQ(top.x - rest.x, top.y - rest.y);
    Step();
    EXPECT_LT(rect->sizeDelta().x, top.x);
    InFrame([&] {
        button->Press();
        // Equal to the first top, so the pop is measured from the resting size. Adding 40 to the
        // half-shrunk size would give a larger value, and repeated presses would make the button
        // grow.
        EXPECT_EQ(rect->sizeDelta(), top) << "a second press restarts from the top";
    });
    EXPECT_EQ(ends, 0);
    // The way back is 40 units on each axis, 56.57 along the diagonal, which takes about 0.06 s at
    // 1000 units a second; the rest is margin.
    StepSeconds(0.25f);
    // Compared exactly: the last step has to land on the resting size, neither past it nor just
    // short of it.
    EXPECT_EQ(rect->sizeDelta(), rest);
    EXPECT_EQ(ends, 1) << "the interrupted animation reports nothing";
}

TEST_F(EndScreens, TheRankScreenClosesFiveRealSecondsAfterItShowsEvenInSlowMotion) {
    engine::FindObjectOfType<SlowMoController>(true)->NewTime = 0.3f;
    engine::Time::SetTimeScale(0.3f);
    InFrame([&] { scene.post->Show(7); });
    EXPECT_EQ(scene.post->RankText->text(), "Rank #7");
    EXPECT_TRUE(scene.post->gameObject().activeSelf());
    // At a scale of 0.3 these 4.9 s are only 1.47 s of game time. A close counted in game time
    // would need about 16.7 real seconds and would still be open at the last check.
    StepSeconds(4.9f);
    EXPECT_FALSE(scene.post->IsFinish());
    // The button's pop runs in game time: a few slowed frames.
    StepSeconds(0.6f);
    // 5.5 s have passed. The 0.5 s after the limit leaves room for the pop, whose 0.06 s of game
    // time lasts about 0.19 s at this scale.
    EXPECT_TRUE(scene.post->IsFinish());
}

TEST_F(EndScreens, APressBeforeTheFiveSecondsClosesTheRankScreenAsSoonAsItsAnimationEnds) {
    InFrame([&] { scene.post->Show(2); });
    StepSeconds(1.0f);
    InFrame([&] { scene.post->CloseButton->Press(); });
    EXPECT_FALSE(scene.post->IsFinish()) << "not before the animation has ended";
    // Only 1.2 s have passed since Show by then, so it is the press that closes the screen and not
    // the five-second limit.
    StepSeconds(0.2f);
    EXPECT_TRUE(scene.post->IsFinish());
}

TEST_F(EndScreens, TheKillerScreenFollowsTheKillerAndTracksItsBars) {
    // The setters used below are reached through HealthBase, so the cast is checked before
    // anything is set.
    auto* health = dynamic_cast<HealthBase*>(bot.unit->Health());
    ASSERT_TRUE(health);
    InFrame([&] {
        health->SetCurrentHealth(health->MaxHealth() * 0.5f);
        health->SetCurrentArmor(health->MaxArmor() * 0.25f);
        scene.observation->Show(bot.unit);
    });
    LevelCameraController* camera = LevelCameraController::Instance();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->ForDebug.Get(), &bot.unit->gameObject());
    EXPECT_EQ(scene.observation->Name->text(), bot.unit->PlayerName);
    // The bars are compared after a frame has run, here and after the later change of health.
    Step();
    EXPECT_FLOAT_EQ(scene.observation->HealthSlider->fillAmount(), 0.5f);
    // Without any armour the quarter set above is a quarter of zero and there is no ratio to
    // compare.
    if (health->MaxArmor() > 0.0f) {
        EXPECT_FLOAT_EQ(scene.observation->ArmourSlider->fillAmount(), 0.25f);
    }
    // Changed after Show, so a screen that had only copied the values when it opened would still
    // read 0.5.
    InFrame([&] { health->SetCurrentHealth(health->MaxHealth() * 0.75f); });
    Step();
    EXPECT_FLOAT_EQ(scene.observation->HealthSlider->fillAmount(), 0.75f);
    // With the few frames already stepped this stays under five seconds. The next 0.7 s goes past
    // 5.2 s, enough for the limit and the short animation after it.
    StepSeconds(4.5f);
    EXPECT_FALSE(scene.observation->IsFinish());
    StepSeconds(0.7f);
    EXPECT_TRUE(scene.observation->IsFinish()) << "5 s of game time, then the close animation";
}

// A killer's name is shown as the player typed it: never read as markup that restyles the screen.
TEST_F(EndScreens, TheKillersNameIsShownAsTypedNeverAsMarkup) {
    bot.unit->PlayerName = "<size=200>X";
    InFrame([&] { scene.observation->Show(bot.unit); });
    TextLabel* name = scene.observation->Name.Get();
    ASSERT_TRUE(name);
    // Had the tag been read as markup, only the X would be left to see.
    EXPECT_EQ(name->visibleText(), "<size=200>X");
    // A tag that took effect would give its run a size of 200 instead of the label's own.
    for (const engine::ui::TextRun& run : name->runs()) EXPECT_FLOAT_EQ(run.style.size, name->fontSizeInUnits());
}

TEST_F(EndScreens, TheKillerScreensMadeUpRankIsOneOfTheRanksThatExist) {
    // The figures are drawn anew by each Show, so one pass would prove little; many repeats give a
    // value outside the range a chance to turn up.
    for (int i = 0; i < 300; ++i) {
        InFrame([&] { scene.observation->Show(bot.unit); });
        // Text that isn't a number makes stoi throw, which fails the test as well. The bounds
        // below are inclusive at both ends.
        const int rank = std::stoi(scene.observation->Rank->text());
        ASSERT_GE(rank, 1);
        ASSERT_LE(rank, 49);
        const int kills = std::stoi(scene.observation->TotalKills->text());
        ASSERT_GE(kills, 10);
        ASSERT_LE(kills, 499);
        const int wins = std::stoi(scene.observation->TotalWins->text());
        ASSERT_GE(wins, 5);
        ASSERT_LE(wins, 99);
    }
}

TEST_F(EndScreens, AKillerWhoDiesClosesTheScreenAtOnce) {
    InFrame([&] { scene.observation->Show(bot.unit); });
    Kill(bot, nullptr);
    // Far below the five-second limit, yet long enough for the close animation to end.
    StepSeconds(0.2f);
    EXPECT_TRUE(scene.observation->IsFinish());
}

TEST_F(EndScreens, AKillerWhoIsDestroyedLeavesTheScreenOpenUntilFiveSecondsHavePassed) {
    InFrame([&] {
        scene.observation->Show(bot.unit);
        // Destruction waits for the end of the frame, so Show still works with a living unit and
        // the screen loses it afterwards.
        engine::Object::Destroy(bot.root);
    });
    // Its bars read empty, and each empty read presses the button anew.
    StepSeconds(4.8f);
    // A press restarts the animation and an interrupted one reports no end. Pressed again every
    // frame, the button never finishes, so the screen stays open until the time limit.
    EXPECT_FALSE(scene.observation->IsFinish());
    EXPECT_EQ(scene.observation->HealthSlider->fillAmount(), 0.0f);
    StepSeconds(0.4f);
    EXPECT_TRUE(scene.observation->IsFinish());
}

TEST_F(EndScreens, ANewRankSavesTheFlagRunsTheBarToFullAndRestartsItTowardsTheNewRanksProgress) {
    OnlineWithExperience(120);
    if (LootManager* loot = LootManager::Instance()) {
        // Three different counts, so that two fields swapped in the request would show.
        loot->PlayerPickUpLoot = 7;
        loot->PlayerPickUpGuns = 2;
        loot->PlayerPickUpVehicle = 1;
    }
    // No kills, three enemies left, not the winner, fourth place. The two middle-sized numbers
    // differ so that the request can't pass with the wrong one.
    InFrame([&] { scene.after->Show(0, 3, false, 4); });
    EXPECT_EQ(scene.after->Header->text(), "#4");
    EXPECT_EQ(scene.after->Kills->text(), "0");
    EXPECT_EQ(scene.after->Exp->text(), "20");
    EXPECT_EQ(scene.after->PrevXp(), 120);
    EXPECT_EQ(scene.after->CurrentXp(), 140);
    EXPECT_EQ(SavedLevelUp(), std::optional<bool>(true));

    // Checked fatally because the lines below index the first request; it also shows that one Show
    // sends one request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, "MatchPostDataRequest");
    EXPECT_EQ(sent[0].attributes.at("usersLeft"), 4) << "the place, not the enemies left";
    EXPECT_EQ(sent[0].attributes.at("kills"), 0);
    EXPECT_EQ(sent[0].attributes.at("isWinner"), 0);
    if (LootManager::Instance()) {
        EXPECT_EQ(sent[0].attributes.at("lootPickUps"), 7);
        EXPECT_EQ(sent[0].attributes.at("gunsPickUps"), 2);
        EXPECT_EQ(sent[0].attributes.at("vehiclePickUps"), 1);
    }

    const std::vector<float> fills = RecordBar(6.0f);
    // Zero means no drop was found. The search starts at index 1, so a real drop is never zero and
    // the sample before it exists.
    std::size_t wrap = 0;
    for (std::size_t i = 1; i < fills.size(); ++i)
        if (fills[i] < fills[i - 1]) {
            wrap = i;
            break;
        }
    ASSERT_GT(wrap, 0u) << "the bar starts over for the new rank";
    EXPECT_GE(fills[wrap - 1], 0.999f) << "it ran to full first";
    // 120 experience is 80 points into a rank 89 wide, and the bar starts from there and not from
    // empty.
    EXPECT_GE(fills.front(), 80.0f / 89.0f);
    // Starts after the drop itself: from there on the bar may only rise, so it wraps once.
    for (std::size_t i = wrap + 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
    // The old rank ends 9 points above 120, at 129. The new total of 140 is therefore 11 points
    // into the next rank, which is 138 wide.
    EXPECT_FLOAT_EQ(fills.back(), 11.0f / 138.0f);

    // The answer comes whenever it comes; only one with statistics replaces the cached record.
    sent[0].onAnswer(backend::Answer::FromJson({{"errors", {{"error", "timeout"}}}}));
    EXPECT_TRUE(stored.empty());
    // The same callback is used a second time, so an error answer must not use it up.
    sent[0].onAnswer(backend::Answer::FromJson({{"scriptData", {{"statistics", {{"experience", 140}}}}}}));
    ASSERT_EQ(stored.size(), 1u);
    // What is stored is the inner statistics object, without the scriptData around it.
    EXPECT_EQ(stored[0].at("experience"), 140);
}

TEST_F(EndScreens, TheSameRankSavesNoFlagAndTheBarRisesOnce) {
    OnlineWithExperience(100);
    InFrame([&] { scene.after->Show(0, 3, false, 4); });
    // The flag is written as false and not left out, so an earlier true can't linger.
    EXPECT_EQ(SavedLevelUp(), std::optional<bool>(false));
    const std::vector<float> fills = RecordBar(6.0f);
    for (std::size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
    // 100 plus 20 gives 120, 80 points into the 89 of its rank: short of full, so the bar has no
    // reason to start over.
    EXPECT_FLOAT_EQ(fills.back(), 80.0f / 89.0f);
}

TEST_F(EndScreens, WithoutTheBackendNothingIsSentButTheExperienceAndTheFlagStillCount) {
    // Started without the backend hub, the scene plays on a manager of its own: take it away.
    engine::Object::Destroy(GameSparks::NetworkFramework::Managers::NetworkManager::Instance());
    // The destroyed manager goes at the end of a frame, so one has to pass before the screen is
    // shown.
    Step();
    InFrame([&] { scene.after->Show(2, 0, true, 1); });
    EXPECT_EQ(scene.after->Exp->text(), "50");
    EXPECT_EQ(scene.after->CurrentXp(), 50) << "no cached record: from none";
    // From zero to 50 passes 40, where the rank used in the two tests above begins, so this counts
    // as a new rank.
    EXPECT_EQ(SavedLevelUp(), std::optional<bool>(true));
    EXPECT_TRUE(sent.empty());
    InFrame([&] { scene.after->CloseButton->Press(); });
    StepSeconds(0.5f);
    EXPECT_EQ(eng.activeScene().name(), "MainLevelMap") << "without the replication manager the button does nothing";
}

TEST_F(EndScreens, TheAfterMatchCloseButtonDropsTheRelaySessionAndLoadsTheMenu) {
    engine::GameObject* hub = engine::GameObject::Create("GameSparksManager");
    hub->AddComponent<GameSparks::NetworkFramework::Managers::NetworkEventManager>();
    hub->AddComponent<GameSparks::NetworkFramework::Managers::NetworkManager>();
    // The close button leaves the match scene, and the hub has to outlast that change of scene.
    engine::Object::DontDestroyOnLoad(hub);
    Step();
    InFrame([&] { scene.after->Show(1, 5, false, 6); });
    EXPECT_FALSE(scene.after->IsFinish());
    InFrame([&] { scene.after->CloseButton->Press(); });
    // Covers the button's animation, after which the close takes effect, and the change of scene.
    StepSeconds(0.5f);
    EXPECT_EQ(eng.activeScene().name(), "MainMenu");
}

TEST_F(EndScreens, TheResultPanelSaysDefeatAfterThePlayersDeathAndAddsItsMenuButtonOnce) {
    engine::Resources::RegisterText("EndScreensTestTexts",
                                    R"({"items": [{"key": "lose", "value": "DEFEAT"}, {"key": "victory", "value": "VICTORY"}]})");
    engine::GameObject* panelObject = engine::GameObject::Create("GameWinLosePanel");
    // Kept inactive while its fields are wired, so that its first showing finds them set.
    panelObject->SetActive(false);
    auto* panel = panelObject->AddComponent<GameWinLosePanel>();
    auto label = [&](const char* name) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform().SetParent(&panelObject->transform(), false);
        auto* text = o->AddComponent<TextLabel>();
        // A known text, so a label the panel left alone can be told from one it wrote.
        text->SetText("scene text");
        return text;
    };
    panel->HeaderText = label("Header");
    panel->XpPlusCountText = label("Xp");
    auto* button = engine::GameObject::Create("ToMainMenu")->AddComponent<MainMenu::CustomMenuButton>();
    panel->toMainMenu = button;
    std::vector<engine::GameObject*> groups;
    for (auto* list : {&panel->FirstShowObjects, &panel->SecondShowObjects, &panel->ThirdShowObjects,
                       &panel->FourShowObjects}) {
        engine::GameObject* o = engine::GameObject::Create("Group");
        o->SetActive(false);
        list->emplace_back(o);
        groups.push_back(o);
    }

    // The death comes before the panel is shown, because the result is filled in at that moment.
    Kill(player, bot.unit);
    InFrame([&] { panelObject->SetActive(true); });
    EXPECT_EQ(panel->HeaderText->text(), "scene text") << "without the localization manager the header stays";
    EXPECT_EQ(panel->XpPlusCountText->text(), "+0 <color=#C516EFFF>XP</color>") << "the player lost";
    // Each delay counts from the group before it: the groups are due at 0.15, 0.30, 0.45 and 0.80
    // s. With the added 0.02 s each, the checks fall at 0.17, 0.34, 0.51 and 0.88 s, always before
    // the next group is due.
    const float reveals[] = {0.15f, 0.15f, 0.15f, 0.35f};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(groups[i]->activeSelf());
        StepSeconds(reveals[i] + 0.02f);
        EXPECT_TRUE(groups[i]->activeSelf());
    }

    // Created only now, so that the first showing ran without it and the second one finds the
    // texts.
    auto* texts = engine::GameObject::Create("LocalizationManager")->AddComponent<MainMenu::LocalizationManager>();
    texts->LoadLocalizedText("EndScreensTestTexts");
    // Hiding and showing again makes the panel fill itself in anew. It is also the second showing
    // that the listener count below depends on.
    InFrame([&] {
        panelObject->SetActive(false);
        panelObject->SetActive(true);
    });
    EXPECT_EQ(panel->HeaderText->text(), "DEFEAT");
    EXPECT_EQ(button->OnClick.ListenerCount(), 1u) << "one menu listener however often it is shown";
}

TEST_F(EndScreens, TheResultPanelGivesAWinItsThreePoints) {
    auto* panel = engine::GameObject::Create("GameWinLosePanel")->AddComponent<GameWinLosePanel>();
    auto* xp = engine::GameObject::Create("Xp")->AddComponent<TextLabel>();
    panel->XpPlusCountText = xp;
    InFrame([&] {
        // The result has to be known before UpdateInfo writes the points; the panel's other labels
        // are left unset here.
        scene.session->MatchEndEvent(true);
        panel->UpdateInfo();
    });
    EXPECT_EQ(xp->text(), "+3 <color=#C516EFFF>XP</color>");
}

}  // namespace
