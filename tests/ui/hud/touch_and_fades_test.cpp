// The touch-driven button and the sliding panel, through the match's touch service under a
// scripted mouse, and the small fades and blinks.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "presentation/TouchInputController.h"
#include "tests/engine/ui/UiFixture.h"
#include "ui/hud/SmallFades.h"
#include "ui/hud/TouchButtons.h"
#include "ui/hud/UIController.h"

namespace {

using namespace ui_test;

// Fifty frames a second: a hold of 0.1 s is 5 frames, and the 15 frames run after a tap are 0.3 s.
constexpr float kDt = 1.0f / 50.0f;

// Scripted mouse events reach the widgets through the touch controller that the hub points to.
// Input, the tagged camera, the hub and the controller are therefore set up first, and one frame
// runs before a derived fixture adds its widgets.
class TouchUi : public UiTest {
protected:
    TouchUi() {
        Screen::SetResolution(1920, 1080, false);
        input = InstallInput(engine, true);
        GameObject* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->AddComponent<Camera>();
        GameObject* hubObject = GameObject::Create("GameControllers");
        hub = hubObject->AddComponent<GameControllers>();
        touch = hubObject->AddComponent<TouchInputController>();
        hub->TouchInputController = touch;
        canvas = MakeCanvas();
        Step();
    }
    void Step(int frames = 1) { RunFrames(engine, frames, kDt); }
    // Events are scheduled by frame number, so they are set for the coming frame and that frame is
    // then run. The move and the press share it, which makes the press land at the given point.
    void Press(Vector2 at) {
        const long long next = Time::frameCount() + 1;
        input->script().MoveMouse(at, next);
        input->script().PressMouseButton(0, next);
        Step();
    }
    // The pointer jumps to the release point in the frame of the release, without passing through
    // the points between.
    void Release(Vector2 at) {
        const long long next = Time::frameCount() + 1;
        input->script().MoveMouse(at, next);
        input->script().ReleaseMouseButton(0, next);
        Step();
    }

