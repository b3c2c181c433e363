// Two clients of one match on the in-process relay: shots mirrored to the other client, damage
// applied only by the victim's owner and replicated, the death and its drop.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatFixture.h"
#include "network/RTPacketParser.h"
#include "tests/network/NetFixture.h"

using namespace combattest;
using engine::Vector3;
using GameSparks::NetworkFramework::Extention::RTDataExtensions;
using GameSparks::NetworkFramework::Parser::RTParserCore::SendOrReciveRTPacket;

namespace {

// SetUp registers this one string as a resource template and as a network template, and Spawn
// passes it to NetworkInstantiate, so the three uses have to agree.
const char* kCharacterPath = "Units/CombatCharacter";

// One answer of the relay server as a client received it: the vector in field 1 and the integer in
// field 2 of the inner record.
struct Drop {
    Vector3 point;
    int id;
};

// What a test reads back from one client. The pointers stay null until StartCombat fills them with
// objects made under that client; the log and the drops gather events while the match runs.
struct ClientScene {
    UnitsController* registry = nullptr;
    Joystick* aim = nullptr;
    HookLog log;
    std::vector<Drop> drops;
};

}  // namespace

// Calls build on each other in a fixed order: StartCombat first, then Spawn on a client, then
// StepAll so that the messages travel, and after that CopyOn to find the same unit on the other
// side.
class CombatNet : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        engine::Random::InitState(99);
        engine::Resources::RegisterTemplate(kCharacterPath, [this](engine::GameObject& root) {
            // The template leaves the side open with UnitOwner::Null, because the same build
            // serves both clients. Spawn then marks the unit as Player on its own client, and the
            // OnNetworkInstantiate handler marks the copy as Enemy on the other.
            content.BuildUnit<CharacterUnit>(root, "Character", UnitOwner::Null);
        });
        NetworkManager::RegisterNetworkTemplate(kCharacterPath);
    }

    // A match of two clients whose relay server answers the death drops; each client gets the
    // match hub, physics, the hooks, and the death-drop operation.
    void StartCombat() {
        backend::RelayMatchSetup setup;
        setup.AccessTokens = {"token-1", "token-2"};
        setup.ScriptedAnswers = true;
        setup.Seed = 7;
        StartMatch(setup);
        for (std::size_t i = 0; i < 2; ++i) {
            TestClient& c = clients[i];
            ClientScene& scene = scenes[i];
            // A failed ASSERT returns from StartCombat and not from the test that called it, so
            // the test body goes on after the failure is recorded.
            ASSERT_TRUE(c.manager->NetworkStream()->Client().IsReady());
            // Create takes no engine argument, so running the setup through In is what decides
            // which client the objects belong to.
            c.In([&] {
                engine::PhysicsWorld::Of(*c.engine);
                engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
                auto* hub = hubObject->AddComponent<GameControllers>();
                scene.registry = hubObject->AddComponent<UnitsController>();
                hub->UnitsController = scene.registry;
                auto* input = engine::GameObject::Create("InputController")->AddComponent<InputController>();
                scene.aim = engine::GameObject::Create("AimStick")->AddComponent<Joystick>();
                scene.aim->IsRight = true;
                input->RotationStick = scene.aim;
                scene.log.Install();
                NetworkManager* manager = c.manager;
                // Registers both directions of the death drop: the first callback sends the
                // record, the second stores the answer that comes back in this client's scene.
                SendOrReciveRTPacket::Create(
                    SpawnLootOnDeadOperation,
                    [manager](const backend::RelayRecord& r) {
                        // The relay server is the sole receiver, so a drop that shows up in a
                        // scene has come back as the server's answer and not straight from the
                        // other client.
                        manager->SendRecord(SpawnLootOnDeadOperation, r, {backend::RelayServerPeerId});
                    },
                    [&scene](const backend::RelayPacket& packet) {
                        // A packet without data, or without a record in field 1, is ignored. A
                        // record that lacks a field still counts as a drop, with the zero vector
                        // or id 0 in its place.
                        const backend::RelayRecord* inner = packet.Data() ? packet.Data()->GetRecord(1) : nullptr;
                        if (!inner) return;
                        scene.drops.push_back({RTDataExtensions::GetVector3(*inner, 1).value_or(Vector3::zero),
                                               inner->GetInt(2).value_or(0)});
                    });
                // Units of the other client are its enemies here.
                c.events->OnNetworkInstantiate.Subscribe([&scene](const std::string&, engine::GameObject* root) {
                    // Subscribed before the first Spawn, so a copy enters EnemyUnits as it
                    // appears. The end of the match for "last enemy fell" depends on that list
                    // being filled.
                    TestUnit u = CombatContent::Find(*root);
                    u.unit->SetIsPlayer(UnitOwner::Enemy);
                    UnitsController::Add(scene.registry->EnemyUnits, u.unit);
                });
                return 0;
            });
        }
    }

    // The local player's character of client i.
    TestUnit Spawn(std::size_t i, const Vector3& at, const engine::Quaternion& rotation) {
        // In hands back what the lambda returns, which is how the unit gets out to the test. The
        // unit is marked as Player before it is added to PlayerUnits and made the active unit.
        return clients[i].In([&] {
            engine::GameObject* root = NetworkManager::NetworkInstantiate(kCharacterPath, at, rotation, true);
            TestUnit u = CombatContent::Find(*root);
            u.unit->SetIsPlayer(UnitOwner::Player);
            UnitsController::Add(scenes[i].registry->PlayerUnits, u.unit);
            scenes[i].registry->SetActiveUnit(u.unit);
            return u;
        });
    }

    // The copy on client i of a unit spawned elsewhere.
    TestUnit CopyOn(std::size_t i, const TestUnit& original) {
        // Both sides know the unit by the same InstanceId, so the original's id finds the copy in
        // client i's manager. If the copy has not arrived, the result is an empty TestUnit with
        // null members, which callers check before use.
        return clients[i].In([&] {
            auto* unit = clients[i].manager->GetBehaviour<UnitBase>(original.unit->InstanceId());
            return unit ? CombatContent::Find(unit->transform().root().gameObject()) : TestUnit{};
        });
    }

    // A started match with client 2's character at (3, 0, 3); `copy` is its copy on client 1.
    TestUnit StartWithRemoteUnit(TestUnit& copy) {
        StartCombat();
        TestUnit original = Spawn(1, Vector3(3, 0, 3), engine::Quaternion::identity);
        // The instantiation has to reach client 1 before CopyOn looks for it; without these steps
        // the copy would come back empty.
        StepAll(3);
        copy = CopyOn(0, original);
        return original;
    }

    CombatContent content;
    // Index i belongs to clients[i]. The callbacks made in StartCombat hold references to these
    // entries, so they must stay in place for the whole match.
    ClientScene scenes[2];
};

