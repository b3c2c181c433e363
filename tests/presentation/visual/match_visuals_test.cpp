// The content's match scene with its light: the day cycle starts from the relay server's time
// online and at a random time offline, and the world the window draws is tinted by it.
#include "tests/match/flow/OnlineFixture.h"

#include <algorithm>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/WorldDraw.h"
#include "match/MatchHooks.h"
#include "presentation/visual/Shadows.h"
#include "presentation/visual/SmallVisuals.h"
#include "presentation/visual/TimeOfDay.h"

namespace matchtest {
namespace {

// Runs whole match scenes, online and offline, and checks visuals that depend on match state. The
// day cycle cases set or receive a time of day, let the scene run and pass the TimeOfDay to
// ExpectTintFollows, which evaluates its colour at DayTime and compares it with the tint taken
// from the render settings. The other two cases spawn a unit, act on it and read the visual
// attached to it: armour ripples after a hit, and dust opacity while walking.
void ExpectTintFollows(const TimeOfDay& time) {
    const engine::Color c = time.TimeOfDayColor.Evaluate(time.DayTime);
    const engine::Color tint = engine::WorldLighting::FromSettings().tint;
    EXPECT_NEAR(tint.r, c.r, 1e-3f);
    EXPECT_NEAR(tint.g, c.g, 1e-3f);
    EXPECT_NEAR(tint.b, c.b, 1e-3f);
}

TEST_F(OnlineMatch, EveryClientsDayStartsFromTheRelaysTime) {
    Connect(2, true);
    LoadAll();
    StepSeconds(1.0f);
    for (auto& c : clients)
        c.In([&] {
            TimeOfDay* time = c.scene.hub->TimeOfDay.Get();
            EXPECT_NE(time, nullptr);
            // Returns by hand because gtest's ASSERT macros need a function returning void, and
            // this lambda returns an int.
            if (!time) return 0;
            // The server's 0.25 (midday), moved on by a second of the cycle.
            EXPECT_NEAR(time->CurrentTime, 0.25f, 0.01f) << "client " << c.peer;
            // DayTime runs twice as fast as CurrentTime here, 0.25 giving 0.5, so its tolerance is
            // doubled as well.
            EXPECT_NEAR(time->DayTime, 0.5f, 0.02f) << "client " << c.peer;
            EXPECT_FALSE(time->IsNight());
            ExpectTintFollows(*time);
            return 0;
        });
}

TEST_F(OfflineMatch, TheWorldTintFollowsTheDayCycle) {
    LoadMatch();
    Step();
    TimeOfDay* time = scene.hub->TimeOfDay.Get();
    ASSERT_NE(time, nullptr);
    ASSERT_NE(time->Sun.Get(), nullptr);
    EXPECT_EQ(engine::RenderSettings::sun(), time->Sun.Get());
    // Offline the start is random, so the range is all that can be checked before the case sets a
    // time itself.
    EXPECT_GE(time->CurrentTime, 0.0f);
    EXPECT_LE(time->CurrentTime, 1.0f);
    ExpectTintFollows(*time);

    // Night, then midday: the tint eases along with the light phase.
    time->Initialize(0.5f);
    Step();
    ExpectTintFollows(*time);
    // Kept as a copy, since the settings it comes from change when midday is set below.
    const engine::Color night = engine::WorldLighting::FromSettings().tint;
    time->Initialize(0.25f);
    // The tint eases towards the new phase, so it needs time to brighten before it is compared
    // with the night value.
    StepSeconds(0.5f);
    ExpectTintFollows(*time);
    EXPECT_GT(engine::WorldLighting::FromSettings().tint.r, night.r + 0.3f);
    EXPECT_GT(time->Sun->intensity, 0.8f);
}

TEST_F(OfflineMatch, AnArmourHitOnACharacterShowsARippleFacingIt) {
    LoadMatch();
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
    Step();
    auto* shield = player.root->GetComponentInChildren<ShieldAnimation>(true);
    ASSERT_NE(shield, nullptr);
    // The five ripples exist from the start and are shown by activating their objects, so counting
    // active objects tells how many are visible.
    ASSERT_EQ(shield->Shields().size(), 5u);
    auto showing = [&] {
        return std::count_if(shield->Shields().begin(), shield->Shields().end(),
                             [](const auto& r) { return r->gameObject().activeSelf(); });
    };
    EXPECT_EQ(showing(), 0);

    // Without armour the hit goes to health: no ripple.
    InFrame([&] { player.health->ApplyDamage(engine::Vector3(1, 1, 0), 1.0f, false, nullptr, false); });
    EXPECT_EQ(showing(), 0);
    player.health->SetCurrentArmor(50.0f);
    // The unit stands at the origin and the hit point is (1, 0, 0), so the ripple should face +x,
    // which the forward check below confirms.
    InFrame([&] { player.health->ApplyDamage(engine::Vector3(1, 0, 0), 5.0f, false, nullptr, false); });
    EXPECT_EQ(showing(), 1);
    Step(2);
    const engine::Vector3 facing = shield->Shields()[0]->transform().forward();
    EXPECT_NEAR(facing.x, 1.0f, 1e-3f);
    // Long enough for the ripple to end and hide its object again.
    StepSeconds(1.1f);
    EXPECT_EQ(showing(), 0);
}

TEST_F(OfflineMatch, DustThickensWhileItsUnitWalks) {
    // Set before the match loads, so that the bot stands still until this case gives it a
    // destination.
    content::CurrentTuning().BotsTurnOn = false;
    LoadMatch();
    Unit bot = scene.Spawn(content::CharacterBotUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Bot);
    engine::GameObject* dustObject = engine::GameObject::Create("Dust");
    // Inactive until the owner is assigned, so the Dust component has its unit from its first
    // active frame.
    dustObject->SetActive(false);
    auto* ps = dustObject->AddComponent<engine::ParticleSystem>();
    dustObject->AddComponent<Dust>()->UnitOwner = bot.unit;
    dustObject->SetActive(true);
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(ps->main.startColor.a, 0.25f);

    engine::NavMeshAgent* agent = bot.unit->Agent();
    ASSERT_NE(agent, nullptr);
    InFrame([&] { agent->SetDestination(engine::Vector3(20, 0, 0)); });
    StepSeconds(0.5f);
    // Confirms that the agent is really walking; otherwise a wrong opacity below could just mean
    // that the bot had not set off. Standing gives 0.25 and walking 0.75.
    ASSERT_GT(agent->velocity().magnitude(), 0.1f);
    EXPECT_FLOAT_EQ(ps->main.startColor.a, 0.75f);
}

}  // namespace
}  // namespace matchtest
