// Vehicles and drivers: the entry circle between clients and offline, and the crash.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "tests/units/UnitsFixture.h"
#include "tests/units/replication/ReplicationScene.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/VisualHooks.h"
#include "units/vehicles/DeadUnitController.h"
#include "units/visual/ConstantMotion.h"

using engine::Vector2;
using engine::Vector3;
using unitrep::Client;
using unitrep::kCharacterPath;
using unitrep::kVehiclePath;
using unitrep::Match;
using unitrep::Spawned;

namespace {

// The search starts at the root because the circle may sit beside the unit's object instead of
// under it. Passing true asks for inactive objects too, so the circle can still be looked up after
// an entry has hidden it. Callers dereference the result at once, so the vehicle must have a
// circle.
EnterIntoVehicle* Circle(UnitBase* vehicle) {
    return vehicle->transform().root().gameObject().GetComponentInChildren<EnterIntoVehicle>(true);
}

bool Listed(const UnitsController::UnitList& list, const UnitBase* unit) {
    return UnitsController::Contains(list, unit);
}

// The vehicle's networked components all belong to `peer`, as `type` on this client.
void ExpectOwnedBy(UnitBase* vehicle, int peer, NetworkBehaviour::NetworkOwnerType type) {
    // Walks the whole tree from the root, so one component left with the old owner fails the check
    // and is named in the message.
    for (NetworkBehaviour* b :
         vehicle->transform().root().gameObject().GetComponentsInChildren<NetworkBehaviour>(true)) {
        EXPECT_EQ(b->OwnerType(), type) << b->TypeName();
        // A fatal assertion in a helper leaves just the helper. It protects the dereference on the
        // next line, while the calling test carries on.
        ASSERT_TRUE(b->NetworkOwner());
        EXPECT_EQ(b->NetworkOwner()->PeerId(), peer) << b->TypeName();
    }
}

// Each Spawned holds one copy of a unit per client, indexed by client: vehicle[0] and vehicle[1]
// are the same vehicle seen by client 0 and client 1. Client 0 spawns the vehicle and `mine`,
// client 1 spawns `theirs`.
class VehicleBetweenClients : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(match.ok);
        vehicle = match.Spawn(0, kVehiclePath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Null);
        // Both characters start well away from the entry point at x = 3: this one 13 m from it,
        // the other 7 m. No ring starts to fill until a test moves somebody.
        mine = match.Spawn(0, kCharacterPath, Vector3(-10.0f, 0.0f, 0.0f), UnitOwner::Player);
        theirs = match.Spawn(1, kCharacterPath, Vector3(10.0f, 0.0f, 0.0f), UnitOwner::Player);
        // A fatal failure in SetUp skips the test body, so the tests can use all six copies
        // without checking them again.
        ASSERT_TRUE(vehicle[0] && vehicle[1] && mine[0] && mine[1] && theirs[0] && theirs[1]);
        match.Step(5);
    }

    // Moves the copy of one client, inside that client's context. The other client hears of it
    // when the moved copy is the one its owner drives; moving another player's copy stays a local
    // matter, which one of the tests relies on.
    void Teleport(int client, UnitBase* unit, const Vector3& p) {
        match[client].In([&] {
            unit->transform().SetPosition(p);
            return 0;
        });
    }

    Match match{2};
    Spawned vehicle, mine, theirs;
    // A point inside the vehicle's entry circle, given in world space. It holds because the
    // vehicle is spawned at the origin.
    const Vector3 circle{3.0f, 0.0f, 0.0f};
};

}  // namespace

