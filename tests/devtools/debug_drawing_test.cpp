// The wire shapes as the debug lines they leave, the gizmo colour kept, the engine's gizmo
// step and the remote position marker drawn through the debug drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "devtools/DebugDrawing.h"
#include "devtools/DeveloperTools.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "network/DebugRemotePosition.h"
#include "tests/support/EngineTest.h"

namespace {

using Extentions::DebugDrawing;
using engine::Color;
using engine::DebugShape;
using engine::Vector3;

class DebugDrawingTest : public EngineTest {
protected:
    void SetUp() override {
        rendering = engine.AddSystem<engine::RenderSystem>(engine::CreateNullRenderBackend(320, 240));
        // The gizmo colour is shared by the whole process, so each test starts from white whatever
        // the one before it left.
        engine::Gizmos::SetColor(Color::white);
    }
    // The lines drawn by the next frame.
    std::vector<DebugShape> Drawn() {
        Frames(1);
        return rendering->lastDebugShapes();
    }
    // Puts both ends of each line in one list, so that a shape's rule can be checked point by
    // point.
    static std::vector<Vector3> Ends(const std::vector<DebugShape>& shapes) {
        std::vector<Vector3> ends;
        for (const DebugShape& s : shapes) {
            ends.push_back(s.a);
            ends.push_back(s.b);
        }
        return ends;
    }

