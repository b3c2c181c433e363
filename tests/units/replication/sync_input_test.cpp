// Stick input replication: only to near peers, rebuilt on the copies as the local controller
// builds it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "tests/units/replication/ReplicationScene.h"

using namespace unitrep;
using engine::Vector2;
using engine::Vector3;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Three players: A's unit stands next to B's and far from C's.
class ThreePlayers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(match.ok);
        a = match.Spawn(0, kCharacterPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Player);
        b = match.Spawn(1, kCharacterPath, Vector3(6.0f, 0.0f, 0.0f), UnitOwner::Player);
        c = match.Spawn(2, kCharacterPath, Vector3(60.0f, 0.0f, 0.0f), UnitOwner::Player);
        ASSERT_TRUE(a[0] && a[1] && a[2] && b[0] && c[0]);
        match.Step(5);
        op = a[0]->GetComponent<SyncInput>()->InstanceId();
        positionOp = a[0]->GetComponent<SyncTransformXZ>()->InstanceId();
    }

    // A's move stick turns slowly while its aim stick stays pushed; B and C keep still.
    void Play(float seconds, float& angle) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) {
            angle += 90.0f * kFrame;
            const float r = angle * engine::Mathf::Deg2Rad;
            match[0].moveStick->Axis = Vector2(std::cos(r), std::sin(r)) * 0.8f;
            match[0].aimStick->Axis = Vector2(0.0f, 0.6f);
            match.Step();
        }
    }

    Match match{3};
    Spawned a, b, c;
    int op = 0;
    int positionOp = 0;
};

}  // namespace

TEST_F(ThreePlayers, SticksGoOnlyToTheNearPeerAndTheCopyFollows) {
    float angle = 0.0f;
    Play(1.0f, angle);
    match.tap.Clear();
    float worst = 0.0f;
    for (int second = 0; second < 5; ++second) {
        Play(1.0f, angle);
        worst = std::max(worst, Vector3::Distance(a[0]->transform().position(), a[1]->transform().position()));
    }
    // Every 0.05 s to B, never to C; the position goes to both.
    EXPECT_NEAR(static_cast<int>(match.tap.Count(1, op, SyncInput::Sticks)), 100, 2);
    EXPECT_EQ(match.tap.Count(2, op, SyncInput::Sticks), 0u);
    EXPECT_GT(match.tap.Count(2, positionOp, SyncTransformXZ::Position), 0u);
    // The copy walks on the owner's sticks between position messages.
    EXPECT_GT(Vector3::Distance(a[0]->transform().position(), Vector3::zero), 0.5f);
    EXPECT_LT(worst, 0.25f);
    EXPECT_EQ(a[1]->PositionStickAxis, match[0].moveStick->Axis);
    EXPECT_EQ(a[1]->RotationStickAxis, Vector2(0.0f, 0.6f));
    ExpectNear(a[1]->InputRotationDir, Vector3(-0.42426f, 0.0f, 0.42426f));  // 0.6 along (-1, 0, 1) / sqrt 2
    // C's copy was never told: it stands with released sticks.
    EXPECT_EQ(a[2]->PositionStickAxis, Vector2::zero);
}

TEST_F(ThreePlayers, HeldSticksAreSentOnceAndAgainToAPeerThatComesNear) {
    match[0].moveStick->Axis = Vector2::zero;
    match[0].aimStick->Axis = Vector2(1.0f, 0.0f);
    match.StepSeconds(1.0f);
    match.tap.Clear();
    match.StepSeconds(2.0f);
    EXPECT_EQ(match.tap.Count(1, op, SyncInput::Sticks), 0u);  // B already has them
    // C walks over to A: A's interest set now also holds C, who has not heard the sticks.
    match[2].In([&] {
        c[2]->transform().SetPosition(Vector3(-6.0f, 0.0f, 0.0f));
        return 0;
    });
    match.StepSeconds(1.0f);
    EXPECT_EQ(match.tap.Count(2, op, SyncInput::Sticks), 1u);
    EXPECT_EQ(a[2]->RotationStickAxis, Vector2(1.0f, 0.0f));
    // Releasing the stick goes out: a copy takes any aim that is not exactly zero.
    match[0].aimStick->Axis = Vector2::zero;
    match.StepSeconds(0.5f);
    EXPECT_EQ(a[1]->RotationStickAxis, Vector2::zero);
    EXPECT_EQ(a[1]->InputRotationDir, Vector3::zero);
}

TEST(SyncInputRebuild, MatchesTheLocalInputController) {
    struct Case {
        Vector2 move, aim;
        Vector3 base;
        Vector3 inputDir, moveDir, rotationDir;
    } cases[] = {
        {{1, 0}, {0, 0}, {0, 0, 0}, {1, 0, 0}, {1.06066f, 0, 1.06066f}, {0, 0, 0}},
        {{0, 0.2f}, {0, 0}, {10, 0, 5}, {0, 0, 0.2f}, {10 - 1.06066f, 0, 5 + 1.06066f}, {0, 0, 0}},
        {{-1, 0}, {1, 0}, {0, 0, 0}, {-1, 0, 0}, {-1.06066f, 0, -1.06066f}, {0.70711f, 0, 0.70711f}},
        // A copy aims from any stick that is not exactly zero; the local controller needs 0.1.
        {{0, 0}, {0.05f, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.035355f, 0, 0.035355f}},
        // Each aim component is clamped to [-1, 1].
        {{0, 0}, {3, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.70711f, 0, 0.70711f}},
    };
    for (const Case& c : cases) {
        const SyncInput::RebuiltInput r = SyncInput::Rebuild(c.move, c.aim, c.base);
        SCOPED_TRACE(testing::Message() << "move " << c.move.x << "," << c.move.y << " aim " << c.aim.x << ","
                                        << c.aim.y);
        ExpectNear(r.InputDir, c.inputDir);
        ExpectNear(r.InputMoveDir, c.moveDir);
        ExpectNear(r.InputRotationDir, c.rotationDir);
    }
}

TEST(SyncInputBots, BotUnitsNeverSendInput) {
    Match match(2);
    ASSERT_TRUE(match.ok);
    Spawned near = match.Spawn(1, kCharacterPath, Vector3(2.0f, 0.0f, 0.0f), UnitOwner::Player);
    Spawned bot = match.Spawn(0, kBotPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Bot);
    ASSERT_TRUE(near[0] && bot[0]);
    bot[0]->PositionStickAxis = Vector2(1.0f, 0.0f);
    match.StepSeconds(1.0f);
    auto* sync = bot[0]->GetComponent<SyncInput>();
    EXPECT_FALSE(sync->enabled());
    EXPECT_EQ(match.tap.Count([&](const TappedPacket& p) { return p.op == sync->InstanceId(); }), 0u);
}