TEST_F(VehicleBetweenClients, EnteringAndLeavingMovesOwnershipAndListsOnBothClients) {
    Client& a = match[0];
    Client& b = match[1];
    // B moves its own character, so the move also reaches A. The checks then bracket the filling
    // time: no driver after 0.5 s, a driver after 1.5 s.
    Teleport(1, theirs[1], circle);
    match.StepSeconds(0.5f);
    EXPECT_FALSE(vehicle[1]->Driver);  // the ring is not full yet
    match.StepSeconds(1.0f);

    // B's player drives A's vehicle, on B ...
    EXPECT_EQ(vehicle[1]->Driver.Get(), theirs[1]);
    // IsPlayer is relative to the client that asks. The same vehicle reads Player here, where its
    // driver is local, and Enemy on A further down.
    EXPECT_EQ(vehicle[1]->IsPlayer(), UnitOwner::Player);
    EXPECT_EQ(b.registry->ActiveUnit(), vehicle[1]);
    EXPECT_TRUE(Listed(b.registry->PlayerUnits, vehicle[1]));
    // The vehicle takes the driver's place in the list, so exactly one of the two may be listed
    // while the seat is taken.
    EXPECT_FALSE(Listed(b.registry->PlayerUnits, theirs[1]));
    EXPECT_TRUE(Listed(b.registry->FlyUnits, vehicle[1]));
    EXPECT_FALSE(b.input->Character);
    EXPECT_FALSE(b.input->IsCharacter);
    // The driver's whole root is switched off but not destroyed. The same object is needed again
    // when the vehicle dies and the driver is set down.
    EXPECT_FALSE(theirs[1]->transform().root().gameObject().activeSelf());
    ExpectOwnedBy(vehicle[1], b.peer, NetworkBehaviour::NetworkOwnerType::Mine);
    // ... and on A, where the driver is another player's copy.
    EXPECT_EQ(vehicle[0]->Driver.Get(), theirs[0]);
    EXPECT_EQ(vehicle[0]->IsPlayer(), UnitOwner::Enemy);
    EXPECT_EQ(a.registry->ActiveUnit(), mine[0]);
    EXPECT_TRUE(Listed(a.registry->EnemyUnits, vehicle[0]));
    EXPECT_FALSE(Listed(a.registry->EnemyUnits, theirs[0]));
    EXPECT_TRUE(Listed(a.registry->FlyUnits, vehicle[0]));
    EXPECT_FALSE(theirs[0]->transform().root().gameObject().activeSelf());
    ExpectOwnedBy(vehicle[0], b.peer, NetworkBehaviour::NetworkOwnerType::Remote);
    // Passes as soon as either the circle or its fill image is hidden; what matters is that the
    // ring can no longer be seen.
    EXPECT_FALSE(Circle(vehicle[0])->gameObject().activeInHierarchy() &&
                 Circle(vehicle[0])->CircleFill->gameObject().activeInHierarchy());

    // B flies it; A's copy follows the new owner, and A no longer talks for the vehicle.
    match.tap.Clear();
    // The tap was emptied just before, so the packet counts below cover the time after the change
    // of owner and not A's earlier traffic.
    for (int f = 0; f < 90; ++f) {
        b.moveStick->Axis = Vector2(1.0f, 0.0f);
        match.Step();
    }
    b.moveStick->Axis = Vector2::zero;
    // The stick is released and a second passes before the positions are compared, which gives A's
    // copy time to catch up with the 0.05 m tolerance.
    match.StepSeconds(1.0f);
    EXPECT_GT(Vector3::Distance(vehicle[1]->transform().position(), Vector3(0.0f, 0.5f, 0.0f)), 1.0f);
    // Compares x and z and leaves height out, so a difference in y between the two copies does not
    // fail the test.
    EXPECT_LT(Vector2::Distance(Vector2(vehicle[0]->transform().position().x, vehicle[0]->transform().position().z),
                                Vector2(vehicle[1]->transform().position().x, vehicle[1]->transform().position().z)),
              0.05f);
    // Both copies of the component share one instance id, which packets carry as their op. The id
    // read on A therefore also picks out what B sends.
    const int vehicleSync = vehicle[0]->GetComponent<SyncTransformXZ>()->InstanceId();
    EXPECT_GT(match.tap.Count(0, vehicleSync, SyncTransformXZ::Position), 10u);
    // The filter checks receiver and op but not the kind of packet, so a single message of any
    // kind for this component arriving at client 1 fails.
    EXPECT_EQ(match.tap.Count([&](const unitrep::TappedPacket& p) { return p.receiver == 1 && p.op == vehicleSync; }),
              0u);

    // The vehicle dies on its owner's client: the driver is set down at the wreck on both.
    const Vector3 wreck = vehicle[1]->transform().position();
    // The wreck position had to be saved before this call, because both vehicle references are
    // empty a few steps later. Exit runs on B alone; A has to learn of the death over the network
    // within the three steps that follow.
    b.In([&] {
        vehicle[1]->GetComponent<HealthUnitController>()->Exit();
        return 0;
    });
    match.Step(3);
    EXPECT_EQ(b.registry->ActiveUnit(), theirs[1]);
    EXPECT_TRUE(Listed(b.registry->PlayerUnits, theirs[1]));
    EXPECT_TRUE(theirs[1]->transform().root().gameObject().activeSelf());
    EXPECT_LT(Vector3::Distance(theirs[1]->transform().position(), wreck), 0.5f);
    EXPECT_TRUE(Listed(a.registry->EnemyUnits, theirs[0]));
    EXPECT_TRUE(theirs[0]->transform().root().gameObject().activeSelf());
    // Nothing reassigns these references. They turn false by themselves once the object behind
    // them is destroyed.
    EXPECT_FALSE(vehicle[0]);
    EXPECT_FALSE(vehicle[1]);
    // Looks for live entries instead of an empty list: an entry whose unit has been destroyed
    // tests false and is accepted.
    for (Client* c : {&a, &b})
        for (const auto& u : c->registry->FlyUnits) EXPECT_FALSE(u) << "a flying unit is still listed";
}

