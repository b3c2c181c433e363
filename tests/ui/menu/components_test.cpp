// The small interface components: position copying per axis, alpha followers, the thick
// outline's mesh, the scroll drag detector and the loading icon's pictures; and the curved
// line with its smoother.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "presentation/TouchInputController.h"
#include "tests/support/EngineTest.h"
#include "ui/menu/CurvedLine.h"
#include "ui/menu/InterfaceComponents.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::ui::UIVertex;

// The RectTransform is added right away because the tests place and read their objects through
// RequireRectTransform, and the components under test sit on interface elements.
engine::GameObject* UiObject(const char* name) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->AddComponent<engine::ui::RectTransform>();
    return o;
}

using ComponentsTest = EngineTest;

// Own position starts at (1, 2) and the source at (5, 6), four different numbers, so each result
// tells which axis was taken. Axis X gives (5, 2): x comes from the source and y stays. Each case
// builds a fresh pair, so no position carries over from the case before.
TEST_F(ComponentsTest, CopyPositionFollowsTheChosenAxes) {
    using Axis = MainMenu::CopyUIPosition::Axis;
    struct Case {
        Axis axis;
        Vector2 want;
    };
    for (const Case& c : {Case{Axis::XY, {5, 6}}, Case{Axis::X, {5, 2}}, Case{Axis::Y, {1, 6}}}) {
        engine::GameObject* self = UiObject("Self");
        engine::GameObject* source = UiObject("Source");
        auto& own = engine::ui::RequireRectTransform(*self);
        own.SetAnchoredPosition(Vector2(1, 2));
        engine::ui::RequireRectTransform(*source).SetAnchoredPosition(Vector2(5, 6));
        auto* copy = self->AddComponent<MainMenu::CopyUIPosition>();
        copy->CurrentAxis = c.axis;
        copy->CopyFrom = &engine::ui::RequireRectTransform(*source);
        Frames(1);
        EXPECT_TRUE(own.anchoredPosition() == c.want) << static_cast<int>(c.axis);
        // CopyFrom is not cleared here, so the component still refers to the destroyed source and
        // has to notice by itself that it is gone.
        engine::Object::Destroy(source);
        Frames(2);
        EXPECT_TRUE(own.anchoredPosition() == c.want);  // a missing source leaves it in place
    }
}

// Each follower starts at alpha 0.8 and must show 0.8 times the text's alpha: 0.4 at 0.5, 0 at 0
// and 0.8 at 1. The start colours are set before the followers are added, so the value they
// remember is 0.8 and not a default.
TEST_F(ComponentsTest, AlphaFollowersScaleTheirStartAlphaByTheTexts) {
    engine::GameObject* labelObject = UiObject("Label");
    auto* text = labelObject->AddComponent<engine::ui::Text>();
    auto* outline = labelObject->AddComponent<engine::ui::Outline>();
    outline->SetEffectColor(engine::Color(0, 0, 0, 0.8f));
    labelObject->AddComponent<MainMenu::OutlineAlphaFromText>();
    engine::GameObject* imageObject = UiObject("Image");
    auto* image = imageObject->AddComponent<engine::ui::Image>();
    image->SetColor(engine::Color(1, 0, 0, 0.8f));
    // Only the image follower is handed its text, because the text sits on another object. The
    // outline and shadow followers get no reference and have to find the text on their own object.
    imageObject->AddComponent<MainMenu::ImageAlphaFromText>()->_text = text;
    engine::GameObject* shadowObject = UiObject("Shadowed");
    auto* shadowText = shadowObject->AddComponent<engine::ui::Text>();
    auto* shadow = shadowObject->AddComponent<engine::ui::Shadow>();
    shadow->SetEffectColor(engine::Color(0, 0, 0, 0.8f));
    shadowObject->AddComponent<MainMenu::ShadowAlphaFromText>();

    // The order matters: 1 comes after 0. A follower that multiplied its current alpha would be
    // stuck at 0 after the second step, so reaching 0.8 again proves that it scales the remembered
    // start alpha.
    for (float textAlpha : {0.5f, 0.0f, 1.0f}) {
        text->SetColor(engine::Color(1, 1, 1, textAlpha));
        shadowText->SetColor(engine::Color(1, 1, 1, textAlpha));
        Frames(1);
        EXPECT_NEAR(image->color().a, 0.8f * textAlpha, 1e-5f) << textAlpha;
        // The follower may change alpha only; the colour's other channels belong to the image.
        EXPECT_FLOAT_EQ(image->color().r, 1.0f);
        EXPECT_NEAR(outline->effectColor().a, 0.8f * textAlpha, 1e-5f) << textAlpha;
        EXPECT_NEAR(shadow->effectColor().a, 0.8f * textAlpha, 1e-5f) << textAlpha;
    }
}

