// The content's match scene with the landing on: once the count-down has ended the player's
// character falls past the camera, the parachute opens above the island's centre and the
// player's unit comes down there through the spawner.
#include "content/MatchContent.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Rendering.h"
#include "tests/match/flow/MatchFixture.h"

namespace matchtest {
namespace {

class LandingInTheMatchScene : public OfflineMatch {
protected:
    void TearDown() override {
        OfflineMatch::TearDown();
        engine::ResetRenderGlobals();
    }
};

TEST_F(LandingInTheMatchScene, ThePlayersUnitComesDownAtTheCentreAfterTheStart) {
    content::CurrentTuning().PlayerLands = true;
    engine::ResetRenderGlobals();
    engine::InstallRendering(eng, true, engine::WindowOptions{"landing", 800, 600});
    LoadMatch();
    ASSERT_TRUE(scene.session && scene.registry);
    StepUntil([&] { return scene.session->GameStarted; }, 10.0f);
    ASSERT_TRUE(scene.session->GameStarted);
    EXPECT_EQ(scene.registry->ActiveUnit(), nullptr);

    StepUntil([&] { return scene.registry->ActiveUnit() != nullptr; }, 10.0f);
    UnitBase* unit = scene.registry->ActiveUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->IsPlayer(), UnitOwner::Player);
    EXPECT_EQ(scene.input->Character.Get(), unit);
    const engine::Vector3 at = unit->transform().position();
    EXPECT_LE(engine::Vector3(at.x, 0.0f, at.z).magnitude(), 1.3f + 0.05f);
    engine::NavMeshHit ground;
    ASSERT_TRUE(engine::NavMesh::SamplePosition(at, ground, 0.5f, engine::NavMesh::AllAreas));
    EXPECT_NEAR(at.y, ground.position.y, 0.05f);
}

}  // namespace
}  // namespace matchtest
