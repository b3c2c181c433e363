#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "engine/math/Plane.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

struct CameraPose {
    const char* name;
    Vector3 position;
    Vector3 target;
    float fov;
};

// The match camera sits at the unit + (2.5, 10, -2.5) looking at it with a narrow view.
const CameraPose kPoses[] = {
    {"match camera", Vector3(2.5f, 10.0f, -2.5f), Vector3::zero, 9.777778f / (800.0f / 600.0f)},
    {"straight down", Vector3(3.0f, 20.0f, 4.0f), Vector3(3.0f, 0.0f, 4.0f), 60.0f},
    {"low and wide", Vector3(-6.0f, 3.0f, -8.0f), Vector3(1.0f, 0.0f, 2.0f), 90.0f},
    {"turned", Vector3(10.0f, 12.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f), 35.0f},
};

class CameraConversions : public RenderFixture, public ::testing::WithParamInterface<CameraPose> {};

}  // namespace

TEST_P(CameraConversions, GroundPointsRoundTripThroughTheScreen) {
    const CameraPose& pose = GetParam();
    Camera* cam = MakeCamera(pose.position, pose.target, pose.fov);
    const Plane ground(Vector3::up, 0.0f);
    // A spread of ground points around the target that the camera sees.
    for (float dx : {-0.8f, 0.0f, 0.5f}) {
        for (float dz : {-0.6f, 0.0f, 0.7f}) {
            const Vector3 p = pose.target + Vector3(dx, 0.0f, dz);
            const Vector3 s = cam->WorldToScreenPoint(p);
            ASSERT_GT(s.z, 0.0f) << pose.name;
            const Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(back.x, p.x, 1e-3f) << pose.name;
            EXPECT_NEAR(back.y, p.y, 1e-3f) << pose.name;
            EXPECT_NEAR(back.z, p.z, 1e-3f) << pose.name;
            // A tap on that pixel, cast onto the ground, finds the same point.
            const Ray ray = cam->ScreenPointToRay(Vector3(s.x, s.y, 0.0f));
            float enter = 0.0f;
            ASSERT_TRUE(ground.Raycast(ray, enter)) << pose.name;
            const Vector3 hit = ray.GetPoint(enter);
            EXPECT_NEAR(hit.x, p.x, 1e-2f) << pose.name;
            EXPECT_NEAR(hit.z, p.z, 1e-2f) << pose.name;
            // Viewport and screen agree.
            const Vector3 v = cam->WorldToViewportPoint(p);
            const Vector3 sv = cam->ScreenToViewportPoint(s);
            EXPECT_NEAR(v.x, sv.x, 1e-4f);
            EXPECT_NEAR(v.y, sv.y, 1e-4f);
            const Vector3 fromViewport = cam->ViewportToWorldPoint(v);
            EXPECT_NEAR(Vector3::Distance(fromViewport, p), 0.0f, 1e-3f) << pose.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraConversions, ::testing::ValuesIn(kPoses), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == ' ') c = '_';
    return n;
});

TEST_F(RenderFixture, ScreenSpaceIsPixelsFromTheBottomLeft) {
    Camera* cam = MakeCamera(Vector3(0, 0, -10), Vector3::zero, 60.0f);
    EXPECT_EQ(cam->pixelWidth(), 800);
    EXPECT_EQ(cam->pixelHeight(), 600);
    const Vector3 centre = cam->WorldToScreenPoint(Vector3::zero);
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);  // depth along the view axis
    // Right of the camera is right on screen, up is up.
    EXPECT_GT(cam->WorldToScreenPoint(Vector3(1, 0, 0)).x, 400.0f);
    EXPECT_GT(cam->WorldToScreenPoint(Vector3(0, 1, 0)).y, 300.0f);
    // The top edge of the view at depth d is d * tan(fov / 2) above the axis.
    const float top = 10.0f * std::tan(30.0f * Mathf::Deg2Rad);
    EXPECT_NEAR(cam->WorldToScreenPoint(Vector3(0, top, 0)).y, 600.0f, 1e-2f);
    EXPECT_NEAR(cam->WorldToViewportPoint(Vector3(0, top, 0)).y, 1.0f, 1e-4f);
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint(Vector3(0, 0, -20)).z, 0.0f);
    // The aspect follows the screen.
    Screen::SetResolution(400, 400, false);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
}

TEST_F(RenderFixture, MainCameraIsTheFirstEnabledTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* other = GameObject::Create("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);  // untagged
    Camera* cam = MakeCamera(Vector3(0, 5, -5), Vector3::zero);
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    other->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), other);
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::main(), other);  // enabled first
    other->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST(CameraWithoutRendering, MainCameraIsFoundByScanning) {
    Log::SetStderrEnabled(false);
    Engine engine;
    auto* go = GameObject::Create("Cam");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    // Without a window the screen keeps its stored size.
    EXPECT_EQ(cam->pixelWidth(), Screen::width());
    Log::SetStderrEnabled(true);
}

TEST_F(RenderFixture, CanSeeTellsBoxesInsideTheViewFromOnesOutside) {
    Camera* cam = MakeCamera(Vector3(0, 10, -10), Vector3::zero, 40.0f);
    EXPECT_TRUE(cam->CanSee(Bounds(Vector3::zero, Vector3::one)));
    EXPECT_FALSE(cam->CanSee(Bounds(Vector3(0, 10, -30), Vector3::one)));      // behind
    EXPECT_FALSE(cam->CanSee(Bounds(Vector3(200, 0, 0), Vector3::one)));       // far to the side
    EXPECT_FALSE(cam->CanSee(Bounds(Vector3(0, 0, 3000), Vector3::one)));      // beyond the far plane
    EXPECT_TRUE(cam->CanSee(Bounds(Vector3(0, 0, 0), Vector3(500, 0, 500))));  // huge ground around it
}
