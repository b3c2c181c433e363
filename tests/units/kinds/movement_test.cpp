/*
 * Checks how a unit turns input or a path into a new position and heading, both when a navigation
 * agent leads it and when a rigidbody carries it. A navigation test bakes the mesh before it
 * builds a unit, and a destination is set only after at least one step has placed the agent. The
 * units carried by physics get along without a path. Fifty steps make one second, so the step
 * counts are waiting times and the checks look at the outcome after them.
 */
#include <gtest/gtest.h>

#include "engine/core/HeadlessRunner.h"
#include "engine/core/Time.h"
#include "tests/support/StickWidgets.h"
#include "tests/units/UnitsFixture.h"

using namespace engine;
using namespace unitstest;

namespace {

// Leaves out the height, so a small offset between the mesh surface and the goal does not count as
// a miss. Height is checked on its own where it matters.
float FlatDistance(const Vector3& a, const Vector3& b) {
    return Vector2::Distance(Vector2(a.x, a.z), Vector2(b.x, b.z));
}

}  // namespace

using Movement = UnitWorld;

// A bot walks by its agent: the agent simulates along the path, the unit springs after it,
// and both come to rest on the destination.
TEST_F(Movement, UnitWalksToADestinationOnTheNavMeshAndStops) {
    ASSERT_TRUE(Bake());
    const Vector3 start(-6, 0, -6), goal(6, 0, 4);
    CharacterUnit* bot = MakeUnit<CharacterUnit>({start, UnitOwner::Bot, true, false, false, 6.0f});
    Step();
    NavMeshAgent* agent = bot->Agent();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->updatePosition()) << "the unit, not the agent, moves the object";
    ASSERT_TRUE(agent->SetDestination(goal));

    Step(50);  // one second under way
    // Goal minus start is (12, 0, 10), about 15.6 long. Using this straight line as the expected
    // heading assumes a path without corners; an obstacle on the mesh would break both dot
    // products below.
    const Vector3 heading = (goal - start).normalized();
    const Vector3 travelled = bot->transform().position() - start;
    EXPECT_GT(Vector3::Dot(travelled, heading), 1.0f);
    EXPECT_NEAR(Vector3::Dot(bot->transform().forward(), heading), 1.0f, 0.02f) << "faces along its path";
    // Compared with the unit's current Speed rather than the 6 it was built with, so a factor
    // applied to Speed does not upset the check.
    EXPECT_NEAR(agent->speed(), bot->Speed * 0.5f, 1e-4f);
    EXPECT_LT(FlatDistance(bot->transform().position(), agent->nextPosition()), 0.5f) << "follows the agent closely";

    // Eight more seconds, nine in all. Covering 15.6 units in that time takes an average of just
    // over 1.7 units a second, so a much slower walk fails here.
    Step(400);
    const Vector3 arrived = bot->transform().position();
    EXPECT_LT(FlatDistance(arrived, goal), 0.05f);
    EXPECT_NEAR(arrived.y, 0.0f, 0.2f);
    Step(50);
    EXPECT_LT(Vector3::Distance(bot->transform().position(), arrived), 0.005f) << "it stays where it stopped";
}

TEST_F(Movement, AnAgentWithoutPathLeavesTheUnitUntouched) {
    ASSERT_TRUE(Bake());
    CharacterUnit* unit = MakeUnit<CharacterUnit>({Vector3(2, 0, 3), UnitOwner::Enemy, true});
    unit->transform().SetRotation(Quaternion::AngleAxis(70, Vector3::up));
    // Move input, aim and the aim switch are all set, and only the destination is missing. In the
    // next test the same aim turns a unit with a path to 45 degrees; this one starts at 70, so a
    // turn would show.
    unit->InputDir = Vector3(1, 0, 0);
    unit->RotationStickAxis = Vector2(1, 0);
    unit->UseStickForRotation = true;
    const Vector3 p = unit->transform().position();
    const Quaternion q = unit->transform().rotation();
    Step(20);
    EXPECT_TRUE(unit->Agent()->path().corners().empty());
    EXPECT_EQ(unit->transform().position(), p);
    EXPECT_EQ(unit->transform().rotation(), q);
}