    InputSystem* input = nullptr;
    GameControllers* hub = nullptr;
    TouchInputController* touch = nullptr;
    Canvas* canvas = nullptr;
};

class TouchButton : public TouchUi {
protected:
    TouchButton() {
        // 200 x 100 canvas units around (400, 300) on a 1920 x 1080 screen: pixels.
        RectTransform* r =
            MakeRect("Button", canvas->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {400, 300}, {200, 100});
        button = Add<CustomMenuButtonByTouchController>(r);
        // Keeps the time of each click and not just a count, so a test can measure the delay after
        // the release.
        button->OnClick.AddListener([this] { clicks.push_back(Time::time()); });
        Step();
    }
    // Presses at `from`, holds `hold` seconds, releases at `to`; the time of the release.
    float Tap(Vector2 from, Vector2 to, float hold = 0.1f) {
        Press(from);
        Step(static_cast<int>(hold / kDt));
        Release(to);
        return Time::time();
    }
    CustomMenuButtonByTouchController* button = nullptr;
    std::vector<float> clicks;
};

TEST_F(TouchButton, AReleaseClicksWithinTheViewportDistanceAndTheTimeLimit) {
    struct Case {
        const char* name;
        Vector2 from, to;
        float hold;
        bool interactable;
        bool clicks;
    };
    // The slide covers 1400 by 700 pixels. In viewport terms that is about 0.73 by 0.65, a
    // distance near 0.98, and it must still click although the release is far off the button. The
    // other rows change one condition of the plain tap at a time.
    for (const Case& c : {
             Case{"tap", {400, 300}, {400, 300}, 0.1f, true, true},
             Case{"slid off the button", {400, 300}, {1800, 1000}, 0.1f, true, true},
             Case{"held too long", {400, 300}, {400, 300}, 10.0f, true, false},
             Case{"not interactable", {400, 300}, {400, 300}, 0.1f, false, false},
             Case{"pressed outside", {600, 300}, {400, 300}, 0.1f, true, false},
         }) {
        clicks.clear();
        button->Interactable = c.interactable;
        const float released = Tap(c.from, c.to, c.hold);
        // These 0.3 s outlast the click's delay, so an empty list means that no click is coming.
        Step(15);
        ASSERT_EQ(clicks.size(), c.clicks ? 1u : 0u) << c.name;
        if (c.clicks) {
            // The click is due 0.15 s after the release, which is 7.5 frames, and it can only land
            // on a frame. The tolerance is therefore one frame plus a little for rounding.
            EXPECT_NEAR(clicks[0] - released, 0.15f, kDt + 1e-4f) << c.name;
        }
    }
}

TEST_F(TouchButton, AReleaseOverTheInterfaceIsIgnoredWhenAskedTo) {
    // An interface widget under the release point.
    Add<Image>(MakeBox("Panel", canvas->transform(), {1000, 600}, {300, 300}));
    // The same tap is made twice with only this flag changed. The release point (1100, 700) lies
    // inside the panel, which spans 1000 to 1300 by 600 to 900.
    button->DontWorkOnGUI = true;
    Tap({400, 300}, {1100, 700});
    Step(15);
    EXPECT_TRUE(clicks.empty());
    button->DontWorkOnGUI = false;
    Tap({400, 300}, {1100, 700});
    Step(15);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(TouchButton, ItsAreaIsItsRectAroundItsCentreWithTheBordersOutside) {
    // The rect spans x from 300 to 500 and y from 250 to 350. The point (499, 349) is still
    // inside, while x = 500 or y = 350 is already out.
    EXPECT_TRUE(button->CheckArea(Vector3(400, 300, 0)));
    EXPECT_TRUE(button->CheckArea(Vector3(499, 349, 0)));
    EXPECT_FALSE(button->CheckArea(Vector3(500, 300, 0)));
    EXPECT_FALSE(button->CheckArea(Vector3(400, 350, 0)));
}

TEST_F(TouchButton, ItShrinksWhilePressedOrOnlyAtTheClickWhenAnimatedOnInvoke) {
    Press({400, 300});
    // Time for the scale to settle, 0.4 s, so the check reads the end value and not a point on the
    // way.
    Step(20);
    EXPECT_NEAR(button->transform().localScale().x, 0.9f, 0.01f);
    Release({400, 300});
    Step(20);
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 0.01f);

    button->DoAnimationOnInvoke = true;
    Press({400, 300});
    Step(20);
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 0.01f);
    Release({400, 300});
    // A short wait of 0.06 s catches the shrink under way; after the longer wait below it has
    // already grown back.
    Step(3);
    EXPECT_LT(button->transform().localScale().x, 0.97f);
    Step(20);
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 0.02f);
    // One click from each of the two modes.
    EXPECT_EQ(clicks.size(), 2u);
}

class SlidingPanel : public TouchUi {
protected:
    SlidingPanel() {
        RectTransform* r = MakeBox("Panel", canvas->transform(), {0, 0}, {100, 100});
        panel = Add<SlideUI>(r);
        // The two resting places are 1000 units apart, which puts half way at x = 500 for the
        // cases below.
        panel->cardsPanelPos = Vector2(0, 0);
        panel->selectionPanelPos = Vector2(1000, 0);
        panel->selectionArrow = Add<Image>(MakeBox("SelectionArrow", canvas->transform(), {0, 0}, {10, 10}));
        panel->cardsArrow = Add<Image>(MakeBox("CardsArrow", canvas->transform(), {0, 0}, {10, 10}));
        handle = Add<ArrowDrag>(MakeBox("Handle", canvas->transform(), {0, 0}, {10, 10}));
        Step();
    }
    // A drag from x 100 to 100 + moved taking `seconds`, the panel set at `panelX` before it ends.
    void Drag(float moved, float seconds, float panelX) {
        Press({100, 500});
        // Left at its defaults for the start and the end of the drag, so the distance has to come
        // from the scripted mouse.
        PointerEventData data;
        handle->OnBeginDrag(data);
        Step(static_cast<int>(seconds / kDt));
        const long long next = Time::frameCount() + 1;
        input->script().MoveMouse(Vector2(100 + moved, 500), next);
        // The frame runs before the drag ends, so the handler finds the pointer at its final
        // place.
        Step();
        panel->dragging = false;  // hold the panel where the case puts it
        // No frame runs between this and the end of the drag, so no easing can shift the panel
        // from the case's position.
        RequireRectTransform(panel->gameObject()).SetAnchoredPosition(Vector2(panelX, 0));
        handle->OnEndDrag(data);
        Release(Vector2(100 + moved, 500));
    }
    SlideUI* panel = nullptr;
    ArrowDrag* handle = nullptr;
};

