/*
 * Exercises replication between clients joined by an in-process relay. One client instantiates,
 * sends or destroys, a few frames are stepped, and the other clients are examined through their
 * managers, where a component is found by the instance id it shares with its original. Other tests
 * write raw records with SendRecord to see which ones receivers refuse, let clients leave to watch
 * the match ownership move, and use managers without a connection. Operation codes and instance
 * ids share one number space, so several tests check that they never collide.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "NetFixture.h"
#include "engine/math/Random.h"

using namespace engine;
using GameSparks::NetworkFramework::Parser::RTParserCore::SendOrReciveRTPacket;
using Owner = NetworkBehaviour::NetworkOwnerType;

namespace {
// Passing true includes inactive objects; without it the unit's child would be missed and only one
// of its two probes returned.
std::vector<Probe*> ProbesOf(GameObject* root) { return root->GetComponentsInChildren<Probe>(true); }

// Searches the client's objects and not the manager's list, so it also finds a component that was
// created but never registered.
int CountWithProbe(TestClient& c) {
    return c.In([&] { return static_cast<int>(FindObjectsOfType<Probe>(true).size()); });
}
}  // namespace

using Replication = NetFixture;

TEST_F(Replication, InstantiatePackagesAndDestroyReachEveryClient) {
    StartMatch(3);
    // Sized for all three clients so that the client's index can be used directly; entry 0 stays
    // empty because only the receivers subscribe.
    std::vector<std::string> spawned[3];
    for (int i = 1; i < 3; ++i) {
        clients[static_cast<std::size_t>(i)].events->OnNetworkInstantiate.Subscribe(
            [&, i](const std::string& path, GameObject*) { spawned[i].push_back(path); });
    }
    GameObject* original = clients[0].In([&] {
        return NetworkManager::NetworkInstantiate(kUnitPath, Vector3(4, 0, 2), Quaternion::Euler(0, 90, 0), true);
    });
    ASSERT_NE(original, nullptr);
    auto mine = ProbesOf(original);
    ASSERT_EQ(mine.size(), 2u);
    for (Probe* p : mine) {
        // Ids are assigned as part of the call: both components have their own non-zero id before
        // any frame has run.
        EXPECT_NE(p->InstanceId(), 0);
        EXPECT_EQ(p->OwnerType(), Owner::Mine);
        EXPECT_EQ(p->NetworkOwner()->PeerId(), 1);
    }
    EXPECT_NE(mine[0]->InstanceId(), mine[1]->InstanceId());
    StepAll(2);

    for (std::size_t i = 1; i < 3; ++i) {
        TestClient& c = clients[i];
        EXPECT_THAT(spawned[i], ::testing::ElementsAre(kUnitPath));
        c.In([&] {
            // The ASSERT inside leaves only this lambda, so a missing copy ends the checks for one
            // client and the loop goes on with the next.
            for (Probe* theirs : mine) {
                auto* copy = c.manager->GetBehaviour<Probe>(theirs->InstanceId());
                ASSERT_NE(copy, nullptr);
                EXPECT_EQ(copy->OwnerType(), Owner::Remote);
                EXPECT_EQ(copy->NetworkOwner()->PeerId(), 1);
                // Compares pointers: the copy's owner is the record in that client's own player
                // list, where index 0 is peer 1, and not a separate copy of it.
                EXPECT_EQ(copy->NetworkOwner(), c.manager->NetworkSessionInfo().PlayerList()[0]);
            }
            // The first probe sits on the root, so its game object carries the position and
            // rotation given to the instantiate.
            GameObject& copyRoot = c.manager->GetBehaviour(mine[0]->InstanceId())->gameObject();
            EXPECT_EQ(copyRoot.transform().position(), Vector3(4, 0, 2));
            EXPECT_NEAR(copyRoot.transform().eulerAngles().y, 90.0f, 0.01f);
        });
    }

    // A package from the owner reaches both copies with its kind and payload.
    clients[0].In([&] { mine[0]->Send(3, 7, 2.5f); });
    StepAll(2);
    for (std::size_t i = 1; i < 3; ++i) {
        // Only the first component's id was addressed, so the package goes to its counterpart on
        // each client and not to the child's probe.
        auto* copy = clients[i].In([&] { return clients[i].manager->GetBehaviour<Probe>(mine[0]->InstanceId()); });
        ASSERT_EQ(copy->received.size(), 1u);
        EXPECT_EQ(copy->received[0].index, 3);
        EXPECT_EQ(copy->received[0].i, 7);
        EXPECT_FLOAT_EQ(copy->received[0].f, 2.5f);
        EXPECT_EQ(copy->received[0].sender, 1);
    }
    EXPECT_EQ(clients[1].manager->CurrentPacketSender(), -1);  // only during a dispatch

    // The id is kept aside because the component it comes from does not outlive the destroy.
    const int id = mine[0]->InstanceId();
    clients[0].In([&] { NetworkManager::NetworkDestroy(id, true, true); });
    StepAll(2);
    for (auto& c : clients) {
        EXPECT_EQ(c.In([&] { return c.manager->GetBehaviour(id); }), nullptr);
        // One id was named, yet no probe is left on any client, the sender included: destroying by
        // the root's component takes the child along with it.
        EXPECT_EQ(CountWithProbe(c), 0);
    }
}

TEST_F(Replication, ForgedPackagesAndDestroysFromOtherPeersAreDropped) {
    StartMatch(3);
    GameObject* original = clients[0].In(
        [&] { return NetworkManager::NetworkInstantiate(kSoloPath, Vector3::zero, Quaternion::identity, true); });
    StepAll(2);
    const int id = ProbesOf(original)[0]->InstanceId();

    // Peer 2 writes to peer 1's component and tries to destroy it.
    clients[1].In([&] {
        // Serves only to build a payload with the right layout. Sending goes through SendRecord
        // with the instance id as operation code, past the component that would normally send it.
        NetworkPackage forged(backend::DeliveryIntent::Reliable, 3);
        forged.SetInt(99).SetFloat(1.0f);
        clients[1].manager->SendRecord(id, forged.Data());
        backend::RelayRecord destroy;
        // The id to destroy is in slot 1, as operation 801 expects it.
        destroy.SetInt(1, id).SetInt(2, 1);
        clients[1].manager->SendRecord(801, destroy);
    });
    StepAll(2);
    // Looks at peers 1 and 3, the two receivers. A probe that still exists shows the destroy was
    // ignored, and an empty list shows the same for the package.
    for (std::size_t i : {0u, 2u}) {
        auto* p = clients[i].In([&] { return clients[i].manager->GetBehaviour<Probe>(id); });
        ASSERT_NE(p, nullptr) << "client " << i + 1;
        EXPECT_TRUE(p->received.empty());
    }

    // Server operations only count from peer 0.
    clients[1].In([&] {
        backend::RelayRecord left;
        // Claims that peer 1 has left. If receivers believed it, the match ownership would pass
        // from peer 1 to peer 2.
        left.SetInt(1, 1);
        clients[1].manager->SendRecord(803, left);
    });
    StepAll(2);
    EXPECT_EQ(clients[2].manager->NetworkSessionInfo().MatchOwnerPeerId(), 1);
}

TEST_F(Replication, InstantiateNamingUnknownTemplatesOrTakenIdsIsRefusedAndCountMismatchLeavesNoOrphan) {
    StartMatch(2);
    const int before = CountWithProbe(clients[1]);
    // Writes an instantiate record by hand: the path in slot 1, the number of ids in slot 2 and
    // the ids from slot 3 on, so {600} gives path, 1, 600. Nothing is created on the sending
    // client, and no position is included, which receivers accept.
    auto send800 = [&](const std::string& path, std::vector<int> ids) {
        clients[0].In([&] {
            backend::RelayRecord r;
            r.SetString(1, path).SetInt(2, static_cast<int>(ids.size()));
            for (std::size_t i = 0; i < ids.size(); ++i) r.SetInt(static_cast<std::uint32_t>(3 + i), ids[i]);
            clients[0].manager->SendRecord(800, r);
        });
        StepAll(2);
    };
    send800("Prefabs/Test/NotNetworked", {500});  // a template, but not a networked one
    send800(kSoloPath, {801});                    // a reserved code as an id
    send800(kSoloPath, {0});                      // no id
    send800(kUnitPath, {600});                    // the template has two networked components
    // Both checks are needed. The object count reveals an orphan left by the mismatch between one
    // id and two components, which the manager's list alone would not show.
    EXPECT_EQ(CountWithProbe(clients[1]), before);
    EXPECT_EQ(clients[1].manager->NetworkBehaviours().size(), 0u);

    // The same record with a free id does create an object, so the refusals above come from their
    // contents and not from the handmade layout.
    send800(kSoloPath, {700});
    EXPECT_EQ(CountWithProbe(clients[1]), before + 1);
    send800(kSoloPath, {700});  // the id is taken now
    EXPECT_EQ(CountWithProbe(clients[1]), before + 1);
}

TEST_F(Replication, MatchOwnerMovesToTheNextPresentPeer) {
    StartMatch(3);
    EXPECT_TRUE(clients[0].manager->IsMatchOwner());
    EXPECT_FALSE(clients[1].manager->IsMatchOwner());
    // Counts and peers are kept per client, because each has its own event manager and learns
    // about a change of owner separately.
    int becameRoot[3] = {0, 0, 0};
    std::vector<int> migrated[3];
    for (std::size_t i = 0; i < 3; ++i) {
        clients[i].events->OnSetAsRootClient.Subscribe([&, i] { ++becameRoot[i]; });
        clients[i].events->OnRootMigrate.Subscribe([&, i](int peer) { migrated[i].push_back(peer); });
    }
    // Peer 2 leaves first: not the owner, nothing moves.
    clients[1].manager->NetworkStream()->Client().Disconnect();
    StepAll(2);
    EXPECT_EQ(clients[2].manager->NetworkSessionInfo().MatchOwnerPeerId(), 1);
    // A player who leaves stays in the list and is marked offline, so the list positions of the
    // others do not shift.
    EXPECT_FALSE(clients[2].manager->NetworkSessionInfo().PlayerList()[1]->IsOnline());
    // Then the owner leaves: peer 2 is gone, so peer 3 takes over.
    clients[0].manager->NetworkStream()->Client().Disconnect();
    StepAll(2);
    // The search for a new owner goes upwards from peer 1 and skips peer 2, which is offline, so
    // it ends at peer 3.
    EXPECT_EQ(clients[2].manager->NetworkSessionInfo().MatchOwnerPeerId(), 3);
    EXPECT_TRUE(clients[2].manager->IsMatchOwner());
    EXPECT_EQ(becameRoot[2], 1);
    // The client that becomes owner hears OnSetAsRootClient alone; OnRootMigrate is for clients
    // that see another peer take over.
    EXPECT_TRUE(migrated[2].empty());
}

TEST_F(Replication, OwnerLeavingHandsOverToPeerTwoAndOthersMigrate) {
    StartMatch(3);
    int becameRoot[3] = {0, 0, 0};
    std::vector<int> migrated[3];
    // Begins at 1 because client 0 is the one that leaves.
    for (std::size_t i = 1; i < 3; ++i) {
        clients[i].events->OnSetAsRootClient.Subscribe([&, i] { ++becameRoot[i]; });
        clients[i].events->OnRootMigrate.Subscribe([&, i](int peer) { migrated[i].push_back(peer); });
    }
    std::vector<int> leftSeen;
    clients[2].events->OnRuntimePlayerDisconnected.Subscribe(
        [&](int peer, const std::shared_ptr<NetworkPlayer>& p) { leftSeen.push_back(peer * 10 + (p ? 1 : 0)); });
    // Unknown peers are ignored, not thrown from the relay callback.
    backend::RelayRecord bogus;
    bogus.SetInt(1, 9);
    // Sent as the server, so the record passes the sender check and really reaches the lookup of
    // peer 9.
    relay->Server().SendFromServer("match-1", 803, bogus);
    clients[0].manager->NetworkStream()->Client().Disconnect();
    StepAll(2);
    EXPECT_EQ(becameRoot[1], 1);
    EXPECT_TRUE(clients[1].manager->IsMatchOwner());
    // Client 3 is told once that peer 2 took over, while client 2, being that peer, gets the other
    // event.
    EXPECT_THAT(migrated[2], ::testing::ElementsAre(2));
    EXPECT_THAT(leftSeen, ::testing::ElementsAre(11));
}

TEST_F(Replication, CustomOperationsRegisterRefuseReservedAndDuplicatesAndOnlyHearTheServer) {
    StartMatch(2);
    std::vector<int> heard;
    clients[1].In([&] {
        EXPECT_THROW(SendOrReciveRTPacket::Create(801, nullptr, [](const backend::RelayPacket&) {}),
                     std::runtime_error);
        // The returned handle ends with this lambda, but the handler still runs further down, so
        // the registration does not depend on the caller keeping it.
        auto op = SendOrReciveRTPacket::Create(150, nullptr,
                                               [&](const backend::RelayPacket& p) { heard.push_back(p.Sender()); });
        try {
            SendOrReciveRTPacket::Create(150, nullptr, [](const backend::RelayPacket&) {});
            ADD_FAILURE() << "duplicate accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Parser for this opCode: 150 already exists. Try use Subscribe Method instead.");
        }
        // With a null handler the operation is created but not registered, so its code stays
        // absent from the parser.
        auto unregistered = SendOrReciveRTPacket::Create(160, nullptr, nullptr);
        EXPECT_FALSE(clients[1].manager->RtParser().Contains(160));
        EXPECT_TRUE(clients[1].manager->RtParser().Contains(150));
        // Registering a code also puts it on the list of numbers that instance ids must avoid.
        const auto& ignore = clients[1].manager->IgnoreInts();
        EXPECT_NE(std::find(ignore.begin(), ignore.end(), 150), ignore.end());
    });
    backend::RelayRecord r;
    r.SetInt(1, 1);
    // Client 1 and the server send the same code. The handler on client 2 records only sender 0,
    // so the client's record has been dropped.
    clients[0].In([&] { return clients[0].manager->SendRecord(150, r); });
    relay->Server().SendFromServer("match-1", 150, r);
    StepAll(2);
    EXPECT_THAT(heard, ::testing::ElementsAre(0));
}

TEST_F(Replication, DrawnIdsAvoidReservedRegisteredAndLiveIds) {
    StartMatch(1);
    TestClient& c = clients[0];
    c.In([&] {
        // Takes a code before any id is drawn, so the draws below have a registered number to
        // avoid.
        SendOrReciveRTPacket::Create(151, nullptr, [](const backend::RelayPacket&) {});
        // A fixed seed makes the random sequence the same on each run.
        Random::InitState(7);
        std::vector<int> drawn;
        for (int i = 0; i < 200; ++i) {
            // The objects are not destroyed in between, so each new id has to differ from all the
            // earlier ones still in use.
            GameObject* o = NetworkManager::NetworkInstantiate(kSoloPath, Vector3::zero, Quaternion::identity, true);
            drawn.push_back(ProbesOf(o)[0]->InstanceId());
        }
        std::sort(drawn.begin(), drawn.end());
        // After sorting, equal ids would be neighbours, so finding no adjacent pair means that all
        // 200 are distinct.
        EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end());
        for (int id : drawn) {
            EXPECT_GT(id, 0);
            EXPECT_TRUE(id < 800 || id > 803);
            EXPECT_NE(id, 151);
        }
    });
}

TEST_F(Replication, OfflineInstantiateKeepsTemplateValuesAndSendsNothing) {
    // The client is made without StartMatch, so it has a manager but no connection.
    clients.push_back(MakeClient());
    TestClient& c = clients[0];
    c.In([&] {
        GameObject* o = NetworkManager::NetworkInstantiate(kUnitPath, Vector3::zero, Quaternion::identity, true);
        for (Probe* p : ProbesOf(o)) {
            // Offline no id is drawn: the components keep 0 and count as the local client's own,
            // and the manager does not list them.
            EXPECT_EQ(p->InstanceId(), 0);
            EXPECT_TRUE(p->IsMine());
            EXPECT_FALSE(p->IsNetworkMatch());
            p->Send(1, 1, 1.0f);  // offline: silently skipped
        }
        EXPECT_TRUE(c.manager->NetworkBehaviours().empty());
        // Preloading twice keeps the cache; an unknown path is refused.
        NetworkManager::PreloadObjects({kUnitPath, kSoloPath});
        EXPECT_NO_THROW(NetworkManager::PreloadObjects({kUnitPath}));
        try {
            NetworkManager::PreloadObjects({"Prefabs/Missing"});
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Path Incorrect!");
        }
    });
}

TEST_F(Replication, NewManagerGetsStandingOperationsAndOnlyTheLiveOneRefillsOnSceneLoad) {
    clients.push_back(MakeClient());
    TestClient& c = clients[0];
    c.In([&] {
        // The operation is handed over without Create, and the live manager gets it at once. It is
        // also kept for later managers, which is why the fixture clears the standing operations at
        // the end of each test.
        NetworkManager::AddStandingOperation(
            std::make_shared<SendOrReciveRTPacket>(152, nullptr, [](const backend::RelayPacket&) {}));
        EXPECT_TRUE(c.manager->RtParser().Contains(152));
        // A return to the login scene replaces the hub and its manager.
        Object::Destroy(&c.manager->gameObject());
        GameObject* hub = GameObject::Create("GameSparksManager");
        c.manager = hub->AddComponent<NetworkManager>();
        // Nothing was registered on the new manager by hand, so it took the standing operation
        // over when it was added.
        EXPECT_TRUE(c.manager->RtParser().Contains(152));
        // Loading a scene removes ordinary objects. Without this, the manager and events pointers
        // in the client would dangle after the first LoadScene.
        Object::DontDestroyOnLoad(hub);
        Object::DontDestroyOnLoad(c.events);
    });
    c.engine->Step(1.0f / 60.0f);
    Engine::RegisterScene("NetTestScene", [] {
        GameObject* o = GameObject::Create("InstanceIdManager");
        auto* ids = o->AddComponent<InstanceIdManager>();
        GameObject* prop = GameObject::Create("prop");
        prop->AddComponent<Probe>();
        // Runs last because the scan can only find components that exist by then; called before
        // the prop is made, it would miss it.
        ids->FindAllInstancesInScene();
    });
    Engine::RegisterScene("NetBareScene", [] { GameObject::Create("nothing"); });
    c.In([&] {
        c.engine->LoadScene("NetTestScene");
        // One entry shows that the new manager lists the scene's prop exactly once. Unlike an
        // object instantiated offline, the prop has a non-zero id and counts as static in the
        // scene.
        ASSERT_EQ(c.manager->NetworkBehaviours().size(), 1u);
        NetworkBehaviour* prop = c.manager->NetworkBehaviours()[0].Get();
        EXPECT_EQ(prop->OwnerType(), Owner::StaticInScene);
        EXPECT_NE(prop->InstanceId(), 0);
        c.engine->LoadScene("NetBareScene");
        // The bare scene has no networked component and no InstanceIdManager, so the list has to
        // be emptied by the scene change itself.
        EXPECT_TRUE(c.manager->NetworkBehaviours().empty());
    });
}