TEST_F(VehicleBetweenClients, AnotherPlayersCopyInTheCircleDoesNotEnterHere) {
    // Only A sees B's copy in the circle (B's own unit stands still elsewhere and sends nothing).
    Teleport(0, theirs[0], circle);
    match.StepSeconds(2.0f);
    // The timer did run to its end on A, so the missing driver below comes from the refusal to
    // seat another player's copy and not from a ring that never filled.
    EXPECT_GT(Circle(vehicle[0])->Time(), 0.99f);
    EXPECT_FALSE(vehicle[0]->Driver);
    EXPECT_EQ(match[0].registry->ActiveUnit(), mine[0]);
    EXPECT_TRUE(match[0].registry->FlyUnits.empty());
    EXPECT_TRUE(theirs[0]->transform().root().gameObject().activeSelf());
    EXPECT_FALSE(vehicle[1]->Driver);
}

TEST_F(VehicleBetweenClients, TwoPlayersAtOnceEndUpWithTheSameDriverEverywhere) {
    // Each client moves its own character before any step runs, so both rings fill over the same
    // period and both players can claim the seat. The 2 s leave about one second after the rings
    // fill for the claims to cross and settle.
    Teleport(0, mine[0], circle);
    Teleport(1, theirs[1], circle + Vector3(0.0f, 0.0f, 0.5f));
    match.StepSeconds(2.0f);
    // The lower peer id keeps the seat on both clients; the other player stands again.
    EXPECT_EQ(vehicle[0]->Driver.Get(), mine[0]);
    EXPECT_EQ(vehicle[1]->Driver.Get(), mine[1]);
    EXPECT_EQ(match[1].registry->ActiveUnit(), theirs[1]);
    EXPECT_TRUE(theirs[1]->transform().root().gameObject().activeSelf());
    EXPECT_FALSE(mine[1]->transform().root().gameObject().activeSelf());
    // Ownership has to follow the seat as well: every networked component belongs to client 0's
    // peer, seen as Mine there and as Remote on client 1.
    ExpectOwnedBy(vehicle[0], match[0].peer, NetworkBehaviour::NetworkOwnerType::Mine);
    ExpectOwnedBy(vehicle[1], match[0].peer, NetworkBehaviour::NetworkOwnerType::Remote);
}

TEST_F(VehicleBetweenClients, SeatClaimsForOtherPeoplesUnitsAreRefused) {
    // B claims that A's own character got in: B does not own it, so A ignores the claim.
    const int circleOp = Circle(vehicle[0])->InstanceId();
    // Hands a packet straight to A's manager, in A's context, without any character standing in a
    // circle. This tests the check on the receiving side by itself.
    match[0].In([&] {
        backend::PooledRecord record = backend::RelayRecordPool::Shared().Take();
        // Key 1 holds the kind of event and key 2 the instance id of the unit said to have got in.
        // Here that unit is A's own, while the packet names B's peer.
        record->SetInt(1, EnterIntoVehicle::Entered);
        record->SetInt(2, mine[0]->InstanceId());
        backend::RelayPacket packet(circleOp, match[1].peer, backend::DeliveryIntent::Reliable);
        // The pooled record moves into the packet, so `record` must not be used after this line.
        packet.SetData(std::move(record));
        match[0].manager->OnPacket(packet);
        return 0;
    });
    EXPECT_FALSE(vehicle[0]->Driver);
    EXPECT_TRUE(mine[0]->transform().root().gameObject().activeSelf());
}

// ---------------------------------------------------------------- offline