TEST_F(SlidingPanel, ADragPastHalfWayOrAQuickFlickSwitchesSides) {
    struct Case {
        float panelX, moved, seconds;
        bool switches;
    };
    // At 600 the panel is past half way and a 100 pixel drag is enough; at 400 the same drag is
    // not. From 400, a drag of 301 pixels switches sides when it takes 0.2 s but not when it takes
    // 2 s, so distance and speed both count.
    for (const Case& c : {Case{600, 100, 0.2f, true}, Case{400, 100, 0.2f, false}, Case{400, 301, 0.2f, true},
                          Case{400, 301, 2.0f, false}}) {
        // An earlier row may have switched sides, so each row starts again from the cards side.
        panel->currentDestinationPos = panel->cardsPanelPos;
        Drag(c.moved, c.seconds, c.panelX);
        EXPECT_EQ(panel->currentDestinationPos == panel->selectionPanelPos, c.switches)
            << c.panelX << " " << c.moved << " " << c.seconds;
    }
    // The arrows follow the destination.
    panel->currentDestinationPos = panel->cardsPanelPos;
    // Applies the destination set above to the arrows: the one shown belongs to the side the panel
    // is not heading for.
    panel->AnimatePanel(false);
    EXPECT_TRUE(panel->selectionArrow->enabled());
    EXPECT_FALSE(panel->cardsArrow->enabled());
    panel->HideCardsPanel();
    EXPECT_FALSE(panel->selectionArrow->enabled());
    EXPECT_TRUE(panel->cardsArrow->enabled());
    // Released, the panel eases to its destination.
    Step(100);
    // Two seconds of easing bring the panel close to its goal, so the check allows one unit of
    // difference.
    EXPECT_TRUE(Near(RequireRectTransform(panel->gameObject()).anchoredPosition(), panel->selectionPanelPos, 1.0f));
}

// No sliding panel is made here, so the shared instance is null. Getting through both drag calls
// is the main check.
TEST_F(TouchUi, TheDragHandleWithoutAPanelDoesNothing) {
    auto* handle = Add<ArrowDrag>(MakeBox("Handle", canvas->transform(), {0, 0}, {10, 10}));
    PointerEventData data;
    handle->OnBeginDrag(data);
    handle->OnEndDrag(data);
    EXPECT_EQ(SlideUI::instance().Get(), nullptr);
}

// ---------------------------------------------------------------- fades and blinks

TEST(UiBlink, OpacitySwingsBetweenOpaqueAndItsFloor) {
    struct Case {
        float time, speed, minAlpha, alpha;
    };
    // Opacity falls by time times speed until it reaches the floor, then climbs back at the same
    // rate. With speed 2 and floor 0.5, 0.125 s gives 1 - 0.25 = 0.75, 0.25 s is the floor and 0.5
    // s is opaque again. With floor 0 the swing is twice as long, so 0.5 s is the bottom. A floor
    // of 1 leaves no swing and must still give 1.
    for (const Case& c : {Case{0.0f, 2.0f, 0.5f, 1.0f}, Case{0.125f, 2.0f, 0.5f, 0.75f}, Case{0.25f, 2.0f, 0.5f, 0.5f},
                          Case{0.5f, 2.0f, 0.5f, 1.0f}, Case{0.5f, 2.0f, 0.0f, 0.0f}, Case{1.0f, 2.0f, 0.0f, 1.0f},
                          Case{0.3f, 2.0f, 1.0f, 1.0f}})
        EXPECT_NEAR(UIColorBlink::BlinkAlpha(c.time, c.speed, c.minAlpha), c.alpha, 1e-5f)
            << c.time << " " << c.minAlpha;
}