// One quad of six vertices, alpha 128.
std::vector<UIVertex> Quad() {
    std::vector<UIVertex> v;
    // The half-transparent alpha is what lets the outline test see the element's own alpha passed
    // on to the copies; a fully opaque quad would give the same result with or without it.
    engine::ui::AddQuad(v, Vector2(0, 0), Vector2(10, 20), engine::Color32(255, 255, 255, 128));
    return v;
}

// Six vertices in give 54 out: eight copies of six, then the six originals. Distance is not set
// here, so the offsets checked below come from the component's defaults.
TEST_F(ComponentsTest, OutlineMakesEightOffsetCopiesBeneathTheElement) {
    auto* outline = UiObject("Outlined")->AddComponent<MainMenu::CustomOutline>();
    outline->SetEffectColor(engine::Color(1, 0, 0, 1));
    // With this on, a copy's alpha is the effect's alpha times the vertex's: 255 x 128 / 255 =
    // 128. The red comes from the effect colour alone.
    outline->SetUseGraphicAlpha(true);
    const std::vector<UIVertex> original = Quad();
    std::vector<UIVertex> v = original;
    outline->ModifyMesh(v);
    ASSERT_EQ(v.size(), 54u);
    // The order of the directions is checked as well as their size, because copy k is compared
    // with entry k. Diagonal copies move 3 on both axes; straight ones move 4.5 on a single axis,
    // one and a half times as far.
    const Vector2 offsets[8] = {{3, 3}, {3, -3}, {-3, 3}, {-3, -3}, {0, 4.5f}, {4.5f, 0}, {-4.5f, 0}, {0, -4.5f}};
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 6; ++i) {
            // Copies lie one after another, so vertex i of copy k is at k * 6 + i; copy 2 covers
            // indices 12 to 17.
            const UIVertex& got = v[static_cast<std::size_t>(k * 6 + i)];
            EXPECT_NEAR(got.position.x, original[i].position.x + offsets[k].x, 1e-4f) << k << " " << i;
            EXPECT_NEAR(got.position.y, original[i].position.y + offsets[k].y, 1e-4f) << k << " " << i;
            EXPECT_EQ(got.color, engine::Color32(255, 0, 0, 128)) << k << " " << i;  // alpha x 128 / 255
        }
    // The originals must come last, at 48 to 53, and unchanged: triangles later in the mesh are
    // drawn over earlier ones, which keeps the outline beneath the element.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(v[static_cast<std::size_t>(48 + i)].position == original[i].position);
        EXPECT_EQ(v[static_cast<std::size_t>(48 + i)].color, original[i].color);
    }

    // An element with no vertices must come out with none, rather than with stray copies.
    std::vector<UIVertex> empty;
    outline->ModifyMesh(empty);
    EXPECT_TRUE(empty.empty());
}

// The glint recolours corners of the original quads, picked by a centre corner and a width to
// either side. Corner numbers wrap within the six vertices of a quad: vertex 0 with width 1
// reaches 5, 0 and 1, and vertex 7 counts as 7 - 6 = 1.
TEST_F(ComponentsTest, OutlineGlintRecoloursTheChosenCorners) {
    auto* outline = UiObject("Outlined")->AddComponent<MainMenu::CustomOutline>();
    outline->glintEffect = true;
    outline->glintColor = engine::Color(0, 1, 0, 1);
    struct Case {
        int vertex, width;
        std::vector<int> corners;
    };
    for (const Case& c : {Case{2, 0, {2}}, Case{0, 1, {5, 0, 1}}, Case{7, 0, {1}}}) {
        outline->glintVertex = c.vertex;
        outline->glintWidth = c.width;
        std::vector<UIVertex> v = Quad();
        v.insert(v.end(), v.begin(), v.end());  // two quads
        outline->ModifyMesh(v);
        for (int i = 0; i < 12; ++i) {
            // Taking i modulo 6 expects the same corners in both quads, so a glint applied to the
            // first quad only would fail.
            const bool glint = std::find(c.corners.begin(), c.corners.end(), i % 6) != c.corners.end();
            // Twelve input vertices make 8 x 12 = 96 outline vertices, so the originals start at
            // 96. Comparing with the flag checks both directions: chosen corners are green and the
            // others are not.
            EXPECT_EQ(v[static_cast<std::size_t>(48 * 2 + i)].color == engine::Color32(0, 255, 0, 255), glint)
                << c.vertex << " " << c.width << " " << i;
        }
    }
}

