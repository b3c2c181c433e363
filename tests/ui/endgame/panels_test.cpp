// The match-start panels: the pre-battle count-downs in real time and the self-running start
// sequence's stages, colours, numbers and camera hand-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "presentation/LevelCameraController.h"
#include "tests/support/EngineTest.h"
#include "ui/endgame/BattlePrepare.h"
#include "ui/endgame/GameStartingPanel.h"
#include "ui/menu/UITweens.h"

namespace {

// Drives two match-start panels frame by frame and checks what their labels show. The pre-battle
// panel is run through its coroutines, which a test starts itself, while the starting panel runs
// on its own once playerIsLoaded is set. Both fixtures build the labels by hand and wire them into
// the panel's public fields before the first frame. The step is a power of two, so 64 frames add
// up to exactly one second and the stage times carry no rounding drift.
constexpr float kDt = 1.0f / 64.0f;

// The label is parented under the given object without keeping its world position, and the scene
// owns it; callers hold only a plain pointer.
TextLabel* MakeText(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    object->AddComponent<engine::ui::RectTransform>();
    return object->AddComponent<TextLabel>();
}

class BattlePrepareTest : public EngineTest {
protected:
    void SetUp() override {
        root = engine::GameObject::Create("BattlePrepare");
        big = MakeText(*root, "BigTimer");
        waiting = MakeText(*root, "WaitingForPlayers");
        ready = MakeText(*root, "ReadyForBattle");
        // Filled in before creation, as the scene holds them.
        root->SetActive(false);
        panel = root->AddComponent<MainMenu::BattlePrepare>();
        panel->BigTimer = big;
        panel->WaitingForPlayers = waiting;
        panel->ReadyForBattle = ready;
        // Switched on only once the three labels are wired. The frame that follows is part of the
        // set-up, and the labels are expected to be hidden after it.
        root->SetActive(true);
        Frames(1, kDt);
    }

    // The label's text at each change while `seconds` of frames pass.
    std::vector<std::string> Watch(TextLabel* label, float seconds) {
        // The text already on show is the first entry, so a count-down that writes its first
        // number on starting has it recorded before a frame passes.
        std::vector<std::string> seen{label->text()};
        // The cast drops the part frame: 2.9 s is 185.6 steps, so 185 frames run, or about 2.89 s.
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            Frames(1, kDt);
            if (label->text() != seen.back()) seen.push_back(label->text());
        }
        return seen;
    }

    engine::GameObject* root = nullptr;
    TextLabel *big = nullptr, *waiting = nullptr, *ready = nullptr;
    MainMenu::BattlePrepare* panel = nullptr;
};

TEST_F(BattlePrepareTest, AllThreeTextsStartHidden) {
    EXPECT_FALSE(big->gameObject().activeSelf());
    EXPECT_FALSE(waiting->gameObject().activeSelf());
    EXPECT_FALSE(ready->gameObject().activeSelf());
}

TEST_F(BattlePrepareTest, TheWaitCountsDownInTheDefaultNumberFormatAndEndsASecondAfterZero) {
    bool done = false;
    auto run = [&]() -> engine::Task {
        co_await panel->WaitPlayersTimer(2.5f);
        done = true;
    };
    // The coroutine runs up to its first wait inside this call, which is why the label is already
    // visible on the next line with no frame in between.
    panel->StartCoroutine(run());
    EXPECT_TRUE(waiting->gameObject().activeSelf());
    const std::vector<std::string> seen = Watch(waiting, 2.9f);
    const std::vector<std::string> want{"Waitning for players... 2.5", "Waitning for players... 1.5",
                                        "Waitning for players... 0.5"};
    EXPECT_EQ(seen, want);
    EXPECT_FALSE(done);
    // Three texts of one second each end the wait at 3 s. The watch stopped at about 2.89 s, and
    // these 8 frames add 0.125 s, which carries it just past the end.
    Frames(8, kDt);
    EXPECT_TRUE(done);
}

TEST_F(BattlePrepareTest, TheReadyCountDownSwapsTheTextsAndIgnoresSlowMotion) {
    waiting->gameObject().SetActive(true);
    // At this scale 5.5 real seconds are only 1.65 scaled ones, so a count-down on scaled time
    // would get no further than "4" during the watch.
    engine::Time::SetTimeScale(0.3f);
    panel->StartCoroutine(panel->ReadyForBattleTimer(5.0f));
    EXPECT_FALSE(waiting->gameObject().activeSelf());
    EXPECT_TRUE(ready->gameObject().activeSelf());
    EXPECT_TRUE(big->gameObject().activeSelf());
    const std::vector<std::string> want{"5", "4", "3", "2", "1", "0"};
    EXPECT_EQ(Watch(big, 5.5f), want) << "one real second a number";
    // The scale is set through a static call and not on the fixture, so the test puts it back
    // itself.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(BattlePrepareTest, TheIconsAreThePlayerIconsChildrensImagesInChildOrder) {
    engine::GameObject* icons = engine::GameObject::Create("PlayerIcons");
    icons->transform().SetParent(&root->transform(), false);
    std::vector<engine::ui::Image*> made;
    for (const char* name : {"A", "B", "C"}) {
        engine::GameObject* icon = engine::GameObject::Create(name);
        icon->transform().SetParent(&icons->transform(), false);
        icon->AddComponent<engine::ui::RectTransform>();
        made.push_back(icon->AddComponent<engine::ui::Image>());
    }
    // The panel is handed no reference to the icons; it has to find them below its own object. The
    // size is asserted first, because the loop indexes the panel's list by the position in made.
    panel->AddIcons();
    ASSERT_EQ(panel->PlayerIcons().size(), 3u);
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(panel->PlayerIcons()[i].Get(), made[i]);
}

