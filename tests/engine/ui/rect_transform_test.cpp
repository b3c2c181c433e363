/*
 * Builds rects on a canvas whose reference size is 1920 x 1080 and compares where they land with
 * corners worked out by hand. A test sets the screen size where it matters, makes the canvas, adds
 * rects through MakeRect and reads back their corners, local rect and positions. Two units run
 * through all of it: sizes and anchored positions are in canvas units, while world positions and
 * corners are in screen pixels, larger by the canvas's scale factor. The later tests change one
 * side, such as the screen, the Transform or the offsets, and check that the other side follows.
 */
#include <cmath>

#include "UiFixture.h"

using namespace ui_test;

namespace {

// Rows are filled by position and the fields after the name share one type, so reordering fields
// would still compile but change the meaning of each row.
struct PlacementCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Expected in canvas units of the 1920 x 1080 reference: bottom-left and top-right corners.
    Vector2 bottomLeft, topRight;
};

// A size is the anchor span plus sizeDelta, and the pivot sits at anchoredPosition from the
// anchors. For "pivot at right edge" the anchor is (0, 540), so the pivot is at (300, 540); with
// size 100 x 40 the rect runs from 300 - 100 = 200 to 300 across and from 520 to 560 up. For
// "stretched with margins" the size is 1920 - 40 by 1080 - 20.
const PlacementCase kPlacements[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490}, {1060, 590}},
    {"offset from centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -40}, {200, 100}, {960, 450}, {1160, 550}},
    {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 1010}, {110, 1060}},
    {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-30, 40}, {60, 60}, {1830, 40}, {1890, 100}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10}, {1900, 1070}},
    {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 80}, {0, 5}, {1920, 85}},
    {"pivot at right edge, anchored mid-left",
     {0, 0.5f},
     {0, 0.5f},
     {1, 0.5f},
     {300, 0},
     {100, 40},
     {200, 520},
     {300, 560}},
    {"anchors spanning the left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {960, 1080}},
};

}  // namespace

// The parameter is the screen size. The sizes used share the reference's 16:9 shape, which lets a
// single factor scale both axes.
class RectPlacement : public UiTest, public ::testing::WithParamInterface<Vector2> {};

// Screens: the reference itself, twice it, and two thirds of it.
INSTANTIATE_TEST_SUITE_P(Screens, RectPlacement,
                         ::testing::Values(Vector2(1920, 1080), Vector2(3840, 2160), Vector2(1280, 720)));

TEST_P(RectPlacement, AnchorsAndPivotPlaceTheRectInScreenPixels) {
    const Vector2 screen = GetParam();
    ui->SetScreenSize(screen);
    Canvas* canvas = MakeCanvas();
    // Gives 1, 2 and 2/3 for the three screens.
    const float s = screen.x / 1920.0f;
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-4f);
    // In canvas units the canvas keeps the reference size on each of these screens; only the scale
    // factor differs.
    const Rect canvasRect = canvas->rectTransform().rect();
    EXPECT_TRUE(Near(canvasRect.size(), Vector2(1920, 1080), 0.05f));

    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        RectTransform* r =
            MakeRect(c.name, canvas->transform(), c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
        // Corner 0 is the bottom-left and corner 2 the top-right, both in pixels.
        const auto corners = r->GetWorldCorners();
        EXPECT_TRUE(Near(Vector2(corners[0]), c.bottomLeft * s, 0.05f));
        EXPECT_TRUE(Near(Vector2(corners[2]), c.topRight * s, 0.05f));
        // The rect is in local (canvas) units, relative to the pivot.
        const Rect local = r->rect();
        EXPECT_TRUE(Near(local.size(), c.topRight - c.bottomLeft, 0.05f));
        // The local origin is the pivot, so the centred 200 x 100 rect has its minimum at (-100,
        // -50), and a rect with pivot (0, 0) has it at zero.
        EXPECT_TRUE(Near(local.min(), Vector2::Scale(-c.pivot, local.size()), 0.05f));
        // The world position is the pivot, in screen pixels.
        const Vector2 pivotPoint = c.bottomLeft + Vector2::Scale(c.pivot, c.topRight - c.bottomLeft);
        // For the top-left row the pivot is (10, 1010) + (0, 50) = (10, 1060), which is (20, 2120)
        // px on the doubled screen.
        EXPECT_TRUE(Near(Vector2(r->position()), pivotPoint * s, 0.05f));
        EXPECT_TRUE(Near(Vector2(r->transform().position()), pivotPoint * s, 0.05f));
        // Reading the layout back must not disturb its input, and this value carries no screen
        // scale.
        EXPECT_TRUE(Near(r->anchoredPosition(), c.anchoredPosition));
    }
}

