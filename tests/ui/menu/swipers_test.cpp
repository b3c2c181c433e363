// The menu's swipers under scripted touches: page turns by flick and slow drag with their
// limits at the first and last page, the drag threshold, the islands' snapping and glows,
// the card list's scrolling, its band and its clamp, and the arbitration between the main
// pages and the card list.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GameControllers.h"
#include "presentation/PresentationHooks.h"
#include "presentation/TouchInputController.h"
#include "tests/support/EngineTest.h"
#include "ui/menu/MovableContent.h"

namespace {

using engine::Vector2;
using MainMenu::CardsContent;
using MainMenu::IslandsContent;
using MainMenu::MovableContentManager;
using MainMenu::MoveContent;

// Length of a simulated frame: 60 frames make one second, so the waits of 60, 90 and 300 frames
// below give an animation 1, 1.5 and 5 seconds to settle.
constexpr float kDt = 1.0f / 60.0f;

// Sets up what the swipers read while they run: a screen of known size, scripted input, a tagged
// main camera, the controllers hub and the HUD hook. A test makes a swiper, schedules touches by
// absolute frame number, runs frames, then compares the content's position with the page it should
// rest on.
class SwipersTest : public EngineTest {
protected:
    SwipersTest() {
        // The expected numbers below rest on this size: a page is 1920 wide, an island 1080 high,
        // a tenth of the width is 192, and a list 3000 high can scroll by 3000 - 1080 = 1920.
        engine::Screen::SetResolution(1920, 1080, false);
        // Before the :: the name engine is the namespace, while the argument is the object of the
        // same name that the fixture inherits; lookup before a :: skips variables.
        input = engine::InstallInput(engine, true);
        engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->AddComponent<engine::Camera>();
        engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
        auto* hub = hubObject->AddComponent<GameControllers>();
        hub->TouchInputController = hubObject->AddComponent<TouchInputController>();
        // The hook always yields a canvas, with null pointers and a last value of 1, so code that
        // asks for the HUD gets an engaged optional although no HUD is built here.
        PresentationHooks::Current().Hud = [] { return std::optional<HudCanvas>(HudCanvas{nullptr, nullptr, 1.0f}); };
    }
    // The hooks are reached through a shared Current(), so the lambda would stay installed for
    // later tests if it were not cleared here.
    ~SwipersTest() override { PresentationHooks::Current().Hud = nullptr; }

    // Builds a swiper on its own object. The rect transform goes on before the component, so it is
    // already there when T is added. The pointer is good only until the object is destroyed, which
    // the looping tests do after each case.
    template <class T>
    T* MakeSwiper(const char* name) {
        engine::GameObject* object = engine::GameObject::Create(name);
        engine::ui::RequireRectTransform(*object);
        return object->AddComponent<T>();
    }

    long long Now() const { return engine::Time::frameCount(); }
    // A finger down at `from`, moved in equal steps to `to` over `moveFrames`, held there for
    // `holdFrames`, then lifted; runs until a frame after the swiper has seen the release.
    void Swipe(Vector2 from, Vector2 to, int moveFrames, int holdFrames = 0) {
        // The next frame to run is Now() + 1, so the touch begins in the first frame of the Frames
        // call below. With 8 moves and no hold the finger is down at f, moves from f + 1 to f + 8
        // and lifts at f + 9; the 11 frames run end at f + 10, one after the lift.
        const long long f = Now() + 1;
        engine::ScriptedInput& s = input->script();
        s.TouchDown(0, from, f);
        // Counting from 1 makes the last step land exactly on `to`, as the factor is then
        // moveFrames / moveFrames = 1.
        for (int i = 1; i <= moveFrames; ++i)
            s.TouchMove(0, Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(moveFrames)), f + i);
        s.TouchUp(0, to, f + moveFrames + holdFrames + 1);
        Frames(moveFrames + holdFrames + 3, kDt);
    }

    // Set in the constructor, so a derived fixture can already rely on it in its own constructor.
    engine::InputSystem* input = nullptr;
};

