// The match camera: following the active unit or the debug target, the field-of-view rule,
// the zoom flag over a match, and moving the rig to a point while nothing is followed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "foundation/GameControllers.h"
#include "match/CharacterFallAnimation.h"
#include "match/GameSessionManager.h"
#include "match/LandingHooks.h"
#include "presentation/LevelCameraController.h"
#include "tests/presentation/BodyUnit.h"
#include "tests/support/EngineTest.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace {

using engine::Vector3;
constexpr float kDt = 1.0f / 50.0f;

#define EXPECT_VEC3_NEAR(actual, expected, tol) \
    do {                                        \
        const Vector3 a_ = (actual);            \
        const Vector3 e_ = (expected);          \
        EXPECT_NEAR(a_.x, e_.x, tol);           \
        EXPECT_NEAR(a_.y, e_.y, tol);           \
        EXPECT_NEAR(a_.z, e_.z, tol);           \
    } while (0)

// Walks its object along a fixed velocity in Update, before the rig's after-update step.
class Walker : public engine::Component {
public:
    Vector3 velocity;
    void Update() override { transform().SetPosition(transform().position() + velocity * engine::Time::deltaTime()); }
};

class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        engine::Screen::SetResolution(1920, 1080, false);
        auto* hubObject = engine::GameObject::Create("GameControllers");
        hub = hubObject->AddComponent<GameControllers>();
        registry = hubObject->AddComponent<UnitsController>();
        hub->UnitsController = registry;
        // Its events are raised by hand here, so its own start sequence stays off.
        session = hubObject->AddComponent<GameSessionManager>();
        session->SetEnabled(false);
        hub->GameSessionManager = session;
    }

    void MakeRig(bool withFall = false) {
        rigObject = engine::GameObject::Create("CameraRig");
        rigObject->transform().SetPosition(kRigStart);
        if (withFall) {
            engine::GameObject* fall = engine::GameObject::Create("Fall");
            fall->SetActive(false);
            fall->transform().SetParent(&rigObject->transform(), false);
            fall->AddComponent<CharacterFallAnimation>();
        }
        rig = rigObject->AddComponent<LevelCameraController>();
        engine::GameObject* camObject = engine::GameObject::Create("Camera");
        camObject->transform().SetParent(&rigObject->transform(), false);
        cam = camObject->AddComponent<engine::Camera>();
        hub->LevelCameraController = rig;
    }

    // The player's unit: a root that walks, with its visual object as a child.
    void MakePlayer(const Vector3& at, const Vector3& velocity = Vector3::zero) {
        engine::GameObject* root = engine::GameObject::Create("Player");
        root->transform().SetPosition(at);
        unit = root->AddComponent<BodyUnit>();
        unit->SetEnabled(false);
        root->AddComponent<Walker>()->velocity = velocity;
        engine::GameObject* visual = engine::GameObject::Create("Visual");
        visual->transform().SetParent(&root->transform(), false);
        unit->Visual = visual;
        registry->SetActiveUnit(unit);
    }

    const Vector3 kRigStart{40.0f, 14.0f, -30.0f};
    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    GameSessionManager* session = nullptr;
    engine::GameObject* rigObject = nullptr;
    LevelCameraController* rig = nullptr;
    engine::Camera* cam = nullptr;
    BodyUnit* unit = nullptr;
};

TEST_F(CameraTest, FollowsAMovingUnitFromItsWorldOffsetLookingAtIt) {
    MakeRig();
    MakePlayer(Vector3(10.0f, 0.0f, 5.0f), Vector3(3.0f, 0.0f, -1.0f));
    // The rig's own turn does not change the offset: it is in world axes.
    rigObject->transform().SetRotation(engine::Quaternion::Euler(0.0f, 70.0f, 0.0f));
    for (int i = 0; i < 100; ++i) {
        Frames(1, kDt);
        const Vector3 p = unit->Visual->transform().position();
        EXPECT_VEC3_NEAR(rigObject->transform().position(), p + Vector3(2.5f, 10.0f, -2.5f), 1e-4f);
        EXPECT_VEC3_NEAR(rigObject->transform().forward(), (p - rigObject->transform().position()).normalized(), 1e-4f);
        ASSERT_NE(rig->Target(), nullptr);
        EXPECT_EQ(rig->Target(), &unit->Visual->transform());
    }
    EXPECT_NEAR(unit->Visual->transform().position().x, 16.0f, 1e-3f);
}

