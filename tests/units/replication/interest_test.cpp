// The interest set needs a network match: one client on the in-process relay.
#include <gtest/gtest.h>

#include <memory>

#include "tests/network/NetFixture.h"
#include "tests/units/UnitsFixture.h"

using namespace engine;
using Owner = NetworkBehaviour::NetworkOwnerType;

using InterestSet = NetFixture;

namespace {
// The match hub with its units registry, made in the current engine.
UnitsController* MakeHub() {
    GameObject* hubObject = GameObject::Create("GameControllers");
    auto* hub = hubObject->AddComponent<GameControllers>();
    auto* registry = hubObject->AddComponent<UnitsController>();
    hub->UnitsController = registry;
    return registry;
}

// An enemy unit at a place, with its owner type and the peer that owns it.
CharacterUnit* UnitAt(const Vector3& at, Owner ownerType, int peer) {
    // Runs inside a client's In call, so the object lands in that client's engine. The position is
    // set before the component is added, so the unit is already at its place when CharacterUnit
    // starts to exist.
    GameObject* o = GameObject::Create("Unit");
    o->transform().SetPosition(at);
    auto* u = o->AddComponent<CharacterUnit>();
    u->PlayerName = "unit";
    u->SetIsPlayer(UnitOwner::Enemy);
    u->SetOwnerType(ownerType);
    // Owner type and peer are set separately: the type says whether the unit is remote, and the
    // peer number is what ends up in TargetPeers.
    u->SetNetworkOwner(
        std::make_shared<NetworkPlayer>("P" + std::to_string(peer), peer, "player-" + std::to_string(peer)));
    return u;
}
}  // namespace

// Places units around an observer, lets frames run, then reads the peer sets in a second In call.
// The expected lists are ordered: they follow the order in which units were added to EnemyUnits.
TEST_F(InterestSet, HoldsThePeersOfRemoteUnitsWithin15MetresInclusive) {
    StartMatch(1);
    TestClient& c = clients[0];
    c.In([&] {
        auto* registry = MakeHub();
        CharacterUnit* self = UnitAt(Vector3(0, 0, 0), Owner::Mine, 1);
        self->SetIsPlayer(UnitOwner::Player);
        // A stale entry on purpose: 99 belongs to no unit here, so it must be gone once the set
        // has been rebuilt.
        self->TargetPeers = {99};
        struct Near {
            Vector3 at;
            Owner owner;
            int peer;
        };
        // The diagonal is exact: 9 * 9 + 12 * 12 = 225 = 15 * 15. The last unit is 0 m away on the
        // ground, so only a distance that counts height leaves peer 6 out.
        for (const Near& n : {Near{{15, 0, 0}, Owner::Remote, 2},      // exactly 15 m
                              Near{{15.01f, 0, 0}, Owner::Remote, 4},  // just outside
                              Near{{9, 0, 12}, Owner::Remote, 3},      // 15 m on a diagonal
                              Near{{0, 0, -5}, Owner::Mine, 5},        // near, but owned here
                              Near{{1, 0, 1}, Owner::Remote, 3},       // a second unit of peer 3
                              Near{{0, 20, 0}, Owner::Remote, 6}}) {   // above, out of reach
            UnitsController::Add(registry->EnemyUnits, UnitAt(n.at, n.owner, n.peer));
        }
        // Only 2 m away and remote, so nothing but its destruction can keep peer 7 out of the
        // expected sets.
        CharacterUnit* gone = UnitAt(Vector3(2, 0, 0), Owner::Remote, 7);
        UnitsController::Add(registry->EnemyUnits, gone);
        Object::Destroy(&gone->gameObject());
        return 0;
    });
    StepAll(2);
    c.In([&] {
        auto* registry = FindObjectOfType<UnitsController>();
        CharacterUnit* self = nullptr;
        // The unit of peer 5 is also owned here but is an Enemy, so ownership alone would not
        // single out the observer.
        for (auto* u : FindObjectsOfType<CharacterUnit>())
            if (u->IsMine() && u->IsPlayer() == UnitOwner::Player) self = u;
        // An ASSERT macro returns without a value, which does not compile in a lambda that returns
        // int; hence the recorded failure and the explicit return.
        if (!self) {
            ADD_FAILURE() << "the observing unit is gone";
            return 0;
        }
        EXPECT_TRUE(self->IsNetworkMatch());
        // One entry per unit, not per peer: the two units of peer 3 give two entries.
        EXPECT_EQ(self->TargetPeers, (std::vector<int>{2, 3, 3}));
        // A remote unit sees the same set from where it stands (itself included when near).
        UnitBase* far = registry->EnemyUnits[1].Get();
        // Entry 1 is the unit of peer 4 at x = 15.01. From there peer 2 is 0.01 m away and the
        // units of peer 3 about 13.4 m and 14.1 m, while peer 6 is about 25 m off.
        EXPECT_EQ(far->TargetPeers, (std::vector<int>{2, 4, 3, 3}));
        return 0;
    });
}

