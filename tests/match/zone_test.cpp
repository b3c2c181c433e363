/*
 * Runs one battle zone offline, frame by frame, and compares its circles, damage, drops, sounds
 * and texts with times worked out by hand. The zone computes its circles only once a local
 * player's unit exists, so the tests that call StartZone create the player first. StartZone
 * returns the moment from which stage times are counted. From there a first move of 15 s is
 * followed by waits of 15 s and shrinks of 10.125 s in turn. The fixture's sound and drop lists
 * fill up while the frames run and are read afterwards. Two smaller tests cover the drawn circle
 * and the red area that follows it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/match/ArenaFixture.h"

namespace arenatest {
namespace {

using engine::Vector3;

constexpr float kFrame = combattest::kDt;

TEST_F(ZoneWorld, RunsItsTimelineOnALinearCurve) {
    Player();
    zone = MakeZone(Vector3::zero);
    const float t0 = StartZone();
    ASSERT_TRUE(zone->HasCircles());
    ASSERT_EQ(zone->MovingAreas.size(), 7u);
    // Linear from 50 to 5 over six intervals: 45 / 6 = 7.5 less per circle, so circle 3 has 50 - 3
    // x 7.5 = 27.5.
    const float radii[] = {50, 42.5f, 35, 27.5f, 20, 12.5f, 5};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(zone->MovingAreas[i].Radius, radii[i], 1e-4f) << i;
    EXPECT_FLOAT_EQ(zone->RedCircle->Radius, 55.0f);  // 1.1 x the start radius on the owner

    std::vector<float> stepEnds;
    int step = zone->CurStep();
    float firstShrinkTime = 0.0f;
    while (engine::Time::time() - t0 < 150.0f) {
        Step();
        if (zone->CurStep() != step) {
            step = zone->CurStep();
            stepEnds.push_back(engine::Time::time() - t0);
            // When the step turns 0 the wait begins, but TimeToFinish already holds the length of
            // the shrink that comes after it, checked below as 10.125.
            if (step == 0) firstShrinkTime = zone->TimeToFinish;
        }
    }
    // The end of a wait is not visible in CurStep, so it is read from the "change" sound, which
    // has to play once per wait and at no other stage.
    std::vector<float> waitEnds;
    for (const PlayedSound& s : sounds)
        if (s.name == "change") waitEnds.push_back(s.time - t0);

    // One wait and one shrink take 15 + 10.125 = 25.125 s. Steps end at 15 + k x 25.125, for
    // example 15 + 2 x 25.125 = 65.25, and waits end at 30 + k x 25.125.
    const std::vector<float> expectedStepEnds = {15, 40.125f, 65.25f, 90.375f, 115.5f, 140.625f};
    const std::vector<float> expectedWaitEnds = {30, 55.125f, 80.25f, 105.375f, 130.5f};
    ASSERT_EQ(stepEnds.size(), expectedStepEnds.size());
    ASSERT_EQ(waitEnds.size(), expectedWaitEnds.size());
    // A wait ends on the first frame at or past its end; a shrink reaches its circle there too
    // and the step is counted on the next frame. Nothing adds up from stage to stage.
    for (std::size_t i = 0; i < waitEnds.size(); ++i) {
        EXPECT_GE(waitEnds[i], expectedWaitEnds[i] - 1e-3f) << i;
        EXPECT_LE(waitEnds[i], expectedWaitEnds[i] + kFrame + 1e-3f) << i;
    }
    for (std::size_t i = 0; i < stepEnds.size(); ++i) {
        EXPECT_GE(stepEnds[i], expectedStepEnds[i] - 1e-3f) << i;
        EXPECT_LE(stepEnds[i], expectedStepEnds[i] + 2.0f * kFrame + 1e-3f) << i;
    }
    EXPECT_NEAR(firstShrinkTime, 10.125f, 1e-3f);
    // The step starts at -1 and rises six times, ending at 5. The red circle then matches
    // MovingAreas[5], with radius 50 - 5 x 7.5 = 12.5.
    EXPECT_EQ(zone->CurStep(), 5);
    EXPECT_FLOAT_EQ(zone->RedCircle->Radius, 12.5f);  // circle 6 is never used
    const Vector3 last = zone->RedCircle->transform().position();
    EXPECT_LT(Vector3::Distance(last, zone->MovingAreas[5].Position), 1e-3f);
}

TEST_F(ZoneWorld, RedZoneDamagePerTickGrowsWithTheStep) {
    Player();
    // About 212 units from the origin, far beyond the red circle's starting radius of 55, so the
    // unit is hit in every stage.
    combattest::TestUnit far = Enemy("Far", Vector3(150, 0, 150));
    // The whole run costs roughly 670 health, more than the 100 a unit normally has, and a dead
    // unit would end the record early. Whole numbers of this size are exact in a float, so the
    // differences are too.
    far.health->SetMaxHealth(1e6f);
    zone = MakeZone(Vector3::zero);
    Step();
    far.health->SetCurrentArmor(50.0f);
    std::map<int, std::vector<float>> perStep;
    float before = far.health->CurrentHealth();
    far.health->OnHealthChanged.Subscribe([&] {
        const float now = far.health->CurrentHealth();
        // Only losses are recorded, under the step that is current when they happen; a rise in
        // health just moves the baseline.
        if (now < before) perStep[zone->CurStep()].push_back(before - now);
        before = now;
    });
    StepSeconds(150.0f);
    // Twice the step, but at least 2: steps -1, 0 and 1 give 2, step 2 gives 4 and step 5 gives
    // 10. Step -1 is the first move, before any circle is reached.
    const std::map<int, float> expected = {{-1, 2}, {0, 2}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}};
    for (const auto& [step, damage] : expected) {
        ASSERT_FALSE(perStep[step].empty()) << "step " << step;
        for (float d : perStep[step]) EXPECT_FLOAT_EQ(d, damage) << "step " << step;
    }
    // The loop above stops the test at a missing step before its empty entry could count, so a
    // larger size means damage under a step nobody expected.
    EXPECT_EQ(perStep.size(), expected.size());
    EXPECT_FLOAT_EQ(far.health->CurrentArmor(), 50.0f) << "the red zone ignores armour";
    // About one tick a second.
    std::size_t ticks = 0;
    for (const auto& [step, list] : perStep) ticks += list.size();
    EXPECT_GE(ticks, 140u);
    EXPECT_LE(ticks, 150u);
}

TEST_F(ZoneWorld, UnitsInsideTheRedCircleTakeNoDamage) {
    combattest::TestUnit p = Player(Vector3(1, 0, 1));
    zone = MakeZone(Vector3::zero);
    // Covers the first move and part of the first wait. Outside the circle, one tick of 2 a second
    // would have taken about 40 health by now.
    StepSeconds(20.0f);
    EXPECT_FLOAT_EQ(p.health->CurrentHealth(), 100.0f);
}

TEST_F(ZoneWorld, DropsVehiclesBeforeCirclesOneThreeAndFive) {
    Player();
    zone = MakeZone(Vector3::zero);
    StartZone();
    StepSeconds(150.0f);
    ASSERT_EQ(drops.size(), 3u);
    // A drop at step n is meant for circle n + 1, so steps 0, 2 and 4 serve circles 1, 3 and 5.
    const int steps[] = {0, 2, 4};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(drops[i].curStep, steps[i]);
        ASSERT_TRUE(drops[i].object);
        // Dropped into the coming circle, then fallen onto the ground.
        const MovingAreaCircle& circle = zone->MovingAreas[static_cast<std::size_t>(steps[i] + 1)];
        Vector3 at = drops[i].object->transform().position();
        EXPECT_NEAR(at.y, 0.0f, 0.3f);
        // Levels the heights so that only the horizontal distance counts; the extra 3 below allows
        // for drift while falling and landing.
        at.y = circle.Position.y;
        EXPECT_LE(Vector3::Distance(at, circle.Position), circle.Radius + 3.0f) << i;
    }
    EXPECT_EQ(manager->Units().size(), 3u);
}

TEST_F(ZoneWorld, TickSoundGrowsLouderOverTheLastSecondsOfEachWait) {
    Player();
    zone = MakeZone(Vector3::zero);
    StartZone();
    // The first wait runs from 15 to 30 and the second ends at 55.125, so at 31 the list holds the
    // ticks of one wait only.
    StepSeconds(31.0f);  // the first wait is over
    std::vector<PlayedSound> ticks;
    for (const PlayedSound& s : sounds)
        if (s.name == "timer") ticks.push_back(s);
    ASSERT_EQ(ticks.size(), 5u) << "once per shown second from 04 down to 00";
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_GT(ticks[i].volume, 0.0f);
        EXPECT_LT(ticks[i].volume, 1.0f);
        if (i > 0) {
            EXPECT_GT(ticks[i].volume, ticks[i - 1].volume);
        }
    }
}

TEST_F(ZoneWorld, CountDownTextsFollowTheStages) {
    Player();
    std::vector<bool> arrows;
    ArenaHooks::Current().SetMinimapArrow = [&arrows](bool on) { arrows.push_back(on); };
    zone = MakeZone(Vector3::zero);
    const float t0 = StartZone();
    engine::ui::Text* wait = zone->TimeBeetwenChangingSize.Get();
    engine::ui::Text* shrink = zone->TimeInChangingSize.Get();
    // Steps to the first frame at or past t, counted from the zone's start. Time only moves
    // forward, so the calls must come in rising order.
    const auto at = [&](float t) {
        while (engine::Time::time() - t0 < t) Step();
    };
    at(5.0f);
    EXPECT_EQ(shrink->text(), "10") << "the first move's seconds left";
    at(15.3f);
    EXPECT_TRUE(wait->gameObject().activeSelf());
    EXPECT_FALSE(shrink->gameObject().activeSelf());
    // The text shows the nearest whole second: about 14.7 s are left here, which gives 15.
    EXPECT_EQ(wait->text(), "15");
    at(27.0f);
    EXPECT_EQ(wait->text(), "03");
    at(31.0f);
    EXPECT_FALSE(wait->gameObject().activeSelf());
    EXPECT_TRUE(shrink->gameObject().activeSelf());
    // The shrink ends at 40.125, so 9.125 s are left and the text rounds down to 09, padded to two
    // digits.
    EXPECT_EQ(shrink->text(), "09");
    at(141.0f);
    EXPECT_FALSE(wait->gameObject().activeSelf()) << "both hidden once the last circle is reached";
    EXPECT_FALSE(shrink->gameObject().activeSelf());
    EXPECT_EQ(arrows, std::vector<bool>(5, true)) << "the minimap points at each coming circle";
}

TEST_F(ZoneWorld, WaitsForTheLocalPlayersUnit) {
    zone = MakeZone(Vector3::zero);
    // Three seconds without a unit must not make the zone give up: it keeps looking and has its
    // circles within two frames of the unit's arrival.
    StepSeconds(3.0f);
    EXPECT_FALSE(zone->HasCircles());
    Player();
    Step(2);
    EXPECT_TRUE(zone->HasCircles());
}

TEST_F(ZoneWorld, ChainBowsSidewaysAndEndsAtTheOnlyLastAreaPoint) {
    Player();
    engine::GameObject* end = engine::GameObject::Create("End");
    end->transform().SetPosition(Vector3(30, 0, -10));
    zone = MakeZone(Vector3(0, 0, 0));
    // With a single candidate the choice of the end point is forced, so the last circle's position
    // can be checked exactly.
    zone->LastAreaPoints.emplace_back(end);
    StartZone();
    const auto& c = zone->MovingAreas;
    ASSERT_EQ(c.size(), 7u);
    const Vector3 s = c[0].Position;
    const Vector3 e = c[6].Position;
    EXPECT_LT(Vector3::Distance(e, Vector3(30, 0, -10)), 1e-3f);
    EXPECT_LE(Vector3::Distance(s, e), 40.0f + 1e-3f);
    for (const MovingAreaCircle& circle : c) EXPECT_FLOAT_EQ(circle.Position.y, 0.0f);
    // Circle 3 is the middle of seven, so it is compared with the halfway point of the straight
    // line from first to last.
    const Vector3 bow = c[3].Position - Vector3::Lerp(s, e, 0.5f);
    EXPECT_NEAR(bow.magnitude(), 6.875f, 1e-3f);
    // A zero dot product means the offset is at right angles to the line. Either side is accepted,
    // since only the length is checked.
    EXPECT_NEAR(Vector3::Dot(bow, (s - e).normalized()), 0.0f, 1e-3f);
}

TEST_F(ZoneWorld, CircleIsAClosedLoopStartingAtTwentyDegrees) {
    engine::GameObject* o = engine::GameObject::Create("Circle");
    auto* line = o->AddComponent<engine::LineRenderer>();
    auto* circle = o->AddComponent<Circle>();
    circle->Segments = 4;
    circle->Radius = 1.0f;
    Step();
    // Four segments need five points, the last repeating the first to close the loop.
    ASSERT_EQ(line->positionCount(), 5);
    // sin 20° = 0.342 and cos 20° = 0.940, so the angle is measured from the y axis with x as the
    // sine.
    EXPECT_NEAR(line->GetPosition(0).x, 0.342f, 1e-3f);
    EXPECT_NEAR(line->GetPosition(0).y, 0.940f, 1e-3f);
    EXPECT_LT(Vector3::Distance(line->GetPosition(4), line->GetPosition(0)), 1e-5f);
    EXPECT_FALSE(line->useWorldSpace);
    circle->ReacreateCircle(2.0f);
    // The new radius takes effect inside the call, with no frame in between.
    EXPECT_NEAR(line->GetPosition(1).magnitude(), 2.0f, 1e-4f);
}

TEST_F(ZoneWorld, RedAreaCoversTheRedCircle) {
    Player();
    zone = MakeZone(Vector3::zero);
    auto* area = engine::GameObject::Create("RedArea")->AddComponent<RedArea>();
    area->RedCircle = zone->RedCircle;
    // The height of 3 must survive, because only the width follows the circle: x becomes the
    // diameter, twice the radius.
    area->transform().SetLocalScale(Vector3(1, 3, 1));
    StartZone();
    // 20 s falls in the first wait, so the red circle is at rest when the area is compared with
    // it.
    StepSeconds(20.0f);
    const Vector3 scale = area->transform().localScale();
    EXPECT_FLOAT_EQ(scale.x, 2.0f * zone->RedCircle->Radius);
    EXPECT_FLOAT_EQ(scale.y, 3.0f);
    EXPECT_LT(Vector3::Distance(area->transform().position(), zone->RedCircle->transform().position()), 1e-4f);
}

}  // namespace
}  // namespace arenatest
