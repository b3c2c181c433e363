/*
 * Follows a position marker from an owner to its copy in a two-client match. Spawn starts the
 * match and finds both ends, Move shifts the owner by a fixed step before each frame, and the
 * counting subclass shows how many packages reached the copy. The ping source and the sphere
 * drawer are replaceable functions, so the tests choose the latency and capture the drawing.
 * Expected positions follow from the step per frame, the frame time of 1/60 s and the two pings.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "NetFixture.h"
#include "engine/core/Time.h"
#include "network/DebugRemotePosition.h"

using namespace engine;
using GameSparks::NetworkFramework::Extention::DebugRemotePosition;

namespace {
const char* kMarkerPath = "Prefabs/Test/RemotePosition";

// Counts what reaches a copy.
class CountingRemotePosition : public DebugRemotePosition {
public:
    // Counts and then hands on to the base class, which updates the marker; without that call
    // RemotePosition would stay where it was.
    void OnNetworkPackage(NetworkPackage& package, int index) override {
        ++received;
        lastIndex = index;
        DebugRemotePosition::OnNetworkPackage(package, index);
    }
    int received = 0;
    int lastIndex = -1;
};

class RemotePosition : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        Resources::RegisterTemplate(kMarkerPath, [](GameObject& root) { root.AddComponent<CountingRemotePosition>(); });
        NetworkManager::RegisterNetworkTemplate(kMarkerPath);
        // The owner's hub reports 60 ms, every other client's 40 ms.
        DebugRemotePosition::BackendPing() = [this]() -> std::optional<int> {
            // Both clients share this one function, so the current engine tells which of them is
            // asking. It reads clients[0] when called, so a client must exist by then.
            return &Engine::Current() == clients[0].engine.get() ? 60 : 40;
        };
    }
    void TearDown() override {
        // Both hooks are static and may hold functions that capture this fixture or a test's
        // locals, so they are cleared before the clients are destroyed.
        DebugRemotePosition::BackendPing() = nullptr;
        DebugRemotePosition::WireSphereDrawer() = nullptr;
        NetFixture::TearDown();
    }
    // Client 1 instantiates the marker, three frames carry it across, and client 2 looks its copy
    // up by the shared instance id. The spawn point matters: one away from the origin counts as a
    // first move and is sent, while spawning at zero sends nothing.
    void Spawn(const Vector3& at) {
        StartMatch(2);
        GameObject* root = clients[0].In(
            [&] { return NetworkManager::NetworkInstantiate(kMarkerPath, at, Quaternion::identity, true); });
        ASSERT_NE(root, nullptr);
        owner = root->GetComponent<CountingRemotePosition>();
        StepAll(3);
        copy = clients[1].In(
            [&] { return clients[1].manager->GetBehaviour<CountingRemotePosition>(owner->InstanceId()); });
        ASSERT_NE(copy, nullptr);
    }
    // Moves the owner by `step` before each of `frames` frames.
    void Move(const Vector3& step, int frames) {
        for (int f = 0; f < frames; ++f) {
            // The step is made before the frame runs, so the owner sees it as movement within 1/60
            // s: a step of 10/60 means 10 units per second.
            owner->transform().SetPosition(owner->transform().position() + step);
            StepAll(1);
        }
    }
    CountingRemotePosition* owner = nullptr;
    CountingRemotePosition* copy = nullptr;
};
}  // namespace

TEST_F(RemotePosition, AStillOwnerSendsNothingAndAMovingOneSendsEachMovedFrame) {
    Spawn(Vector3(2, 0, 3));
    const int afterSpawn = copy->received;
    EXPECT_EQ(copy->RemotePosition(), Vector3(2, 0, 3)) << "the move from the origin to the spawn point was sent";
    StepAll(10);
    EXPECT_EQ(copy->received, afterSpawn) << "standing still";
    Move(Vector3(10.0f / 60.0f, 0, 0), 5);
    // One frame without movement lets the last package arrive and adds none of its own. Five moves
    // of 10/60 take x from 2 to about 2.833.
    StepAll(1);
    EXPECT_EQ(copy->received, afterSpawn + 5);
    EXPECT_EQ(copy->lastIndex, 0);
    EXPECT_NEAR(copy->RemotePosition().x, 2.0f + 50.0f / 60.0f, 1e-4f);
}

TEST_F(RemotePosition, PingCorrectionPutsTheMarkerAheadByBothPings) {
    Spawn(Vector3::zero);
    copy->UsePingCorrection = true;
    // 10 units per second: with 60 + 40 ms the marker leads by 1 unit.
    Move(Vector3(10.0f / 60.0f, 0, 0), 3);
    // The still frame sends nothing, so the marker keeps the lead from the last moving frame and
    // can be compared with the owner's present position.
    StepAll(1);
    const float reported = owner->transform().position().x;
    EXPECT_NEAR(copy->RemotePosition().x, reported + 1.0f, 1e-3f);
    EXPECT_NEAR(copy->RemotePosition().y, 0.0f, 1e-6f);

    // Only the copy's flag is switched, so the correction is applied on the receiving side. The
    // next package puts the marker exactly at the reported place.
    copy->UsePingCorrection = false;
    Move(Vector3(10.0f / 60.0f, 0, 0), 1);
    StepAll(1);
    EXPECT_NEAR(copy->RemotePosition().x, owner->transform().position().x, 1e-5f);
}

TEST_F(RemotePosition, NothingIsSentWithoutAHubOrInAFrameWithoutDuration) {
    Spawn(Vector3(1, 0, 0));
    const int before = copy->received;
    DebugRemotePosition::BackendPing() = nullptr;
    // Three moves go unsent, which leaves the owner at x = 4 while the copy still knows x = 1.
    Move(Vector3(1, 0, 0), 3);
    EXPECT_EQ(copy->received, before) << "no backend hub";

    DebugRemotePosition::BackendPing() = [] { return std::optional<int>(50); };
    // The time scale is set with client 1's engine current, so it is the owner's frames that have
    // no duration. A velocity would need a division by that duration.
    clients[0].In([] {
        Time::SetTimeScale(0.0f);
        return 0;
    });
    Move(Vector3(1, 0, 0), 2);
    EXPECT_EQ(copy->received, before) << "no frame time, no velocity";
    clients[0].In([] {
        Time::SetTimeScale(1.0f);
        return 0;
    });
    // The owner now stands at x = 6. The whole distance from the last sent place goes out in one
    // package, and the second frame sees no movement.
    StepAll(2);
    EXPECT_EQ(copy->received, before + 1);
    EXPECT_EQ(copy->RemotePosition(), owner->transform().position());
}

TEST_F(RemotePosition, TheGizmoIsDrawnOnlyOnCopiesStartingAtTheirOwnPlace) {
    Spawn(Vector3::zero);  // nothing sent yet: the copy's marker is still the zero vector
    struct Drawn {
        Color color;
        Vector3 at;
        float radius;
    };
    std::vector<Drawn> drawn;
    DebugRemotePosition::WireSphereDrawer() = [&](const Color& c, const Vector3& at, float r) {
        drawn.push_back({c, at, r});
    };
    // Moves the copy off the origin, so its own place can be told apart from a marker that has
    // never been set.
    copy->transform().SetPosition(Vector3(4, 0, 4));
    copy->Radius = 2.0f;
    copy->Color = Color::red;
    clients[1].In([&] {
        copy->OnDrawGizmos();
        return 0;
    });
    clients[0].In([&] {
        owner->OnDrawGizmos();
        return 0;
    });
    // Both ends were asked to draw, and the single entry is the copy's: an owner draws nothing.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].at, Vector3(4, 0, 4));
    EXPECT_EQ(drawn[0].radius, 2.0f);
    EXPECT_EQ(drawn[0].color, Color::red);
    // Drawing has also stored the starting place in the marker, which was the zero vector before.
    EXPECT_EQ(copy->RemotePosition(), Vector3(4, 0, 4));
}
