/*
 * Runs several game clients side by side in one process and lets a test or bench spawn units on
 * them and count what travels between them. Building a Match registers the templates, opens the
 * match on a relay, connects the clients, waits until they are ready and then puts the tap on
 * their connections. Spawn creates a unit on its owner, steps until the copies arrive and files
 * them in each client's registry. The clients have an engine each, so calls into a client's
 * objects go through Client::In. The in-process relay is set globally, and the destructor takes it
 * away again.
 */
#pragma once
// Clients of one match on the in-process relay, each with a small match scene (an 80 m floor
// with a navigation mesh, the match hub with its units registry and level, the input
// controller with two sticks), unit templates with the synchronisation components, and a
// tap on every client's relay connection that records each packet the relay delivers with
// the size of its frame on the wire. Used by the tests and by the bench; no test framework.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/relay/InProcessRelay.h"
#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayWire.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GameControllers.h"
#include "match/Level.h"
#include "network/DebugRemotePosition.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "tests/support/EngineTest.h"
#include "units/combat/HealthUnitController.h"
#include "units/hooks/UnitHooks.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/FlyingUnit.h"
#include "units/registry/UnitsController.h"
#include "units/replication/SyncInput.h"
#include "units/replication/SyncTransformXZ.h"
#include "units/vehicles/EnterIntoVehicle.h"

namespace unitrep {

using GameSparks::NetworkFramework::NetworkStream;
using GameSparks::NetworkFramework::Data::NetworkSessionInfo;
using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

// The fixed time step for all clients, so a second of match time is 60 frames however long they
// take to compute.
inline constexpr float kFrame = 1.0f / 60.0f;

// ---------------------------------------------------------------- relay tap

struct TappedPacket {
    int receiver;       // client index
    int sender;         // relay peer id
    int op;             // operation code: a component's instance id
    int kind;           // slot 1 of the record
    std::size_t bytes;  // the Deliver frame as the relay sent it
};

class RelayTap {
public:
    // Takes over the client's relay callbacks: each packet is recorded, then handled as before.
    void Attach(int receiver, NetworkManager& manager) {
        // The callbacks can outlive the manager, so they hold a checked reference and do nothing
        // to a manager that is gone.
        engine::Ref<NetworkManager> self(&manager);
        // The callbacks share ownership of the packet list, so a late packet still has a valid
        // place to go after the tap itself is destroyed.
        std::shared_ptr<State> state = _state;
        backend::RelayCallbacks callbacks;
        callbacks.OnPeerConnected = [self](int peer) {
            if (self) self->PlayerConnected(peer);
        };
        callbacks.OnPeerDisconnected = [](int) {};
        callbacks.OnReady = [self](bool ready) {
            if (self) self->RuntimeConnect(ready);
        };
        callbacks.OnPacket = [self, state, receiver](const backend::RelayPacket& packet) {
            // Recorded before it is handled, so a packet counts even if handling it changes or
            // ignores it, and it stands in the list ahead of whatever the handler sets off.
            state->packets.push_back(Record(receiver, packet));
            if (self) self->OnPacket(packet);
        };
        NetworkSessionInfo& info = manager.NetworkSessionInfo();
        // The host, port and token are those of the session already in use; what changes is the
        // set of callbacks. Packets delivered before this call are not recorded.
        manager.NetworkStream()->Client().Configure(
            backend::RelayConnectionRecord{info.HostUrl(), info.PortId(), info.AccessToken()}, std::move(callbacks));
    }

    // Empties the record for all clients at once, which lets a test count one phase without what
    // came before it.
    void Clear() { _state->packets.clear(); }
    // This is the live list, not a snapshot: it grows while clients step, so iterators into it do
    // not survive a step.
    const std::vector<TappedPacket>& Packets() const { return _state->packets; }

