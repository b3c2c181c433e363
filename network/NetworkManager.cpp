/*
 * Runs one relay session and keeps networked objects in step between its participants. Relay
 * messages enter through OnPacket, which offers the operation code first to the custom parsers,
 * then to the built-in operations, and last takes it as the instance id of a component. The
 * registry _networkBehaviours links those ids to components: scene loads refill it, instantiation
 * adds to it and DeleteBehaviour takes entries out. Awake has to run before ids are drawn, since
 * it fills the list of reserved numbers. Template paths and standing operations are static, so
 * they outlast a single manager.
 */
#include "network/NetworkManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "network/NetworkEventManager.h"
#include "network/Rpc.h"

namespace GameSparks::NetworkFramework::Managers {

using backend::RelayPacket;
using backend::RelayRecord;
using Data::NetworkPlayer;
using Enums::NetworkCommandTypes;
using Extention::RTDataExtensions;

namespace {
// A function-local static is built on first use, so content can register paths before a manager
// exists.
std::set<std::string>& NetworkTemplates() {
    static std::set<std::string> paths;
    return paths;
}
// Awake walks this list in the order of registration. When two entries share a code, the first one
// added to the parser makes the later one be skipped.
std::vector<std::shared_ptr<NetworkManager::SendOrReciveRTPacket>>& StandingOperations() {
    static std::vector<std::shared_ptr<NetworkManager::SendOrReciveRTPacket>> ops;
    return ops;
}
// Leaves room for the path, N, the position and the rotation within 128 slots.
constexpr int kMaxComponentsPerInstantiate = 120;

// Can be null, so callers test the pointer before they raise or subscribe.
NetworkEventManager* Events() { return NetworkEventManager::Instance(); }
}  // namespace

// _rtParser is declared last in the class, so the other members are already constructed when it is
// handed this pointer.
NetworkManager::NetworkManager() : _reciveMessages(true), _isDebug(true), _rtParser(this) {}

NetworkManager::~NetworkManager() = default;

void NetworkManager::Awake() {
    Singleton::Awake();
    for (int code : {NetworkCommandTypes::Instantiate, NetworkCommandTypes::Destroy, NetworkCommandTypes::Rpc,
                     NetworkCommandTypes::UserDisconnected}) {
        // An instance id doubles as the operation code of a component's packages. OnPacket handles
        // these four codes itself, so a component that had one of them as its id would never
        // receive a package.
        _ignoreInts.push_back(code);
        _intsReserverdBySystem.push_back(code);
    }
    // GetUniqueInstanceId draws no negative numbers, so this range matters for ids that arrive
    // from peers: ReceiveInstantiate refuses -1 or -10000 as reserved.
    for (int v = -10000; v <= -1; ++v) _ignoreInts.push_back(v);
    // A manager made after a return to the login scene starts with the standing operations.
    for (const auto& op : StandingOperations()) {
        if (_rtParser.Contains(op->OpCode)) continue;
        // The try sits inside the loop so that one operation that cannot be added is logged and
        // the rest still get their turn.
        try {
            _rtParser.AddParser(op);
        } catch (const std::exception& e) {
            engine::Log::Exception(e.what());
        }
    }
}

void NetworkManager::Start() {
    Rpc::SaveAssemblies(*this);
    // Passes the engine's scene event on to the hub, where this manager listens as well.
    engine::Engine::Current().sceneLoaded.Subscribe(*this, [](engine::Scene& scene) {
        if (auto* events = Events()) RaiseIfSubscribed(events->OnSceneLoaded, scene);
    });
    if (auto* events = Events())
        events->OnSceneLoaded.Subscribe(*this, [this](engine::Scene& scene) { RefillRegistry(scene); });
}

// Replaces the whole registry with the components placed in the loaded scene. Entries from before
// the load are dropped even when the new scene has nothing to offer.
void NetworkManager::RefillRegistry(engine::Scene& scene) {
    _networkBehaviours.clear();
    InstanceIdManager* ids = InstanceIdManager::Instance();
    // An InstanceIdManager that belongs to another scene counts as none; otherwise its components
    // would be registered for the wrong scene.
    if (!ids || ids->gameObject().scene() != &scene) {
        engine::Log::Info("NetworkManager: no InstanceIdManager in scene " + scene.name());
        return;
    }
    for (const auto& b : ids->NetworkBehaviours())
        if (b) _networkBehaviours.push_back(b);
}

// ---------------------------------------------------------------- session

void NetworkManager::ConnectToRuntimeServer(Data::NetworkSessionInfo info) {
    engine::Log::Info("GSM| Creating New RT Session Instance...");
    if (_networkStream) {
        // A second session replaces the first instead of leaving two clients connected.
        _networkStream->Client().Disconnect();
        engine::Object::Destroy(_networkStream.Get());
    }
    // The session info is stored first because the connection record below reads host, port and
    // token from it.
    _networkSessionInfo = std::move(info);
    // Peer ids belong to one session. Ids kept from the last match would shut out present players
    // when a new owner is chosen.
    _departedPeers.clear();
    auto* stream = gameObject().AddComponent<::GameSparks::NetworkFramework::NetworkStream>();
    _networkStream = stream;
    // The callbacks hold this handle instead of a raw pointer and test it on each call, so a relay
    // event that arrives after the manager is gone does nothing.
    engine::Ref<NetworkManager> self(this);
    backend::RelayCallbacks callbacks;
    callbacks.OnPeerConnected = [self](int peerId) {
        if (self) self->PlayerConnected(peerId);
    };
    callbacks.OnPeerDisconnected = [](int) {};  // only 803 from the relay server counts
    callbacks.OnReady = [self](bool ready) {
        if (self) self->RuntimeConnect(ready);
    };
    callbacks.OnPacket = [self](const RelayPacket& packet) {
        if (self) self->OnPacket(packet);
    };
    // The callbacks are in place before Connect, so no early relay event is missed.
    stream->Client().Configure(
        backend::RelayConnectionRecord{_networkSessionInfo.HostUrl(), _networkSessionInfo.PortId(),
                                       _networkSessionInfo.AccessToken()},
        std::move(callbacks));
    stream->Client().Connect();
}

void NetworkManager::RuntimeConnect(bool ready) {
    // While receiving is switched off, relay events are dropped, not queued; the other receive
    // handlers begin with the same test.
    if (!_reciveMessages) return;
    if (auto* events = Events()) RaiseIfSubscribed(events->OnRuntimeConnected, ready);
    if (_isDebug) engine::Log::Info(std::string("RuntimeConnect: ") + (ready ? "True" : "False"));
    const auto& me = _networkSessionInfo.Player();
    // Without a local player this client is not the owner. The flag is computed anew on each ready
    // callback, whether it reports true or false.
    SetIsMatchOwner(me && me->PeerId() == _networkSessionInfo.MatchOwnerPeerId());
}

void NetworkManager::PlayerConnected(int peerId) {
    if (!_reciveMessages) return;
    auto participant = _networkSessionInfo.GetPlayerByPeerId(peerId);
    // Peer 0 is the relay server; participants count from 1.
    if (!participant || peerId == 0) {
        engine::Log::Warning("PlayerConnected: unknown peer " + std::to_string(peerId) + " ignored");
        return;
    }
    // Set before the event, so that subscribers already see the player as online.
    participant->SetIsOnline(true);
    if (auto* events = Events()) RaiseIfSubscribed(events->OnRuntimePlayerConnected, peerId, participant);
    if (_isDebug) engine::Log::Info("PlayerConnected: " + participant->ToString());
}

// Also works without a stream: the loaded flag is reset and the disconnect event raised either
// way. The session info is kept.
void NetworkManager::Disconnect() {
    if (_networkStream) {
        _networkStream->Client().Disconnect();
        engine::Object::Destroy(_networkStream.Get());
    }
    AllPlayersIsLoaded = false;
    if (auto* events = Events()) RaiseIfSubscribed(events->OnRuntimeDisconnect);
}

bool NetworkManager::IsSessionParticipant(int peerId) {
    return peerId > 0 && _networkSessionInfo.GetPlayerByPeerId(peerId) != nullptr;
}

// Only writes a log line; the sending peer gets no answer.
void NetworkManager::Refuse(const RelayPacket& packet, const std::string& why) const {
    engine::Log::Warning("Network: dropped operation " + std::to_string(packet.OpCode()) + " from peer " +
                         std::to_string(packet.Sender()) + ": " + why);
}

// ---------------------------------------------------------------- dispatch

void NetworkManager::OnPacket(const RelayPacket& packet) {
    if (!_reciveMessages) return;
    // Publishes the sender through CurrentPacketSender for the length of this dispatch. The
    // destructor restores the former value on every way out, so a nested dispatch gives the outer
    // sender back, and the outermost one returns to -1.
    struct SenderScope {
        int& slot;
        int saved;
        SenderScope(int& s, int sender) : slot(s), saved(s) { slot = sender; }
        ~SenderScope() { slot = saved; }
    } senderScope(_currentPacketSender, packet.Sender());
    // Each message in its own try: a broken one never stops the ones after it.
    try {
        const int op = packet.OpCode();
        // Custom parsers come first, so a parser registered for a code takes precedence over the
        // built-in operation or component with the same number.
        if (_rtParser.Contains(op)) {
            const SendOrReciveRTPacket* parser = _rtParser.Find(op);
            if (parser && parser->OnlyFromServer && packet.Sender() != backend::RelayServerPeerId) {
                Refuse(packet, "server operation from a peer");
                return;
            }
            _rtParser.ExecuteParser(packet);
            return;
        }
        switch (op) {
            case NetworkCommandTypes::Instantiate:
                if (_isDebug) engine::Log::Info("<color=green>Network Instantiate!</color>");
                if (!packet.Data()) return Refuse(packet, "no record");
                ReceiveInstantiate(*packet.Data(), packet.Sender());
                return;
            case NetworkCommandTypes::Destroy:
                if (_isDebug) engine::Log::Info("<color=orange>Network Destroy!</color>");
                if (!packet.Data()) return Refuse(packet, "no record");
                ReceiveDestroy(*packet.Data(), packet.Sender());
                return;
            case NetworkCommandTypes::Rpc:
                if (_isDebug) engine::Log::Info("<color=yellow>Network Rpc!</color>");
                Rpc::ParseRpc(*this, packet);
                return;
            case NetworkCommandTypes::UserDisconnected: {
                // Accepting this from a peer would let one player declare another gone and so move
                // the match ownership.
                if (packet.Sender() != backend::RelayServerPeerId) return Refuse(packet, "803 from a peer");
                auto peer = packet.Data() ? packet.Data()->GetInt(1) : std::nullopt;
                if (peer)
                    PlayerDisconnected(*peer);
                else
                    engine::Log::Error("RootClientSetException: packet is broken!");
                return;
            }
            // A code that matched nothing above is read as an instance id.
            default: DispatchToComponent(packet); return;
        }
    } catch (const std::exception& e) {
        engine::Log::Exception(e.what());
    }
}

// The operation code is the id of the target component. The checks run from cheap to specific: the
// component exists, it accepts messages, there is a record, and the sender may write to it.
void NetworkManager::DispatchToComponent(const RelayPacket& packet) {
    const int op = packet.OpCode();
    NetworkBehaviour* target = GetBehaviour(op);
    if (!target) {
        engine::Log::Error("Object: " + std::to_string(op) + " missing!");
        return;
    }
    if (!target->ReciveNetworkMessage()) {
        engine::Log::Error("Object: " + std::to_string(op) + "disable message recive!");
        return;
    }
    if (!packet.Data()) return Refuse(packet, "no record");
    Data::NetworkPackage package(*packet.Data());
    const int index = package.PackageIndex();
    // The component itself decides, by sender and package index, before it sees any of the
    // content.
    if (!target->AcceptsPackageFrom(packet.Sender(), index)) return Refuse(packet, "sender does not own the component");
    target->OnNetworkPackage(package, index);
}

// ---------------------------------------------------------------- registry

int NetworkManager::GetUniqueInstanceId() {
    // Draws until a number is free. An id is unique only against this client's registry; receivers
    // check it again against their own.
    for (;;) {
        int id = engine::Random::Range(0, 1000000000);
        if (id == 0) continue;  // 0 means "no id"
        if (std::find(_ignoreInts.begin(), _ignoreInts.end(), id) != _ignoreInts.end()) continue;
        if (GetBehaviour(id)) continue;
        return id;
    }
}

void NetworkManager::SaveBehaviour(NetworkBehaviour* b) { _networkBehaviours.emplace_back(b); }

void NetworkManager::DeleteBehaviour(NetworkBehaviour* b) {
    if (!b) return;
    const int id = b->InstanceId();
    // The match is by instance id, not by pointer, and only the first hit is removed. Returning
    // right after erase also avoids using the invalidated iterator.
    for (auto it = _networkBehaviours.begin(); it != _networkBehaviours.end(); ++it) {
        // The component is in its destruction step: its handle still resolves.
        if (it->Get() && (*it)->InstanceId() == id) {
            _networkBehaviours.erase(it);
            return;
        }
    }
    engine::Log::Error("Object with id " + std::to_string(id) + " not found!");
}

// A linear search that skips handles whose component is gone, so a leftover entry is never
// returned.
NetworkBehaviour* NetworkManager::GetBehaviour(int instanceId) const {
    for (const auto& b : _networkBehaviours) {
        NetworkBehaviour* p = b.Get();
        if (p && p->InstanceId() == instanceId) return p;
    }
    return nullptr;
}

// The order of the result matters: ids are paired with components by position, so sender and
// receiver must get the same order from the same template.
std::vector<NetworkBehaviour*> NetworkManager::CollectNetworkBehaviours(engine::GameObject& root) const {
    return root.GetComponentsInChildren<NetworkBehaviour>(true);
}

// ---------------------------------------------------------------- templates

const engine::Template* NetworkManager::GetObjectFromCache(const std::string& path) {
    NetworkManager* mgr = Instance();
    if (!mgr) {
        engine::Log::Error("GetObjectFromCache don't work, NetworkManager is null.");
        // Without a manager there is no cache, and a bad path may come back as null. With one, a
        // bad path throws below.
        return engine::Resources::LoadTemplate(path);
    }
    auto it = mgr->_spawnCache.find(path);
    if (it != mgr->_spawnCache.end()) return it->second;
    const engine::Template* t = engine::Resources::LoadTemplate(path);
    if (!t) throw std::runtime_error("Path Incorrect!");
    mgr->_spawnCache[path] = t;
    return t;
}

void NetworkManager::PreloadObjects(const std::vector<std::string>& paths) {
    // Paths are handled in order, and the first one that fails to load throws. Those before it
    // stay cached, those after it are not tried.
    NetworkManager* mgr = Instance();
    if (!mgr) {
        engine::Log::Error("Cannot cache objects, NetworkManager is null.");
        return;
    }
    for (const auto& path : paths) {
        // A second match in one session preloads again: keep what is cached.
        if (mgr->_spawnCache.count(path)) continue;
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        if (!t) throw std::runtime_error("Path Incorrect!");
        mgr->_spawnCache[path] = t;
    }
}

void NetworkManager::RegisterNetworkTemplate(const std::string& path) { NetworkTemplates().insert(path); }

bool NetworkManager::IsNetworkTemplate(const std::string& path) { return NetworkTemplates().count(path) != 0; }

// ---------------------------------------------------------------- instantiate / destroy

engine::GameObject* NetworkManager::NetworkInstantiate(const std::string& path, const engine::Vector3& position,
                                                       const engine::Quaternion& rotation, bool invokeNetwork) {
    const engine::Template* source = GetObjectFromCache(path);
    engine::GameObject* copy = source ? engine::Instantiate(*source, position, rotation) : nullptr;
    if (!copy) {
        engine::Log::Error("Invalid Path: " + path + ", Object Not Found!");
        return nullptr;
    }
    NetworkManager* mgr = Instance();
    // Leaves a purely local copy, with no ids and no registry entries. ReceiveInstantiate relies
    // on this: it assigns the received ids itself and must not send the object out again.
    if (!invokeNetwork || !mgr || !mgr->_networkStream) return copy;

    auto behaviours = mgr->CollectNetworkBehaviours(*copy);
    const auto& me = mgr->_networkSessionInfo.Player();
    for (NetworkBehaviour* b : behaviours) {
        b->SetInstanceId(mgr->GetUniqueInstanceId());
        b->SetOwnerType(NetworkBehaviour::NetworkOwnerType::Mine);
        if (me) b->SetNetworkOwner(me);
        // Saved inside the loop so that the next draw sees this id as taken; otherwise two
        // components of one copy could share an id.
        mgr->SaveBehaviour(b);
    }
    backend::PooledRecord record = backend::RelayRecordPool::Shared().Take();
    // The slots after the ids shift with n. For n = 2: path in 1, count in 2, ids in 3 and 4, peer
    // in 5, position in 7, rotation in 8, while 6 stays unset. With 120 components the rotation
    // lands in slot 126. ReceiveInstantiate computes the same offsets, so change both together.
    const auto n = static_cast<std::uint32_t>(behaviours.size());
    record->SetString(1, path);
    record->SetInt(2, static_cast<int>(n));
    for (std::uint32_t i = 0; i < n; ++i) record->SetInt(3 + i, behaviours[i]->InstanceId());
    // ReceiveInstantiate does not read this slot; it takes the owner from the sender that the
    // relay reports.
    if (n >= 1) record->SetInt(n + 3, me ? me->PeerId() : mgr->_networkStream->Client().PeerId());
    RTDataExtensions::SetVector3(*record, n + 5, position);
    // The rotation travels as Euler angles, and the receiver turns them back into a quaternion.
    RTDataExtensions::SetVector3(*record, n + 6, rotation.eulerAngles());
    mgr->_networkStream->Client().Send(NetworkCommandTypes::Instantiate, backend::DeliveryIntent::Reliable, *record);
    return copy;
}

// Everything that can be checked from the record is checked before a copy is made, so a refused
// message leaves nothing in the scene. Only the component count has to wait for the copy.
void NetworkManager::ReceiveInstantiate(const RelayRecord& data, int sender) {
    auto owner = sender > 0 ? _networkSessionInfo.GetPlayerByPeerId(sender) : nullptr;
    if (!owner) {
        engine::Log::Warning("Network: dropped 800 from unknown peer " + std::to_string(sender));
        return;
    }
    auto path = data.GetString(1);
    if (!path) {
        engine::Log::Warning("Network: dropped 800 without a path");
        return;
    }
    // A path passes when it is registered as a network template or already in this manager's
    // cache.
    if (!IsNetworkTemplate(*path) && !_spawnCache.count(*path)) {
        engine::Log::Warning("Network: dropped 800 for a template that is not networked: " + *path);
        return;
    }
    // A missing count is read as 0, which suits an object without networked components.
    const int n = data.GetInt(2).value_or(0);
    if (n < 0 || n > kMaxComponentsPerInstantiate) {
        engine::Log::Warning("Network: dropped 800 with a bad component count");
        return;
    }
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        int id = data.GetInt(static_cast<std::uint32_t>(3 + i)).value_or(0);
        bool reserved = id == 0 || std::find(_ignoreInts.begin(), _ignoreInts.end(), id) != _ignoreInts.end();
        // Compares with the ids read so far as well as the registry. With ids 5001 and 5001 the
        // second is refused, although neither is registered yet.
        bool taken = std::find(ids.begin(), ids.end(), id) != ids.end() || GetBehaviour(id) != nullptr;
        if (reserved || taken) {
            engine::Log::Warning("Network: dropped 800 with a reserved or taken id " + std::to_string(id));
            return;
        }
        ids.push_back(id);
    }
    const auto un = static_cast<std::uint32_t>(n);
    engine::Vector3 position = RTDataExtensions::GetVector3(data, un + 5).value_or(engine::Vector3::zero);
    engine::Vector3 euler = RTDataExtensions::GetVector3(data, un + 6).value_or(engine::Vector3::zero);

