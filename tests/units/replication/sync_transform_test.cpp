// Position and heading replication between clients on the in-process relay.
#include <gtest/gtest.h>

#include <cmath>

#include "backend/relay/RelayRecordPool.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "tests/units/replication/ReplicationScene.h"
#include "units/replication/SyncDebugRemotePosition.h"

using namespace unitrep;
using engine::Vector2;
using engine::Vector3;

namespace {

// A match of two clients. A Spawned is indexed by client, so for a unit spawned by client 0, [0]
// is the owner's object and [1] the copy on the other side. The tests move the first and look at
// the second.
class TwoClients : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(match.ok); }

    // Moves the owner's marker (a unit that does not move itself) to `p`, turned to `heading`.
    void Place(UnitBase* unit, const Vector3& p, float heading) {
        // The change is made inside client 0's engine, so this suits only units that client 0
        // owns.
        match[0].In([&] {
            unit->transform().SetPosition(p);
            unit->transform().SetRotation(engine::Quaternion::AngleAxis(heading, Vector3::up));
            return 0;
        });
    }

    static SyncTransformXZ* Sync(UnitBase* unit) { return unit->GetComponent<SyncTransformXZ>(); }

    Match match{2};
};

// Leaves out y, because a copy takes its height from the level of its own client and may differ
// from the owner there.
float Flat(const Vector3& a, const Vector3& b) { return Vector2::Distance(Vector2(a.x, a.z), Vector2(b.x, b.z)); }

}  // namespace

TEST_F(TwoClients, CopyFollowsItsOwnerOnTheGroundOfItsLevel) {
    // Only client 1's ground is raised, before anything is spawned, so a copy at y = 0.5 shows
    // that the height is local and not the owner's 0.
    match[1].In([&] {
        match[1].level->LevelHeight->transform().SetPosition(Vector3(0.0f, 0.5f, 0.0f));
        return 0;
    });
    // Stays within about 5.4 m of the marker's whole path, which keeps client 1 in the marker's
    // interest set and the position messages at their fast rate.
    Spawned near = match.Spawn(1, kCharacterPath, Vector3(0.0f, 0.0f, 2.0f), UnitOwner::Player);
    Spawned marker = match.Spawn(0, kMarkerPath, Vector3(-4.0f, 0.0f, 0.0f), UnitOwner::Player);
    ASSERT_TRUE(near[0] && marker[0] && marker[1]);

    float worst = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {  // 3 s at 3 m/s along x
        const float x = -4.0f + 3.0f * frame * kFrame;
        Place(marker[0], Vector3(x, 0.0f, 0.0f), frame * 1.0f);
        match.Step();
        // The first frames are left out of the worst case, while the copy is still waiting for its
        // first messages.
        if (frame > 10)
            worst = std::max(worst, Flat(marker[0]->transform().position(), marker[1]->transform().position()));
    }
    // Three frames between messages at 3 m/s: at most 0.15 m behind.
    EXPECT_LT(worst, 0.2f);
    // Time for the final position to go out and for the copy to reach it; only then can the two be
    // compared to a millimetre.
    match.StepSeconds(0.5f);
    const Vector3 owner = marker[0]->transform().position();
    const Vector3 copy = marker[1]->transform().position();
    EXPECT_NEAR(copy.x, owner.x, 0.001f);
    EXPECT_NEAR(copy.z, owner.z, 0.001f);
    EXPECT_FLOAT_EQ(copy.y, 0.5f);
    // The heading follows too, within the 0.001 degree threshold.
    EXPECT_LT(engine::Quaternion::Angle(marker[0]->transform().rotation(), marker[1]->transform().rotation()), 0.01f);
}

// Packets of the owner's components that reach the other client in 10 s, while the owner's
// unit circles around a point `centre` metres from the other client's unit.
struct RateCase {
    const char* name;
    float centre;
    // Expected packets in 10 s: 200 is one every 0.05 s, 10 is one a second. The tolerances allow
    // for where the window falls between two sends.
    int position, positionTolerance;
    // 33 headings in 10 s are about one every 0.3 s for a near peer; a far one gets about one in
    // the whole window.
    int heading, headingTolerance;
};

class SendRates : public TwoClients, public ::testing::WithParamInterface<RateCase> {};