// Plays each gesture on a fresh swiper and checks three things: the target chosen at release, the
// place where the content comes to rest, and, where the page must not move, that it did not follow
// the finger meanwhile. Content positions are negative, -1920 for each page.
TEST_F(SwipersTest, PageTurnsByFlickAndSlowDragWithinTheirLimits) {
    struct Case {
        const char* what;
        int startPage;
        float fromX, toX;
        int holdFrames;
        float target;
    };
    // Both slow drags cover 400 pixels and differ only in where they start, so the distance needed
    // depends on the start: 400 is more than a quarter of 1500 (375) but less than a quarter of
    // 1900 (475). The last case moves 1500 - 1309 = 191 pixels, one short of the 192 that make a
    // tenth of the width.
    const Case cases[] = {
        {"quick leftward flick turns to the next page", 0, 1500, 1100, 0, -1920},
        {"slow drag past a quarter of d", 0, 1500, 1100, 60, -1920},
        {"slow drag short of a quarter of d springs back", 0, 1900, 1500, 60, 0},
        {"rightward flick on the first page", 0, 700, 1100, 0, 0},
        {"rightward flick on the second page", 1, 700, 1100, 0, 0},
        {"leftward flick on the last page", 2, 1500, 1100, 0, -3840},
        {"a drag under a tenth of the width", 0, 1500, 1309, 0, 0},
    };
    for (const Case& c : cases) {
        auto* pages = MakeSwiper<MoveContent>("Pages");
        Frames(1, kDt);
        pages->ChangePageTo(c.startPage);
        Frames(60, kDt);
        // The resting position is measured after the settling second, so the movement recorded
        // below comes from the touch and not from the page change before it.
        const float rest = pages->content()->anchoredPosition().x;
        ASSERT_NEAR(rest, -1920.0f * c.startPage, 1.0f) << c.what;

        float furthest = 0.0f;  // how far the content followed the finger
        // The same schedule as in Swipe, written out because the frames have to run one at a time
        // for the position to be sampled after each.
        const long long f = Now() + 1;
        input->script().TouchDown(0, Vector2(c.fromX, 500), f);
        for (int i = 1; i <= 8; ++i) {
            input->script().TouchMove(0, Vector2::Lerp(Vector2(c.fromX, 500), Vector2(c.toX, 500), i / 8.0f), f + i);
        }
        input->script().TouchUp(0, Vector2(c.toX, 500), f + 8 + c.holdFrames + 1);
        for (int i = 0; i < 8 + c.holdFrames + 3; ++i) {
            Frames(1, kDt);
            furthest = std::max(furthest, std::fabs(pages->content()->anchoredPosition().x - rest));
        }
        // The target is already fixed just after the release, while the content may still be on
        // its way; the position itself is compared only after another 90 frames.
        EXPECT_FLOAT_EQ(pages->currentValue(), c.target) << c.what;
        Frames(90, kDt);
        EXPECT_NEAR(pages->content()->anchoredPosition().x, c.target, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(pages->RoundedValue(), c.target / 1920.0f) << c.what;
        // Two kinds of gesture must leave the content still throughout: a rightward one on the
        // first page, and one shorter than 192 pixels. The other cases may follow the finger, even
        // the drag that springs back to 0 in the end.
        const bool staysPut = (c.startPage == 0 && c.toX > c.fromX) || std::fabs(c.toX - c.fromX) < 192.0f;
        if (staysPut) {
            EXPECT_LT(furthest, 1.0f) << c.what << ": followed the finger";
        }
        // The old swiper has to be gone before the next case schedules its touches, or both would
        // react to them; the extra frame lets the destruction take effect.
        engine::Object::Destroy(&pages->gameObject());
        Frames(1, kDt);
    }
}

TEST_F(SwipersTest, PageLabelsAndScrollBarFollowThePage) {
    auto* pages = MakeSwiper<MoveContent>("Pages");
    std::vector<int> changes;
    pages->OnPageChanged = [&changes](int page) { changes.push_back(page); };
    std::vector<engine::ui::Text*> labels;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* label = engine::GameObject::Create("Label");
        engine::ui::RequireRectTransform(label->transform().gameObject());
        labels.push_back(label->AddComponent<engine::ui::Text>());
        pages->_menuLabels.emplace_back(label);
    }
    Frames(1, kDt);
    pages->ChangePageTo(2);
    Frames(300, kDt);
    // Pages are reported as negative numbers, like the content's position, and going from page 0
    // to page 2 passes page 1, so two changes arrive. The starting page is not reported.
    EXPECT_EQ(changes, (std::vector<int>{-1, -2}));
    for (int i = 0; i < 3; ++i) {
        // The label of the current page grows to full size and opacity; the other two settle at
        // 0.75 of the size and half the alpha.
        EXPECT_NEAR(labels[static_cast<std::size_t>(i)]->transform().localScale().x, i == 2 ? 1.0f : 0.75f, 1e-2f) << i;
        EXPECT_NEAR(labels[static_cast<std::size_t>(i)]->color().a, i == 2 ? 1.0f : 0.5f, 1e-2f) << i;
    }
}