class StartingPanelTest : public EngineTest {
protected:
    void SetUp() override {
        cameraRig = engine::GameObject::Create("CameraRig")->AddComponent<LevelCameraController>();
        root = engine::GameObject::Create("GameStartingPanel");
        panel = root->AddComponent<GameStartingPanel>();
        panel->MatchStartsIn = MakeStage("MatchStartsIn");
        panel->Seconds = MakeStage("Seconds");
        panel->GO = MakeStage("GO");
        Frames(1, kDt);
    }

    // An inactive stage whose label takes the colour and the number when shown.
    engine::GameObject* MakeStage(const std::string& name) {
        // The stage is made inactive before anything is added to it, so showing it is left to the
        // panel. Both event components sit on the stage itself but write to the one label on its
        // child.
        engine::GameObject* stage = engine::GameObject::Create(name);
        stage->SetActive(false);
        stage->transform().SetParent(&root->transform(), false);
        TextLabel* text = MakeText(*stage, "Text");
        stage->AddComponent<MainMenu::EventUITextSetColor>()->Text = text;
        stage->AddComponent<MainMenu::EventUITextSetNumber>()->Text = text;
        return stage;
    }
    TextLabel* Label(const engine::Ref<engine::GameObject>& stage) {
        return stage->GetComponentInChildren<TextLabel>(true);
    }

    LevelCameraController* cameraRig = nullptr;
    engine::GameObject* root = nullptr;
    GameStartingPanel* panel = nullptr;
};

TEST_F(StartingPanelTest, NothingStartsUntilThePlayerIsLoaded) {
    // Ten seconds is well past the four or so after which a loaded player's sequence starts, so
    // only the unset flag can be holding it back.
    Frames(static_cast<int>(10.0f / kDt), kDt);
    EXPECT_FALSE(panel->localyStart);
    EXPECT_FALSE(panel->MatchStartsIn->activeSelf());
}

TEST_F(StartingPanelTest, TheStagesFollowSecondBySecondFromRedToYellowAndTheCameraComesBackAtTheLast) {
    panel->playerIsLoaded = true;
    // Rounds to the nearest frame: 3.95 s becomes 253 frames and 0.1 s becomes 6, about 4.05 s in
    // all. The first stage therefore has to appear between 3.95 s and 4.05 s, and each later check
    // falls about 0.05 s after a whole second, clear of the change itself.
    auto seconds = [&](float s) { Frames(static_cast<int>(s / kDt + 0.5f), kDt); };
    seconds(3.95f);
    EXPECT_FALSE(panel->MatchStartsIn->activeSelf());
    seconds(0.1f);
    EXPECT_TRUE(panel->localyStart);
    ASSERT_TRUE(panel->MatchStartsIn->activeSelf());
    EXPECT_EQ(Label(panel->MatchStartsIn)->color(), GameStartingPanel::Yellow);

    struct Stage {
        std::string number;
        float towardsYellow;
    };
    // The share of yellow grows as the number falls: about 0, a third and two thirds for 3, 2 and
    // 1. The extra 0.001 is part of the expected colour.
    const Stage stages[] = {{"3", 0.001f / 3.0f}, {"2", 1.001f / 3.0f}, {"1", 2.001f / 3.0f}};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.number);
        seconds(1.0f);
        ASSERT_TRUE(panel->Seconds->activeSelf());
        EXPECT_EQ(Label(panel->Seconds)->text(), stage.number);
        const engine::Color want = engine::Color::Lerp(engine::Color::red, GameStartingPanel::Yellow, stage.towardsYellow);
        EXPECT_NEAR(Label(panel->Seconds)->color().g, want.g, 1e-4f);
        EXPECT_NEAR(Label(panel->Seconds)->color().b, want.b, 1e-4f);
    }
    // The panel counts as ended while "1" is still showing; GO comes up a second later, so Ended
    // does not mean that the sequence has finished drawing.
    EXPECT_TRUE(panel->Ended()) << "3 s after the start, at the last number";
    EXPECT_TRUE(cameraRig->IsEnabled());
    EXPECT_FALSE(panel->GO->activeSelf());
    seconds(1.0f);
    EXPECT_TRUE(panel->GO->activeSelf());
}

}  // namespace
