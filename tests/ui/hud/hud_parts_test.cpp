// The HUD's pieces on their own: the ammunition shown, the bars, the weapon icon, and the
// self-hiding banners and popups.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "ui/hud/TimedPopups.h"
#include "ui/hud/UIController.h"

namespace {

using engine::Vector2;
using engine::ui::Image;

// Checks the HUD's ammunition count, health bar, weapon icon and timed popups one at a time, with
// objects built in code instead of a loaded scene. The ammunition count is a static function and
// is called without an engine. The bar is a plain object, so its test calls Start() and the update
// methods by hand and runs a frame only to get a delta time. The popups are components: they are
// shown or activated, then frames of a fiftieth of a second run until just before and just after
// the moment they should change.
constexpr float kDt = 1.0f / 50.0f;

TEST(HudAmmo, RoundsInHandAndSpareMagazinesInWholeRounds) {
    struct Case {
        int inHand;
        float spare;
        int bigAmmo;
        int shown;
    };
    // The result is inHand + spare x bigAmmo with the fraction dropped: 7 + 1.5 x 30 is 52, and 3
    // + 0.5 x 5 is 5.5, which shows as 5.
    for (const Case& c : {Case{0, 0.0f, 30, 0}, Case{7, 1.5f, 30, 52}, Case{0, 2.0f, 25, 50}, Case{3, 0.5f, 5, 5}})
        EXPECT_EQ(UIController::AmmoShown(c.inHand, c.spare, c.bigAmmo), c.shown)
            << c.inHand << " + " << c.spare << " x " << c.bigAmmo;
}

TEST(HudAmmo, SpareStockPaidOutShotByShotCountsDownOneRoundAShot) {
    // Each shot takes 1 / BigAmmo off a float stock, as the weapon slot does; the float steps
    // must not make a round vanish from the count.
    for (int bigAmmo : {25, 30, 7}) {
        // Two full magazines, taken down to nothing. 1/30 and 1/7 have no exact binary form, so
        // after some shots spare x bigAmmo can lie just under a whole number, where plain
        // truncation would show one round too few.
        float spare = 2.0f;
        const float step = 1.0f / static_cast<float>(bigAmmo);
        for (int shot = 1; shot <= 2 * bigAmmo; ++shot) {
            spare -= step;
            // The 7 rounds in hand never change, so with a magazine of 30 the count runs from 66
            // after the first shot to 7 after the sixtieth.
            ASSERT_EQ(UIController::AmmoShown(7, spare, bigAmmo), 7 + 2 * bigAmmo - shot)
                << "BigAmmo " << bigAmmo << " after " << shot << " shots";
        }
    }
}

class HudBars : public EngineTest {
protected:
    HudBars() {
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        fill = Make(*canvas, "Fill");
        bright = Make(*canvas, "Bright");
        // Size and position must be set before Start(), which copies the fill's size to the flash
        // image.
        fill->rectTransform().SetSizeDelta(Vector2(200.0f, 20.0f));
        fill->rectTransform().SetAnchoredPosition(Vector2(0.0f, 7.0f));
        // The flash begins transparent, so the full alpha checked later must have been set by the
        // bar's own code.
        bright->SetColor(engine::Color(1, 1, 1, 0));
        bar.Fill = fill;
        bar.FillBright = bright;
        bar.Start();
    }
    static Image* Make(engine::GameObject& parent, const std::string& name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetParent(&parent.transform(), false);
        return go->AddComponent<Image>();
    }
    Image* fill = nullptr;
    Image* bright = nullptr;
    UIController::HealthBarUIOverlay bar;
};

TEST_F(HudBars, AQuarterBarKeepsItsLeftEdgeAndTheFlashFollowsAndFades) {
    EXPECT_EQ(bright->rectTransform().sizeDelta(), Vector2(200.0f, 20.0f));
    // Gives UpdateBar() a delta time of 20 ms. No other frame runs in this test, so the fade calls
    // below use the same value.
    Frames(1, kDt);
    bar.UpdateBar(25.0f, 100.0f);
    // A quarter of 200 is 50. The full bar's left edge lies at -100, so a bar 50 wide has its
    // centre at -100 + 25 = -75; height and y stay as they were.
    EXPECT_EQ(fill->rectTransform().sizeDelta(), Vector2(50.0f, 20.0f));
    EXPECT_EQ(fill->rectTransform().anchoredPosition(), Vector2(-75.0f, 7.0f));
    EXPECT_EQ(bright->rectTransform().sizeDelta(), Vector2(50.0f, 20.0f));
    EXPECT_EQ(bright->rectTransform().anchoredPosition(), Vector2(-75.0f, 7.0f));
    // A frame of 10 ms or more shows the flash at once.
    EXPECT_FLOAT_EQ(bright->color().a, 1.0f);
    bar.UpdateHealthBarForDamage();
    // One call takes off 0.02 x 5 = 0.1, which leaves 0.9.
    EXPECT_NEAR(bright->color().a, 1.0f - kDt * 5.0f, 1e-5f);
    // The limit below also suits a fade that only approaches zero: 0.9 to the power of 61 calls is
    // about 0.0016.
    for (int i = 0; i < 60; ++i) bar.UpdateHealthBarForDamage();
    EXPECT_LT(bright->color().a, 0.01f);

    // A bar without a range draws empty.
    bar.UpdateBar(10.0f, 0.0f);
    // A maximum of zero must not reach the width as a division by zero. The empty bar collapses
    // onto its left edge at -100.
    EXPECT_EQ(fill->rectTransform().sizeDelta(), Vector2(0.0f, 20.0f));
    EXPECT_EQ(fill->rectTransform().anchoredPosition(), Vector2(-100.0f, 7.0f));
}

TEST_F(HudBars, WeaponIconTakesTheLastEntryOfItsKindAndAKindWithoutOneKeepsTheSprite) {
    auto hudObject = engine::GameObject::Create("Hud");
    auto* hud = hudObject->AddComponent<UIController>();
    auto* icon = hudObject->AddComponent<Image>();
    hud->ActiveModule = icon;
    auto s1 = std::make_shared<engine::Sprite>(), s2 = std::make_shared<engine::Sprite>(),
         s3 = std::make_shared<engine::Sprite>();
    // Rifle is listed twice with different sprites, so the result tells whether the first or the
    // last match wins.
    hud->ActiveModuleIcons = {{s1, ObjectType::Rifle}, {s2, ObjectType::Uzi}, {s3, ObjectType::Rifle}};
    hud->ChangeActiveModuleIcon(ObjectType::Rifle);
    EXPECT_EQ(icon->sprite(), s3);
    // A tint that the next call has to clear. The colour goes back to white even when the kind has
    // no entry and the sprite stays.
    icon->SetColor(engine::Color(1, 0, 0, 0.5f));
    hud->ChangeActiveModuleIcon(ObjectType::Shotgun);
    EXPECT_EQ(icon->sprite(), s3);
    EXPECT_EQ(icon->color(), engine::Color::white);
    hud->ChangeActiveModuleIcon(ObjectType::Uzi);
    EXPECT_EQ(icon->sprite(), s2);
}

// ---------------------------------------------------------------- banners and popups

engine::AnimationCurve Keys(int n) {
    engine::AnimationCurve curve;
    // Times are spread evenly over 0 to 1 and values count up from 1: Keys(3) gives 1 at 0, 2 at
    // 0.5 and 3 at 1. n must be at least 2, or the time becomes 0 / 0.
    for (int i = 0; i < n; ++i) curve.AddKey(static_cast<float>(i) / static_cast<float>(n - 1), 1.0f + i);
    return curve;
}

class TimedPopupsTest : public EngineTest {};

TEST_F(TimedPopupsTest, TheBannerShowsItsTextRestartsWhenShownAgainAndHidesAfterOneSecondAKey) {
    engine::GameObject* go = engine::GameObject::Create("Banner");
    auto* banner = go->AddComponent<PopupHowMuchLeft>();
    banner->Curve = Keys(3);
    banner->Text = engine::GameObject::Create("Text")->AddComponent<engine::ui::Text>();
    banner->Text->SetText("scene text");
    struct Case {
        int count;
        const char* text;
    };
    for (const Case& c :
         {Case{20, "20 LEFT"}, Case{10, "10 LEFT"}, Case{5, "5 LEFT"}, Case{2, "1 VS 1"}, Case{7, "1 VS 1"}}) {
        // 20, 10 and 5 have texts of their own; 2 and 7 both give the duel text, so that text does
        // not depend on the count being 2.
        banner->Show(c.count);
        EXPECT_EQ(banner->Text->text(), c.text) << c.count;
    }
    Frames(1, kDt);
    Frames(50, kDt);  // a second in: a third of the way
    EXPECT_TRUE(go->activeSelf());
    // Three keys make a run of three seconds. A third of the way lies between the values 1 and 2,
    // nearer to 2.
    EXPECT_GT(go->transform().localScale().x, 1.5f);
    banner->Show(10);  // restarts from Curve(0)
    Frames(1, kDt);
    EXPECT_NEAR(go->transform().localScale().x, banner->Curve.Evaluate(0.0f), 0.05f);
    // With the frame above, 141 frames or 2.82 s have passed since the restart; the 20 below make
    // 3.22 s. Had the second Show() not restarted the run, the banner would be gone by now.
    Frames(140, kDt);
    EXPECT_TRUE(go->activeSelf());
    Frames(20, kDt);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(TimedPopupsTest, AKillPopupOfATwoKeyCurveHidesTwoSecondsAfterItsActivation) {
    engine::GameObject* go = engine::GameObject::Create("Kill");
    // The popup is added while its object is inactive, so the curve is in place before the
    // activation that begins the run.
    go->SetActive(false);
    go->AddComponent<PopupKill>()->Curve = Keys(2);
    go->SetActive(true);
    // 95 frames are 1.9 s and 105 are 2.1 s, on either side of the two seconds that two keys give.
    Frames(95, kDt);
    EXPECT_TRUE(go->activeSelf());
    Frames(10, kDt);
    EXPECT_FALSE(go->activeSelf());
    // Activated again, it runs again.
    go->SetActive(true);
    Frames(50, kDt);
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(TimedPopupsTest, APopupWaitsThenFadesOutOverItsFadeTime) {
    engine::GameObject* go = engine::GameObject::Create("Popup");
    auto* group = go->AddComponent<engine::ui::CanvasGroup>();
    auto* popup = go->AddComponent<Popup>();
    Frames(1, kDt);
    // Cleared first, so the alpha of 1 below shows that Show() sets it at once, without waiting
    // for a frame.
    group->SetAlpha(0.0f);
    popup->Show();
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    Frames(45, kDt);  // within the wait
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    Frames(55, kDt);  // 2 s in: half way through the fade
    EXPECT_NEAR(group->alpha(), 0.5f, 0.03f);
    // 151 frames or 3.02 s in all, which fits a wait of one second and a fade of two.
    Frames(51, kDt);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    // Unlike the banner and the kill popup, this one only turns transparent and leaves its object
    // active.
    EXPECT_TRUE(go->activeSelf());
}

}  // namespace
