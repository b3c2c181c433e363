/*
 * Runs agents, carving obstacles and scene bakes in an engine stepped by hand at a fixed time
 * step, with one shared level as the ground. NavWorld adds the system, builds the level and bakes
 * it before each test, so agents and obstacles made later join a mesh that is already there.
 * SceneBake builds the same level inside a registered scene callback and leaves the baking to
 * LoadScene, with globals carrying each test's settings into that callback. Path and sample
 * queries go through static NavMesh functions, which find nothing while no NavigationSystem
 * exists.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "NavFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationSystem.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// At this step 50 frames make one second: 10 frames are 0.2 s of simulation, and the 1000-frame
// limits used below are 20 s.
constexpr float kDt = 0.02f;

// Builds the fixture level out of scene objects: floor and gap strip as meshes, walls and
// island as boxes and a mesh, all at their world places.
void BuildLevel() {
    GameObject* floor = GameObject::Create("Floor");
    floor->AddComponent<NavMeshSource>()->SetMesh(navtest::FloorCells(false, NavMeshAreas::Walkable));
    GameObject* strip = GameObject::Create("GapStrip");
    auto* stripSource = strip->AddComponent<NavMeshSource>();
    stripSource->SetMesh(navtest::FloorCells(true, NavMeshAreas::Walkable));
    // The cells are built as Walkable and the source's own area then takes over. The scene bake
    // test relies on this when it samples the gap with kGapMask alone.
    stripSource->SetArea(navtest::kGapArea);
    for (auto [pos, size] :
         {std::pair{navtest::kWallA, navtest::kWallASize}, std::pair{navtest::kWallB, navtest::kWallBSize}}) {
        GameObject* wall = GameObject::Create("Wall");
        wall->transform().SetPosition(pos);
        // The box is centred on the object's origin, so the transform alone places the wall. The
        // mesh sources carry world coordinates instead, and their objects are left where they were
        // created.
        wall->AddComponent<NavMeshSource>()->SetBox(Vector3::zero, size);
    }
    GameObject* island = GameObject::Create("Island");
    island->AddComponent<NavMeshSource>()->SetMesh(navtest::IslandGeometry());
}

// Drops the return value because it is true for a partial path as well; the status is what
// separates an open gap (PathComplete) from a blocked one (PathPartial). All areas are allowed, so
// in these tests only a carved obstacle can change the answer.
NavMeshPathStatus StatusSouthToNorth() {
    NavMeshPath path;
    NavMesh::CalculatePath(navtest::kSouth, navtest::kNorth, NavMesh::AllAreas, path);
    return path.status();
}

// Bakes a mesh for each test rather than sharing one, because obstacles cut into it and a cut must
// not carry over to the next test.
class NavWorld : public EngineTest {
protected:
    void SetUp() override {
        nav = engine.AddSystem<NavigationSystem>();
        BuildLevel();
        // The bake reads the objects in the active scene, so the level has to be built first. A
        // fatal failure here makes gtest skip the test body, which keeps tests from running on a
        // missing mesh.
        ASSERT_TRUE(nav->BakeScene(engine.activeScene())) << nav->mesh().error();
    }

    // The position is set before the component is added, so the agent attaches at that place
    // straight away and tests can give it a destination without running a frame. With
    // updatePosition false the object stays behind and only nextPosition() moves.
    NavMeshAgent* MakeAgent(const Vector3& at, bool updatePosition = true) {
        GameObject* o = GameObject::Create("Agent");
        o->transform().SetPosition(at);
        auto* agent = o->AddComponent<NavMeshAgent>();
        agent->SetUpdatePosition(updatePosition);
        return agent;
    }

    // Turns carving on but leaves carve-only-stationary at its default, which is on. A test that
    // wants a cut in the very next frame has to switch that off itself.
    NavMeshObstacle* MakeObstacle(const Vector3& at, const Vector3& size) {
        GameObject* o = GameObject::Create("Obstacle");
        o->transform().SetPosition(at);
        auto* obstacle = o->AddComponent<NavMeshObstacle>();
        obstacle->SetSize(size);
        obstacle->SetCarving(true);
        return obstacle;
    }

    NavigationSystem* nav = nullptr;
};

}  // namespace

TEST_F(NavWorld, AgentWithPositionUpdatesOffReachesItsDestinationAtItsSpeed) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth, false);
    agent->SetSpeed(3.5f);
    agent->SetAcceleration(8.0f);
    agent->SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(navtest::kNorth));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_EQ(agent->destination(), navtest::kNorth);
    // Read before any frame runs, so this is the length of the whole path. The time limits at the
    // end of the test are worked out from it.
    const float pathLength = agent->remainingDistance();
    EXPECT_GT(pathLength, 12.0f);

    const Vector3 objectAt = agent->transform().position();
    float topSpeed = 0.0f;
    int frames = 0;
    Vector3 last = agent->nextPosition();
    // The limit keeps an agent that never arrives from hanging the test; the loop then ends and
    // the distance check below fails.
    while (frames < 1000) {
        RunFrames(engine, 1, kDt);
        ++frames;
        const Vector3 now = agent->nextPosition();
        EXPECT_EQ(agent->transform().position(), objectAt);
        // The first corner is the agent's own simulated position.
        ASSERT_FALSE(agent->path().corners().empty());
        EXPECT_EQ(agent->path().corners().front(), now);
        // CrossingX gives NaN for a step that does not cross the wall line. Testing each step, at
        // most 3.5 * 0.02 = 0.07 m long, catches an agent that slips through a wall, which a check
        // of the end position alone would miss.
        const float x = navtest::CrossingX(last, now);
        if (!std::isnan(x)) {
            EXPECT_GT(x, navtest::kGapMinX);
            EXPECT_LT(x, navtest::kGapMaxX);
        }
        topSpeed = std::max(topSpeed, agent->velocity().magnitude());
        last = now;
        // Both conditions are needed: inside the stopping distance the agent may still be braking,
        // and the checks on its resting place would then come too early.
        if (agent->remainingDistance() <= agent->stoppingDistance() && agent->velocity().magnitude() < 1e-4f) break;
    }
    EXPECT_LE(Vector3::Distance(agent->nextPosition(), navtest::kNorth), 0.5f + 0.05f);
    EXPECT_GT(agent->nextPosition().z, 0.5f);  // came through to the north side
    EXPECT_LE(topSpeed, 3.5f + 1e-3f);
    // The agent must really reach its speed, not just stay below it. At 8 m/s² that takes 3.5 / 8
    // = 0.44 s, or about 22 frames, a small part of the run.
    EXPECT_GE(topSpeed, 3.5f * 0.99f);
    // Cannot arrive sooner than at full speed all the way.
    EXPECT_GE(frames * kDt, (pathLength - 0.5f) / 3.5f);
    // The extra 1.5 s leaves room for speeding up and braking. A path of exactly 12 m, for
    // example, would have to take at least 11.5 / 3.5 = 3.29 s and less than 4.79 s.
    EXPECT_LT(frames * kDt, (pathLength - 0.5f) / 3.5f + 1.5f);

    // At rest it stays put, path and all.
    const Vector3 rest = agent->nextPosition();
    RunFrames(engine, 20, kDt);
    // Compared exactly, so even a tiny drift while at rest fails.
    EXPECT_EQ(agent->nextPosition(), rest);
    EXPECT_EQ(agent->velocity(), Vector3::zero);
    EXPECT_TRUE(agent->hasPath());
}

TEST_F(NavWorld, AgentWithPositionUpdatesOnMovesAndTurnsItsObject) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth + Vector3(0.0f, 0.5f, 0.0f));
    EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.05f);  // put on the mesh
    // A high turn rate, so that the object has finished turning onto its heading before the check
    // 40 frames (0.8 s) later.
    agent->SetAngularSpeed(720.0f);
    ASSERT_TRUE(agent->SetDestination({-5.0f, 0.0f, -8.0f}));
    RunFrames(engine, 40, kDt);
    EXPECT_EQ(agent->transform().position(), agent->nextPosition());
    const Vector3 heading = Vector3(agent->velocity().x, 0.0f, agent->velocity().z).normalized();
    // Height is dropped from the heading before it is normalized, so only the direction over the
    // ground counts. A dot product above 0.99 means the two are within about 8 degrees.
    EXPECT_GT(Vector3::Dot(agent->transform().forward(), heading), 0.99f);
    EXPECT_GT(Vector3::Dot(agent->desiredVelocity().normalized(), heading), 0.99f);

    agent->SetUpdateRotation(false);
    const Quaternion turned = agent->transform().rotation();
    // The new target lies on the other side in x, so the agent has to reverse. An object that
    // still followed the heading would show a large angle here.
    ASSERT_TRUE(agent->SetDestination({5.0f, 0.0f, -8.0f}));
    RunFrames(engine, 40, kDt);
    EXPECT_EQ(agent->transform().position(), agent->nextPosition());
    EXPECT_NEAR(Quaternion::Angle(agent->transform().rotation(), turned), 0.0f, 1e-3f);
}

TEST_F(NavWorld, TurningPositionUpdatesBackOnPutsTheObjectOnTheAgent) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth, false);
    ASSERT_TRUE(agent->SetDestination({0.0f, 0.0f, -9.0f}));
    RunFrames(engine, 30, kDt);
    EXPECT_EQ(agent->transform().position(), navtest::kSouth);
    EXPECT_LT(agent->nextPosition().z, -5.5f);
    // No frame runs between this call and the check, so the setter itself has to bring object and
    // agent together.
    agent->SetUpdatePosition(true);
    EXPECT_EQ(agent->transform().position(), agent->nextPosition());
}

TEST_F(NavWorld, WarpMovesTheAgentAtOnce) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth);
    ASSERT_TRUE(agent->SetDestination({8.0f, 0.0f, -8.0f}));
    RunFrames(engine, 10, kDt);
    // The point is 0.4 m above the floor; the agent ends up on the mesh below it, not in the air.
    ASSERT_TRUE(agent->Warp({-3.0f, 0.4f, 6.0f}));
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), {-3.0f, 0.0f, 6.0f}), 0.0f, 0.05f);
    EXPECT_EQ(agent->transform().position(), agent->nextPosition());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(agent->path().corners().empty());
    EXPECT_EQ(agent->velocity(), Vector3::zero);
    // The earlier destination was at x = 8. Running on shows that neither the old path nor
    // leftover speed pulls the agent away from where it was put.
    RunFrames(engine, 5, kDt);
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), {-3.0f, 0.0f, 6.0f}), 0.0f, 0.05f);

    // Nowhere near the mesh: refused, nothing moves.
    const Vector3 before = agent->nextPosition();
    EXPECT_FALSE(agent->Warp({40.0f, 0.0f, 40.0f}));
    EXPECT_EQ(agent->nextPosition(), before);
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavWorld, WarpKeepingPathRunsThePathOnFromAPointOnItAndClearsItElsewhere) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth);
    ASSERT_TRUE(agent->SetDestination(navtest::kNorth));
    // The path is there as soon as SetDestination returns, so its end can be noted before any
    // frame. It is the reference for the path kept after the warp.
    const Vector3 end = agent->path().corners().back();
    // Gets the agent moving first; otherwise the zero velocity expected after the warp would prove
    // nothing.
    RunFrames(engine, 5, kDt);

    // In the gap, on the way north: the path is kept and runs from there to the same end.
    const Vector3 inGap{5.0f, 0.0f, 0.0f};
    ASSERT_TRUE(agent->WarpKeepingPath(inGap));
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), inGap), 0.0f, 0.05f);
    EXPECT_EQ(agent->transform().position(), agent->nextPosition());
    ASSERT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->velocity(), Vector3::zero);
    ASSERT_GE(agent->path().corners().size(), 2u);
    EXPECT_NEAR(Vector3::Distance(agent->path().corners().front(), agent->nextPosition()), 0.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(agent->path().corners().back(), end), 0.0f, 1e-3f);
    NavMeshPath fresh;
    // The kept path must not lead back to corners that lie behind the new position. Planning
    // afresh from the same spot and adding up its segments gives the length the kept path is held
    // to.
    ASSERT_TRUE(agent->CalculatePath(navtest::kNorth, fresh));
    float freshLength = 0.0f;
    for (std::size_t i = 1; i < fresh.corners().size(); ++i)
        freshLength += Vector3::Distance(fresh.corners()[i - 1], fresh.corners()[i]);
    EXPECT_NEAR(agent->remainingDistance(), freshLength, 0.1f);  // as short as planning anew
    ASSERT_TRUE(RunUntil(
        engine, [&] { return agent->remainingDistance() < 1e-3f; }, 1000, kDt));
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), end), 0.0f, 0.05f);

    // On the island, off any way north: placed there with no path, as a plain warp.
    ASSERT_TRUE(agent->SetDestination(navtest::kSouth));
    // True although the path is lost: the result tells whether the agent was placed, not whether
    // the path survived. Callers that care must ask hasPath().
    ASSERT_TRUE(agent->WarpKeepingPath(navtest::kIsland));
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), navtest::kIsland), 0.0f, 0.3f);
    EXPECT_FALSE(agent->hasPath());

    // Without a path, and nowhere near the mesh, it is a plain warp too.
    ASSERT_TRUE(agent->WarpKeepingPath(navtest::kSouth));
    EXPECT_FALSE(agent->hasPath());
    const Vector3 before = agent->nextPosition();
    // Refused as Warp refuses it, leaving the agent where it was.
    EXPECT_FALSE(agent->WarpKeepingPath({40.0f, 0.0f, 40.0f}));
    EXPECT_EQ(agent->nextPosition(), before);
}

TEST_F(NavWorld, WarpOnAnInactiveAgentPlacesTheObjectAndTheAgentAttachesWhenEnabled) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth);
    agent->gameObject().SetActive(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    // False here means that the agent was not put on the mesh, but the object is moved all the
    // same, to the exact point asked for. Do not read the result as "nothing happened" when the
    // agent is inactive.
    EXPECT_FALSE(agent->Warp({3.0f, 0.0f, 7.0f}));
    EXPECT_EQ(agent->transform().position(), Vector3(3.0f, 0.0f, 7.0f));
    // Attaches during activation: no frame runs before the checks, and the place used is the one
    // the object was warped to.
    agent->gameObject().SetActive(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), {3.0f, 0.0f, 7.0f}), 0.0f, 0.05f);

    // The same rule with just the component switched off while its object stays active.
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination(navtest::kNorth));
    EXPECT_FALSE(agent->Warp({-3.0f, 0.0f, 7.0f}));
    agent->SetEnabled(true);
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), {-3.0f, 0.0f, 7.0f}), 0.0f, 0.05f);
}

TEST_F(NavWorld, AgentAwayFromTheMeshIsNotOnItUntilItsObjectComesNear) {
    // The floor ends at z = 10, so the agent starts 20 m away from it.
    NavMeshAgent* agent = MakeAgent({0.0f, 0.0f, 30.0f});
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination(navtest::kSouth));
    NavMeshPath path;
    EXPECT_FALSE(agent->CalculatePath(navtest::kSouth, path));
    // The failed call leaves the caller's path marked invalid, so the status can be relied on even
    // if the return value is ignored.
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    RunFrames(engine, 3, kDt);
    EXPECT_FALSE(agent->isOnNavMesh());
    // While it is off the mesh, the agent leaves its object alone instead of pulling it to the
    // nearest ground.
    EXPECT_EQ(agent->transform().position(), Vector3(0.0f, 0.0f, 30.0f));

    agent->transform().SetPosition({0.0f, 0.0f, 9.0f});
    // z = 9 is one metre inside the floor's edge. A single frame is enough for the agent to
    // attach, with no call on the agent itself.
    RunFrames(engine, 1, kDt);
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavWorld, DestinationNotNearTheMeshIsRefusedAndThePathKept) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth);
    ASSERT_TRUE(agent->SetDestination(navtest::kNorth));
    // The target has to be judged before the current path is touched, since path and destination
    // must both outlive the refusal.
    EXPECT_FALSE(agent->SetDestination({0.0f, 0.0f, 30.0f}));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->destination(), navtest::kNorth);
}

TEST_F(NavWorld, CalculatedPathTakenWithSetPath) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth, false);
    NavMeshPath path;
    ASSERT_TRUE(agent->CalculatePath(navtest::kNorth, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_FALSE(agent->hasPath());  // calculating does not take it
    ASSERT_TRUE(agent->SetPath(path));
    EXPECT_TRUE(agent->hasPath());
    ASSERT_EQ(agent->path().corners().size(), path.corners().size());
    // The path starts where the agent stands, so it is taken over corner for corner, without
    // rounding.
    for (size_t i = 0; i < path.corners().size(); ++i) EXPECT_EQ(agent->path().corners()[i], path.corners()[i]);

    // A path from somewhere else is taken to its end from where the agent stands.
    NavMeshPath other;
    ASSERT_TRUE(NavMesh::CalculatePath({8.0f, 0.0f, -8.0f}, {-8.0f, 0.0f, 8.0f}, NavMesh::AllAreas, other));
    ASSERT_TRUE(agent->SetPath(other));
    // The agent is not moved to the foreign path's start; the path is made to begin at the agent
    // instead.
    EXPECT_EQ(agent->path().corners().front(), agent->nextPosition());
    EXPECT_NEAR(Vector3::Distance(agent->path().corners().back(), {-8.0f, 0.0f, 8.0f}), 0.0f, 0.05f);
    ASSERT_TRUE(RunUntil(
        engine, [&] { return agent->remainingDistance() < 1e-3f; }, 1000, kDt));

    NavMeshPath invalid;
    // An invalid path clears the one being followed, whereas a refused SetDestination keeps it.
    // The destination falls back to the agent's own position.
    EXPECT_FALSE(agent->SetPath(invalid));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(agent->path().corners().empty());
    EXPECT_EQ(agent->destination(), agent->nextPosition());
}

TEST_F(NavWorld, PartialPathToTheIslandStopsAtTheNearestReachablePoint) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth, false);
    // An unreachable target still counts as accepted: the call returns true and only pathStatus()
    // shows that the path stops short.
    ASSERT_TRUE(agent->SetDestination(navtest::kIsland));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    const Vector3 end = agent->path().corners().back();
    ASSERT_TRUE(RunUntil(
        engine, [&] { return agent->remainingDistance() < 1e-3f; }, 1000, kDt));
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), end), 0.0f, 0.05f);
    // x = 10 is the edge of the main floor on the island's side, so the agent has not crossed
    // over.
    EXPECT_LE(agent->nextPosition().x, 10.0f);
}

TEST_F(NavWorld, StoppedOrResetAgentStaysWhereItIs) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth, false);
    ASSERT_TRUE(agent->SetDestination({8.0f, 0.0f, -8.0f}));
    RunFrames(engine, 15, kDt);
    // Stopping brakes the agent rather than freezing it, hence the 40 frames before its position
    // is taken as final. The path is kept, so clearing the flag is enough to go on.
    agent->SetIsStopped(true);
    RunFrames(engine, 40, kDt);  // time to brake
    const Vector3 held = agent->nextPosition();
    RunFrames(engine, 20, kDt);
    EXPECT_EQ(agent->nextPosition(), held);
    EXPECT_TRUE(agent->hasPath());
    agent->SetIsStopped(false);
    RunFrames(engine, 10, kDt);
    EXPECT_NE(agent->nextPosition(), held);

    // No frames for braking are given this time: the position is noted right after the call and
    // must not change, so ResetPath has to drop the speed at once as well as the path.
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(agent->path().corners().empty());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    const Vector3 reset = agent->nextPosition();
    RunFrames(engine, 20, kDt);
    EXPECT_EQ(agent->nextPosition(), reset);
}

TEST_F(NavWorld, AgentKeepsToItsAreaMask) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth, false);
    // Mask 1 allows just the area with bit 0. The gap strip has an area of its own, so the way
    // north is closed and the path ends on the south side.
    agent->SetAreaMask(1);
    ASSERT_TRUE(agent->SetDestination(navtest::kNorth));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    ASSERT_TRUE(RunUntil(
        engine, [&] { return agent->remainingDistance() < 1e-3f; }, 1000, kDt));
    EXPECT_LT(agent->nextPosition().z, 0.0f);
}

TEST_F(NavWorld, StationaryCarvingObstacleBlocksTheGapAndClearsWhenMovedAway) {
    NavMeshObstacle* obstacle = MakeObstacle({5.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    ASSERT_TRUE(obstacle->carveOnlyStationary());
    // After 0.3 s at rest the obstacle must not have carved, and after 0.7 s it must have, so the
    // resting time has to lie between the two.
    RunSeconds(engine, 0.3f, kDt);
    EXPECT_FALSE(obstacle->isCarved());  // not yet at rest long enough
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathComplete);
    RunSeconds(engine, 0.4f, kDt);
    EXPECT_TRUE(obstacle->isCarved());
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathPartial);

    // Moved away: the cut is lifted at once, and the obstacle carves again where it rests.
    obstacle->transform().SetPosition({-5.0f, 1.0f, 7.0f});
    RunFrames(engine, 1, kDt);
    EXPECT_FALSE(obstacle->isCarved());
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathComplete);
    RunSeconds(engine, 0.6f, kDt);
    EXPECT_TRUE(obstacle->isCarved());
    // Still complete although the obstacle has carved again, because its new place on the north
    // floor leaves the gap open.
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathComplete);
    NavMeshHit hit;
    // The path status cannot show the second cut, so the mesh is sampled at the obstacle's place.
    // The 0.1 m reach is too short to find ground beside the hole.
    EXPECT_FALSE(NavMesh::SamplePosition({-5.0f, 0.0f, 7.0f}, hit, 0.1f, NavMesh::AllAreas));

    obstacle->gameObject().SetActive(false);
    EXPECT_FALSE(obstacle->isCarved());
    // isCarved() turns false as soon as the object is deactivated, but the mesh is asked only
    // after a frame has run.
    RunFrames(engine, 1, kDt);
    EXPECT_TRUE(NavMesh::SamplePosition({-5.0f, 0.0f, 7.0f}, hit, 0.1f, NavMesh::AllAreas));
}

TEST_F(NavWorld, ObstacleKeptMovingNeverCarvesUnlessToldToCarveWhileMoving) {
    NavMeshObstacle* obstacle = MakeObstacle({5.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    for (int i = 0; i < 60; ++i) {
        // Switches between x = 5.00 and 5.01 for 60 frames, 1.2 s in all. That is longer than the
        // rest needed to carve, so a shift of 1 cm must count as moving and start the wait again.
        obstacle->transform().SetPosition({5.0f + 0.01f * float(i % 2), 1.0f, 0.0f});
        RunFrames(engine, 1, kDt);
        ASSERT_FALSE(obstacle->isCarved());
    }
    obstacle->SetCarveOnlyStationary(false);
    RunFrames(engine, 1, kDt);
    EXPECT_TRUE(obstacle->isCarved());
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathPartial);
    obstacle->transform().SetPosition({-5.0f, 1.0f, 7.0f});  // the cut follows it
    RunFrames(engine, 1, kDt);
    EXPECT_TRUE(obstacle->isCarved());
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathComplete);

    NavMeshObstacle* marker = MakeObstacle({5.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    // Switched off before any frame runs, so it never gets to carve. The first obstacle has left
    // the gap by now, so a blocked path could come only from this one.
    marker->SetCarving(false);
    RunSeconds(engine, 1.0f, kDt);
    EXPECT_FALSE(marker->isCarved());
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavWorld, AgentReplansWhenAnObstacleClosesTheGap) {
    NavMeshAgent* agent = MakeAgent(navtest::kSouth, false);
    ASSERT_TRUE(agent->SetDestination(navtest::kNorth));
    RunFrames(engine, 10, kDt);
    NavMeshObstacle* obstacle = MakeObstacle({5.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    // Skips the wait for rest, so the gap closes in the next frame, while the agent is still south
    // of it.
    obstacle->SetCarveOnlyStationary(false);
    RunFrames(engine, 1, kDt);
    // One frame covers both steps: the obstacle cuts the mesh and the agent replaces its path.
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    ASSERT_TRUE(RunUntil(
        engine, [&] { return agent->remainingDistance() < 1e-3f; }, 1000, kDt));
    EXPECT_LT(agent->nextPosition().z, 0.0f);

    // The agent stands at the end of its partial path and gets no new destination. It has to
    // remember the first one and plan again once the mesh opens.
    Object::Destroy(&obstacle->gameObject());
    RunFrames(engine, 2, kDt);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    ASSERT_TRUE(RunUntil(
        engine, [&] { return agent->remainingDistance() < 1e-3f; }, 1000, kDt));
    EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), navtest::kNorth), 0.0f, 0.05f);
}

TEST(NavMeshWithoutSystem, QueriesFindNothing) {
    NavMeshHit hit;
    NavMeshPath path;
    // Asked before any engine exists, and again below with an engine that has no navigation
    // system. Both must give a plain false.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5.0f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
    Engine engine;
    GameObject* o = GameObject::Create("Agent");
    auto* agent = o->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5.0f, NavMesh::AllAreas));
}

namespace {

// The scene callback is registered once for the suite and captures nothing, so these globals are
// how a test passes its values in. They are read at each LoadScene and must be set before it.
std::string g_cachePath;
float g_agentRadius = 0.5f;

// The registered scenes are shared by the suite, while the engine's navigation system and the
// collected log messages belong to a single test.
class SceneBake : public EngineTest {
protected:
    static void SetUpTestSuite() {
        Engine::RegisterScene("NavTestLevel", [] {
            BuildLevel();
            GameObject* settings = GameObject::Create("Navigation");
            auto* surface = settings->AddComponent<NavMeshSurface>();
            surface->settings.agentRadius = g_agentRadius;
            surface->cachePath = g_cachePath;
            GameObject* unit = GameObject::Create("Unit");
            unit->transform().SetPosition(navtest::kSouth);
            // Added while the scene is still being filled; it must be on the mesh by the time
            // LoadScene returns.
            unit->AddComponent<NavMeshAgent>();
        });
        Engine::RegisterScene("NavTestEmpty", [] { GameObject::Create("Nothing"); });
    }
    void SetUp() override {
        // Globals outlive a test, so they are put back here; a radius or cache path left by an
        // earlier test would otherwise change the next bake.
        g_cachePath.clear();
        g_agentRadius = 0.5f;
        nav = engine.AddSystem<NavigationSystem>();
        // The handler captures the fixture, so it must not stay subscribed once the fixture is
        // gone.
        Log::MessageReceived().Subscribe([this](const std::string& text, const std::string&, LogType type) {
            logs.push_back({type, text});
        });
    }
    void TearDown() override {
        Log::MessageReceived().Clear();  // before `logs` goes
        if (!g_cachePath.empty()) std::filesystem::remove(g_cachePath);
    }
    // Counts messages of one type that contain the given text. The list is not emptied between
    // scene loads, so the results are running totals for the whole test.
    int CountLogs(LogType type, const std::string& part) const {
        int n = 0;
        for (const auto& [t, text] : logs) n += (t == type && text.find(part) != std::string::npos);
        return n;
    }
    NavigationSystem* nav = nullptr;
    std::vector<std::pair<LogType, std::string>> logs;
};

}  // namespace

TEST_F(SceneBake, LoadingASceneBakesItsMeshAndPlacesItsAgents) {
    engine.LoadScene("NavTestLevel");
    ASSERT_TRUE(nav->mesh().isBaked());
    EXPECT_EQ(CountLogs(LogType::Info, "baked"), 1);
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathComplete);
    auto* agent = FindObjectOfType<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->isOnNavMesh());  // placed before the first frame
    NavMeshHit hit;
    // Finding ground under the gap mask alone shows that the strip's area made it through the
    // scene bake.
    EXPECT_TRUE(NavMesh::SamplePosition({5.0f, 0.0f, 0.0f}, hit, 0.1f, navtest::kGapMask));

    engine.LoadScene("NavTestEmpty");
    // A scene without navigation sources must drop the previous scene's mesh, and do so without
    // logging an error.
    EXPECT_FALSE(nav->mesh().isBaked());
    EXPECT_FALSE(NavMesh::SamplePosition(navtest::kSouth, hit, 5.0f, NavMesh::AllAreas));
    EXPECT_EQ(CountLogs(LogType::Error, "navigation"), 0);
}

TEST_F(SceneBake, CachedBakeIsReusedWhileCurrentAndRebakedWhenStale) {
    // The process id keeps test runs going on at the same time from sharing a cache file.
    g_cachePath =
        (std::filesystem::temp_directory_path() / ("nav-cache-" + std::to_string(::getpid()) + ".nav")).string();
    engine.LoadScene("NavTestLevel");
    ASSERT_TRUE(nav->mesh().isBaked());
    EXPECT_EQ(CountLogs(LogType::Info, "baked"), 1);
    ASSERT_TRUE(std::filesystem::exists(g_cachePath));

    engine.LoadScene("NavTestLevel");
    ASSERT_TRUE(nav->mesh().isBaked());
    // Still 1, the total from the first load: the second load read the file and did not bake.
    EXPECT_EQ(CountLogs(LogType::Info, "baked"), 1);
    EXPECT_EQ(CountLogs(LogType::Info, "loaded from"), 1);
    EXPECT_EQ(StatusSouthToNorth(), NavMeshPathStatus::PathComplete);

    // Other settings: the cache no longer fits, so the scene is baked and the cache replaced.
    g_agentRadius = 0.3f;
    engine.LoadScene("NavTestLevel");
    EXPECT_EQ(CountLogs(LogType::Info, "baked"), 2);
    EXPECT_FLOAT_EQ(nav->mesh().settings().agentRadius, 0.3f);
    // Reads the cache written by the rebake: the baked total stays at 2, and the radius of 0.3
    // comes back from the file.
    engine.LoadScene("NavTestLevel");
    EXPECT_EQ(CountLogs(LogType::Info, "loaded from"), 2);
    EXPECT_FLOAT_EQ(nav->mesh().settings().agentRadius, 0.3f);

    // A damaged cache is reported and replaced.
    { std::ofstream(g_cachePath, std::ios::binary | std::ios::trunc) << "garbage"; }
    // The stream above is a temporary, so the bad bytes are written and the file is closed before
    // this load opens it.
    engine.LoadScene("NavTestLevel");
    EXPECT_TRUE(nav->mesh().isBaked());
    EXPECT_EQ(CountLogs(LogType::Warning, "not used"), 1);
    // The damage costs a third bake and a warning, not the mesh.
    EXPECT_EQ(CountLogs(LogType::Info, "baked"), 3);
}