class Fades : public UiTest {
protected:
    void Step(int frames = 1) { RunFrames(engine, frames, kDt); }
};

TEST_F(Fades, ABlinkingTextTakesItsOwnColourWithTheBlinkOpacity) {
    RectTransform* r = MakeBox("Label", MakeCanvas()->transform(), {0, 0}, {10, 10});
    auto* text = Add<Text>(r);
    text->SetColor(Color(1, 0, 0, 1));
    auto* blink = Add<UIColorBlink>(r);
    Step(13);  // a quarter second
    EXPECT_NEAR(text->color().a, 0.5f, 0.05f);
    // The red channel is untouched: the blink writes opacity and leaves the rest of the text's
    // colour alone.
    EXPECT_EQ(text->color().r, 1.0f);
    // Switched off, the blink gives the text its full opacity back on the next frame instead of
    // leaving it half faded.
    blink->ChangeActionState(false);
    Step();
    EXPECT_EQ(text->color().a, 1.0f);
}

TEST_F(Fades, AnImageFadesFromItsOwnOpacityOnceItsStartDelayHasPassed) {
    RectTransform* r = MakeBox("Image", MakeCanvas()->transform(), {0, 0}, {10, 10});
    auto* image = Add<Image>(r);
    // Starts at 0.6 so that a fade beginning from full opacity would show up as a jump.
    image->SetColor(Color(0, 1, 0, 0.6f));
    auto* fade = Add<FadeImage>(r);
    fade->Fade = false;
    // Four frames are 0.08 s, still within the delay. The eight frames reached below are 0.16 s,
    // by which time the fade must have begun.
    Step(4);
    EXPECT_FLOAT_EQ(image->color().a, 0.6f);  // within the delay
    Step(3);
    Step(1);
    const float a = image->color().a;
    EXPECT_LT(a, 0.6f);
    // At 5 a second, 0.2 s covers the whole range from 1 to 0, so the image has certainly reached
    // zero and is held there.
    Step(10);
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);
    fade->Fade = true;
    Step(5);  // 5 a second: 0.1 s is half way
    EXPECT_NEAR(image->color().a, 0.5f, 0.01f);
    EXPECT_EQ(image->color().g, 1.0f);
}

TEST_F(Fades, AWidgetSlidesInUnscaledTimeAndHidesOnceHome) {
    Canvas* c = MakeCanvas();
    RectTransform* r = MakeBox("Slider", c->transform(), {0, 0}, {10, 10});
    auto* slide = Add<FadeChangePositionUI>(r);
    slide->StartPos = Vector2(0, 0);
    slide->NewPos = Vector2(0, 2000);
    slide->Speed = 1.0f;  // 1080 units a second
    Step();
    // With scaled time stopped, movement can only come from unscaled time: 25 frames of 0.02 s at
    // 1080 units a second make 540 units.
    Time::SetTimeScale(0.0f);
    slide->ChangeState(true);
    Step(25);
    EXPECT_NEAR(r->anchoredPosition().y, 1080.0f * 25 * kDt, 1.0f);
    Time::SetTimeScale(1.0f);
    // Starts the way back and leaves the object active; it is switched off on arrival. The 540
    // units need 0.5 s, well within the 60 frames (1.2 s) that follow.
    slide->OnDisableNew();
    EXPECT_TRUE(r->gameObject().activeSelf());
    Step(60);
    EXPECT_FALSE(r->gameObject().activeSelf());

    // Already home: hidden in the same frame.
    r->gameObject().SetActive(true);
    Step();
    slide->OnDisableNew();
    EXPECT_FALSE(r->gameObject().activeSelf());
}

}  // namespace
