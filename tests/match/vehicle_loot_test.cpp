// The vehicle loot: the picking character is seated in a new flying vehicle, here and, through
// message 1, on the other client.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "tests/match/ArenaFixture.h"
#include "tests/network/NetFixture.h"

namespace arenatest {
namespace {

using combattest::CombatContent;
using combattest::TestUnit;
using engine::Vector3;

const char* kVehicleLootPath = "Prefabs/Test/VehicleLoot";
const char* kCharacterPath = "Units/VehicleLootCharacter";

// Serves two ways of creating loot: called directly through BuildObject in the offline test, and
// registered as a template for the networked ones.
void BuildVehicleLoot(engine::GameObject& root) {
    AddTrigger(root);
    root.AddComponent<VehicleLoot>();
}

class VehicleLootWorld : public ArenaWorld {
protected:
    void SetUp() override {
        ArenaWorld::SetUp();
        // Picking up the loot creates the vehicle from this path, so the template must exist
        // before any pickup. It is built with the Null owner, belonging to nobody until someone
        // drives it. The lambda uses the fixture's content and must not outlive the fixture.
        engine::Resources::RegisterTemplate(VehicleLoot::VehiclePath, [this](engine::GameObject& root) {
            content.BuildUnit<FlyingUnit>(root, "Vehicle", UnitOwner::Null);
        });
    }
};

TEST_F(VehicleLootWorld, PickingItUpSeatsThePlayerInANewVehicle) {
    TestUnit p = Player();
    engine::GameObject* loot = engine::BuildObject("VehicleLoot", BuildVehicleLoot);
    loot->transform().SetPosition(Vector3(6, 0, 0));
    // The pickup destroys the loot, so the raw pointer must not be used afterwards; the Ref turns
    // false instead and can be checked.
    const engine::Ref<engine::GameObject> lootRef(loot);
    Step();
    // The loot has to be in the manager's list before the pickup, otherwise the empty list at the
    // end would prove nothing.
    ASSERT_EQ(manager->Units().size(), 1u);
    MoveTo(p, Vector3(6, 0, 0));
    // The pickup is not expected on the frame of the move; 1.2 seconds of frames leave it time to
    // finish.
    StepSeconds(1.2f);
    EXPECT_FALSE(lootRef);
    UnitBase* vehicle = registry->ActiveUnit();
    ASSERT_NE(vehicle, nullptr);
    // Control passes from the character to the vehicle: the active unit changes, and the old one
    // is now reached through Driver.
    EXPECT_NE(vehicle, p.unit);
    EXPECT_NE(dynamic_cast<FlyingUnit*>(vehicle), nullptr);
    EXPECT_EQ(vehicle->Driver.Get(), p.unit);
    EXPECT_FALSE(p.root->activeSelf()) << "the driver rides inside";
    EXPECT_LT(Vector3::Distance(vehicle->transform().position(), Vector3(6, 0, 0)), 1e-3f);
    EXPECT_EQ(manager->PlayerPickUpVehicle, 1);
    // A vehicle has its own counter, so the same pickup must not also count as ordinary loot or a
    // gun.
    EXPECT_EQ(manager->PlayerPickUpLoot + manager->PlayerPickUpGuns, 0);
    EXPECT_TRUE(manager->Units().empty());
}

// Two clients run in one process, each with its own engine, hub, registry and loot manager. Work
// on a client's objects goes through In, and index 0 is client 1, the match owner. Copies of one
// object on the two clients are different pointers with the same instance id, which On uses to get
// from one to the other.
class VehicleLootNet : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        engine::Resources::RegisterTemplate(kCharacterPath, [this](engine::GameObject& root) {
            content.BuildUnit<CharacterUnit>(root, "Character", UnitOwner::Null);
        });
        engine::Resources::RegisterTemplate(VehicleLoot::VehiclePath, [this](engine::GameObject& root) {
            content.BuildUnit<FlyingUnit>(root, "Vehicle", UnitOwner::Null);
        });
        engine::Resources::RegisterTemplate(kVehicleLootPath, BuildVehicleLoot);
        // All three paths are registered before the match starts, since an object created by path
        // on one client has to be built from the same path on the other.
        for (const char* path : {kCharacterPath, VehicleLoot::VehiclePath, kVehicleLootPath})
            NetworkManager::RegisterNetworkTemplate(path);
        StartMatch(2);
        for (std::size_t i = 0; i < 2; ++i)
            clients[i].In([&] {
                engine::PhysicsWorld::Of(*clients[i].engine);
                engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
                auto* hub = hubObject->AddComponent<GameControllers>();
                registries[i] = hubObject->AddComponent<UnitsController>();
                hub->UnitsController = registries[i];
                managers[i] = engine::GameObject::Create("LootManager")->AddComponent<LootManager>();
            });
    }