// Client 1 shoots client 2's character, and both sides of the victim are watched. With 10 armour,
// 100 health and 15 damage a bullet, the owner should see one armour hit and seven health hits,
// while the copy changes its values by replication alone.
TEST_F(CombatNet, MirroredShotsAreAppliedOnlyByTheVictimsOwnerAndReplicated) {
    StartCombat();
    TestUnit shooter = Spawn(0, Vector3::zero, engine::Quaternion::LookRotation(kAimRight));
    clients[0].In([&] {
        shooter.slot->SpawnModule(ObjectType::Rifle);
        return 0;
    });
    TestUnit victim = Spawn(1, kAimRight * 5.0f, engine::Quaternion::identity);
    StepAll(3);
    TestUnit shooterCopy = CopyOn(1, shooter);
    TestUnit victimCopy = CopyOn(0, victim);
    ASSERT_NE(shooterCopy.unit, nullptr);
    ASSERT_NE(victimCopy.unit, nullptr);
    ASSERT_NE(shooterCopy.module(), nullptr) << "the weapon change reached the copy";
    EXPECT_EQ(shooterCopy.module()->ModuleConfig->ModuleType, ObjectType::Rifle);

    clients[1].In([&] {
        // The armour is set on the owner and read on the copy two steps later, which shows that
        // replication works before any shot is fired.
        victim.health->SetCurrentArmor(10.0f);
        return 0;
    });
    StepAll(2);
    EXPECT_FLOAT_EQ(victimCopy.health->CurrentArmor(), 10.0f);

    int ownerArmourHits = 0, ownerHealthHits = 0, copyHealthHits = 0, copyDetections = 0, copyShots = 0;
    std::vector<float> copyHealth;
    victim.health->OnArmorDamage.Subscribe([&](const Vector3&) { ++ownerArmourHits; });
    victim.health->OnHealthDamage.Subscribe([&](const Vector3&) { ++ownerHealthHits; });
    victimCopy.health->OnHealthDamage.Subscribe([&](const Vector3&) { ++copyHealthHits; });
    victimCopy.health->OnApplyDamageNoNetwork.Subscribe([&] { ++copyDetections; });
    // Keeps a value when it differs from the previous one. While the list is empty the comparison
    // is with the starting 100, so an event that repeats 100 or the last value adds nothing.
    victimCopy.health->OnHealthChanged.Subscribe([&] {
        const float h = victimCopy.health->CurrentHealth();
        if (copyHealth.empty() ? h != 100.0f : h != copyHealth.back()) copyHealth.push_back(h);
    });
    shooterCopy.module()->OnFirstShoot.AddListener([&] { ++copyShots; });

    // Stick (1, 0) aims along kAimRight, the line on which the victim stands 5 m away.
    scenes[0].aim->Axis = engine::Vector2(1, 0);
    // The references turn false once the objects are destroyed, whereas the raw pointers in victim
    // and victimCopy would not show it. The loop needs both gone, or gives up after 400 steps and
    // lets the asserts below report which one survived.
    engine::Ref<engine::GameObject> victimRoot(victim.root);
    engine::Ref<engine::GameObject> victimCopyRoot(victimCopy.root);
    for (int f = 0; f < 400 && (victimRoot || victimCopyRoot); ++f) StepAll(1);
    ASSERT_FALSE(victimRoot);
    ASSERT_FALSE(victimCopyRoot);

    // Both clients saw the hits, the owner alone applied them: once per bullet.
    EXPECT_GE(copyShots, 8) << "the shots were mirrored";
    EXPECT_EQ(ownerArmourHits, 1);
    EXPECT_EQ(ownerHealthHits, 7);
    // The copy notices hits, as copyDetections shows, but does not take damage from them, so its
    // own health-damage event stays silent.
    EXPECT_EQ(copyHealthHits, 0);
    EXPECT_GE(copyDetections, 1);
    // Six bullets bring 100 down to 10 in steps of 15, and the seventh stops at 0 instead of -5.
    // The copy received each of these values in order.
    EXPECT_EQ(copyHealth, (std::vector<float>{85, 70, 55, 40, 25, 10, 0}));

    // The kill counts for the shooter on both clients.
    EXPECT_EQ(shooter.slot->DestroyedEnemiesCount(), 1);
    EXPECT_EQ(shooterCopy.slot->DestroyedEnemiesCount(), 1);
    ASSERT_EQ(scenes[0].log.menuEnds.size(), 1u) << "client 1 lost its last enemy";
    ASSERT_EQ(scenes[1].log.ends.size(), 1u) << "client 2's player died";
    // On client 2 the killer is the local copy of the shooter, not client 1's object.
    EXPECT_EQ(scenes[1].log.ends[0].killer, shooterCopy.unit);
    EXPECT_EQ(scenes[1].log.ends[0].rank, 2);
    for (ClientScene& scene : scenes) {
        ASSERT_EQ(scene.log.kills.size(), 1u);
        EXPECT_EQ(scene.log.kills[0].killer, "Character..");
        EXPECT_TRUE(scene.log.loot.empty()) << "online drops go through the relay";
    }

    // The owner's drop went to the relay server, whose answer reached both clients.
    StepAll(3);
    for (ClientScene& scene : scenes) {
        ASSERT_EQ(scene.drops.size(), 1u);
        EXPECT_LT(Vector3::Distance(scene.drops[0].point, kAimRight * 5.0f), 0.8f);
    }
    // Equal ids show that the two clients hold the same answer of the server and did not each make
    // up a drop.
    EXPECT_EQ(scenes[0].drops[0].id, scenes[1].drops[0].id);
}