    engine::RenderSystem* rendering = nullptr;
};

TEST_F(DebugDrawingTest, ACircleIsNinetyOneSegmentsAroundItsCentreInThePlaneAcrossUp) {
    struct Case {
        Vector3 up;
        Vector3 normal;  // the circle's points lie where dot(point - centre, normal) is 0
    };
    // The second up is three units long and the third is oblique, so the radius must not grow with
    // the length of up and the plane must not depend on an axis.
    const Case cases[] = {{Vector3::up, Vector3::up}, {Vector3(0, 0, 3), Vector3::forward}, {Vector3(1, 1, 0), Vector3(1, 1, 0).normalized()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.up.x << "," << c.up.y << "," << c.up.z);
        // A colour of all zeros, alpha included, counts as not set.
        DebugDrawing::DebugCircle(Vector3(1, 0, 0), c.up, Color(0, 0, 0, 0), 2.0f);
        const std::vector<DebugShape> lines = Drawn();
        ASSERT_EQ(lines.size(), 91u);
        EXPECT_LT((lines[0].a - lines[0].b).magnitude(), 1e-5f) << "the first segment has no length";
        for (const DebugShape& line : lines) {
            EXPECT_EQ(line.color, Color::white) << "an unset colour draws white";
            for (const Vector3& p : {line.a, line.b}) {
                EXPECT_NEAR((p - Vector3(1, 0, 0)).magnitude(), 2.0f, 1e-4f);
                EXPECT_NEAR(Vector3::Dot(p - Vector3(1, 0, 0), c.normal), 0.0f, 1e-4f);
            }
        }
    }
}

TEST_F(DebugDrawingTest, AGizmoShapeDrawsInItsColourAndLeavesTheGizmoColourAsItWas) {
    // Red is neither shape's colour, so a colour left behind by one of them would show.
    engine::Gizmos::SetColor(Color::red);
    DebugDrawing::DrawCircle(Vector3::zero, Vector3::zero, Color::blue, 1.0f);
    DebugDrawing::DrawCapsule(Vector3::zero, Vector3(0, 3, 0), Color::green, 0.5f);
    EXPECT_EQ(engine::Gizmos::color(), Color::red);
    const std::vector<DebugShape> lines = Drawn();
    // The lines keep the order of drawing: the first 91 belong to the circle and the remaining 386
    // to the capsule, so the last line can stand for the capsule's colour.
    ASSERT_EQ(lines.size(), 91u + 386u);
    for (std::size_t i = 0; i < 91; ++i) {
        EXPECT_EQ(lines[i].color, Color::blue);
        EXPECT_NEAR(lines[i].a.y, 0.0f, 1e-5f) << "a zero up lays the circle flat";
    }
    EXPECT_EQ(lines.back().color, Color::green);
}

TEST_F(DebugDrawingTest, EachShapeStaysOnItsOutline) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::size_t lines;
        // Whether a line end lies on the shape.
        std::function<bool(const Vector3&)> onShape;
    };
    // The tolerance is absolute, which suits shapes only a few units in size.
    auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    // The distance from the y axis, which is the axis of the upright cylinder and cone below.
    auto radial = [](const Vector3& p) { return std::sqrt(p.x * p.x + p.z * p.z); };
    // The counts are written as sums where a shape has parts: the cylinder is three circles of 91
    // lines and eight straight ones, the cone two circles and four straight ones. A point of size
    // 2 reaches 1 from its centre, and the bounds of size (2, 4, 6) have their corners at 1, 2 and
    // 3.
    const Case cases[] = {
        {"wire sphere", [] { DebugDrawing::DebugWireSphere(Vector3(0, 2, 0), 1.5f); }, 108u,
         [&](const Vector3& p) { return near((p - Vector3(0, 2, 0)).magnitude(), 1.5f); }},
        {"point", [] { DebugDrawing::DebugPoint(Vector3(1, 1, 1), 2.0f); }, 3u,
         [&](const Vector3& p) { return near((p - Vector3(1, 1, 1)).magnitude(), 1.0f); }},
        {"bounds", [] { DebugDrawing::DebugBounds(engine::Bounds(Vector3::zero, Vector3(2, 4, 6))); }, 12u,
         [&](const Vector3& p) { return near(std::abs(p.x), 1) && near(std::abs(p.y), 2) && near(std::abs(p.z), 3); }},
        {"cylinder", [] { DebugDrawing::DebugCylinder(Vector3::zero, Vector3(0, 4, 0), 1.0f); }, 3u * 91u + 8u,
         [&](const Vector3& p) { return radial(p) < 1.0f + 1e-3f && p.y > -1e-3f && p.y < 4.0f + 1e-3f; }},
        // Shorter than twice its radius: one sphere around the middle.
        {"short capsule", [] { DebugDrawing::DebugCapsule(Vector3::zero, Vector3(0, 1, 0), 1.0f); }, 386u,
         [&](const Vector3& p) { return near((p - Vector3(0, 0.5f, 0)).magnitude(), 1.0f); }},
        {"long capsule", [] { DebugDrawing::DebugCapsule(Vector3::zero, Vector3(0, 6, 0), 1.0f); }, 386u,
         [&](const Vector3& p) {
             // The caps are centred one radius inside the ends, at y 1 and y 5. Clamping gives the
             // nearest point between them: the top at y 6 is measured from y 5, and a point on the
             // side at y 3 from y 3, each 1 away.
             const float y = std::clamp(p.y, 1.0f, 5.0f);
             return near((p - Vector3(0, y, 0)).magnitude(), 1.0f);
         }},
        // Half-angle 45 degrees, length 2 along up: the base circle has radius 2 at y 2.
        {"cone", [] { DebugDrawing::DebugCone(Vector3::zero, Vector3(0, 2, 0), 45.0f); }, 4u + 182u,
         [&](const Vector3& p) {
             // At 45 degrees the radius equals the height, so a point of the base circle such as
             // (2, 2, 0) passes with 2 on both sides.
             return near(p.magnitude(), 0.0f) || near(radial(p), p.y) || (near(p.y, 1.0f) && near(radial(p), 1.0f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        const std::vector<DebugShape> lines = Drawn();
        // Each shape lasts a single frame, so the lines of the case before are gone and do not add
        // to this count.
        EXPECT_EQ(lines.size(), c.lines);
        for (const Vector3& p : Ends(lines)) EXPECT_TRUE(c.onShape(p)) << p.x << " " << p.y << " " << p.z;
    }
}

TEST_F(DebugDrawingTest, AnArrowIsARayWithAConeHeadAtItsTip) {
    DebugDrawing::DebugArrow(Vector3::zero, Vector3(0, 0, 3), Color::yellow, 2.0f, false);
    const std::vector<DebugShape> lines = Drawn();
    // One line for the ray and 186 for the head, as many as the cone above has.
    ASSERT_EQ(lines.size(), 187u);
    EXPECT_EQ(lines[0].b, Vector3(0, 0, 3));
    for (const DebugShape& line : lines) EXPECT_FALSE(line.depthTest);
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].a.z, 1.99f) << "the head points back from the tip";
    EXPECT_EQ(Drawn().size(), 187u) << "kept for its two seconds";
}

TEST_F(DebugDrawingTest, HalfWayBetweenOppositeVectorsIsAPerpendicularOfTheSameLength) {
    // Opposite vectors define no single plane to turn in, so the test asks only for a right angle
    // and the same length, not for one direction. Two inputs lie on axes, where a fixed helper
    // axis could turn out parallel to the input.
    for (const Vector3& u : {Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0.3f, -2.0f, 5.0f)}) {
        const Vector3 f = Vector3::Slerp(u, -u, 0.5f);
        EXPECT_NEAR(Vector3::Dot(u, f), 0.0f, 1e-4f);
        EXPECT_NEAR(f.magnitude(), u.magnitude(), 1e-4f);
    }
}