TEST_F(SwipersTest, IslandsSnapPageByPageAndLightTheirGlow) {
    struct Case {
        const char* what;
        int startPage;
        float fromY, toY;
        float target;
    };
    // Islands are stacked vertically at positive offsets, 1080 apart. A finger moving up raises
    // the offset, so from island 2 at 2160 a downward flick leads to 1080. At either end, 0 and
    // 4320, an outward flick leaves the target where it is.
    for (const Case& c : {Case{"upward flick on the first island", 0, 200, 600, 1080},
                          Case{"downward flick on the first island", 0, 600, 200, 0},
                          Case{"upward flick on the last island", 4, 200, 600, 4320},
                          Case{"downward flick on the third island", 2, 600, 200, 1080}}) {
        auto* islands = MakeSwiper<IslandsContent>("Islands");
        Frames(1, kDt);
        islands->ShowOn(1080.0f * c.startPage, c.startPage);
        Frames(1, kDt);
        Swipe(Vector2(900, c.fromY), Vector2(900, c.toY), 8);
        EXPECT_FLOAT_EQ(islands->currentValue(), c.target) << c.what;
        Frames(90, kDt);
        EXPECT_NEAR(islands->content()->anchoredPosition().y, c.target, 1.0f) << c.what;
        engine::Object::Destroy(&islands->gameObject());
        Frames(1, kDt);
    }

    auto* islands = MakeSwiper<IslandsContent>("Islands");
    std::vector<engine::ui::Image*> glows;
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* g = engine::GameObject::Create("Glow");
        engine::ui::RequireRectTransform(*g);
        glows.push_back(g->AddComponent<engine::ui::Image>());
        islands->_levelsGlow.emplace_back(glows.back());
    }
    // No frame runs between this call and the checks, so ShowOn must place the content and light
    // the glow at once, without an animation.
    islands->ShowOn(2160.0f, 2);
    EXPECT_FLOAT_EQ(islands->content()->anchoredPosition().y, 2160.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(glows[static_cast<std::size_t>(i)]->color().a, i == 2 ? 1.0f : 0.0f) << i;
    // Only indices 0 to 4 have a glow. An index out of range must neither read past the list nor
    // switch off the glow that is lit.
    islands->ShowOn(0.0f, 7);  // no such glow: they stay
    EXPECT_FLOAT_EQ(glows[2]->color().a, 1.0f);
}

// The allowed range runs from 0 to the part of the list that exceeds 1080, and shrinks to the
// single value 0 when the list is no taller than that.
TEST(CardsClamp, KeepsTheListInsideItsRange) {
    struct Case {
        float value, height, want;
    };
    // With a height of 3000 the upper limit is 1920, so 2500 is cut to 1920, 1000 passes unchanged
    // and -50 becomes 0. A height of 500 or exactly 1080 leaves nothing to scroll, so each value
    // ends at 0.
    for (const Case& c : {Case{-50, 3000, 0}, Case{2500, 3000, 1920}, Case{1000, 3000, 1000}, Case{300, 500, 0},
                          Case{-300, 500, 0}, Case{0, 1080, 0}})
        EXPECT_FLOAT_EQ(CardsContent::ClampTarget(c.value, c.height), c.want) << c.value << " " << c.height;
}

TEST_F(SwipersTest, CardListScrollsWithTheFingerOnlyInItsBand) {
    struct Case {
        float originX;
        bool scrolls;
    };
    // The finger stays at x 300 in both cases; only the list moves. Shifted 1200 to the right it
    // no longer lies under the touch, so it must stay still and report itself disabled.
    for (const Case& c : {Case{0.0f, true}, Case{1200.0f, false}}) {
        auto* cards = MakeSwiper<CardsContent>("Cards");
        engine::ui::RequireRectTransform(cards->gameObject()).SetSizeDelta(Vector2(600, 3000));
        engine::ui::RequireRectTransform(cards->gameObject()).SetAnchoredPosition(Vector2(c.originX, 0));
        Frames(1, kDt);
        Swipe(Vector2(300, 100), Vector2(300, 600), 10, 10);
        Frames(120, kDt);
        const float y = cards->content()->anchoredPosition().y;
        if (c.scrolls) {
            EXPECT_GT(y, 100.0f) << c.originX;
            // The upper bound is the clamp for this height, 3000 - 1080 = 1920, plus one pixel of
            // tolerance for the settling.
            EXPECT_LE(y, 1920.0f + 1.0f) << c.originX;
        } else {
            EXPECT_NEAR(y, 0.0f, 1e-3f) << c.originX;
            EXPECT_FALSE(cards->localyEnabled());
        }
        engine::Object::Destroy(&cards->gameObject());
        Frames(1, kDt);
    }

    // Pulled past its start, a list comes back to it; a short list rests at 0.
    for (float height : {3000.0f, 500.0f}) {
        auto* cards = MakeSwiper<CardsContent>("Cards");
        engine::ui::RequireRectTransform(cards->gameObject()).SetSizeDelta(Vector2(600, height));
        Frames(1, kDt);
        // A downward drag pulls the content below 0, past its start, so both heights have to
        // return to 0 within the three seconds that follow.
        Swipe(Vector2(300, 700), Vector2(300, 200), 10, 10);
        Frames(180, kDt);
        EXPECT_NEAR(cards->content()->anchoredPosition().y, 0.0f, 1.0f) << height;
        Swipe(Vector2(300, 100), Vector2(300, 700), 10, 10);
        Frames(180, kDt);
        // Only the short list must be back at 0 after an upward drag; the tall one has room to
        // scroll and may rightly rest further down.
        if (height < 1080.0f) {
            EXPECT_NEAR(cards->content()->anchoredPosition().y, 0.0f, 1.0f) << height;
        }
        engine::Object::Destroy(&cards->gameObject());
        Frames(1, kDt);
    }
}