TEST_P(RectPlacement, ChildIsPlacedWithinItsParentRect) {
    const Vector2 screen = GetParam();
    ui->SetScreenSize(screen);
    Canvas* canvas = MakeCanvas();
    const float s = canvas->scaleFactor();
    RectTransform* panel = MakeRect("panel", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {-100, -100}, {400, 200});
    RectTransform* child = MakeRect("child", panel->transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
    // Stretched over the 400 x 200 panel and 20 smaller each way, it keeps a margin of 10 units on
    // every side.
    RectTransform* fill = MakeRect("fill", panel->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    // The panel spans (1420, 780) to (1820, 980) in canvas units.
    EXPECT_TRUE(Near(Vector2(child->GetWorldCorners()[0]), Vector2(1430, 790) * s, 0.05f));
    EXPECT_TRUE(Near(Vector2(child->GetWorldCorners()[2]), Vector2(1480, 840) * s, 0.05f));
    EXPECT_TRUE(Near(Vector2(fill->GetWorldCorners()[0]), Vector2(1430, 790) * s, 0.05f));
    EXPECT_TRUE(Near(Vector2(fill->GetWorldCorners()[2]), Vector2(1810, 970) * s, 0.05f));
    EXPECT_TRUE(Near(fill->rect().size(), Vector2(380, 180)));
}

using RectTransformTest = UiTest;

// The first check relies on a starting scale of 1: the top-right corner (1920, 1080) less 10 each
// way.
TEST_F(RectTransformTest, ScreenResizeKeepsAnchoredPositionsAndMovesThePixels) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = MakeRect("corner", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100});
    EXPECT_TRUE(Near(Vector2(r->position()), Vector2(1910, 1070)));
    ui->SetScreenSize(Vector2(3840, 2160));
    EXPECT_TRUE(Near(r->anchoredPosition(), Vector2(-10, -10)));
    // The same 10 unit inset now counts 20 px: 3840 - 20 and 2160 - 20.
    EXPECT_TRUE(Near(Vector2(r->position()), Vector2(3820, 2140)));
    // Width-only matching on a wider screen: the canvas grows in canvas units instead.
    canvas->gameObject().GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(1.0f);
    ui->SetScreenSize(Vector2(2560, 1080));
    // With the match value at 1 the height sets the scale, 1080 / 1080 = 1; the width would have
    // given 2560 / 1920, about 1.33.
    EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(canvas->rectTransform().rect().size(), Vector2(2560, 1080)));
    EXPECT_TRUE(Near(Vector2(r->position()), Vector2(2550, 1070)));
}

TEST_F(RectTransformTest, PositionWrittenToTheTransformIsTakenOver) {
    ui->SetScreenSize(Vector2(3840, 2160));
    Canvas* canvas = MakeCanvas();
    RectTransform* r = MakeRect("label", canvas->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    // World units of an overlay canvas are pixels: (600, 400) px is (300, 200) canvas units.
    r->transform().SetPosition(Vector3(600, 400, 0));
    EXPECT_TRUE(Near(r->anchoredPosition(), Vector2(300, 200)));
    // Writing through the RectTransform must give the same result as writing through the
    // Transform: 1000 px / 2 = 500 units from the bottom-left anchor.
    r->SetPosition(Vector3(1000, 1000, 0));
    EXPECT_TRUE(Near(r->anchoredPosition(), Vector2(500, 500)));
    // Setting the anchored position moves the Transform too.
    r->SetAnchoredPosition(Vector2(10, 20));
    EXPECT_TRUE(Near(Vector2(r->transform().position()), Vector2(20, 40)));
    // Re-parenting with the world position kept keeps the pixels.
    RectTransform* other = MakeRect("other", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {-50, -50}, {400, 400});
    // The new parent's bottom-left corner is at (1470, 630) units, so the anchored position has to
    // change for the label to stay on its pixels.
    r->transform().SetParent(&other->transform(), true);
    EXPECT_TRUE(Near(Vector2(r->position()), Vector2(20, 40), 0.01f));
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsetsMoveTheEdges) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = MakeRect("r", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Each offset is measured from its own anchor corner, so a positive minimum and a negative
    // maximum both pull inwards: the top-right corner ends at (1920 - 30, 1080 - 40).
    r->SetOffsetMin(Vector2(10, 20));
    r->SetOffsetMax(Vector2(-30, -40));
    EXPECT_TRUE(Near(Vector2(r->GetWorldCorners()[0]), Vector2(10, 20)));
    EXPECT_TRUE(Near(Vector2(r->GetWorldCorners()[2]), Vector2(1890, 1040)));
    // The top edge goes to 1080 - 15 = 1065 and the height becomes 60, whatever the offsets set
    // before.
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 60);
    EXPECT_TRUE(Near(Vector2(0, r->GetWorldCorners()[2].y), Vector2(0, 1065)));
    EXPECT_NEAR(r->rect().height, 60.0f, 1e-3f);
    // The anchors still span the full 1920 units across, so a width of 500 needs a size delta of
    // 500 - 1920 = -1420.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    EXPECT_NEAR(r->rect().width, 500.0f, 1e-3f);
}

TEST_F(RectTransformTest, ScreenPointMapsIntoAScaledAndRotatedRect) {
    ui->SetScreenSize(Vector2(3840, 2160));
    Canvas* canvas = MakeCanvas();
    RectTransform* r =
        MakeRect("dial", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    r->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Centre at (1920, 1080) px; turned a quarter, its local +x points up the screen.
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, Vector2(1920, 1080 + 150), local));
    EXPECT_TRUE(Near(local, Vector2(75, 0)));
    // At scale 2, 190 px is 95 units along the local x axis, just inside the half width of 100.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*r, Vector2(1920, 1080 + 190)));
    // 150 px to the side is 75 units across the 50-unit half height: outside.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, Vector2(1920 + 150, 1080)));
}