    std::size_t Count(const std::function<bool(const TappedPacket&)>& which) const {
        std::size_t n = 0;
        for (const auto& p : _state->packets)
            if (which(p)) ++n;
        return n;
    }
    std::size_t Bytes(const std::function<bool(const TappedPacket&)>& which) const {
        std::size_t n = 0;
        for (const auto& p : _state->packets)
            if (which(p)) n += p.bytes;
        return n;
    }
    // Packets of one component's message kind that reached one client.
    std::size_t Count(int receiver, int op, int kind) const {
        return Count([=](const TappedPacket& p) { return p.receiver == receiver && p.op == op && p.kind == kind; });
    }

private:
    struct State {
        std::vector<TappedPacket> packets;
    };

    // Rebuilds the frame the relay sent in order to learn its size, since the packet arrives here
    // already decoded. The payload is encoded again and wrapped with the operation code, sender
    // and intent, so the size includes the framing as well as the content.
    static TappedPacket Record(int receiver, const backend::RelayPacket& packet) {
        TappedPacket t{receiver, packet.Sender(), packet.OpCode(), 0, 0};
        std::vector<std::uint8_t> payload;
        backend::RelayPayloadKind kind = backend::RelayPayloadKind::None;
        if (const backend::RelayRecord* data = packet.Data()) {
            // A record without a number in slot 1 is filed as kind 0, and so is a packet that
            // carries raw bytes or nothing. A count for kind 0 therefore mixes these cases.
            t.kind = data->GetInt(1).value_or(0);
            backend::EncodeRecord(*data, payload);
            kind = backend::RelayPayloadKind::Record;
        } else if (packet.HasBytes()) {
            payload.assign(packet.Bytes().begin(), packet.Bytes().end());
            kind = backend::RelayPayloadKind::Bytes;
        }
        std::vector<std::uint8_t> frame;
        // With neither a record nor bytes the payload is empty and its kind is None; the frame
        // still has a size, and that is what gets counted.
        backend::EncodeDeliverFrame(packet.OpCode(), packet.Sender(), packet.Intent(), kind, payload, frame);
        t.bytes = frame.size();
        return t;
    }

