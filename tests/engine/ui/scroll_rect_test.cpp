#include <gmock/gmock.h>

#include "UiFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

using namespace ui_test;

namespace {

// A 200 x 200 viewport at (100, 100) px over a 600-tall list that starts at its top.
class ScrollTest : public UiTest {
protected:
    ScrollTest() {
        Canvas* canvas = MakeCanvas();
        view = MakeBox("view", canvas->transform(), {100, 100}, {200, 200});
        view->SetPivot(Vector2(0.5f, 0.5f));
        view->SetAnchoredPosition(Vector2(200, 200));
        Add<Image>(view);
        Add<RectMask2D>(view);
        scroll = Add<ScrollRect>(view);
        content = MakeRect("content", view->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 600});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
    }

    float y() const { return content->anchoredPosition().y; }

    // Press, pass the drag threshold, then move by `dy` in `steps` frames.
    void DragBy(float dy, int steps = 5, bool release = true) {
        Vector2 p(200, 200);
        input.Press(-1, p);
        Frame();
        p.y += 12;
        input.Move(-1, p);
        Frame();
        for (int i = 0; i < steps; ++i) {
            p.y += dy / steps;
            input.Move(-1, p);
            Frame();
        }
        if (release) {
            input.Release(-1);
            Frame();
        }
    }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
};

}  // namespace

TEST_F(ScrollTest, NormalizedPositionMapsTheContentEnds) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);  // at the top
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(y(), 400.0f, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(y(), 200.0f, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    // Content shorter than the view has nowhere to go.
    content->SetSizeDelta(Vector2(0, 150));
    content->SetAnchoredPosition(Vector2(0, 0));
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(y(), 0.0f, 1e-3f);
}

TEST_F(ScrollTest, ClampedDragStopsAtTheContentEdges) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    scroll->SetInertia(false);
    DragBy(150, 5, false);
    EXPECT_NEAR(y(), 150.0f, 1e-3f);
    // Further than the content allows: it stops with the bottom edge at the view's bottom.
    for (int i = 0; i < 10; ++i) {
        input.Move(-1, Vector2(200, 362 + 100.0f * (i + 1)));
        Frame();
        EXPECT_LE(y(), 400.0f + 1e-3f);
    }
    EXPECT_NEAR(y(), 400.0f, 1e-3f);
    input.Release(-1);
    Frame(10);
    EXPECT_NEAR(y(), 400.0f, 1e-3f);
    // And the other way, at the top.
    DragBy(-2000);
    EXPECT_NEAR(y(), 0.0f, 1e-3f);
}

TEST_F(ScrollTest, ElasticPullPastTheTopSnapsBackAfterRelease) {
    DragBy(-120, 4, false);
    const float pulled = y();
    // Pulled down past the top, by less than the pointer moved.
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -120.0f);
    input.Release(-1);
    Frame();
    float previous = y();
    for (int i = 0; i < 60; ++i) {
        Frame();
        EXPECT_GE(y(), previous - 1e-3f);  // returns without swinging back out
        previous = y();
    }
    EXPECT_NEAR(y(), 0.0f, 0.5f);
    EXPECT_TRUE(Near(scroll->velocity(), Vector2::zero));
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollTest, InertiaCarriesTheFlickOnAndDiesOutInsideTheContent) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    DragBy(120, 3);
    const float released = y();
    EXPECT_GT(scroll->velocity().y, 0.0f);
    Frame(5);
    EXPECT_GT(y(), released);  // still moving after the finger left
    Frame(600);
    EXPECT_EQ(scroll->velocity().y, 0.0f);
    EXPECT_LE(y(), 400.0f + 1e-3f);
    EXPECT_GE(y(), released);
}

TEST_F(ScrollTest, ScrollbarFollowsAndDrivesTheView) {
    RectTransform* track = MakeRect("track", view->transform(), {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {20, 0});
    RectTransform* handle = MakeRect("handle", track->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* bar = Add<Scrollbar>(track);
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    bar->SetHandleRect(handle);
    scroll->SetVerticalScrollbar(bar);
    EXPECT_NEAR(bar->size(), 200.0f / 600.0f, 1e-4f);
    EXPECT_NEAR(bar->value(), 1.0f, 1e-4f);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(bar->value(), 0.25f, 1e-4f);
    // The handle covers its share of the track at the matching height.
    EXPECT_NEAR(handle->anchorMin().y, 0.25f * (1 - bar->size()), 1e-4f);
    bar->SetValue(0.0f);
    EXPECT_NEAR(y(), 400.0f, 1e-3f);
}

TEST_F(ScrollTest, DraggingFromAButtonScrollsAndCancelsTheClick) {
    RectTransform* row = MakeRect("row", content->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60});
    Add<Image>(row);
    auto* button = Add<Button>(row);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    DragBy(80, 4);
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(y(), 40.0f);
    // Back at the top, a tap on it still clicks.
    scroll->SetVerticalNormalizedPosition(1.0f);
    scroll->StopMovement();
    input.Press(-1, Vector2(200, 270));
    Frame();
    input.Release(-1);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, ContentOutsideTheViewportIsClippedForDrawingAndPointers) {
    RectTransform* row = MakeRect("row", content->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -250}, {0, 60});
    Add<Image>(row);
    // The row spans y 0..60 px on screen, below the view's bottom edge at 100 px.
    EXPECT_FALSE(events->IsPointerOverUI(Vector2(200, 30)));
    const auto items = ui->BuildDrawList();
    bool found = false;
    for (const auto& item : items) {
        if (item.graphic->gameObject().name() != "row") continue;
        found = true;
        ASSERT_TRUE(item.clip.has_value());
        EXPECT_EQ(*item.clip, Rect(100, 100, 200, 200));
    }
    EXPECT_TRUE(found);
    scroll->SetVerticalNormalizedPosition(0.75f);  // scrolled by 100: the row spans 90..150 px
    EXPECT_NEAR(y(), 100.0f, 1e-3f);
    EXPECT_EQ(events->RaycastAll(Vector2(200, 130)).front().gameObject->name(), "row");
    // Its part below the view's edge is not hit.
    EXPECT_FALSE(events->IsPointerOverUI(Vector2(200, 95)));
}
