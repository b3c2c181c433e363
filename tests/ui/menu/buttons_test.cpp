// The menu buttons under the pointer: the short-tap filter in pixels with its delayed click,
// the squash, the pop-and-shrink animation and its restart, the light sweep and its pause,
// the click swallower and the invitation link setting.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempSettingsFolder.h"
#include "ui/menu/MenuButtons.h"

namespace {

using namespace ui_test;
using MainMenu::AnimateButton;
using MainMenu::CustomMenuButton;

// Sixty frames a second, so six frames are 0.1 s.
constexpr float kDt = 1.0f / 60.0f;

class MenuButtonsTest : public UiTest {
protected:
    MenuButtonsTest() { canvas = MakeCanvas(); }

    // The default box spans 100 to 300 by 100 to 200, so the point (150, 150) pressed by the tests
    // lies inside it.
    template <class T>
    T* MakeButton(const std::string& name, Vector2 bottomLeft = {100, 100}, Vector2 size = {200, 100}) {
        RectTransform* r = MakeBox(name, canvas->transform(), bottomLeft, size);
        Add<Image>(r);
        return Add<T>(r);
    }

    Canvas* canvas = nullptr;
};

TEST_F(MenuButtonsTest, CustomButtonClicksOnlyForAShortTapInPlace) {
    struct Case {
        float heldSeconds;
        float movedPixels;
        bool fires;
    };
    // A drift of 1 pixel is forgiven and one of 6 is not, although x = 156 is still on the button.
    // The limit is thus on movement, not on leaving the rect. The last row fails on time alone.
    for (const Case& c : {Case{0.2f, 0.0f, true}, Case{0.2f, 1.0f, true}, Case{0.2f, 6.0f, false},
                          Case{0.2f, 300.0f, false}, Case{10.5f, 0.0f, false}}) {
        auto* button = MakeButton<CustomMenuButton>("Custom");
        int clicks = 0;
        button->OnClick.AddListener([&clicks] { ++clicks; });
        Frame();
        input.Press(-1, Vector2(150, 150));
        Frame();
        Frames(static_cast<int>(c.heldSeconds / kDt), kDt);
        input.Move(-1, Vector2(150.0f + c.movedPixels, 150.0f));
        input.Release(-1);
        Frame();
        EXPECT_EQ(clicks, 0) << c.heldSeconds << " " << c.movedPixels;  // not at once
        Frames(6, kDt);                                                 // 0.1 s
        EXPECT_EQ(clicks, 0) << c.heldSeconds << " " << c.movedPixels;
        Frames(6, kDt);  // 0.2 s
        EXPECT_EQ(clicks, c.fires ? 1 : 0) << c.heldSeconds << " " << c.movedPixels;
        // The listener refers to this row's counter and the next button takes the same place, so
        // the old one has to be gone before the next row starts.
        engine::Object::Destroy(&button->gameObject());
        Frame();
    }
}

TEST_F(MenuButtonsTest, CustomButtonSquashesWhileHeldOrOnlyInItsClick) {
    for (bool onInvoke : {false, true}) {
        auto* button = MakeButton<CustomMenuButton>("Custom");
        button->DoAnimationOnInvoke = onInvoke;
        Frame();
        input.Press(-1, Vector2(150, 150));
        // Half a second lets the squash settle at its held value.
        Frames(30, kDt);
        const float held = button->transform().localScale().x;
        EXPECT_NEAR(held, onInvoke ? 1.0f : 0.9f, 1e-3f) << onInvoke;
        input.Release(-1);
        Frames(3, kDt);
        const float inClick = button->transform().localScale().x;
        // Checked in one mode only: a button squashed while held is already growing back at this
        // point, and no bound is set for it.
        if (onInvoke) {
            EXPECT_LT(inClick, 0.99f);
        }
        Frames(60, kDt);
        EXPECT_NEAR(button->transform().localScale().x, 1.0f, 1e-3f) << onInvoke;
        engine::Object::Destroy(&button->gameObject());
        Frame();
    }
}

TEST_F(MenuButtonsTest, AnimateButtonPopsAndShrinksBackThenRaisesItsEnd) {
    auto* button = MakeButton<AnimateButton>("Animate", {100, 100}, {200, 100});
    int ends = 0;
    button->OnAnimationEnd.AddListener([&ends] { ++ends; });
    Frames(1, 0.01f);
    RectTransform& rect = RequireRectTransform(button->gameObject());

    // The press itself makes the first step of the shrink, before a frame has run. The width is
    // therefore 240 - 7.07 = 232.93 at once.
    button->Press();
    // Grown by 40 on each side, then moved back 10 units a frame along the diagonal (56.6).
    EXPECT_NEAR(rect.sizeDelta().x, 240.0f - 10.0f / std::sqrt(2.0f), 1e-2f);
    Frames(2, 0.01f);
    EXPECT_EQ(ends, 0);
    // Pressing again restarts from the grown size.
    button->Press();
    // By now the width had come down to about 218.8. Growing from there would give about 251.7, so
    // the match with the first press shows that the grown size is worked out from the original
    // size.
    EXPECT_NEAR(rect.sizeDelta().x, 240.0f - 10.0f / std::sqrt(2.0f), 1e-2f);
    // The diagonal of 56.6 takes six steps of 10. One was made in the press and five are made
    // here, with the last stopping at the original size. The end event follows a frame later.
    Frames(5, 0.01f);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(rect.sizeDelta() == Vector2(200, 100));
    Frames(1, 0.01f);
    EXPECT_EQ(ends, 1);
    Frames(5, 0.01f);
    // Still one: the animation cut short by the second press raises no end of its own.
    EXPECT_EQ(ends, 1);
}

TEST_F(MenuButtonsTest, AnimateButtonAnswersThePointersPress) {
    auto* button = MakeButton<AnimateButton>("Animate", {100, 100}, {200, 100});
    int ends = 0;
    button->OnAnimationEnd.AddListener([&ends] { ++ends; });
    Frame();
    Click(Vector2(150, 150));
    Frames(10, kDt);
    EXPECT_EQ(ends, 1);
}

TEST_F(MenuButtonsTest, LightSweepsThenPausesAtTheEnd) {
    RectTransform* lightRect = MakeBox("Light", canvas->transform(), {0, 0}, {10, 10});
    auto* light = Add<MainMenu::PlayButtonLight>(lightRect);
    light->Light = lightRect;
    light->StartPos = 100.0f;
    light->EndPos = 0.0f;
    // The start lies above the end, so the position counts down, by 15 a frame at 0.15 s. Six
    // frames take it from 100 to 10, and the seventh would reach -5, which ends the sweep.
    light->Speed = 100.0f;
    Frames(6, 0.15f);
    EXPECT_NEAR(light->CurPos, 10.0f, 1e-3f);
    EXPECT_NEAR(lightRect->anchoredPosition().x, 10.0f, 1e-3f);
    Frames(1, 0.15f);  // past the end: back to the start, paused
    EXPECT_FLOAT_EQ(light->CurPos, 100.0f);
    EXPECT_FALSE(light->moving());
    Frames(32, 0.15f);  // 4.8 s
    EXPECT_FALSE(light->moving());
    EXPECT_FLOAT_EQ(light->CurPos, 100.0f);
    Frames(2, 0.15f);  // 5.1 s: the pause ends in this frame's tasks, after the light's step
    EXPECT_TRUE(light->moving());
    // The first step after the pause starts from 100 and gives 85; the time spent waiting adds no
    // movement.
    Frames(1, 0.15f);
    EXPECT_NEAR(light->CurPos, 85.0f, 1e-3f);
}

TEST_F(MenuButtonsTest, SwallowerStopsTheClickOfTheButtonItCovers) {
    RectTransform* r = MakeBox("Button", canvas->transform(), {100, 100}, {200, 200});
    Add<Image>(r);
    auto* button = Add<Button>(r);
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    RectTransform* cover = MakeBox("Cover", *r->gameObject().transform().parent(), {100, 100}, {100, 200});
    // The cover becomes a child of the button but keeps its place on screen, over the left half
    // from x = 100 to 200. A click that the cover does not take can then pass up to the button.
    cover->transform().SetParent(&r->transform(), true);
    Add<Image>(cover);
    Frame();
    Click(Vector2(250, 150));  // the button alone
    EXPECT_EQ(clicks, 1);
    Click(Vector2(150, 150));  // under the cover without a swallower: reaches the button
    EXPECT_EQ(clicks, 2);
    // Now the cover takes the click itself, so the same press as before no longer adds to the
    // count.
    Add<MainMenu::OverloadRaycastUI>(cover);
    Click(Vector2(150, 150));
    EXPECT_EQ(clicks, 2);
}

TEST(SocialButton, InviteLinkIsASetting) {
    // The default is returned only while no link is stored, so the test needs settings that start
    // without one.
    TempSettingsFolder folder("quorvex-menu-invite");
    EXPECT_EQ(MainMenu::SocialButton::InviteLink(), MainMenu::SocialButton::DefaultInviteLink);
    engine::Settings::SetString(MainMenu::SocialButton::InviteLinkKey, "https://example.org/join");
    EXPECT_EQ(MainMenu::SocialButton::InviteLink(), "https://example.org/join");
}

}  // namespace