// A drag counts once the content has moved more than 5 percent of the screen height: 1080 x 0.05 =
// 54, so 53 is too little and 55 is enough.
TEST_F(ComponentsTest, ScrollDragCountsOnlyPastFivePercentOfTheScreenWhileHeld) {
    // The threshold depends on the screen, so the size is fixed here; another height would move
    // the limit away from 54.
    engine::Screen::SetResolution(1920, 1080, false);
    engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
    auto* hub = hubObject->AddComponent<GameControllers>();
    auto* touch = hubObject->AddComponent<TouchInputController>();
    // The lock component is never handed the touch controller and has to find it itself, so the
    // hub is wired up before the lock is added.
    hub->TouchInputController = touch;
    engine::GameObject* view = UiObject("Scroll");
    auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
    engine::GameObject* contentObject = UiObject("Content");
    contentObject->transform().SetParent(&view->transform(), false);
    auto& content = engine::ui::RequireRectTransform(*contentObject);
    scroll->SetContent(&content);
    auto* lock = view->AddComponent<MainMenu::LockScrollViewByVelocity>();
    // This frame lets the components start before the touch event is raised by hand; an event
    // raised before the lock listens would be lost.
    Frames(1);

    touch->EventBegan().Invoke(Vector3::zero);
    content.SetAnchoredPosition(Vector2(0, 53));
    Frames(1);
    EXPECT_FALSE(lock->PrevMoved);
    // The content moves only 2 further than in the frame before, yet this counts as a drag: the
    // distance is measured from where the content rested, not from one frame to the next.
    content.SetAnchoredPosition(Vector2(0, 55));
    Frames(1);
    EXPECT_TRUE(lock->PrevMoved);
    // No frame runs between the end of the touch and the checks, so both flags have to be cleared
    // in the event's handler itself.
    touch->EventEnded().Invoke(Vector3::zero);
    EXPECT_FALSE(lock->PrevMoved);
    EXPECT_FALSE(lock->OnDrag);
    content.SetAnchoredPosition(Vector2(0, 500));  // moved without a touch
    Frames(1);
    EXPECT_FALSE(lock->PrevMoved);
}

TEST_F(ComponentsTest, LoadingIconCyclesItsPictures) {
    engine::GameObject* icon = UiObject("Icon");
    // The icon stays inactive while it is set up, so that its pictures are already in the list
    // when activation shows the first one.
    icon->SetActive(false);
    auto* image = icon->AddComponent<engine::ui::Image>();
    auto* rotate = icon->AddComponent<MainMenu::RotateLoadingIcon>();
    // This Frames is the component's list of pictures, not the fixture's function that runs
    // frames. Each entry is its own sprite, so comparing pointers is enough to tell them apart.
    for (int i = 0; i < 3; ++i) rotate->Frames.push_back(std::make_shared<engine::Sprite>());
    Frames(1, 0.05f);
    icon->SetActive(true);
    std::vector<int> seen;
    auto index = [&] {
        for (int i = 0; i < 3; ++i)
            if (image->sprite() == rotate->Frames[static_cast<std::size_t>(i)]) return i;
        // An image showing none of the three gives -1, which fails the comparison instead of
        // passing for a picture.
        return -1;
    };
    // The picture is read before time advances, so the first entry is the one shown at activation.
    // Two frames of 0.05 seconds then make 0.1 seconds for each picture, and after index 2 the
    // cycle returns to 0.
    for (int step = 0; step < 5; ++step) {
        seen.push_back(index());
        Frames(2, 0.05f);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
    // After the fifth step the cycle has moved on to picture 2, so finding 0 without running a
    // frame shows that activation itself restarts it.
    icon->SetActive(false);
    icon->SetActive(true);
    EXPECT_EQ(index(), 0);
}

// The curved line.

TEST(LineSmoother, KeepsThePointsAndFillsSegmentsBetween) {
    struct Case {
        std::vector<Vector3> points;
        float segment;
        std::size_t count;
    };
    for (const Case& c : {Case{{{0, 0, 0}, {1, 0, 0}}, 0.15f, 7}, Case{{{0, 0, 0}, {0.29f, 0, 0}}, 0.15f, 2},
                          Case{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.25f, 9}, Case{{}, 0.15f, 0}}) {
        const std::vector<Vector3> out = MainMenu::LineSmoother::SmoothLine(c.points, c.segment);
        ASSERT_EQ(out.size(), c.count) << c.points.size() << " " << c.segment;
        // An empty input gives an empty output, and front() and back() may not be called on an
        // empty vector.
        if (c.points.empty()) continue;
        EXPECT_TRUE(out.front() == c.points.front());
        EXPECT_TRUE(out.back() == c.points.back());
    }
    // Through every point at its index: the third input sits after the first segment's fill.
    const std::vector<Vector3> three =
        MainMenu::LineSmoother::SmoothLine(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.25f);
    // The first stretch of length 1 at 0.25 fills indices 0 to 3, so the second input must be at 4
    // exactly.
    EXPECT_TRUE(three[4] == Vector3(1, 0, 0));
    // Between two points the filled ones lie on the segment, in order.
    const std::vector<Vector3> two =
        MainMenu::LineSmoother::SmoothLine(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}, 0.15f);
    // The comparison is strict, so a point repeated at a join would fail too.
    for (std::size_t i = 1; i < two.size(); ++i) EXPECT_GT(two[i].x, two[i - 1].x) << i;
}

