/*
 * Runs the renderer without a window and checks what it reports about a frame: draw counts,
 * visibility, debug shapes, overlays and drawing order. Tests build a scene, advance it and then
 * read the results of the last frame, so a change to the scene needs another frame before it
 * shows. HeadlessRendering switches draw counting on, plain RenderFixture leaves it off, and
 * RecordingFixture captures vertices and overlay calls for the checks on order.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

// Walks in a circle and drops debug lines, as game code would.
class Walker : public Component {
public:
    // Adds one ray and one sphere per frame, which is where the count of 2 debug shapes in the
    // long run comes from. The circle has radius 3 around the origin.
    void Update() override {
        const float t = Time::time();
        transform().SetPosition(Vector3(std::cos(t) * 3.0f, 0.5f, std::sin(t) * 3.0f));
        Debug::DrawRay(transform().position(), Vector3::up, Color::red);
        Gizmos::DrawWireSphere(transform().position(), 0.5f);
    }
};

class HeadlessRendering : public RenderFixture {
protected:
    void SetUp() override {
        // The base SetUp has to come first, as the next line already uses rendering.
        RenderFixture::SetUp();
        // Without counting, the frame statistics for renderers and triangles stay at 0 and
        // overlays are not called.
        rendering->backend().SetCountDraws(true);
    }
    // Puts one of many kinds of drawable into view. Ground, five crates and the unit make the 7
    // renderers that the long run takes as its minimum, so removing one of them means changing
    // that number too.
    void BuildScene() {
        MakeCamera(Vector3(2.5f, 10.0f, -2.5f), Vector3::zero, 45.0f);
        auto* sun = GameObject::Create("Sun");
        sun->transform().SetEulerAngles(Vector3(50, 30, 0));
        sun->AddComponent<Light>();
        GameObject::Create("Ground")->AddComponent<MeshRenderer>(PrimitiveShape::Plane);
        for (int i = 0; i < 5; ++i) {
            auto* box = GameObject::Create("Crate");
            // Puts the crates in a row at x = -2, -1, 0, 1 and 2.
            box->transform().SetPosition(Vector3(static_cast<float>(i) - 2.0f, 0.5f, 1.0f));
            box->AddComponent<MeshRenderer>(PrimitiveShape::Box);
        }
        auto* unit = GameObject::Create("Unit");
        unit->AddComponent<MeshRenderer>(PrimitiveShape::Cylinder);
        unit->AddComponent<Walker>();
        unit->AddComponent<TrailRenderer>()->time = 0.5f;
        auto* fx = GameObject::Create("Smoke");
        fx->AddComponent<ParticleSystem>()->main.startLifetime = 1.0f;
        auto* aim = GameObject::Create("Aim")->AddComponent<LineRenderer>();
        // The count comes first so that index 1 exists when it is set. Position 0 keeps its
        // initial value.
        aim->SetPositionCount(2);
        aim->SetPosition(1, Vector3(0, 0, 3));
        auto* shadow = GameObject::Create("Blob");
        shadow->transform().SetPosition(Vector3(0, 3, 0));
        // Turned to face down from a height of 3, so the projector points at the ground.
        shadow->transform().SetForward(Vector3::down);
        auto* projector = shadow->AddComponent<Projector>();
        projector->material = std::make_shared<Material>();
        projector->material->SetColor(Color(0, 0, 0, 0.5f));
        projector->orthographic = true;
        projector->orthographicSize = 0.7f;
    }
};

}  // namespace

TEST_F(HeadlessRendering, RunsASceneForAThousandFramesWithoutAWindow) {
    BuildScene();
    Material grass;
    std::vector<Matrix4x4> tufts;
    // Lays out a 10 by 10 grid with x and z from -5 to 4. The division is between integers: i = 37
    // gives x = 7 - 5 = 2 and z = 3 - 5 = -2.
    for (int i = 0; i < 100; ++i)
        tufts.push_back(Matrix4x4::TRS(Vector3(static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10) - 5),
                                       Quaternion::identity, Vector3(0.2f, 0.2f, 0.2f)));
    int framesWithParticles = 0;
    int toolFrames = 0;
    rendering->imGui.Subscribe([&] { ++toolFrames; });
    for (int i = 0; i < 1000; ++i) {
        // An instanced draw lasts for one frame, so it has to be submitted again before each Step.
        Graphics::DrawMeshInstanced(*Mesh::Primitive(PrimitiveShape::Box), 0, grass, tufts, ShadowCastingMode::Off,
                                    false);
        engine.Step(kFrame);
        const FrameStats& s = rendering->lastFrame();
        // Frames are numbered from 1 while i starts at 0. ASSERT stops at the first bad frame
        // instead of repeating the failure up to a thousand times.
        ASSERT_EQ(s.frame, i + 1);
        ASSERT_GE(s.renderersDrawn, 7) << "frame " << i;  // ground, crates, unit (+ line, trail)
        ASSERT_GT(s.instancesDrawn, 0);
        ASSERT_GT(s.draw.triangles, 0);
        ASSERT_EQ(s.debugShapes, 2);  // this frame's ray and sphere only
        // Counted rather than asserted, because some frames may have no live particles; more than
        // 900 of the 1000 must.
        if (s.particlesDrawn > 0) ++framesWithParticles;
    }
    EXPECT_EQ(rendering->framesRendered(), 1000);
    EXPECT_GT(framesWithParticles, 900);
    EXPECT_TRUE(rendering->headless());
    EXPECT_EQ(toolFrames, 0);  // no tool interface without a window
    // SDL_WasInit returns the subsystems that are running, so 0 means that rendering did not start
    // SDL video.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // A screenshot request has nothing to capture and is dropped.
    ScreenCapture::CaptureScreenshot("/tmp/never-written.png");
    // Gives the request a frame in which it could have been carried out.
    Frames(1);
    EXPECT_TRUE(rendering->capturedScreenshots().empty());
}

// A headless run nobody asks to count draws nothing, and its renderers still learn when the
// camera sees them.
TEST_F(RenderFixture, UncountedHeadlessFramesDrawNothingButFollowVisibility) {
    MakeCamera(Vector3(0, 10, -10), Vector3::zero);
    auto* box = GameObject::Create("Box")->AddComponent<MeshRenderer>(PrimitiveShape::Box);
    int overlays = 0;
    rendering->AddOverlay(0, [&](Draw2D&) { ++overlays; });
    Frames(1);
    // Visibility is worked out even though nothing is drawn, so the box is visible while
    // renderersDrawn is 0.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(rendering->lastFrame().renderersDrawn, 0);
    EXPECT_EQ(rendering->lastFrame().draw.triangles, 0);
    EXPECT_EQ(overlays, 0);
    box->transform().SetPosition(Vector3(0, 0, -500));  // behind the camera
    Frames(1);
    EXPECT_FALSE(box->isVisible());

    // Counting can be switched on between frames and applies from the next one.
    rendering->backend().SetCountDraws(true);
    box->transform().SetPosition(Vector3::zero);
    Frames(1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(rendering->lastFrame().renderersDrawn, 1);
    EXPECT_GT(rendering->lastFrame().draw.triangles, 0);
    // Exactly 1 also confirms that the two uncounted frames did not call the overlay.
    EXPECT_EQ(overlays, 1);
}

TEST_F(HeadlessRendering, DebugShapesAreRecordedForTheirFrameOrDuration) {
    MakeCamera(Vector3(0, 10, -10), Vector3::zero);
    Debug::DrawLine(Vector3::zero, Vector3::one, Color::red);
    Debug::DrawLine(Vector3::zero, Vector3::up, Color::green, 0.1f);
    // DrawWireCube takes no colour of its own; it uses the one set here, so this call has to come
    // first.
    Gizmos::SetColor(Color::cyan);
    Gizmos::DrawWireCube(Vector3::zero, Vector3::one);
    Frames(1);
    // Debug and Gizmos shapes share one list in the order they were submitted, which puts the cube
    // at index 2.
    ASSERT_EQ(rendering->lastDebugShapes().size(), 3u);
    EXPECT_EQ(rendering->lastDebugShapes()[2].kind, DebugShapeKind::WireCube);
    EXPECT_EQ(rendering->lastDebugShapes()[2].color, Color::cyan);
    Frames(1);
    ASSERT_EQ(rendering->lastDebugShapes().size(), 1u);  // the one with a duration
    EXPECT_EQ(rendering->lastDebugShapes()[0].color, Color::green);
    // By the eighth frame the 0.1 seconds of the green line have run out.
    Frames(6);
    EXPECT_TRUE(rendering->lastDebugShapes().empty());
}

TEST_F(HeadlessRendering, InstancedDrawingTakesAtMost1023CopiesPerCall) {
    MakeCamera(Vector3(0, 30, -30), Vector3::zero);
    Material m;
    std::vector<Matrix4x4> batch(1023, Matrix4x4::TRS(Vector3::zero, Quaternion::identity, Vector3::one));
    Graphics::DrawMeshInstanced(*Mesh::Primitive(PrimitiveShape::Box), 0, m, batch);
    // Takes the batch from 1023 to 1024, one over the limit.
    batch.push_back(batch.back());
    EXPECT_THROW(Graphics::DrawMeshInstanced(*Mesh::Primitive(PrimitiveShape::Box), 0, m, batch),
                 std::invalid_argument);
    Frames(1);
    // The refused batch leaves nothing behind: 1023, not 1023 + 1024 = 2047. The copies all sit in
    // the same place and still count one by one.
    EXPECT_EQ(rendering->lastFrame().instancesDrawn, 1023);
    Frames(1);  // this frame only
    EXPECT_EQ(rendering->lastFrame().instancesDrawn, 0);
}

TEST_F(HeadlessRendering, ScreenFollowsTheHeadlessBackend) {
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    Screen::SetResolution(1024, 576, true, 60);
    // No frame runs in between, so the new size has to be readable straight after the call.
    EXPECT_EQ(Screen::width(), 1024);
    EXPECT_EQ(Screen::height(), 576);
    EXPECT_TRUE(Screen::fullScreen());
    // This is not the size just requested: it stays at 1920 x 1080 while the width and height read
    // 1024 and 576.
    EXPECT_EQ(Screen::currentResolution().ToString(), "1920 x 1080 @ 60Hz");
}

TEST_F(RecordingFixture, OverlaysDrawAfterTheWorldInTheirOrder) {
    MakeCamera(Vector3(0, 10, -0.01f), Vector3::zero);
    GameObject::Create("Ground")->AddComponent<MeshRenderer>(PrimitiveShape::Plane);
    std::vector<std::string> order;
    rendering->AddOverlay(10, [&](Draw2D& d) {
        // The comparison turns into 1 or 0 in the text, so "hud:1" means that world vertices were
        // already recorded when this overlay ran.
        order.push_back("hud:" + std::to_string(recorder->vertices.size() > 0));
        d.DrawText("HUD", Vector2(5, 5), 14, Color::white);
    });
    auto* owner = GameObject::Create("Tool");
    // Tied to an owner, this overlay goes away with the object, while the one added last is
    // removed through its id.
    rendering->AddOverlay(*owner, 5, [&](Draw2D& d) {
        order.push_back("tool");
        d.FillRect(Rect(0, 0, 10, 10), Color::black);
    });
    const SubscriptionId late = rendering->AddOverlay(20, [&](Draw2D&) { order.push_back("late"); });
    Frames(1);
    // Registered as 10, 5, 20 but called as 5, 10, 20: the number decides, not the order of the
    // calls.
    EXPECT_EQ(order, (std::vector<std::string>{"tool", "hud:1", "late"}));
    // Two calls from three overlays, since the last one draws nothing.
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].what, "rect");
    EXPECT_EQ(recorder->calls[1].what, "text:HUD");
    EXPECT_EQ(recorder->presented, 1);

    order.clear();
    rendering->RemoveOverlay(late);
    Object::Destroy(owner);
    Frames(2);
    // Neither removed overlay appears in the first of the two frames, so removal and Destroy both
    // take effect before the next overlays are drawn.
    EXPECT_EQ(order, (std::vector<std::string>{"hud:1", "hud:1"}));
}

TEST_F(RecordingFixture, NearerSolidsDrawOverFartherOnesAndGroundGoesFirst) {
    MakeCamera(Vector3(0, 10, -10), Vector3::zero, 50.0f);
    // Created in the reverse of the expected drawing order, so creation order cannot pass the test
    // by chance. From the camera the near box is about 12.4 away and the far one about 16.1.
    auto* nearBox = GameObject::Create("Near")->AddComponent<MeshRenderer>(PrimitiveShape::Box, Color::red);
    nearBox->transform().SetPosition(Vector3(0, 0.5f, -2));
    auto* farBox = GameObject::Create("Far")->AddComponent<MeshRenderer>(PrimitiveShape::Box, Color::blue);
    farBox->transform().SetPosition(Vector3(0, 0.5f, 3));
    GameObject::Create("Ground")->AddComponent<MeshRenderer>(PrimitiveShape::Plane, Color::green);
    Frames(1);
    // First and last vertex colours tell the order: ground (green) first, the near red box last.
    ASSERT_FALSE(recorder->vertices.empty());
    const Color first = recorder->vertices.front().color;
    const Color last = recorder->vertices.back().color;
    // Compares channels with each other instead of exact colours, so shading that only changes
    // brightness does not matter.
    EXPECT_GT(first.g, first.r);
    EXPECT_GT(first.g, first.b);
    EXPECT_GT(last.r, last.b);
    EXPECT_GT(last.r, last.g);
}

// Visibility kept from frame to frame still follows each thing it depends on: the renderer's
// own move, its parent's, its shape, the camera's pose and field of view, a second camera.
TEST_F(RenderFixture, VisibilityFollowsEveryChangeOfBoxOrCamera) {
    // At depth 10 the view reaches 10 * tan(30°) = 5.77 up and, at 800 by 600, 5.77 * 4 / 3 = 7.7
    // to each side. The positions and scales below are chosen around that edge.
    Camera* camera = MakeCamera(Vector3(0, 0, -10), Vector3::zero, 60.0f);
    auto* parent = GameObject::Create("Parent");
    auto* child = GameObject::Create("Child");
    child->transform().SetParent(&parent->transform(), false);
    auto* box = child->AddComponent<MeshRenderer>(PrimitiveShape::Box);
    // isVisible tells what the last frame found, so a frame has to run after a change before
    // asking.
    auto seen = [&] {
        Frames(1);
        return box->isVisible();
    };
    EXPECT_TRUE(seen());
    EXPECT_TRUE(seen());                                      // unchanged
    child->transform().SetLocalPosition(Vector3(0, 0, -20));  // behind the camera
    EXPECT_FALSE(seen());
    child->transform().SetLocalPosition(Vector3::zero);
    EXPECT_TRUE(seen());
    parent->transform().SetPosition(Vector3(30, 0, 0));  // out to the right
    EXPECT_FALSE(seen());
    parent->transform().SetLocalScale(Vector3(0.01f, 1, 1));  // narrower, still outside
    EXPECT_FALSE(seen());
    // A box one unit wide now spans x = 0 to 60 around its centre at 30, well inside the 7.7 edge.
    parent->transform().SetLocalScale(Vector3(60, 1, 1));  // wide enough to reach the view
    EXPECT_TRUE(seen());
    parent->transform().SetLocalScale(Vector3::one);
    EXPECT_FALSE(seen());
    // Half of 170 degrees gives 10 * tan(85°) = 114 up and 152 to the side, far beyond x = 30.
    camera->fieldOfView = 170.0f;  // wide enough to take it in
    EXPECT_TRUE(seen());
    camera->fieldOfView = 60.0f;
    EXPECT_FALSE(seen());
    camera->transform().SetPosition(Vector3(30, 0, -10));
    EXPECT_TRUE(seen());
    camera->transform().SetEulerAngles(Vector3(0, 180, 0));  // turned away
    EXPECT_FALSE(seen());
    auto* second = GameObject::Create("Second")->AddComponent<Camera>();
    second->transform().SetPosition(Vector3(30, 0, -10));
    // One enabled camera that sees the box is enough, even while the first looks away.
    EXPECT_TRUE(seen());
    second->SetEnabled(false);
    EXPECT_FALSE(seen());
    camera->transform().SetPositionAndRotation(Vector3(0, 0, -10), Quaternion::identity);
    // The box spans 11.5 to 12.5, still past the edge.
    parent->transform().SetPosition(Vector3(12, 0, 0));  // the view is 7.7 wide each side there
    EXPECT_FALSE(seen());
    // No transform changes here, so the shape alone must refresh the kept result. Ten across and
    // centred at 12, the plane starts at x = 7, inside 7.7.
    box->shape = PrimitiveShape::Plane;  // ten across: its near edge comes into the view
    EXPECT_TRUE(seen());
}