// Healing is tried from both sides of one unit at 50 health: a call on the copy must change
// neither side, and a call on the owner must change both.
TEST_F(CombatNet, HealingFollowsTheOwnerRule) {
    TestUnit copy;
    const TestUnit patient = StartWithRemoteUnit(copy);
    ASSERT_NE(copy.health, nullptr);
    clients[1].In([&] {
        patient.health->SetCurrentHealth(50);
        return 0;
    });
    StepAll(2);
    EXPECT_FLOAT_EQ(copy.health->CurrentHealth(), 50.0f);

    clients[0].In([&] {
        copy.health->ApplyHealing(30);
        return 0;
    });
    StepAll(2);
    EXPECT_FLOAT_EQ(copy.health->CurrentHealth(), 50.0f) << "a copy does not heal itself";
    EXPECT_FLOAT_EQ(patient.health->CurrentHealth(), 50.0f);

    clients[1].In([&] {
        // 50 + 80 would be 130, so this also checks that healing stops at 100, on the owner and in
        // the replicated value.
        patient.health->ApplyHealing(80);
        return 0;
    });
    StepAll(2);
    EXPECT_FLOAT_EQ(patient.health->CurrentHealth(), 100.0f);
    EXPECT_FLOAT_EQ(copy.health->CurrentHealth(), 100.0f);
}