class CurvedLineTest : public EngineTest {
protected:
    // Builds a root holding both renderers, with one child object for each point. The line and the
    // point objects are kept in the fixture, so that a test can read the drawn result and move
    // single points afterwards.
    MainMenu::CurvedLineRenderer* MakeLine(std::vector<Vector3> points) {
        engine::GameObject* root = engine::GameObject::Create("Line");
        line = root->AddComponent<engine::LineRenderer>();
        auto* renderer = root->AddComponent<MainMenu::CurvedLineRenderer>();
        for (const Vector3& p : points) {
            engine::GameObject* point = engine::GameObject::Create("Point");
            point->transform().SetParent(&root->transform(), false);
            point->transform().SetPosition(p);
            point->AddComponent<MainMenu::CurvedLinePoint>();
            pointObjects.push_back(point);
        }
        return renderer;
    }
    engine::LineRenderer* line = nullptr;
    std::vector<engine::GameObject*> pointObjects;
};

TEST_F(CurvedLineTest, RebuildsOnlyWhenAPointMoves) {
    auto* renderer = MakeLine({{0, 0, 0}, {1, 0, 0}});
    renderer->lineWidth = 0.3f;
    Frames(1);
    EXPECT_EQ(line->positionCount(), 7);
    EXPECT_FLOAT_EQ(line->startWidth, 0.3f);
    EXPECT_FLOAT_EQ(line->endWidth, 0.3f);
    // One position is a count that no rebuild of two separate points would give, so reading 1
    // again after the frame proves that nothing was written.
    line->SetPositionCount(1);  // an unchanged frame leaves the renderer alone
    Frames(1);
    EXPECT_EQ(line->positionCount(), 1);
    // The stretch is now 2 long: 2 / 0.15 rounds down to 13, and the last point makes 14.
    pointObjects[1]->transform().SetPosition(Vector3(2, 0, 0));
    Frames(1);
    EXPECT_EQ(line->positionCount(), 14);
}

// A line is built when a point is seen to move, and points resting at the origin do not count as
// moved, so the 2 set by hand stays. In the test above, one point away from the origin was enough
// for the first build.
TEST_F(CurvedLineTest, PointsAtTheOriginAreNeverDrawn) {
    MakeLine({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    line->SetPositionCount(2);
    Frames(2);
    EXPECT_EQ(line->positionCount(), 2);
}

TEST_F(CurvedLineTest, TwoPointsModeRaisesAnArcBetweenThem) {
    auto* renderer = MakeLine({{0, 0, 0}, {4, 0, 0}});
    renderer->curveType = MainMenu::CurveType::two_points;
    Frames(1);
    ASSERT_EQ(renderer->linePositions().size(), 3u);
    // The added middle point lies halfway between the ends, at x = (0 + 4) / 2 = 2, and 5 higher,
    // a height the test leaves at the component's default.
    EXPECT_TRUE(renderer->linePositions()[1] == Vector3(2, 5, 0));
    // The smoothed line climbs to the top in the middle and comes down to the second point.
    const int n = line->positionCount();
    ASSERT_GT(n, 3);
    float highest = 0.0f;
    for (int i = 0; i < n; ++i) highest = std::max(highest, line->GetPosition(i).y);
    // The tolerance is needed because the smoothed points are spaced along the curve and need not
    // include its exact top.
    EXPECT_NEAR(highest, 5.0f, 0.2f);
    EXPECT_TRUE(line->GetPosition(n - 1) == Vector3(4, 0, 0));
    // Three points ignore the mode.
    engine::GameObject* extra = engine::GameObject::Create("Point");
    extra->transform().SetParent(&renderer->transform(), false);
    extra->transform().SetPosition(Vector3(5, 0, 0));
    extra->AddComponent<MainMenu::CurvedLinePoint>();
    Frames(1);
    EXPECT_EQ(renderer->linePositions().size(), 3u);
    // The size is 3 in both cases, so only the middle point tells them apart: it is the second
    // input (4, 0, 0) and no longer the raised one.
    EXPECT_TRUE(renderer->linePositions()[1] == Vector3(4, 0, 0));
}

}  // namespace
