/*
 * Plays one prop on several clients stepped in lockstep and checks that a break made on one of
 * them shows up on the others. PlaceProp builds a copy per client under a shared instance id,
 * Strike breaks a single copy locally, and match.Step then carries the messages across. The tap
 * counts messages by receiving client, so a test clears it after placing the props and reads it
 * after stepping. The last test skips the strike and sends hand-made records, to see which of them
 * the receiver acts on.
 */
#include <gtest/gtest.h>

#include <limits>

#include "PropFixture.h"
#include "match/destruction/UFOAction.h"
#include "tests/units/replication/ReplicationScene.h"

using namespace proptest;
using engine::Vector3;
using unitrep::Client;
using unitrep::Match;

namespace {

constexpr int kPropId = 4242;

// The same scene-placed prop on every client, under one fixed instance id.
struct SharedProp {
    // The three vectors run in parallel and are indexed by client: copies[1], logs[1] and
    // strikers[1] all belong to client 1.
    std::vector<Prop> copies;
    // Held by pointer, so a log keeps its address when the vector grows after Install was called
    // on it.
    std::vector<std::unique_ptr<PropLog>> logs;
    std::vector<engine::GameObject*> strikers;
};

// Clients are visited in ascending order, which makes the position in each vector equal the client
// index. The id and owner type are set before SaveBehaviour files the prop with that client's
// manager, and one step runs before the caller may strike.
SharedProp PlaceProp(Match& match, const PropSpec& spec = {}) {
    SharedProp shared;
    for (int i = 0; i < match.size(); ++i) {
        Client& c = match[i];
        c.In([&] {
            Prop prop = BuildProp(spec);
            prop.parent->SetInstanceId(kPropId);
            prop.parent->SetOwnerType(NetworkBehaviour::NetworkOwnerType::StaticInScene);
            c.manager->SaveBehaviour(prop.parent);
            shared.copies.push_back(prop);
            shared.logs.push_back(std::make_unique<PropLog>());
            shared.logs.back()->Install();
            engine::GameObject* striker = engine::GameObject::Create("Striker");
            striker->transform().SetPosition(spec.at + Vector3(0.0f, 0.5f, -0.8f));
            shared.strikers.push_back(striker);
            return 0;
        });
    }
    match.Step();
    return shared;
}

// A single hit of 1000 breaks the prop inside this call, before any frame runs. Two Strike calls
// in a row therefore both land before either client can hear of the other's break.
void Strike(Match& match, SharedProp& shared, int client) {
    match[client].In([&] {
        shared.copies[static_cast<std::size_t>(client)].parent->ApplyDamage(
            1000.0f, *shared.strikers[static_cast<std::size_t>(client)]);
        return 0;
    });
}

}  // namespace

TEST(PropBreakAcrossClients, ABreakOnOneClientBreaksTheSamePropOnTheOther) {
    Match match(2);
    ASSERT_TRUE(match.ok);
    SharedProp shared = PlaceProp(match);
    // Drops whatever the placing step put on the tap, so the counts below cover the strike alone.
    match.tap.Clear();
    Strike(match, shared, 0);
    Prop& mine = shared.copies[0];
    Prop& theirs = shared.copies[1];
    ASSERT_TRUE(mine.parent->IsDestroyed());
    // Stops at the first frame that shows the break, so the piece's velocity is read close to its
    // launch; ten frames is the limit for the message to arrive.
    for (int f = 0; f < 10 && !theirs.parent->IsDestroyed(); ++f) match.Step();
    ASSERT_TRUE(theirs.parent->IsDestroyed());
    EXPECT_FALSE(theirs.model->activeSelf());
    EXPECT_TRUE(theirs.replacement->activeSelf());
    EXPECT_EQ(shared.logs[1]->sounds.size(), 1u);
    // The break direction travels in x and z; a strike carries no damage, so the pieces are
    // thrown by force * 3000 on the other client too.
    const Vector3 sent = mine.pieces->LastForce();
    const Vector3 got = theirs.pieces->LastForce();
    EXPECT_FLOAT_EQ(got.x, sent.x);
    EXPECT_FLOAT_EQ(got.z, sent.z);
    // The striker stands 0.5 above the prop's origin, yet the force has no vertical part.
    EXPECT_EQ(got.y, 0.0f);
    const Vector3 v = theirs.bodies[0]->velocity();
    // Turns a velocity back into a force: a piece leaves at force * 3000 / mass. With a mass of 3,
    // a force of 0.6 gives 600, and 600 * 3 / 3000 is 0.6 again.
    const float factor = PropSpec{}.pieceMass / 3000.0f;
    EXPECT_NEAR(v.x * factor, got.x, 0.05f);
    EXPECT_NEAR(v.z * factor, got.z, 0.05f);

    match.Step(5);
    EXPECT_EQ(match.tap.Count(1, kPropId, DestructParent::BreakPackage), 1u);
    // Nothing came back to the striking client: a break that was received is not sent on again.
    EXPECT_EQ(match.tap.Count(0, kPropId, DestructParent::BreakPackage), 0u);
    EXPECT_EQ(shared.logs[0]->sounds.size(), 1u);
}