// In the near case the marker circles the other unit itself and is 4 m away all the time; in the
// far case it stays between 56 m and 64 m, well outside the interest radius.
TEST_P(SendRates, FollowTheInterestSet) {
    const RateCase c = GetParam();
    Spawned other = match.Spawn(1, kCharacterPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Player);
    Spawned marker = match.Spawn(0, kMarkerPath, Vector3(c.centre + 4.0f, 0.0f, 0.0f), UnitOwner::Player);
    ASSERT_TRUE(other[0] && marker[0] && marker[1]);
    const int op = Sync(marker[0])->InstanceId();
    float angle = 0.0f;
    auto run = [&](float seconds) {
        // Adding 0.5 rounds to the nearest frame count, so a product just under a whole number
        // does not lose a frame: 10 s give 600 frames.
        for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) {
            angle += 36.0f * kFrame;  // one turn in 10 s, 2.5 m/s on a 4 m circle
            const float r = angle * engine::Mathf::Deg2Rad;
            Place(marker[0], Vector3(c.centre + 4.0f * std::cos(r), 0.0f, 4.0f * std::sin(r)), angle);
            match.Step();
        }
    };
    // A second of movement before the count begins keeps the messages of the spawn out of it.
    run(1.0f);
    match.tap.Clear();
    run(10.0f);
    EXPECT_NEAR(static_cast<int>(match.tap.Count(1, op, SyncTransformXZ::Position)), c.position, c.positionTolerance);
    EXPECT_NEAR(static_cast<int>(match.tap.Count(1, op, SyncTransformXZ::Heading)), c.heading, c.headingTolerance);
    EXPECT_EQ(Sync(marker[0])->PositionSyncRate(), c.centre == 0.0f ? 0.05f : 1.0f);
}