    // Made with the tap and shared with the callbacks. A copied RelayTap would share the same
    // list.
    std::shared_ptr<State> _state = std::make_shared<State>();
};

// ---------------------------------------------------------------- templates

inline const char* kCharacterPath = "Prefabs/Test/Replication/Character";  // a player: body, sticks
inline const char* kBotPath = "Prefabs/Test/Replication/Bot";              // walks the navigation mesh
inline const char* kMarkerPath = "Prefabs/Test/Replication/Marker";        // moved by the test, predicted
inline const char* kVehiclePath = "Prefabs/Test/Replication/Vehicle";      // flying unit with entry circle

// A template's listeners: a copy that is not moved by an agent is put where its owner says.
inline void BindFollow(UnitBase& unit, SyncTransformXZ& sync) {
    // The sync component reports poses through its two events, and these listeners write them to
    // the unit's transform. A template that leaves this out has to move its copies by other means.
    engine::Ref<UnitBase> u(&unit);
    sync.OnPositionUpdate.AddListener(unit, [u](engine::Vector3 p) { u->transform().SetPosition(p); });
    sync.OnRotationUpdate.AddListener(unit, [u](engine::Quaternion q) { u->transform().SetRotation(q); });
}

inline engine::GameObject* MakeChild(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

// Stores one builder per path. The builders capture nothing, so they can run at any later time and
// for any client. A second Match in the same process registers the same paths again.
inline void RegisterTemplates() {
    engine::Resources::RegisterTemplate(kCharacterPath, [](engine::GameObject& root) {
        // The unit sits on a child named "Unit" and not on the root. Spawn relies on this and
        // looks for the unit among the children.
        root.SetName("CharacterRoot");
        engine::GameObject* body = MakeChild(root, "Unit");
        body->AddComponent<engine::Rigidbody>();
        // The centre lies at half the height, 0.9 of 1.8, so the foot of the capsule is at the
        // body's origin and a character placed at y = 0 stands on the floor.
        body->AddComponent<engine::CapsuleCollider>(0.4f, 1.8f, 1, engine::Vector3(0.0f, 0.9f, 0.0f));
        body->AddComponent<HealthUnitController>();
        auto* unit = body->AddComponent<CharacterUnit>();
        unit->Speed = 5.0f;
        unit->PlayerName = "character";
        auto* sync = body->AddComponent<SyncTransformXZ>();
        sync->UseSyncRotation = true;
        body->AddComponent<SyncInput>();
        BindFollow(*unit, *sync);
    });
    engine::Resources::RegisterTemplate(kBotPath, [](engine::GameObject& root) {
        root.SetName("BotRoot");
        engine::GameObject* body = MakeChild(root, "Unit");
        // A bot has an agent in place of the rigidbody and collider of a character, and no health
        // component, so tests about damage or pushing need another template.
        auto* agent = body->AddComponent<engine::NavMeshAgent>();
        agent->SetAcceleration(100.0f);
        auto* unit = body->AddComponent<CharacterUnit>();
        unit->Speed = 6.0f;
        unit->PlayerName = "bot";
        auto* sync = body->AddComponent<SyncTransformXZ>();
        sync->UseSyncRotation = true;
        body->AddComponent<SyncInput>();
        BindFollow(*unit, *sync);
        // The visual is a sibling of the body under the root, so it does not inherit the body's
        // movement through the hierarchy.
        engine::GameObject* visual = MakeChild(root, "Visual");
        unit->Visual = visual;
    });
    engine::Resources::RegisterTemplate(kMarkerPath, [](engine::GameObject& root) {
        root.SetName("MarkerRoot");
        engine::GameObject* body = MakeChild(root, "Unit");
        // No agent, body or input component: nothing but the test or the sync moves this unit,
        // which keeps other motion out of a measurement of the prediction.
        auto* unit = body->AddComponent<CharacterUnit>();
        unit->PlayerName = "marker";
        auto* sync = body->AddComponent<SyncTransformXZ>();
        sync->UsePredictionByPing = true;
        sync->UseSyncRotation = true;
        BindFollow(*unit, *sync);
    });
    engine::Resources::RegisterTemplate(kVehiclePath, [](engine::GameObject& root) {
        root.SetName("VehicleRoot");
        engine::GameObject* body = MakeChild(root, "Unit");
        body->transform().SetLocalPosition(engine::Vector3(0.0f, 1.0f, 0.0f));
        // Kinematic, so the vehicle hangs one unit above its root instead of falling while nobody
        // drives it.
        body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        body->AddComponent<engine::BoxCollider>(engine::Vector3(1.0f, 0.5f, 1.0f));
        body->AddComponent<HealthUnitController>();
        auto* unit = body->AddComponent<FlyingUnit>();
        unit->Speed = 5.0f;
        unit->PlayerName = "vehicle";
        // Without a driver the vehicle belongs to no owner class; it takes the driver's class on
        // entry.
        unit->SetIsPlayer(UnitOwner::Null);
        auto* sync = body->AddComponent<SyncTransformXZ>();
        body->AddComponent<SyncInput>();
        BindFollow(*unit, *sync);
        engine::GameObject* circle = MakeChild(root, "EnterCircle");
        circle->transform().SetLocalPosition(engine::Vector3(3.0f, 0.0f, 0.0f));
        // The trigger reaches from 1.5 to 4.5 along x, clear of the vehicle's body at 0. A
        // character has to walk into the circle, and the vehicle does not set it off by standing
        // there.
        circle->AddComponent<engine::SphereCollider>(1.5f)->SetIsTrigger(true);
        auto* entry = circle->AddComponent<EnterIntoVehicle>();
        entry->Vehicle = unit;
        engine::GameObject* ring = MakeChild(*circle, "Ring");
        ring->AddComponent<engine::ui::RectTransform>();
        entry->CircleFill = ring->AddComponent<engine::ui::Image>();
    });
    // Network instantiation goes by path, so a new template has to be added to this list as well
    // as to the builders above.
    for (const char* path : {kCharacterPath, kBotPath, kMarkerPath, kVehiclePath})
        NetworkManager::RegisterNetworkTemplate(path);
}

// ---------------------------------------------------------------- clients

struct Client {
    // Owns the scene that the raw pointers below point into, so they are valid as long as the
    // engine lives. It sits on the heap, which keeps those pointers good when a Client is moved
    // into or within the vector.
    std::unique_ptr<engine::Engine> engine;
    NetworkManager* manager = nullptr;
    NetworkEventManager* events = nullptr;
    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    Level* level = nullptr;
    InputController* input = nullptr;
    Joystick* moveStick = nullptr;
    Joystick* aimStick = nullptr;
    int peer = 0;
    // Objects that arrived by network instantiation, in order.
    std::vector<engine::Ref<engine::GameObject>> copies;

    // Makes this client's engine the current one while the function runs and puts the former one
    // back afterwards. Several engines share the thread, so creating or finding objects outside
    // such a scope would reach the wrong scene or none.
    template <class F>
    decltype(auto) In(F&& f) {
        engine::Engine::Scope scope(*engine);
        return f();
    }
};

inline backend::MatchFoundMessage MatchMessage(int players) {
    backend::MatchFoundMessage m;
    m.MatchId = "replication";
    m.Host = "in-process";
    m.Port = 1;
    // Peers count from 1: two players give "player-1", "P1", 1 and "player-2", "P2", 2. The
    // clients must all get the same list, or they would disagree about who is in the match. The
    // access token is left for the caller to fill in.
    for (int p = 1; p <= players; ++p)
        m.Participants.push_back({"player-" + std::to_string(p), "P" + std::to_string(p), p});
    return m;
}

inline Client MakeClient(int peer) {
    Client c;
    c.peer = peer;
    c.engine = std::make_unique<engine::Engine>();
    // Has to come before the first GameObject::Create, which puts its object into the current
    // engine's scene.
    engine::Engine::Scope scope(*c.engine);
    auto* nav = c.engine->AddSystem<engine::NavigationSystem>();
    engine::PhysicsWorld::Of(*c.engine);

    engine::GameObject* floor = engine::GameObject::Create("Floor");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. It reaches from -60 to 60
    // along x and z, and the navigation source below has the same size.
    floor->transform().SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<engine::BoxCollider>(engine::Vector3(120.0f, 1.0f, 120.0f));
    floor->AddComponent<engine::NavMeshSource>()->SetBox(engine::Vector3::zero, engine::Vector3(120.0f, 1.0f, 120.0f));

    c.events = engine::GameObject::Create("NetworkEventManager")->AddComponent<NetworkEventManager>();
    c.manager = engine::GameObject::Create("GameSparksManager")->AddComponent<NetworkManager>();

    engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
    c.hub = hubObject->AddComponent<GameControllers>();
    c.registry = hubObject->AddComponent<UnitsController>();
    c.hub->UnitsController = c.registry;
    c.level = engine::GameObject::Create("Level")->AddComponent<Level>();
    c.level->LevelHeight = engine::GameObject::Create("LevelHeight");
    c.hub->Level = c.level;

    c.input = engine::GameObject::Create("InputController")->AddComponent<InputController>();
    c.moveStick = engine::GameObject::Create("MoveStick")->AddComponent<Joystick>();
    c.aimStick = engine::GameObject::Create("AimStick")->AddComponent<Joystick>();
    c.aimStick->IsRight = true;
    c.input->PositionStick = c.moveStick;
    c.input->RotationStick = c.aimStick;
    // Answers that the match is still running. The answer is a definite false, which is different
    // from an empty optional.
    UnitHooks::Current().EndGameIsFinish = [] { return std::optional<bool>(false); };

    // The new objects go through one frame before the mesh is baked from the scene. A floor added
    // after the bake would not be part of the mesh.
    c.engine->Step(kFrame);
    nav->BakeScene(c.engine->activeScene());
    return c;
}

// ---------------------------------------------------------------- the match

// What a network instantiation made: the unit on each client (index = client).
struct Spawned {
    std::vector<engine::Ref<UnitBase>> units;
    // Gives null if the unit was not created on that client, did not arrive in time or has been
    // destroyed since, so check the result before using it.
    UnitBase* operator[](int client) const { return units[static_cast<std::size_t>(client)].Get(); }
};

// Holds the whole match and ties its life to one object. The log base is constructed before the
// clients and destroyed after them, so it covers their start and their end too.
class Match : private QuietLog {
public:
    explicit Match(int players) : Match(players, nullptr, 0) {}
    // Over ENet to `server`, which the caller serves on loopback at `port` (benches that count
    // bytes on the wire). Frames then arrive in real time, so the caller paces its steps.
    Match(int players, backend::RelayServer* server, std::uint16_t port) {
        RegisterTemplates();
        // Without a server the match makes its own relay. From here on a null `relay` means real
        // network traffic, and the waiting loops below run only in that case.
        if (server == nullptr) {
            relay = std::make_shared<backend::InProcessRelay>();
            server = &relay->Server();
        }
        // Set before a client connects, because the streams look to this setting for their relay.
        // Over ENet the pointer is null, which also clears a relay left from before.
        NetworkStream::SetInProcessRelay(relay);
        backend::RelayMatchSetup setup;
        setup.MatchId = "replication";
        // The tokens must match those the clients present further down: client 1 comes with
        // "token-1", client 2 with "token-2".
        for (int i = 1; i <= players; ++i) setup.AccessTokens.push_back("token-" + std::to_string(i));
        setup.ScriptedAnswers = false;
        ok = server->CreateMatch(setup);
        for (int i = 1; i <= players; ++i) {
            clients.push_back(MakeClient(i));
            // Valid for this round only, since the next push_back can move the clients to new
            // memory.
            Client& c = clients.back();
            c.In([&] {
                backend::MatchFoundMessage m = MatchMessage(players);
                m.AccessToken = "token-" + std::to_string(i);
                if (!relay) {
                    m.Host = "127.0.0.1";
                    m.Port = port;
                }
                c.manager->ConnectToRuntimeServer(NetworkSessionInfo(m, "player-" + std::to_string(i)));
                return 0;
            });
        }
        auto allReady = [&] {
            for (auto& c : clients)
                if (!c.manager->NetworkStream() || !c.manager->NetworkStream()->Client().IsReady()) return false;
            return true;
        };
        // On the in-process relay these five frames must be enough, as nothing waits any longer.
        // Over ENet up to 5000 rounds of at least 2 ms follow, so a failed connection is given up
        // after some ten seconds.
        Step(5);
        for (int wait = 0; !relay && !allReady() && wait < 5000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step(1);
        }
        // False if the server refused the match or a client is not ready. The taps and
        // subscriptions are then left out, so a caller has to look at `ok` before it spawns
        // anything.
        ok = ok && allReady();
        for (std::size_t i = 0; ok && i < clients.size(); ++i) {
            Client& c = clients[i];
            // Attached after the clients are ready, so the traffic of connecting is not counted.
            tap.Attach(static_cast<int>(i), *c.manager);
            c.In([&] {
                // The handler keeps a reference to the element in `clients`. That is sound because
                // the vector has its final size by now; adding a client later could leave the
                // reference dangling.
                c.events->OnNetworkInstantiate.Subscribe(
                    [&c](const std::string&, engine::GameObject* copy) { c.copies.emplace_back(copy); });
                return 0;
            });
        }
    }

    ~Match() {
        // Every client disconnects while all the engines still exist, then the engines go, and
        // after that the global relay pointer. The ping hook is reset too, since it is static and
        // would carry over into the next match.
        for (auto& c : clients)
            c.In([&] {
                c.manager->Disconnect();
                return 0;
            });
        clients.clear();
        NetworkStream::SetInProcessRelay(nullptr);
        GameSparks::NetworkFramework::Extention::DebugRemotePosition::BackendPing() = nullptr;
    }

    Client& operator[](int i) { return clients[static_cast<std::size_t>(i)]; }
    int size() const { return static_cast<int>(clients.size()); }

    // The clients move in lockstep: all of them finish a frame before the first one starts the
    // next, so none gets more than a frame ahead.
    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f)
            for (auto& c : clients) c.engine->Step(kFrame);
    }
    // Adding a half rounds to the nearest frame. Half a second gives 30 even if the division comes
    // out slightly below it, where plain truncation would give 29.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    // Network-instantiates a unit template on client `owner` and files it on every client as the
    // spawner does: the owner's player as its active unit, everybody else's as an enemy, bots
    // in the enemy and bot lists; `Null` units (vehicles) in no list.
    Spawned Spawn(int owner, const std::string& path, const engine::Vector3& at, UnitOwner ownerClass) {
        Spawned s;
        // One empty slot per client; slots that are not filled further down stay null.
        s.units.resize(clients.size());
        Client& o = clients[static_cast<std::size_t>(owner)];
        o.In([&] {
            engine::GameObject* root = NetworkManager::NetworkInstantiate(path, at, engine::Quaternion::identity, true);
            // The argument `true` lets the search find units on inactive objects as well.
            UnitBase* unit = root ? root->GetComponentInChildren<UnitBase>(true) : nullptr;
            s.units[static_cast<std::size_t>(owner)] = unit;
            if (unit) File(o, *unit, ownerClass);
            return 0;
        });
        std::vector<std::size_t> before(clients.size());
        // Remembers how many copies each client had, so that the new one can be told from those of
        // earlier spawns. This must happen before the steps that deliver it.
        for (std::size_t i = 0; i < clients.size(); ++i) before[i] = clients[i].copies.size();
        Step(2);
        auto arrived = [&] {
            for (std::size_t i = 0; i < clients.size(); ++i)
                if (static_cast<int>(i) != owner && clients[i].copies.size() <= before[i]) return false;
            return true;
        };
        // Over ENet the copies need real time. The loop ends when each of the other clients has a
        // new copy, or after 2500 rounds, about five seconds or more, in which case a slot can
        // stay empty.
        for (int wait = 0; !relay && !arrived() && wait < 2500; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step(1);
        }
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (static_cast<int>(i) == owner || clients[i].copies.size() <= before[i]) continue;
            Client& c = clients[i];
            c.In([&] {
                // Takes the first copy that came after the count. If something else is
                // instantiated over the network at the same moment, that object could be picked
                // instead.
                engine::GameObject* root = c.copies[before[i]].Get();
                UnitBase* unit = root ? root->GetComponentInChildren<UnitBase>(true) : nullptr;
                s.units[i] = unit;
                // What is the player on its owner is an enemy to the other clients. Bots and
                // ownerless units keep their class everywhere.
                if (unit) File(c, *unit, ownerClass == UnitOwner::Player ? UnitOwner::Enemy : ownerClass);
                return 0;
            });
        }
        return s;
    }

    // Sets the owner class and the lists together, so the two agree. It creates nothing, but it
    // works on one client's objects, so call it inside that client's scope.
    static void File(Client& c, UnitBase& unit, UnitOwner ownerClass) {
        unit.SetIsPlayer(ownerClass);
        switch (ownerClass) {
            case UnitOwner::Player:
                UnitsController::Add(c.registry->PlayerUnits, &unit);
                c.registry->SetActiveUnit(&unit);
                // Links the sticks to the unit: without this the owner's player would be listed
                // and active, but the controller would have no character to steer.
                c.input->Character = &unit;
                break;
            case UnitOwner::Enemy: UnitsController::Add(c.registry->EnemyUnits, &unit); break;
            case UnitOwner::Bot:
                UnitsController::Add(c.registry->EnemyUnits, &unit);
                UnitsController::Add(c.registry->BotUnits, &unit);
                break;
            case UnitOwner::Null: break;
        }
    }

    // Stays false until the relay has accepted the match, and is final once the constructor
    // returns.
    bool ok = false;
    // Null when the match runs over a server that the caller supplies.
    std::shared_ptr<backend::InProcessRelay> relay;
    std::vector<Client> clients;
    RelayTap tap;
};

}  // namespace unitrep