    engine::GameObject* copy = NetworkInstantiate(*path, position, engine::Quaternion::Euler(euler), false);
    if (!copy) return;
    auto behaviours = CollectNetworkBehaviours(*copy);
    // A different count means that the local template does not match the sender's, so the ids
    // could not be paired with the right components.
    if (static_cast<int>(behaviours.size()) != n) {
        engine::Log::Error("<color=red>Counts of components on peer-to-peer objects not equals!</color>");
        // An unregistered copy would be a ghost no message can reach.
        engine::Object::Destroy(copy);
        return;
    }
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        behaviours[i]->SetInstanceId(ids[i]);
        behaviours[i]->SetNetworkOwner(owner);
        behaviours[i]->SetOwnerType(NetworkBehaviour::NetworkOwnerType::Remote);
        SaveBehaviour(behaviours[i]);
    }
    if (_isDebug) engine::Log::Info("<color=green>Object Spawn Success</color>");
    // Raised after registration, so subscribers can already look the components up by id.
    if (auto* events = Events()) RaiseIfSubscribed(events->OnNetworkInstantiate, *path, copy);
}

// A missing second slot counts as 0, which removes just the component and leaves its object.
void NetworkManager::ReceiveDestroy(const RelayRecord& data, int sender) {
    const int id = data.GetInt(1).value_or(0);
    const bool whole = data.GetInt(2).value_or(0) == 1;
    NetworkBehaviour* target = GetBehaviour(id);
    if (!target) {
        engine::Log::Warning("Network: dropped 801 for unknown object " + std::to_string(id));
        return;
    }
    const auto& owner = target->NetworkOwner();
    // An object without an owner cannot be destroyed by a message, and neither can one whose owner
    // is not the sender.
    if (!owner || owner->PeerId() != sender || sender == 0) {
        engine::Log::Warning("Network: dropped 801 for " + std::to_string(id) + " from peer " + std::to_string(sender) +
                             ", who does not own it");
        return;
    }
    // Raised before the destruction, while the id still leads to the component. The call after it
    // passes false so that the message is not echoed to the peers.
    if (auto* events = Events()) RaiseIfSubscribed(events->OnNetworkDestroy, id, whole);
    NetworkDestroy(id, whole, false);
}