TEST_F(InterestSet, ComponentsOfOneUnitShareTheSetOnlyAtTheSameRadiusAndFollowMovesFrameByFrame) {
    StartMatch(1);
    TestClient& c = clients[0];
    engine::Ref<CharacterUnit> self;
    engine::Ref<DistanceCompareNetworkBehaviour> sameRadius, shortRadius;
    engine::Ref<CharacterUnit> farther;
    c.In([&] {
        auto* registry = MakeHub();
        self = UnitAt(Vector3::zero, Owner::Mine, 1);
        self->SetIsPlayer(UnitOwner::Player);
        // Keeps its default MaxDistance, unlike shortRadius below, and must end up with the same
        // peers as the unit itself.
        sameRadius = self->gameObject().AddComponent<DistanceCompareNetworkBehaviour>();
        shortRadius = self->gameObject().AddComponent<DistanceCompareNetworkBehaviour>();
        // 5 m separates the two remote units: peer 2 at 3 m is inside, peer 3 at 10 m outside. A
        // set shared regardless of radius would wrongly hold both.
        shortRadius->MaxDistance = 5.0f;
        UnitsController::Add(registry->EnemyUnits, UnitAt(Vector3(3, 0, 0), Owner::Remote, 2));
        farther = UnitAt(Vector3(0, 0, 10), Owner::Remote, 3);
        UnitsController::Add(registry->EnemyUnits, farther.Get());
        return 0;
    });
    StepAll(2);
    EXPECT_EQ(self->TargetPeers, (std::vector<int>{2, 3}));
    EXPECT_EQ(sameRadius->TargetPeers, (std::vector<int>{2, 3}));
    EXPECT_EQ(shortRadius->TargetPeers, (std::vector<int>{2}));
    c.In([&] {
        farther->transform().SetPosition(Vector3(0, 0, 30));
        return 0;
    });
    // A single frame must be enough: a set kept for longer would still list peer 3, now 30 m away.
    StepAll(1);
    EXPECT_EQ(self->TargetPeers, (std::vector<int>{2}));
    EXPECT_EQ(sameRadius->TargetPeers, (std::vector<int>{2}));
    c.In([&] {
        // 4 m is inside both radii, so this time the short one has to pick up peer 3 as well.
        farther->transform().SetPosition(Vector3(0, 0, 4));
        return 0;
    });
    StepAll(1);
    EXPECT_EQ(self->TargetPeers, (std::vector<int>{2, 3}));
    EXPECT_EQ(shortRadius->TargetPeers, (std::vector<int>{2, 3}));
}

using InterestOffline = unitstest::UnitWorld;

// The other unit is remote and 1 m away, so in a network match it would replace the 9. Outside
// one, the hand-set list must survive the frames untouched.
TEST_F(InterestOffline, StaysAsItIsOutsideANetworkMatch) {
    CharacterUnit* self = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player});
    CharacterUnit* other = MakeUnit<CharacterUnit>({Vector3(1, 0, 0), UnitOwner::Enemy});
    other->SetOwnerType(Owner::Remote);
    UnitsController::Add(registry->EnemyUnits, other);
    self->TargetPeers = {9};
    Step(3);
    EXPECT_EQ(self->TargetPeers, (std::vector<int>{9}));
}
