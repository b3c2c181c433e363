// The HUD's emote buttons on a headless match: a press where a button is drawn shows that emote
// over the player's unit (and not the aim stick beneath it); the buttons go with the sticks at
// the end of the match.
#include "tests/match/flow/MatchFixture.h"

#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "units/input/Joystick.h"
#include "units/visual/ShowEmotion.h"

namespace matchtest {
namespace {

class EmoteButtons : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        engine::Screen::SetResolution(1920, 1080, false);
        engine::ui::EventSystem::Ensure(eng).SetInputSource(&pointers);
        LoadMatch();
    }
    void Click(const std::string& button) {
        engine::GameObject* object = engine::FindGameObject(button);
        ASSERT_NE(object, nullptr) << button;
        const engine::Vector2 at = engine::ui::RequireRectTransform(*object).screenRect().center();
        pointers.Press(0, at);
        Step();
        pointers.Release(0);
        Step();
    }
    engine::ui::ManualInputSource pointers;
};

TEST_F(EmoteButtons, APressShowsItsEmoteOverThePlayersUnitAndNotAnAim) {
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(3, 0, 2), UnitOwner::Player);
    ASSERT_NE(player.unit, nullptr);
    Step(2);
    ShowEmotion* emotion = player.root->GetComponentInChildren<ShowEmotion>(true);
    ASSERT_NE(emotion, nullptr);
    ASSERT_FALSE(emotion->UIPeace->activeSelf());
    ASSERT_FALSE(emotion->UIHaHa->activeSelf());
    const engine::Vector2 restOfAim = scene.input->RotationStick->JoystickFolder->anchoredPosition();

    struct Case {
        const char* button;
        engine::GameObject* shown;
    };
    for (const Case& c : {Case{"EmotePeace", emotion->UIPeace.Get()}, Case{"EmoteHaHa", emotion->UIHaHa.Get()}}) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        EXPECT_TRUE(c.shown->activeSelf());
        EXPECT_EQ(c.shown->transform().position(), emotion->Tr->transform().position());
        // The aim stick lies under the buttons: it never took the press.
        EXPECT_EQ(scene.input->RotationStick->JoystickFolder->anchoredPosition(), restOfAim);
    }
    // Each badge takes itself down a while later.
    StepSeconds(3.0f);
    EXPECT_FALSE(emotion->UIPeace->activeSelf());
    EXPECT_FALSE(emotion->UIHaHa->activeSelf());

    // At the end of the match the buttons go with the sticks.
    const engine::Ref<engine::GameObject> buttons(engine::FindGameObject("EmoteButtons"));
    ASSERT_TRUE(buttons);
    Kill(player, nullptr);
    StepSeconds(4.0f);
    ASSERT_TRUE(buttons);
    EXPECT_FALSE(buttons->activeInHierarchy());
}

}  // namespace
}  // namespace matchtest