namespace {

// One offline world with a vehicle and its circle side by side under a common root. Probes stand
// in for the module slot and the brain, so a test can read whether entry made them controllable.
class EntryCircle : public unitstest::UnitWorld {
protected:
    void SetUp() override {
        UnitWorld::SetUp();
        engine::BuildObject("VehicleRoot", [&](engine::GameObject& root) {
            root.transform().SetPosition(Vector3(0.0f, 0.0f, 0.0f));
            engine::GameObject* body = engine::GameObject::Create("Vehicle");
            body->transform().SetParent(&root.transform(), false);
            vehicleSlot = body->AddComponent<unitstest::SlotProbe>();
            vehicleBrain = body->AddComponent<unitstest::BrainProbe>();
            vehicle = body->AddComponent<FlyingUnit>();
            vehicle->ModuleController = vehicleSlot;
            vehicle->SetIsPlayer(UnitOwner::Null);
            vehicle->PlayerName = "vehicle";
            engine::GameObject* circleObject = engine::GameObject::Create("EnterCircle");
            circleObject->transform().SetParent(&root.transform(), false);
            // The circle is centred 5 m from the vehicle with a radius of 1.5 m, so it spans x =
            // 3.5 to 6.5. `inside` is its centre; a character at x = 5.5 is still in, one at -10
            // is out.
            circleObject->transform().SetLocalPosition(Vector3(5.0f, 0.0f, 0.0f));
            circleObject->AddComponent<engine::SphereCollider>(1.5f)->SetIsTrigger(true);
            circle = circleObject->AddComponent<EnterIntoVehicle>();
            circle->Vehicle = vehicle;
            engine::GameObject* ring = engine::GameObject::Create("Ring");
            ring->transform().SetParent(&circleObject->transform(), false);
            ring->AddComponent<engine::ui::RectTransform>();
            circle->CircleFill = ring->AddComponent<engine::ui::Image>();
        });
        // Counts the hook's calls. A local player's entry must add exactly one, a bot's entry
        // none.
        VisualHooks::Current().ClearCameraDebugTarget = [this] { ++cameraCleared; };
    }

    // Does by hand the bookkeeping that entry later changes. A Player is listed, made active and
    // given the input; a Bot goes into both the enemy and the bot list. For other owners, such as
    // Enemy, nothing is registered here.
    UnitBase* Character(UnitOwner owner, const Vector3& at) {
        UnitBase* unit = MakeUnit<CharacterUnit>({at, owner, false, true, true});
        if (owner == UnitOwner::Player) {
            UnitsController::Add(registry->PlayerUnits, unit);
            registry->SetActiveUnit(unit);
            input->Character = unit;
        } else if (owner == UnitOwner::Bot) {
            UnitsController::Add(registry->EnemyUnits, unit);
            UnitsController::Add(registry->BotUnits, unit);
        }
        return unit;
    }

    FlyingUnit* vehicle = nullptr;
    unitstest::SlotProbe* vehicleSlot = nullptr;
    unitstest::BrainProbe* vehicleBrain = nullptr;
    EnterIntoVehicle* circle = nullptr;
    int cameraCleared = 0;
    const Vector3 inside{5.0f, 0.0f, 0.0f};
};

}  // namespace

TEST_F(EntryCircle, TheLocalPlayerGetsInOnceAfterTheRingFills) {
    UnitBase* player = Character(UnitOwner::Player, inside);
    Step(45);  // 0.9 s
    EXPECT_FALSE(vehicle->Driver);
    EXPECT_GT(circle->CircleFill->fillAmount(), 0.8f);
    // Ten more steps of 0.02 s make 1.1 s, so the entry has to fall between 0.9 s and 1.1 s.
    Step(10);
    ASSERT_EQ(vehicle->Driver.Get(), player);
    EXPECT_EQ(registry->ActiveUnit(), vehicle);
    EXPECT_TRUE(UnitsController::Contains(registry->PlayerUnits, vehicle));
    EXPECT_FALSE(input->Character);
    EXPECT_FALSE(input->IsCharacter);
    EXPECT_TRUE(vehicleSlot->controllable);
    EXPECT_TRUE(vehicleBrain->controllable);
    EXPECT_EQ(cameraCleared, 1);
    EXPECT_FALSE(circle->CircleFill->gameObject().activeInHierarchy());
    EXPECT_FALSE(player->transform().root().gameObject().activeSelf());
    // Used once: many frames later the vehicle is still listed once.
    Step(100);
    // Counts the entries because a plain Contains would not notice the vehicle being added twice.
    // The 100 steps are 2 s, long enough for the ring to fill again if it were still running.
    EXPECT_EQ(std::count_if(registry->FlyUnits.begin(), registry->FlyUnits.end(),
                            [&](const auto& u) { return u == vehicle; }),
              1);
    EXPECT_EQ(cameraCleared, 1);
}