    // Creates the character over the network from client i. The template builds it with the Null
    // owner, so the real owner is set afterwards, on the spawning client's own copy.
    TestUnit Spawn(std::size_t i, const Vector3& at, UnitOwner owner) {
        return clients[i].In([&] {
            engine::GameObject* root =
                NetworkManager::NetworkInstantiate(kCharacterPath, at, engine::Quaternion::identity, true);
            TestUnit u = CombatContent::Find(*root);
            u.unit->SetIsPlayer(owner);
            return u;
        });
    }

    // Looks up client i's copy by its network id. The result is null if that behaviour is not a T,
    // so callers assert on it before use.
    template <class T>
    T* On(std::size_t i, int id) {
        return clients[i].In([&] { return dynamic_cast<T*>(clients[i].manager->GetBehaviour(id)); });
    }

    CombatContent content;
    UnitsController* registries[2] = {};
    LootManager* managers[2] = {};
};

TEST_F(VehicleLootNet, TheOtherClientSeatsTheSameDriverInTheSameVehicle) {
    // The match owner drops the loot; client 2's player takes it.
    auto* loot = clients[0].In([&] {
        return NetworkManager::NetworkInstantiate(kVehicleLootPath, Vector3(5, 0, 5), engine::Quaternion::identity,
                                                  true)
            ->GetComponent<VehicleLoot>();
    });
    // Index 1 is client 2. The character starts about 14 units from the loot (10 along x and 10
    // along z), so nothing is picked up before the remote copy has been found.
    TestUnit player = Spawn(1, Vector3(-5, 0, -5), UnitOwner::Player);
    StepAll(3);
    auto* remoteLoot = On<VehicleLoot>(1, loot->InstanceId());
    ASSERT_NE(remoteLoot, nullptr);
    // Both copies go away during the pickup, so they are watched through Refs taken beforehand.
    const engine::Ref<engine::GameObject> lootObjects[2] = {engine::Ref<engine::GameObject>(&loot->gameObject()),
                                                            engine::Ref<engine::GameObject>(&remoteLoot->gameObject())};
    clients[1].In([&] { player.root->transform().SetPosition(Vector3(5, 0, 5)); });
    StepAll(90);
    EXPECT_FALSE(lootObjects[0]);
    EXPECT_FALSE(lootObjects[1]);
    UnitBase* vehicle = clients[1].In([&] { return registries[1]->ActiveUnit(); });
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(vehicle, player.unit);
    // The ids are read from client 2's objects and looked up on client 1; the pointers themselves
    // could not be compared across clients.
    auto* vehicleCopy = On<UnitBase>(0, vehicle->InstanceId());
    auto* driverCopy = On<UnitBase>(0, player.unit->InstanceId());
    ASSERT_NE(vehicleCopy, nullptr);
    ASSERT_NE(driverCopy, nullptr);
    EXPECT_EQ(vehicleCopy->Driver.Get(), driverCopy);
    // The client whose player took the loot counts the pickup. The other one only loses the loot
    // from its list, and its counter stays at 0.
    EXPECT_EQ(managers[1]->PlayerPickUpVehicle, 1);
    EXPECT_EQ(managers[0]->PlayerPickUpVehicle, 0);
    EXPECT_TRUE(managers[0]->Units().empty());
}

TEST_F(VehicleLootNet, AVehicleMessageNamingAnotherPeersVehicleIsDropped) {
    auto* loot = clients[0].In([&] {
        return NetworkManager::NetworkInstantiate(kVehicleLootPath, Vector3(5, 0, 5), engine::Quaternion::identity,
                                                  true)
            ->GetComponent<VehicleLoot>();
    });
    // Client 1's own vehicle and character, named by client 2.
    TestUnit ownCharacter = Spawn(0, Vector3(-8, 0, 0), UnitOwner::Player);
    auto* ownVehicle = clients[0].In([&] {
        return NetworkManager::NetworkInstantiate(VehicleLoot::VehiclePath, Vector3(8, 0, 0),
                                                  engine::Quaternion::identity, true)
            ->GetComponentInChildren<UnitBase>(true);
    });
    StepAll(3);
    clients[1].In([&] {
        NetworkPackage forged(backend::DeliveryIntent::Reliable, VehicleLoot::VehicleTaken);
        // The vehicle's id goes first and the driver's second. Both objects were created by client
        // 1, so the sender owns neither of them.
        forged.SetInt(ownVehicle->InstanceId()).SetInt(ownCharacter.unit->InstanceId());
        // The record is addressed to the loot's id, which brings it to client 1's copy of the loot
        // rather than to the vehicle.
        clients[1].manager->SendRecord(loot->InstanceId(), forged.Data());
    });
    StepAll(3);
    EXPECT_EQ(ownVehicle->Driver.Get(), nullptr);
    // Seating a driver hides its root, so a root that is still active shows the message had no
    // effect on the character either.
    EXPECT_TRUE(ownCharacter.root->activeSelf());
    EXPECT_EQ(managers[0]->Units().size(), 1u) << "the loot is still there";
}

}  // namespace
}  // namespace arenatest