void NetworkManager::NetworkDestroy(int instanceId, bool destroyWholeObject, bool invokeNetwork) {
    NetworkManager* mgr = Instance();
    if (!mgr) throw std::runtime_error("Network Manager is NULL, object not be destroyed.");
    NetworkBehaviour* target = mgr->GetBehaviour(instanceId);
    // An unknown id ends here without an error and before anything is sent, so a repeated call is
    // harmless once the entry has gone.
    if (!target) return;
    // The message goes out before the local destruction. The registry entry is not erased here;
    // that is the task of DeleteBehaviour.
    if (invokeNetwork && mgr->_networkStream) {
        backend::PooledRecord record = backend::RelayRecordPool::Shared().Take();
        record->SetInt(1, instanceId);
        record->SetInt(2, destroyWholeObject ? 1 : 0);
        mgr->_networkStream->Client().Send(NetworkCommandTypes::Destroy, backend::DeliveryIntent::Reliable, *record);
    }
    if (destroyWholeObject)
        engine::Object::Destroy(&target->gameObject());
    else
        engine::Object::Destroy(target);
}

// ---------------------------------------------------------------- 803 and the match owner

void NetworkManager::PlayerDisconnected(int peerId) {
    if (!_reciveMessages) return;
    auto participant = _networkSessionInfo.GetPlayerByPeerId(peerId);
    if (!participant || peerId == 0) {
        engine::Log::Warning("PlayerDisconnected: unknown peer " + std::to_string(peerId) + " ignored");
        return;
    }
    // Subscribers run before any state changes here: the player still counts as online and the
    // session still names the old match owner.
    if (auto* events = Events()) RaiseIfSubscribed(events->OnRuntimePlayerDisconnected, peerId, participant);
    // Must come before the choice of a new owner, which would otherwise find the leaving peer
    // among those present.
    _departedPeers.insert(peerId);
    if (peerId == _networkSessionInfo.MatchOwnerPeerId()) {
        // The next participant that is still in the match takes over; never a departed one.
        std::vector<int> present;
        for (const auto& p : _networkSessionInfo.PlayerList())
            if (!_departedPeers.count(p->PeerId())) present.push_back(p->PeerId());
        std::sort(present.begin(), present.end());
        // Used only when no participant is left to take over.
        int next = peerId + 1;
        if (!present.empty()) {
            // Takes the next higher id and wraps round to the lowest. If owner 2 leaves and 1, 3
            // and 4 remain, 3 takes over; if owner 4 leaves and 1 and 3 remain, it is 1. Clients
            // that hold the same list and departures reach the same result without exchanging a
            // message.
            auto it = std::upper_bound(present.begin(), present.end(), peerId);
            next = it != present.end() ? *it : present.front();
        }
        _networkSessionInfo.SetMatchOwnerPeerId(next);
        const auto& me = _networkSessionInfo.Player();
        if (me && me->PeerId() == next) {
            // Owner first, so that what takes over on the event finds this client in charge.
            SetIsMatchOwner(true);
            if (auto* events = Events()) RaiseIfSubscribed(events->OnSetAsRootClient);
        } else {
            // The other clients learn the new owner's peer id here; the new owner itself gets
            // OnSetAsRootClient instead.
            if (auto* events = Events()) RaiseIfSubscribed(events->OnRootMigrate, next);
        }
    }
    participant->SetIsOnline(false);
    if (_isDebug) engine::Log::Info("PlayerDisconnected: " + participant->ToString());
}