// The last argument names each run after its case, so a failure reads "near" or "far" instead of
// an index.
INSTANTIATE_TEST_SUITE_P(NearAndFar, SendRates,
                         ::testing::Values(RateCase{"near", 0.0f, 200, 2, 33, 1}, RateCase{"far", 60.0f, 10, 1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoClients, UnchangedValuesAreNotSentAgain) {
    Spawned other = match.Spawn(1, kCharacterPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Player);
    Spawned marker = match.Spawn(0, kMarkerPath, Vector3(3.0f, 0.0f, 0.0f), UnitOwner::Player);
    ASSERT_TRUE(other[0] && marker[0] && marker[1]);
    // Without prediction, so that only the position itself counts (a move also changes the
    // velocity that a predicted message carries).
    Sync(marker[0])->UsePredictionByPing = Sync(marker[1])->UsePredictionByPing = false;
    const int op = Sync(marker[0])->InstanceId();
    // Lets the first position and heading go out before the tap is cleared; after that a standing
    // unit has nothing new to report.
    match.StepSeconds(1.0f);
    match.tap.Clear();
    match.StepSeconds(3.0f);
    EXPECT_EQ(match.tap.Count(1, op, SyncTransformXZ::Position), 0u);
    EXPECT_EQ(match.tap.Count(1, op, SyncTransformXZ::Heading), 0u);
    // A move of 0.0005 m stays below the threshold; 0.002 m goes out.
    Place(marker[0], Vector3(3.0005f, 0.0f, 0.0f), 0.0f);
    match.StepSeconds(0.5f);
    EXPECT_EQ(match.tap.Count(1, op, SyncTransformXZ::Position), 0u);
    Place(marker[0], Vector3(3.002f, 0.0f, 0.0f), 0.0f);
    // Half a second spans several send intervals, so a count of exactly 1 also shows that the new
    // position is not repeated.
    match.StepSeconds(0.5f);
    EXPECT_EQ(match.tap.Count(1, op, SyncTransformXZ::Position), 1u);
}

TEST_F(TwoClients, PredictionMovesTheCopyAheadByBothPings) {
    // 120 ms at the sender, 80 ms here: a unit at 5 m/s lands 1 m ahead.
    engine::Engine* sender = match[0].engine.get();
    // Both clients run in this process and share this one hook, so the answer depends on which
    // engine is current when it is called.
    GameSparks::NetworkFramework::Extention::DebugRemotePosition::BackendPing() = [sender] {
        return std::optional<int>(&engine::Engine::Current() == sender ? 120 : 80);
    };
    Spawned other = match.Spawn(1, kCharacterPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Player);
    Spawned marker = match.Spawn(0, kMarkerPath, Vector3(-2.0f, 0.0f, 3.0f), UnitOwner::Player);
    ASSERT_TRUE(other[0] && marker[0] && marker[1]);
    // Ends at x = -2 + 5 = 3. With 0.12 s + 0.08 s of ping at 5 m/s the received point should be x
    // = 4.
    for (int frame = 1; frame <= 60; ++frame) {
        Place(marker[0], Vector3(-2.0f + 5.0f * frame * kFrame, 0.0f, 3.0f), 0.0f);
        match.Step();
    }
    match.StepSeconds(0.5f);  // stopped: the last position goes out with the last velocity
    const Vector3 owner = marker[0]->transform().position();
    // The received point already contains the lead, so it is checked directly and not through the
    // copy's transform, which moves towards it over time.
    const Vector3 received = Sync(marker[1])->LastRecivePosition();
    EXPECT_NEAR(received.x, owner.x + 1.0f, 0.01f);
    EXPECT_NEAR(received.z, owner.z, 0.001f);
}

// The unit is created far from the origin: if its first velocity were measured from zero, the two
// pings of 100 ms would throw the copy metres ahead.
TEST_F(TwoClients, AUnitStandingWhereItWasCreatedIsNotPushedAhead) {
    GameSparks::NetworkFramework::Extention::DebugRemotePosition::BackendPing() = [] {
        return std::optional<int>(100);
    };
    Spawned other = match.Spawn(1, kCharacterPath, Vector3(20.0f, 0.0f, 15.0f), UnitOwner::Player);
    Spawned marker = match.Spawn(0, kMarkerPath, Vector3(20.0f, 0.0f, 20.0f), UnitOwner::Player);
    ASSERT_TRUE(other[0] && marker[1]);
    match.StepSeconds(1.0f);
    const Vector3 received = Sync(marker[1])->LastRecivePosition();
    EXPECT_NEAR(received.x, 20.0f, 0.001f);
    EXPECT_NEAR(received.z, 20.0f, 0.001f);
}

TEST(SyncTransformXZPrediction, UsesBothPingsAndCapsTheSendersPing) {
    struct Case {
        int own, sender;
        float expectedX;
    } cases[] = {
        {80, 120, 11.0f},      // 0.2 s at 5 m/s
        {0, 0, 10.0f},         // no ping, no lead
        {80, 1000000, 15.4f},  // a sender ping beyond a second counts as a second
        {80, -500, 10.4f},     // a negative sender ping counts as none
    };
    for (const Case& c : cases) {
        // The arguments run x, z, height, then the ground velocity, which is why -3 comes back as
        // p.z and 0.25 as p.y. For the third case the lead is 0.08 s + 1 s = 1.08 s, or 5.4 m; for
        // the fourth only 0.08 s, or 0.4 m.
        const Vector3 p = SyncTransformXZ::PredictedPosition(10.0f, -3.0f, 0.25f, Vector2(5.0f, 0.0f), c.own, c.sender);
        EXPECT_NEAR(p.x, c.expectedX, 1e-4f) << c.own << " " << c.sender;
        EXPECT_FLOAT_EQ(p.y, 0.25f);
        EXPECT_FLOAT_EQ(p.z, -3.0f);
    }
}

TEST_F(TwoClients, AgentCopyIsWarpedAndKeepsItsPath) {
    Spawned near = match.Spawn(1, kCharacterPath, Vector3(5.0f, 0.0f, 5.0f), UnitOwner::Player);
    Spawned bot = match.Spawn(0, kBotPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Bot);
    ASSERT_TRUE(near[0] && bot[0] && bot[1]);
    match.Step(5);
    // Only the owner's bot is given a destination; the copy has to get along from the position
    // messages.
    match[0].In([&] { return bot[0]->Agent()->SetDestination(Vector3(12.0f, 0.0f, 0.0f)); });
    float worst = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {
        match.Step();
        if (frame > 20) worst = std::max(worst, Flat(bot[0]->transform().position(), bot[1]->transform().position()));
    }
    // Makes sure the bot really walked, since two bots standing still would pass the distance
    // check too.
    EXPECT_GT(bot[0]->transform().position().x, 6.0f);
    EXPECT_LT(worst, 0.75f);
    match[1].In([&] {
        // Checks the agent and not just the transform: if only the transform were moved, the
        // agent's own position would drift away from the received point.
        EXPECT_TRUE(bot[1]->Agent()->isOnNavMesh());
        EXPECT_LT(Flat(bot[1]->Agent()->nextPosition(), Sync(bot[1])->LastRecivePosition()), 0.5f);
        return 0;
    });
}

TEST_F(TwoClients, SkinModelJumpsOnlyWhenMoreThanThreeMetresOff) {
    Spawned bot = match.Spawn(0, kBotPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Bot);
    ASSERT_TRUE(bot[1]);
    match.Step(5);
    match[1].In([&] {
        SyncTransformXZ* sync = Sync(bot[1]);
        engine::GameObject* visual = bot[1]->Visual.Get();
        // Hands a position straight to the component, past the relay, with the kind under key 1, x
        // under 2 and z under 3. This gives the exact distances the limit needs.
        auto receive = [&](float x, float z) {
            backend::RelayRecord record;
            record.SetInt(1, SyncTransformXZ::Position);
            record.SetFloat(2, x);
            record.SetFloat(3, z);
            NetworkBehaviour::NetworkPackage package(record);
            sync->OnNetworkPackage(package, SyncTransformXZ::Position);
        };
        visual->transform().SetPosition(Vector3(5.0f, 0.0f, 0.0f));
        receive(2.0f, 0.0f);  // exactly 3 m away: stays
        EXPECT_FLOAT_EQ(visual->transform().position().x, 5.0f);
        // The limit is strict: 5 - 2 = 3 m leaves the model alone, 5.01 - 2 = 3.01 m moves it.
        visual->transform().SetPosition(Vector3(5.01f, 0.0f, 0.0f));
        receive(2.0f, 0.0f);  // 3.01 m: jumps to the point
        EXPECT_FLOAT_EQ(visual->transform().position().x, 2.0f);
        // The agent must be at the received point as well, not only the visible model.
        EXPECT_LT(Flat(bot[1]->Agent()->nextPosition(), Vector3(2.0f, 0.0f, 0.0f)), 0.05f);
        return 0;
    });
}

TEST_F(TwoClients, MalformedPositionsAreDroppedWithoutMovingTheCopy) {
    Spawned marker = match.Spawn(0, kMarkerPath, Vector3(1.0f, 0.0f, 1.0f), UnitOwner::Player);
    ASSERT_TRUE(marker[1]);
    match.Step(5);
    const int op = Sync(marker[1])->InstanceId();
    std::vector<std::string> warnings;
    match[1].In([&] {
        // The handler writes to a local list by reference, so it is unsubscribed below before the
        // call ends.
        auto sub = engine::Log::MessageReceived().Subscribe(
            [&](const std::string& text, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Info) warnings.push_back(text);
            });
        const Vector3 before = marker[1]->transform().position();
        // Goes through the manager like a real packet, with the owner's peer as sender, so that a
        // message can only be refused for its contents.
        auto deliver = [&](const std::function<void(backend::RelayRecord&)>& fill) {
            backend::PooledRecord record = backend::RelayRecordPool::Shared().Take();
            record->SetInt(1, SyncTransformXZ::Position);
            fill(*record);
            backend::RelayPacket packet(op, match[0].peer, backend::DeliveryIntent::Reliable);
            // The record is moved into the packet and belongs to it from here on, so it has to be
            // filled before this.
            packet.SetData(std::move(record));
            match[1].manager->OnPacket(packet);
        };
        deliver([](backend::RelayRecord& r) { r.SetString(2, "north"); });  // not a float
        // The other fields hold ordinary numbers of the right type, so the NaN in x is the only
        // reason to drop this one.
        deliver([](backend::RelayRecord& r) {
            r.SetFloat(2, std::nanf(""));
            r.SetFloat(3, 0.0f);
            r.SetFloat(4, 0.0f);
            r.SetFloat(5, 0.0f);
            r.SetInt(6, 0);
        });
        EXPECT_EQ(marker[1]->transform().position(), before);
        engine::Log::MessageReceived().Unsubscribe(sub);
        return 0;
    });
    // One warning is enough for both messages; the test does not demand one for each.
    EXPECT_GE(warnings.size(), 1u);
}

TEST_F(TwoClients, FormerOwnerStopsSending) {
    Spawned other = match.Spawn(1, kCharacterPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Player);
    Spawned marker = match.Spawn(0, kMarkerPath, Vector3(3.0f, 0.0f, 0.0f), UnitOwner::Player);
    ASSERT_TRUE(other[0] && marker[0]);
    SyncTransformXZ* sync = Sync(marker[0]);
    match.Step(5);
    // Both send loops must be running first, or finding them stopped later would prove nothing.
    EXPECT_TRUE(match[0].In([&] { return sync->IsSendingPosition() && sync->IsSendingRotation(); }));
    match[0].In([&] {
        sync->SetOwnerType(NetworkBehaviour::NetworkOwnerType::Remote);
        return 0;
    });
    match.StepSeconds(0.4f);  // both waits end and find the component no longer this client's
    EXPECT_FALSE(match[0].In([&] { return sync->IsSendingPosition() || sync->IsSendingRotation(); }));
    // Cleared only after the loops have ended. The following move of 3 m and 90 degrees is far
    // above both thresholds, so a loop still alive would send it.
    match.tap.Clear();
    Place(marker[0], Vector3(6.0f, 0.0f, 0.0f), 90.0f);
    match.StepSeconds(1.0f);
    EXPECT_EQ(match.tap.Count([&](const TappedPacket& p) { return p.op == sync->InstanceId(); }), 0u);
}

using SyncComponentsOffline = EngineTest;

// Here the prefab is instantiated directly, without a match, and one frame is enough for both
// components to disable themselves.
TEST_F(SyncComponentsOffline, SwitchThemselvesOff) {
    RegisterTemplates();
    engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate(kCharacterPath), Vector3::zero,
                                                   engine::Quaternion::identity);
    engine.Step(kFrame);
    EXPECT_FALSE(root->GetComponentInChildren<SyncTransformXZ>(true)->enabled());
    EXPECT_FALSE(root->GetComponentInChildren<SyncInput>(true)->enabled());
}