// Adds the manager that decides which swiper a touch belongs to. The base constructor has run by
// then, so screen, input and camera exist before the swipers are made.
class ArbiterTest : public SwipersTest {
protected:
    ArbiterTest() {
        pages = MakeSwiper<MoveContent>("Pages");
        cards = MakeSwiper<CardsContent>("Cards");
        engine::ui::RequireRectTransform(cards->gameObject()).SetSizeDelta(Vector2(600, 3000));
        islandsObject = engine::GameObject::Create("Islands");
        auto* islands = islandsObject->AddComponent<IslandsContent>();
        // An active islands object stops both other swipers, so it has to be inactive for the
        // arbitration itself to be tested.
        islandsObject->SetActive(false);
        manager = engine::GameObject::Create("Manager")->AddComponent<MovableContentManager>();
        manager->MainContent = pages;
        manager->CardsContent = cards;
        manager->IslandsContent = islands;
        // The first frame comes only after the manager has all three references, so it does not
        // run half wired.
        Frames(1, kDt);
    }
    MoveContent* pages = nullptr;
    CardsContent* cards = nullptr;
    engine::GameObject* islandsObject = nullptr;
    MovableContentManager* manager = nullptr;
};

TEST_F(ArbiterTest, FirstAxisPastItsThresholdWinsForTheTouch) {
    struct Case {
        const char* what;
        Vector2 to, later;
        bool pagesEnabled, cardsEnabled;
    };
    // Leftward, since the first page does not follow a rightward drag.
    for (const Case& c : {Case{"vertical first: the cards", {810, 400}, {300, 450}, false, true},
                          Case{"horizontal first: the pages", {500, 110}, {480, 600}, true, false}}) {
        const long long f = Now() + 1;
        input->script().TouchDown(0, Vector2(800, 100), f);
        for (int i = 1; i <= 10; ++i)
            input->script().TouchMove(0, Vector2::Lerp(Vector2(800, 100), c.to, i / 10.0f), f + i);
        // The last scripted move falls on the 11th of these frames. No lift is scheduled yet, so
        // the finger stays down and the decision can be read in the middle of the touch.
        Frames(14, kDt);
        EXPECT_EQ(pages->IsEnabled, c.pagesEnabled) << c.what;
        EXPECT_EQ(cards->IsEnabled, c.cardsEnabled) << c.what;
        // The other axis later in the same touch does not take over.
        input->script().TouchMove(0, c.later, Now() + 1);
        Frames(4, kDt);
        EXPECT_EQ(pages->IsEnabled, c.pagesEnabled) << c.what;
        EXPECT_EQ(cards->IsEnabled, c.cardsEnabled) << c.what;
        // Lifting the finger ends the decision: both swipers are enabled again, which also gives
        // the next case a neutral start.
        input->script().TouchUp(0, c.later, Now() + 1);
        Frames(3, kDt);
        EXPECT_TRUE(pages->IsEnabled) << c.what;
        EXPECT_TRUE(cards->IsEnabled) << c.what;
    }
}

TEST_F(ArbiterTest, LockOrTheIslandsPageStopBoth) {
    // True means locked, despite the name: it disables both swipers, and false releases them.
    manager->SetMoveState(true);
    Frames(1, kDt);
    EXPECT_FALSE(pages->IsEnabled);
    EXPECT_FALSE(cards->IsEnabled);
    // The same gesture turns the page in the first test, so content still at 0 afterwards shows
    // that the lock held.
    Swipe(Vector2(1500, 500), Vector2(1100, 500), 8);
    Frames(60, kDt);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, 0.0f, 1e-3f);

    manager->SetMoveState(false);
    Frames(1, kDt);
    EXPECT_TRUE(pages->IsEnabled);
    // With the lock released, the active islands object alone is enough to disable both swipers.
    islandsObject->SetActive(true);
    Frames(1, kDt);
    EXPECT_FALSE(pages->IsEnabled);
    EXPECT_FALSE(cards->IsEnabled);
}

}  // namespace