// Client 1 is told that player 2 has left and must remove that player's unit on its own. The kill
// line then names "Red Zone" with the Area kind in place of a killer.
TEST_F(CombatNet, ALeavingPlayersUnitDiesWithNoKillerAndDropsNothing) {
    TestUnit copy;
    StartWithRemoteUnit(copy);
    ASSERT_NE(copy.unit, nullptr);
    engine::Ref<engine::GameObject> copyRoot(copy.root);
    backend::RelayRecord left;
    // Field 1 names player 2, and the message below goes to peer 1 alone. Client 2, the owner, is
    // not told to kill its unit, so no death drop is sent.
    left.SetInt(1, 2);
    ASSERT_TRUE(relay->Server().SendFromServer("match-1", 803, left, {1}));
    StepAll(3);
    EXPECT_FALSE(copyRoot);
    ASSERT_EQ(scenes[0].log.kills.size(), 1u);
    EXPECT_EQ(scenes[0].log.kills[0].killer, "Red Zone");
    EXPECT_EQ(scenes[0].log.kills[0].kind, KillstreakType::Area);
    StepAll(3);
    EXPECT_TRUE(scenes[0].drops.empty()) << "only the owner sends a death drop";
}

// Sends two broken health packages and a good one from the unit's owner, so the content is the one
// thing wrong with them.
TEST_F(CombatNet, MalformedHealthPackagesFromTheOwnerAreDropped) {
    TestUnit copy;
    const TestUnit unit = StartWithRemoteUnit(copy);
    ASSERT_NE(copy.health, nullptr);
    clients[1].In([&] {
        // NaN is a value that would spread through later health sums if it were stored. The
        // package after it has the opposite defect: a proper kind but no value at all.
        NetworkPackage notANumber(backend::DeliveryIntent::Reliable, HealthBase::HealthValue);
        notANumber.SetFloat(std::nanf(""));
        clients[1].manager->SendRecord(unit.health->InstanceId(), notANumber.Data());
        NetworkPackage empty(backend::DeliveryIntent::Reliable, HealthBase::ArmorValue);
        clients[1].manager->SendRecord(unit.health->InstanceId(), empty.Data());
        NetworkPackage good(backend::DeliveryIntent::Reliable, HealthBase::HealthValue);
        good.SetFloat(40.0f);
        clients[1].manager->SendRecord(unit.health->InstanceId(), good.Data());
        return 0;
    });
    StepAll(3);
    EXPECT_FLOAT_EQ(copy.health->CurrentArmor(), 0.0f);
    EXPECT_FLOAT_EQ(copy.health->CurrentHealth(), 40.0f) << "the packages after the broken ones still count";
}