TEST_F(CameraTest, TheDebugTargetWinsAndNothingFollowedLeavesTheRigAlone) {
    MakeRig();
    Frames(5, kDt);
    const float fov = cam->fieldOfView;
    EXPECT_VEC3_NEAR(rigObject->transform().position(), kRigStart, 1e-5f);
    EXPECT_EQ(rig->Target(), nullptr);

    // An active unit without its visual object is not followed either.
    MakePlayer(Vector3(1.0f, 0.0f, 1.0f));
    unit->Visual = nullptr;
    Frames(5, kDt);
    EXPECT_VEC3_NEAR(rigObject->transform().position(), kRigStart, 1e-5f);
    EXPECT_EQ(cam->fieldOfView, fov);

    engine::GameObject* marker = engine::GameObject::Create("Marker");
    marker->transform().SetPosition(Vector3(-20.0f, 2.0f, 7.0f));
    // The landing choice points the rig through its seam, the parachute clears it through the other.
    LandingHooks::Current().SetCameraTarget(&marker->transform());
    Frames(1, kDt);
    EXPECT_VEC3_NEAR(rigObject->transform().position(), Vector3(-17.5f, 12.0f, 4.5f), 1e-4f);
    EXPECT_EQ(rig->Target(), &marker->transform());

    VisualHooks::Current().ClearCameraDebugTarget();
    EXPECT_FALSE(rig->ForDebug);
}

TEST_F(CameraTest, FieldOfViewKeepsTheHorizontalAngleAndMovesAtItsRate) {
    struct Case {
        int width, height;
        float zoomedIn;
    };
    for (const Case c : {Case{1920, 1080, 5.5f}, Case{1080, 1920, 17.382716f}, Case{1000, 1000, 9.777778f}}) {
        engine::Screen::SetResolution(c.width, c.height, false);
        MakeRig();
        // Set at once when the rig starts, before anything is followed.
        Frames(1, kDt);
        EXPECT_NEAR(cam->fieldOfView, c.zoomedIn, 1e-4f) << c.width << "x" << c.height;
        MakePlayer(Vector3::zero);
        Frames(1, kDt);
        EXPECT_TRUE(rig->ZoomIn());

        // Zoomed out: twice the angle, reached at 1.1 degrees a second, never overshot.
        rig->SetIsEnabled(false);
        EXPECT_FALSE(rig->ZoomIn());
        const float seconds = c.zoomedIn / 1.1f;
        const int frames = static_cast<int>(std::ceil(seconds / kDt));
        Frames(frames / 2, kDt);
        EXPECT_NEAR(cam->fieldOfView, c.zoomedIn + 1.1f * kDt * static_cast<float>(frames / 2), 1e-3f);
        Frames(frames, kDt);
        EXPECT_NEAR(cam->fieldOfView, 2.0f * c.zoomedIn, 1e-4f);
        EXPECT_LE(cam->fieldOfView, 2.0f * c.zoomedIn + 1e-5f);

        engine::Object::Destroy(rigObject);
        engine::Object::Destroy(&unit->gameObject());
        Frames(1, kDt);
    }
}