TEST_F(EntryCircle, ABotGetsInWithoutTakingThePlayersBody) {
    UnitBase* player = Character(UnitOwner::Player, Vector3(-10.0f, 0.0f, 0.0f));
    UnitBase* bot = Character(UnitOwner::Bot, inside);
    Step(60);
    EXPECT_EQ(vehicle->Driver.Get(), bot);
    // The bot replaces itself with the vehicle in the bot list, but the active unit, the input and
    // the camera stay with the player standing outside.
    EXPECT_EQ(registry->ActiveUnit(), player);
    EXPECT_TRUE(UnitsController::Contains(registry->BotUnits, vehicle));
    EXPECT_FALSE(UnitsController::Contains(registry->BotUnits, bot));
    EXPECT_TRUE(input->IsCharacter);
    EXPECT_EQ(cameraCleared, 0);
}

TEST_F(EntryCircle, TheTimerResetsOnlyWhenNobodyIsLeft) {
    UnitBase* first = Character(UnitOwner::Enemy, inside);
    UnitBase* second = Character(UnitOwner::Enemy, inside + Vector3(0.5f, 0.0f, 0.0f));
    // The first leaves at 0.5 s: the timer keeps running for the second.
    Step(25);
    first->transform().SetPosition(Vector3(-10.0f, 0.0f, 0.0f));
    // 25 + 5 steps are 0.6 s. Had the first character's exit reset the timer, it would read about
    // 0.1 s here and fail the 0.55 check.
    Step(5);
    EXPECT_GT(circle->Time(), 0.55f);
    second->transform().SetPosition(Vector3(-12.0f, 0.0f, 0.0f));
    Step(3);
    // Exact comparison is right here, since the timer is set back to zero and not counted down.
    EXPECT_EQ(circle->Time(), 0.0f);
    EXPECT_FALSE(vehicle->Driver);
}

TEST_F(EntryCircle, WithoutAVehicleTheCharacterIsOnlyHidden) {
    // With no vehicle the ring still fills and the character is still hidden, but the registry is
    // left alone: the player stays the active unit and nothing is added to the flying units.
    circle->Vehicle = nullptr;
    UnitBase* player = Character(UnitOwner::Player, inside);
    Step(60);
    EXPECT_FALSE(player->transform().root().gameObject().activeSelf());
    EXPECT_FALSE(input->IsCharacter);
    EXPECT_TRUE(registry->FlyUnits.empty());
    EXPECT_EQ(registry->ActiveUnit(), player);
}

// ---------------------------------------------------------------- the crash

namespace {

// The wreck is a child of the vehicle body and carries its own controller, spinner, collider and
// two blades. Death has to detach it, because the unit's root goes away first.
class Crash : public unitstest::UnitWorld {
protected:
    void SetUp() override {
        UnitWorld::SetUp();
        engine::BuildObject("VehicleRoot", [&](engine::GameObject& root) {
            root.transform().SetPosition(Vector3(0.0f, 10.0f, 0.0f));
            engine::GameObject* body = engine::GameObject::Create("Vehicle");
            body->transform().SetParent(&root.transform(), false);
            health = body->AddComponent<HealthUnitController>();
            unit = body->AddComponent<FlyingUnit>();
            unit->SetIsPlayer(UnitOwner::Null);
            unit->PlayerName = "vehicle";
            engine::GameObject* wreckObject = engine::GameObject::Create("Wreck");
            wreckObject->transform().SetParent(&body->transform(), false);
            crash = wreckObject->AddComponent<DeadUnitController>();
            crash->_healthUnitController = health;
            crash->_moveSpeed = 13.08f;  // the 13.08 m curve in 1 s
            crash->_hideSpeed = 2.0f;
            crash->_waitBeforeHide = 0.5f;
            spinner = wreckObject->AddComponent<ConstantMotion>();
            spinner->RotationSpeed = Vector3(0.0f, 90.0f, 0.0f);
            // Spinner and collider start switched off, so the test can see the fall turn the
            // spinner on and the landing turn the collider on.
            spinner->SetEnabled(false);
            crash->_rotationController = spinner;
            wreckCollider = wreckObject->AddComponent<engine::BoxCollider>();
            wreckCollider->SetEnabled(false);
            crash->Collider = wreckCollider;
            for (int i = 0; i < 2; ++i) {
                engine::GameObject* blade = engine::GameObject::Create("Blade");
                blade->transform().SetParent(&wreckObject->transform(), false);
                auto* motion = blade->AddComponent<ConstantMotion>();
                // Differs on purpose from the 100 that the test expects once the wreck falls, so
                // the change of speed can be seen.
                motion->RotationSpeed = Vector3(0.0f, 500.0f, 0.0f);
                crash->_blades.emplace_back(motion);
            }
        });
        CombatHooks::Current().PlayDestroy = [this](const Vector3&) { ++destroySounds; };
    }