TEST_F(TwoClients, DebugEchoPlacesThePointWhereTheOwnerIs) {
    const char* path = "Prefabs/Test/Replication/DebugEcho";
    // Echo and Point are siblings, so moving the echo does not drag the point along; the point
    // moves only when a report is applied.
    engine::Resources::RegisterTemplate(path, [](engine::GameObject& root) {
        auto* echo = unitrep::MakeChild(root, "Echo")->AddComponent<Sync::DebugRemotePosition>();
        echo->Point = unitrep::MakeChild(root, "Point");
    });
    // The path must be known as a network template before it is instantiated over the network
    // below.
    NetworkManager::RegisterNetworkTemplate(path);
    engine::GameObject* owner = match[0].In([&] {
        return NetworkManager::NetworkInstantiate(path, Vector3(1.0f, 0.0f, 2.0f), engine::Quaternion::identity, true);
    });
    match.Step(3);
    // Stops the test here if the copy did not arrive, because the next line takes the first
    // element.
    ASSERT_EQ(match[1].copies.size(), 1u);
    engine::GameObject* copy = match[1].copies[0].Get();
    auto* echo = owner->GetComponentInChildren<Sync::DebugRemotePosition>(true);
    match[0].In([&] {
        echo->transform().SetPosition(Vector3(4.0f, 1.0f, -3.0f));
        return 0;
    });
    match.StepSeconds(0.2f);
    // All three coordinates must match exactly, height included: unlike a unit's copy, the point
    // is not put on the local ground.
    EXPECT_EQ(copy->transform().Find("Point")->position(), Vector3(4.0f, 1.0f, -3.0f));
    // The copy echoes too, but only the owner's reports are taken.
    EXPECT_EQ(owner->transform().Find("Point")->position(), Vector3(1.0f, 0.0f, 2.0f));
    // Standing still, nothing more is sent.
    match.tap.Clear();
    // A full second without movement: the echo has to compare with what it last sent, or it would
    // fill the tap with the same position.
    match.StepSeconds(1.0f);
    EXPECT_EQ(match.tap.Count([&](const TappedPacket& p) { return p.op == echo->InstanceId(); }), 0u);
}