TEST(PropBreakAcrossClients, APropBrokenOnBothClientsAtOnceBreaksOnceOnEach) {
    Match match(2);
    ASSERT_TRUE(match.ok);
    SharedProp shared = PlaceProp(match);
    match.tap.Clear();
    Strike(match, shared, 0);
    Strike(match, shared, 1);
    // Taken before any step, while each copy still holds the force of its own strike; the late
    // message must not replace it.
    const Vector3 own0 = shared.copies[0].pieces->LastForce();
    const Vector3 own1 = shared.copies[1].pieces->LastForce();
    match.Step(10);
    // Each received the other's message and ignored it.
    EXPECT_EQ(match.tap.Count(0, kPropId, DestructParent::BreakPackage), 1u);
    EXPECT_EQ(match.tap.Count(1, kPropId, DestructParent::BreakPackage), 1u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(shared.logs[static_cast<std::size_t>(i)]->sounds.size(), 1u) << i;
    EXPECT_EQ(shared.copies[0].pieces->LastForce(), own0);
    EXPECT_EQ(shared.copies[1].pieces->LastForce(), own1);
}

TEST(PropBreakAcrossClients, TheOtherClientRunsThePropsActionToo) {
    Match match(2);
    ASSERT_TRUE(match.ok);
    std::vector<UFOAction*> ufos;
    PropSpec spec;
    // Runs once for each client's copy, so ufos ends up in client order like the vectors of
    // SharedProp. It captures ufos by reference, which must outlive PlaceProp.
    spec.extra = [&](engine::GameObject& root) {
        engine::GameObject* o = Child(root, "Ufo", Vector3(0.0f, 1.0f, 0.0f));
        ufos.push_back(o->AddComponent<UFOAction>());
    };
    SharedProp shared = PlaceProp(match, spec);
    ASSERT_EQ(ufos.size(), 2u);
    match.tap.Clear();
    Strike(match, shared, 0);
    match.Step(10);
    // The action took the place of the break, and the message still went.
    EXPECT_EQ(match.tap.Count(1, kPropId, DestructParent::BreakPackage), 1u);
    for (int i = 0; i < 2; ++i) {
        const Prop& prop = shared.copies[static_cast<std::size_t>(i)];
        // The prop counts as destroyed although its model is still shown and its replacement is
        // not: the flag follows the hit, not the visible break.
        EXPECT_TRUE(prop.parent->IsDestroyed()) << i;
        EXPECT_TRUE(ufos[static_cast<std::size_t>(i)]->IsMoving()) << i;
        EXPECT_TRUE(prop.model->activeSelf()) << i;
        EXPECT_FALSE(prop.replacement->activeSelf()) << i;
        EXPECT_TRUE(shared.logs[static_cast<std::size_t>(i)]->sounds.empty()) << i;
    }
}

TEST(PropBreakAcrossClients, ABrokenBreakMessageLeavesThePropStanding) {
    Match match(2);
    ASSERT_TRUE(match.ok);
    SharedProp shared = PlaceProp(match);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sends from client 1 to the copy on client 0. Slot 1 holds the package type and the floats
    // follow from slot 2, so a full message of five floats fills slots 2 to 6. The steps at the
    // end deliver it before the next one is sent.
    auto send = [&](std::vector<float> floats) {
        match[1].In([&] {
            backend::PooledRecord record = backend::RelayRecordPool::Shared().Take();
            record->SetInt(1, DestructParent::BreakPackage);
            for (std::size_t i = 0; i < floats.size(); ++i)
                record->SetFloat(static_cast<std::uint32_t>(2 + i), floats[i]);
            match[1].manager->SendRecord(kPropId, *record);
            return 0;
        });
        match.Step(5);
    };
    send({nan, 0.0f, 0.0f, 0.0f, 0.0f});  // a direction that would poison the physics
    send({1.0f, 0.0f});                   // cut short
    const Prop& target = shared.copies[0];
    EXPECT_FALSE(target.parent->IsDestroyed());
    EXPECT_TRUE(target.model->activeSelf());
    EXPECT_TRUE(shared.logs[0]->sounds.empty());

    // A complete message on the same route still breaks the prop, so the refusals above came from
    // the content and left the prop able to react.
    send({1.0f, 0.0f, 0.0f, -0.8f, 0.0f});
    EXPECT_TRUE(target.parent->IsDestroyed());
    EXPECT_EQ(target.pieces->LastForce(), Vector3(1.0f, 0.0f, 0.0f));
}