// The aim stick turns a navigation unit about the world up axis to face the stick's direction
// in the world (a turn about the forward axis would roll it onto its side).
TEST_F(Movement, AimStickTurnsANavigationUnitByYaw) {
    ASSERT_TRUE(Bake());
    struct Row {
        Vector2 aim;
        float heading;
    };
    // The heading is the stick's angle, clockwise from straight up, less 45 degrees: right is 90
    // and gives 45, down is 180 and gives 135, and the diagonal (1, 1) is 45 and gives 0.
    for (const Row& row : {Row{{1, 0}, 45}, Row{{0, 1}, -45}, Row{{-1, 0}, -135}, Row{{0, -1}, 135}, Row{{1, 1}, 0}}) {
        CharacterUnit* unit = MakeUnit<CharacterUnit>({Vector3(0, 0, -8), UnitOwner::Enemy, true});
        unit->UseStickForRotation = true;
        Step();
        // The destination is needed because a unit without a path ignores its stick. The walk
        // leads along +z, heading 0, so the rows with another heading also show that the aim wins
        // over the walking direction.
        ASSERT_TRUE(unit->Agent()->SetDestination(Vector3(0, 0, 8)));
        unit->RotationStickAxis = row.aim;
        Step(150);
        EXPECT_NEAR(Heading(unit->transform().rotation()), row.heading, 0.5f) << row.aim.x << ", " << row.aim.y;
        EXPECT_NEAR(unit->transform().up().y, 1.0f, 1e-4f) << "stays upright";
        Object::Destroy(&unit->transform().root().gameObject());
    }
}

// The local player, moved by physics, driven by a dragged on-screen stick in a headless run.
TEST_F(Movement, PlayerIsDrivenByScriptedStickInput) {
    ui::ManualInputSource finger;
    testsupport::StickWidgets widgets(engine, {}, &finger);
    Joystick* stick = widgets.Make("MoveStickWidget", false);
    input->PositionStick = stick;
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player, false, true, false, 5.0f});
    registry->SetActiveUnit(player);
    // Lets the body settle before the start position is read, so that settling does not count as
    // movement.
    RunFrames(engine, 10, kDt);
    const Vector3 start = player->transform().position();

    finger.Press(0, Vector2(200, 300));
    // The press gets a frame of its own, so the stick sees where the finger went down before the
    // drag begins.
    RunFrames(engine, 1, kDt);
    finger.Move(0, Vector2(400, 300));  // far past the radius: full right
    RunSeconds(engine, 2.0f, kDt);
    EXPECT_NEAR(stick->Axis.x, 1.0f, 1e-4f);
    const Vector3 moved = player->transform().position() - start;
    const Vector3 diagonal = Vector3(1, 0, 1).normalized();  // stick right, turned by -45 degrees
    EXPECT_GT(Vector3::Dot(moved, diagonal), 4.0f);
    // Subtracting the part along the diagonal leaves the sideways drift, which has to stay close
    // to zero.
    EXPECT_LT((moved - diagonal * Vector3::Dot(moved, diagonal)).magnitude(), 0.1f);
    EXPECT_NEAR(Heading(player->transform().rotation()), 45.0f, 1.0f) << "turns to its movement";
    EXPECT_NEAR(player->Speed, 5.0f, 1e-3f) << "a full push runs at the reference speed";

    finger.Release(0);
    RunSeconds(engine, 1.0f, kDt);
    const Vector3 rest = player->transform().position();
    EXPECT_LT(player->Rb()->velocity().magnitude(), 0.05f);
    RunSeconds(engine, 0.5f, kDt);
    EXPECT_LT(Vector3::Distance(player->transform().position(), rest), 0.02f);
    EXPECT_NEAR(Heading(player->transform().rotation()), 45.0f, 1.0f) << "keeps its heading at rest";
}

