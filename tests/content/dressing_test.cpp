// The match scene as it looks and sounds: a character's shadow lies under it on the ground, the
// grass gets its sway, a walking bot's steps are heard and it leans, and the loot on the ground bobs.
#include <gtest/gtest.h>

#include "IslandScene.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "match/LootBase.h"
#include "presentation/visual/MotionHelpers.h"
#include "presentation/visual/Wind.h"
#include "units/kinds/UnitBase.h"

namespace {

using engine::Vector3;

// The base fixture's SetUp calls Tune on the process-wide tuning before it loads the scene, so the
// three switches set here shape how the island is built. Fields left alone keep their current
// values.
class Dressing : public contenttest::IslandScene {
protected:
    void Tune(content::Tuning& tuning) override {
        tuning.BotsTurnOn = false;
        tuning.PlayerLands = false;
        tuning.Island.Zone = false;
    }
};

TEST_F(Dressing, ABotsShadowFollowsItOnTheGroundAndItsStepsAreHeard) {
    engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate(content::CharacterBotUnitPath),
                                                   Vector3(3.0f, 0.0f, 3.0f), engine::Quaternion::identity);
    UnitBase* bot = root->GetComponentInChildren<UnitBase>(true);
    auto* shadow = root->GetComponentInChildren<engine::Projector>(true);
    ASSERT_NE(shadow, nullptr);
    bool stepped = false;
    // At most 360 frames, six game seconds, and the loop ends on the first frame a step is heard,
    // so the shadow below is measured at that moment. A playing source with the right clip counts
    // whichever object holds it.
    for (int i = 0; i < 6 * 60 && !stepped; ++i) {
        eng.Step(1.0f / 60.0f);
        for (engine::AudioSource* source : engine::FindObjectsOfType<engine::AudioSource>())
            stepped = stepped || (source->isPlaying() && source->clip() && source->clip()->name() == "Footstep");
    }
    EXPECT_TRUE(stepped) << "no footstep was heard";
    Vector3 centre;
    float radius = 0.0f;
    // An assertion, because the checks below read the centre and radius that this call fills in.
    ASSERT_TRUE(shadow->GroundDisc(centre, radius));
    const Vector3 at = bot->transform().position();
    // Both heights are set to zero, so only the distance along the ground counts: a disc 0.3 m off
    // in x and 0.4 m off in z is 0.5 m away and passes.
    EXPECT_LT(Vector3::Distance(Vector3(centre.x, 0.0f, centre.z), Vector3(at.x, 0.0f, at.z)), 0.6f)
        << "the shadow lies under the walking bot";
    EXPECT_GT(radius, 0.3f);
}

TEST_F(Dressing, AWalkingBotLeansIntoItsStepsAndStandsUprightOnceStill) {
    engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate(content::CharacterBotUnitPath),
                                                   Vector3(3.0f, 0.0f, 3.0f), engine::Quaternion::identity);
    UnitBase* bot = root->GetComponentInChildren<UnitBase>(true);
    auto* agent = bot->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    auto* lean = bot->gameObject().GetComponentInChildren<DelayAnimationByAgentVelocity>(true);
    ASSERT_NE(lean, nullptr) << "the bot's look does not lean";
    EXPECT_FALSE(lean->enabled()) << "headless nothing is drawn, so nothing leans";
    lean->SetEnabled(true);  // as in a window
    eng.Step(1.0f / 60.0f);
    // The transform is held by reference and gives the live pose on each read, while the rotation
    // below is a copy taken before the test sends the agent anywhere.
    const engine::Transform& look = lean->transform();  // the skin's holder: the skin worn turns with it
    const engine::Quaternion upright = look.localRotation();
    ASSERT_TRUE(agent->SetDestination(bot->transform().position() + Vector3(6.0f, 0.0f, 0.0f)));
    float leaned = 0.0f;
    // The largest angle over one second is kept, since the last frame alone might catch the look
    // near upright.
    for (int i = 0; i < 60; ++i) {
        eng.Step(1.0f / 60.0f);
        leaned = std::max(leaned, engine::Quaternion::Angle(upright, look.localRotation()));
    }
    EXPECT_GT(leaned, 2.0f) << "walking, the look leans";
    agent->SetIsStopped(true);
    // Step rounds to whole frames, here 180, which is the time the look has to settle.
    Step(3.0f);
    EXPECT_LT(engine::Quaternion::Angle(upright, look.localRotation()), 0.5f)
        << "still, it springs back upright";
}

TEST_F(Dressing, TheGrassBladesCarryTheirSwayInTheirMaterials) {
    Step(1.0f);
    int swaying = 0;
    for (FoliageWaver* plant : engine::FindObjectsOfType<FoliageWaver>()) {
        auto* blades = plant->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(blades, nullptr);
        // A plant counts only with both the material property and a non-zero sway, so one plant
        // lacking either leaves the total one short of the tuned number of patches.
        if (blades->sharedMaterial()->HasProperty("_FoliageShake") && plant->WaveScew() != 0.0f) ++swaying;
    }
    EXPECT_EQ(swaying, content::CurrentTuning().Island.GrassPatches);
}

TEST_F(Dressing, TheLootOnTheGroundBobsAndTurnsAndTheFallingCrateDoesNot) {
    Step(0.1f);
    int bobbing = 0;
    SmoothPingPong* watched = nullptr;
    for (LootBase* loot : engine::FindObjectsOfType<LootBase>()) {
        auto* bob = loot->gameObject().GetComponentInChildren<SmoothPingPong>(true);
        // The crate is a LootBase too, so the search returns it; it is checked and skipped before
        // the assertion that demands a bobbing part.
        if (dynamic_cast<VehicleLoot*>(loot)) {
            EXPECT_EQ(bob, nullptr) << "the crate's fall moves it";
            continue;
        }
        ASSERT_NE(bob, nullptr) << loot->gameObject().name() << " lies still";
        EXPECT_FALSE(bob->enabled()) << "headless nothing is drawn, so nothing bobs";
        bob->SetEnabled(true);  // as in a window
        ++bobbing;
        if (!watched) watched = bob;
    }
    // A count above zero also guarantees that watched was set, as the first bobbing part found
    // fills it.
    ASSERT_GT(bobbing, 0) << "no loot on the island";
    const engine::Transform& model = watched->transform();
    // Height and yaw are read before any frame runs with the part enabled, so the rise is measured
    // from where it rested.
    const float startY = model.position().y;
    const float startYaw = model.eulerAngles().y;
    float high = startY, fell = 0.0f;
    for (int i = 0; i < 120; ++i) {
        eng.Step(1.0f / 60.0f);
        // The peak is raised before the drop is taken, so the drop is never negative. Heights of
        // 1.00, 1.20 and 1.15 give a rise of 0.20 and a fall of 0.05, which pass all three height
        // checks.
        high = std::max(high, model.position().y);
        fell = std::max(fell, high - model.position().y);
    }
    EXPECT_GT(high - startY, 0.03f) << "it rises";
    EXPECT_LE(high - startY, 0.25f + 1e-3f) << "no higher than its range";
    EXPECT_GT(fell, 0.03f) << "and falls back";
    EXPECT_NE(model.eulerAngles().y, startYaw) << "it turns";
}

}  // namespace
