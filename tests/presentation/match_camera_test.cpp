// The content's match scene with its camera rig: the rig follows the player's unit as it
// walks, its camera is the scene's main camera, and a hit on the player shakes that camera
// inside the rig.
#include "tests/match/flow/MatchFixture.h"
#include "tests/support/StickWidgets.h"

#include "engine/render/Camera.h"
#include "engine/render/Rendering.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "presentation/LevelCameraController.h"
#include "presentation/SimpleCameraShaker.h"
#include "presentation/TouchInputController.h"

namespace matchtest {
namespace {

using engine::Vector3;

TEST_F(OfflineMatch, TheRigFollowsThePlayerWalkingAcrossTheIsland) {
    LoadMatch();
    ASSERT_NE(scene.hub, nullptr);
    LevelCameraController* rig = scene.hub->LevelCameraController.Get();
    ASSERT_NE(rig, nullptr);
    EXPECT_NE(scene.hub->TouchInputController.Get(), nullptr);
    Step();
    engine::Camera* main = engine::Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->gameObject().transform().IsChildOf(rig->transform())) << "the camera rides on the rig";

    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, Vector3(-10.0f, 0.0f, 4.0f), UnitOwner::Player);
    ASSERT_TRUE(player.unit);
    Step();
    const Vector3 start = player.unit->Visual->transform().position();
    EXPECT_EQ(rig->Target(), &player.unit->Visual->transform());

    // Walks with the move stick pushed right for three seconds.
    testsupport::StickPusher finger(eng);
    finger.Push(*scene.input->PositionStick, engine::Vector2(1.0f, 0.0f), [this] { Step(); });
    for (int i = 0; i < static_cast<int>(3.0f / kDt); ++i) {
        Step();
        const Vector3 p = player.unit->Visual->transform().position();
        const Vector3 rigAt = rig->transform().position();
        ASSERT_NEAR(rigAt.x, p.x + 2.5f, 1e-3f) << i;
        ASSERT_NEAR(rigAt.y, p.y + rig->Height, 1e-3f) << i;
        ASSERT_NEAR(rigAt.z, p.z - 2.5f, 1e-3f) << i;
    }
    const Vector3 end = player.unit->Visual->transform().position();
    EXPECT_GT((end - start).magnitude(), 5.0f) << "the player walked";
    // The player stays under the middle of the view.
    const Vector3 onScreen = main->WorldToViewportPoint(end);
    EXPECT_NEAR(onScreen.x, 0.5f, 0.05f);
    EXPECT_NEAR(onScreen.y, 0.5f, 0.05f);

    // Damage to the player shakes the camera inside the rig; the rig keeps following.
    finger.Release(*scene.input->PositionStick);
    Step(10);
    InFrame([&] { player.health->ApplyDamage(end, 5.0f, false, nullptr, false); });
    ASSERT_NE(SimpleCameraShaker::Instance(), nullptr);
    EXPECT_FALSE(SimpleCameraShaker::Instance()->Shakes.empty());
    float moved = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Step();
        moved = std::max(moved, main->transform().localPosition().magnitude());
    }
    EXPECT_GT(moved, 0.0f);
    const Vector3 follow = rig->FollowPosition(player.unit->Visual->transform().position());
    EXPECT_NEAR((rig->transform().position() - follow).magnitude(), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace matchtest
namespace matchtest {
namespace {

// As the game runs it (rendering, so the fall can leave the view; the backend hub's replication
// manager): the player comes down by parachute after the start and the rig follows it from then on.
TEST_F(OfflineMatch, TheRigFollowsThePlayerOnceTheParachuteHasLanded) {
    content::CurrentTuning().PlayerLands = true;
    engine::GameObject* backendHub = engine::GameObject::Create("GameSparksManager");
    backendHub->AddComponent<GameSparks::NetworkFramework::Managers::NetworkEventManager>();
    backendHub->AddComponent<GameSparks::NetworkFramework::Managers::NetworkManager>();
    engine::Object::DontDestroyOnLoad(backendHub);
    engine::InstallRendering(eng, true);
    LoadMatch();
    LevelCameraController* rig = scene.hub->LevelCameraController.Get();
    ASSERT_NE(rig, nullptr);
    StepUntil([&] { return scene.registry->ActiveUnit() != nullptr; }, 40.0f);
    ASSERT_NE(scene.registry->ActiveUnit(), nullptr) << "the player landed";
    Step(5);
    UnitBase* player = scene.registry->ActiveUnit();
    ASSERT_EQ(rig->Target(), &player->Visual->transform());
    const Vector3 p = player->Visual->transform().position();
    const Vector3 rigAt = rig->transform().position();
    EXPECT_NEAR(rigAt.x, p.x + 2.5f, 1e-3f);
    EXPECT_NEAR(rigAt.y, p.y + rig->Height, 1e-3f);
    EXPECT_NEAR(rigAt.z, p.z - 2.5f, 1e-3f);
}

}  // namespace
}  // namespace matchtest