TEST_F(CameraTest, ZoomFlagOverAMatch) {
    struct Case {
        bool withFall;
        bool zoomAfterStart;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        MakeRig(c.withFall);
        // The session's events before the player's unit exists are not heard.
        session->AfterGameStartedEvent.Invoke();
        session->GameEndedEvent.Invoke();
        rig->SetZoomIn(true);
        Frames(3, kDt);
        EXPECT_TRUE(rig->ZoomIn());
        MakePlayer(Vector3::zero);
        Frames(2, kDt);
        EXPECT_EQ(rig->ZoomIn(), c.zoomAfterStart) << c.withFall;
        EXPECT_EQ(rig->IsEnabled(), rig->ZoomIn());

        LandingHooks::Current().SetCameraZoomIn(true);
        EXPECT_TRUE(rig->IsEnabled());
        session->AfterGameStartedEvent.Invoke();
        EXPECT_FALSE(rig->ZoomIn());
        rig->SetIsEnabled(true);
        session->GameEndedEvent.Invoke();
        EXPECT_FALSE(rig->ZoomIn());
        EXPECT_FLOAT_EQ(LandingHooks::Current().CameraFOV(), rig->FOV);

        engine::Object::Destroy(rigObject);
        engine::Object::Destroy(&unit->gameObject());
        Frames(1, kDt);
        // Its seams go with it.
        EXPECT_FALSE(LandingHooks::Current().SetCameraZoomIn.Available());
        EXPECT_FALSE(VisualHooks::Current().ClearCameraDebugTarget.Available());
    }
}

TEST_F(CameraTest, MoveCameraToTargetEasesAcrossAtTheRigsHeightFromWhereItStands) {
    MakeRig();
    Frames(1, kDt);
    const Vector3 island(-10.0f, 3.0f, 20.0f);
    // Where the rig would stand looking at a point just above the island, at its own height.
    const Vector3 goal(island.x + 2.5f, kRigStart.y, island.z - 2.5f);
    rig->MoveCameraToTarget(island);
    Vector3 last = rigObject->transform().position();
    // The first step starts from the rig, not from the world origin.
    EXPECT_VEC3_NEAR(last, kRigStart + (goal - kRigStart) * (kDt * rig->Smooth), 1e-3f);
    float lastDistance = Vector3::Distance(last, goal);
    int frames = 0;
    while (Vector3::Distance(rigObject->transform().position(), goal) > 0.1f && frames < 500) {
        Frames(1, kDt);
        ++frames;
        const Vector3 now = rigObject->transform().position();
        EXPECT_NEAR(now.y, kRigStart.y, 1e-4f);
        const float distance = Vector3::Distance(now, goal);
        EXPECT_LT(distance, lastDistance);
        lastDistance = distance;
    }
    EXPECT_LT(frames, 500);
    // One more step that began within 0.1, then it stops.
    Frames(2, kDt);
    const Vector3 settled = rigObject->transform().position();
    Frames(10, kDt);
    EXPECT_VEC3_NEAR(rigObject->transform().position(), settled, 1e-6f);
    EXPECT_LT(Vector3::Distance(settled, goal), 0.1f);
}

TEST_F(CameraTest, ANewMoveReplacesTheOneUnderWayAndAFollowedUnitWins) {
    MakeRig();
    Frames(1, kDt);
    rig->MoveCameraToTarget(Vector3(100.0f, 0.0f, 100.0f));
    Frames(3, kDt);
    rig->MoveCameraToTarget(Vector3(-50.0f, 0.0f, 0.0f));
    Frames(300, kDt);
    EXPECT_VEC3_NEAR(rigObject->transform().position(), Vector3(-47.5f, kRigStart.y, -2.5f), 0.1f);

    MakePlayer(Vector3(5.0f, 0.0f, 5.0f));
    rig->MoveCameraToTarget(Vector3(60.0f, 0.0f, 60.0f));
    Frames(10, kDt);
    EXPECT_VEC3_NEAR(rigObject->transform().position(), Vector3(7.5f, 10.0f, 2.5f), 1e-4f);
}

TEST_F(CameraTest, AMoveToAPointWithinReachEndsWithoutMovingTheRig) {
    MakeRig();
    Frames(1, kDt);
    // The point whose goal lies 0.05 from the rig.
    const Vector3 toPos(kRigStart.x - 2.5f + 0.05f, 0.0f, kRigStart.z + 2.5f);
    rig->MoveCameraToTarget(toPos);
    Frames(5, kDt);
    EXPECT_VEC3_NEAR(rigObject->transform().position(), kRigStart, 1e-6f);
}

}  // namespace