    HealthUnitController* health = nullptr;
    FlyingUnit* unit = nullptr;
    DeadUnitController* crash = nullptr;
    ConstantMotion* spinner = nullptr;
    engine::BoxCollider* wreckCollider = nullptr;
    int destroySounds = 0;
};

}  // namespace

TEST(CrashCurve, WithoutRadiusTheWreckDropsStraightToTheLandingHeight) {
    const Vector3 p(0.0f, 10.0f, 0.0f);
    const DeadUnitController::FallCurve curve = DeadUnitController::CurveFrom(p, p, p, p);
    EXPECT_EQ(curve.P0, Vector3(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(curve.P2, Vector3(0.0f, 0.92f, 0.0f));
    EXPECT_EQ(curve.P3, Vector3(0.0f, -2.08f, 0.0f));
    // The drop from At(0) to At(1) is 10 - 0.92 = 9.08 m, yet Length() gives 13.08. The fixture's
    // move speed is matched to this length and not to the drop: 13.08 / 13.08 = 1 s of fall.
    EXPECT_NEAR(curve.Length(), 13.08f, 1e-4f);
    EXPECT_NEAR(curve.At(0.0f).y, 10.0f, 1e-5f);
    EXPECT_NEAR(curve.At(1.0f).y, 0.92f, 1e-5f);
}

TEST_F(Crash, TheWreckFallsThrowsItsBladesSinksAndGoes) {
    Step(2);
    // A Ref is needed because the wreck is destroyed before the test ends. It then tests false,
    // whereas `crash` would be a stale pointer, so nothing uses `crash` after the last steps.
    engine::Ref<engine::GameObject> wreck(&crash->gameObject());
    health->Dead(nullptr);
    Step(1);
    EXPECT_EQ(wreck->transform().parent(), nullptr);  // outlives the unit's root
    EXPECT_TRUE(crash->IsFalling());
    EXPECT_TRUE(spinner->enabled());
    EXPECT_FLOAT_EQ(crash->_blades[0]->RotationSpeed.y, 100.0f);
    // 26 steps since the death are 0.52 s, about half of the 1 s fall, so the height must lie
    // strictly between start and landing.
    Step(25);
    ASSERT_TRUE(wreck);
    EXPECT_GT(wreck->transform().position().y, 0.92f);
    EXPECT_LT(wreck->transform().position().y, 10.0f);
    EXPECT_FALSE(crash->HasLanded());
    Step(30);  // 1.1 s in: landed
    ASSERT_TRUE(crash->HasLanded());
    EXPECT_NEAR(wreck->transform().position().y, 0.92f, 1e-4f);
    EXPECT_FALSE(spinner->enabled());
    EXPECT_EQ(destroySounds, 1);
    // The blades were built without a body or a collider. Landing stops their own motion and adds
    // both, so that physics can carry them off.
    for (const auto& blade : crash->_blades) {
        EXPECT_FALSE(blade->enabled());
        EXPECT_TRUE(blade->GetComponent<engine::Rigidbody>());
        EXPECT_TRUE(blade->GetComponent<engine::BoxCollider>());
    }
    EXPECT_TRUE(wreckCollider->enabled());
    // 86 steps are 1.72 s. The fall ends at about 1 s and the wait at about 1.5 s, so the wreck
    // has been sinking for some 0.2 s and its collider is off again.
    Step(30);  // past the wait: sinking
    EXPECT_FALSE(wreckCollider->enabled());
    EXPECT_LT(wreck->transform().position().y, 0.92f);
    // Sinking 1 m at 2 m/s takes 0.5 s, so the wreck is gone at about 2 s; by now 2.32 s have
    // passed.
    Step(30);  // 1 m at 2 m/s
    EXPECT_FALSE(wreck);
}