// Counts its calls and draws one point, so a test can compare the calls made with the lines that
// reached the renderer.
class Marker : public engine::Component, public engine::IDrawGizmos {
public:
    int drawn = 0;
    void OnDrawGizmos() override {
        ++drawn;
        DebugDrawing::DrawPoint(transform().position());
    }
};

TEST_F(DebugDrawingTest, TheGizmoStepCallsActiveDrawersOnlyWhileTheToolsAskForIt) {
    Marker* shown = engine::GameObject::Create("Shown")->AddComponent<Marker>();
    engine::GameObject* hidden = engine::GameObject::Create("Hidden");
    Marker* hiddenMarker = hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    // An active drawer exists already, but without the request the frame must neither call it nor
    // draw anything.
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(shown->drawn, 0);

    rendering->SetDrawGizmos(true);
    // Three lines are one point, so the hidden marker added none.
    EXPECT_EQ(Drawn().size(), 3u) << "drawn in the frame that asked";
    EXPECT_EQ(shown->drawn, 1);
    EXPECT_EQ(hiddenMarker->drawn, 0);
    rendering->SetDrawGizmos(false);
    // Called only to let a frame pass with the request withdrawn; the count must stay at 1.
    Drawn();
    EXPECT_EQ(shown->drawn, 1);
}

TEST_F(DebugDrawingTest, TheRemotePositionMarkerIsDrawnAsAWireSphereOnceTheToolsAreInstalled) {
    using GameSparks::NetworkFramework::Extention::DebugRemotePosition;
    // The slot is shared and may be filled already. Emptying it first proves that the drawer found
    // below was put there by the installation.
    DebugRemotePosition::WireSphereDrawer() = nullptr;
    InstallDeveloperTools();
    ASSERT_TRUE(DebugRemotePosition::WireSphereDrawer());
    DebugRemotePosition::WireSphereDrawer()(Color::green, Vector3(3, 0, 3), 0.5f);
    const std::vector<DebugShape> lines = Drawn();
    // The same 108 lines as the wire sphere drawn directly.
    ASSERT_EQ(lines.size(), 108u);
    for (const DebugShape& line : lines) {
        EXPECT_EQ(line.color, Color::green);
        EXPECT_NEAR((line.a - Vector3(3, 0, 3)).magnitude(), 0.5f, 1e-4f);
    }
    EXPECT_TRUE(engine::FindObjectOfType<DeveloperTools>(true));
    // Emptied again, since the slot outlives this test's engine.
    DebugRemotePosition::WireSphereDrawer() = nullptr;
}

}  // namespace