TEST_F(Movement, PhysicsUnitFacesItsAimDirection) {
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3(9, 0, -7), UnitOwner::Player, false, true});
    player->UseStickForRotation = true;
    registry->SetActiveUnit(player);
    input->transform().SetPosition(Vector3(-30, 0, 20));  // where the controller stands does not matter
    // Both aims go to the same unit in turn, so the second row turns it on from 45 to 135 degrees
    // instead of starting afresh.
    for (auto [aim, heading] : {std::pair{Vector2(1, 0), 45.0f}, std::pair{Vector2(0, -1), 135.0f}}) {
        aimStick->Axis = aim;
        Step(150);
        EXPECT_NEAR(Heading(player->transform().rotation()), heading, 0.5f);
    }
}

// Speed factors of a character: a stick of 0.2 runs at 0.7 of the reference speed by physics
// (0.2 + 0.5) and at the floor of 0.25 on the navigation path; 0.1 is a released stick.
TEST_F(Movement, CharacterSpeedFollowsTheStick) {
    ASSERT_TRUE(Bake());
    struct Row {
        float stick;
        bool nav;
        float factor;
    };
    // With the reference speed of 4 the rows expect 2.8, 0, 4, 1 and 3.2. By physics 0.8 + 0.5 is
    // capped at 1; on the navigation path 0.8 counts as it is, while 0.2 is lifted to 0.25.
    for (const Row& row : {Row{0.2f, false, 0.7f}, Row{0.1f, false, 0.0f}, Row{0.8f, false, 1.0f},
                           Row{0.2f, true, 0.25f}, Row{0.8f, true, 0.8f}}) {
        CharacterUnit* unit =
            MakeUnit<CharacterUnit>({Vector3(0, 0, -5), UnitOwner::Enemy, row.nav, !row.nav, false, 4.0f});
        Step();
        if (row.nav) {
            ASSERT_TRUE(unit->Agent()->SetDestination(Vector3(0, 0, 5)));
        }
        unit->InputDir = Vector3(0, 0, row.stick);
        // Stays at length 1.5 in all rows, while the expected speeds vary with the length of
        // InputDir.
        unit->InputMoveDir = Vector3(0, 0, 1.5f);
        Step();
        EXPECT_NEAR(unit->Speed, row.factor * 4.0f, 1e-4f) << row.stick << (row.nav ? " navigation" : " physics");
        Object::Destroy(&unit->transform().root().gameObject());
    }
}

TEST_F(Movement, SetTargetSendsTheAgentToTheSampledPoint) {
    ASSERT_TRUE(Bake());
    std::vector<std::string> lines;
    Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, LogType) { lines.push_back(text); });
    CharacterUnit* unit = MakeUnit<CharacterUnit>({Vector3(-3, 0, -3), UnitOwner::Bot, true});
    Step();
    unit->SetTarget(Vector3(4, 0, 2));
    EXPECT_LT(FlatDistance(unit->TargetPosition(), Vector3(4, 0, 2)), 0.05f);
    EXPECT_LT(FlatDistance(unit->Agent()->destination(), Vector3(4, 0, 2)), 0.05f);
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(lines.back().rfind("Trace: ", 0), 0u);

    unit->SetTarget(Vector3(60, 0, 60));  // nowhere near the mesh: nothing changes
    EXPECT_LT(FlatDistance(unit->TargetPosition(), Vector3(4, 0, 2)), 0.05f);
    EXPECT_LT(FlatDistance(unit->Agent()->destination(), Vector3(4, 0, 2)), 0.05f);
    // The subscriber writes to the local vector by reference, so it has to go before that vector
    // does.
    Log::MessageReceived().Clear();
}