// ---------------------------------------------------------------- custom operations

void NetworkManager::AddStandingOperation(std::shared_ptr<SendOrReciveRTPacket> operation) {
    StandingOperations().push_back(operation);
    // Before an engine exists the operation just waits in the list until a manager's Awake picks
    // it up.
    if (!engine::Engine::HasCurrent()) return;
    if (NetworkManager* mgr = Instance())
        if (!mgr->_rtParser.Contains(operation->OpCode)) mgr->_rtParser.AddParser(operation);
}

// Looks at the standing list only, not at parsers that were added directly to a manager.
bool NetworkManager::HasStandingOperation(int opCode) {
    const auto& ops = StandingOperations();
    return std::any_of(ops.begin(), ops.end(), [opCode](const auto& op) { return op && op->OpCode == opCode; });
}

// Affects managers created later; parsers that the current one already holds stay in place.
void NetworkManager::ClearStandingOperations() { StandingOperations().clear(); }

// Returns false without a session; otherwise the result is that of the client's Send.
bool NetworkManager::SendRecord(int opCode, const RelayRecord& record, const std::vector<int>& targets) {
    if (!_networkStream) return false;
    return _networkStream->Client().Send(opCode, backend::DeliveryIntent::Reliable, record, targets);
}

}  // namespace GameSparks::NetworkFramework::Managers
