/*
 * Gives a networked component its identity and its way to the relay: packages go out under the
 * instance id, and the same id leads the manager back to the component on the receiving side. The
 * manager singleton is looked up when needed, so a component also works with no manager or
 * session, where sending does nothing and destroying is local. InstanceIdManager at the end
 * numbers the components placed in a scene.
 */
#include "network/NetworkBehaviour.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "network/NetworkManager.h"

using GameSparks::NetworkFramework::Managers::NetworkManager;

// Starts with a blank owner record, so NetworkOwner() is not null before an owner is set.
NetworkBehaviour::NetworkBehaviour() : _networkOwner(std::make_shared<NetworkPlayer>()) {}

void NetworkBehaviour::SetOwnerType(NetworkOwnerType type) {
    if (type != _ownerType) OnOwnerTypeChanged.Invoke(type);
    _ownerType = type;
}

void NetworkBehaviour::SetNetworkOwner(std::shared_ptr<NetworkPlayer> owner) {
    if (!(_networkOwner && _networkOwner->Equals(owner.get()))) OnNetworkOwnerChanged.Invoke(owner);
    // Stored even when equal, so that the component shares the new record object and sees later
    // changes to it.
    _networkOwner = std::move(owner);
}

NetworkManager* NetworkBehaviour::NetworkManager() const { return NetworkManager::Instance(); }

bool NetworkBehaviour::IsNetworkMatch() const {
    auto* mgr = NetworkManager::Instance();
    return mgr && mgr->NetworkStream() != nullptr;
}

void NetworkBehaviour::OnNetworkPackage(NetworkPackage&, int) {}

bool NetworkBehaviour::AcceptsPackageFrom(int senderPeerId, int) const {
    // Refused before the owner is compared, so an owner record with peer id 0 matches no sender.
    if (senderPeerId <= 0) return false;
    if (_ownerType == NetworkOwnerType::StaticInScene) {
        auto* mgr = NetworkManager::Instance();
        return mgr && mgr->IsSessionParticipant(senderPeerId);
    }
    return _networkOwner && _networkOwner->PeerId() == senderPeerId;
}

bool NetworkBehaviour::Equals(const NetworkBehaviour* other) const {
    return other && other->InstanceId() == InstanceId() && other->IsMine() == IsMine() &&
           other->NetworkOwner() == NetworkOwner();
}

void NetworkBehaviour::SendNetworkPackage(NetworkPackage& data) { SendNetworkPackage(data, {}); }

void NetworkBehaviour::SendNetworkPackage(NetworkPackage& data, const std::vector<int>& peerIds) {
    if (!_reciveNetworkMessage) return;
    auto* mgr = NetworkManager::Instance();
    if (!mgr || !mgr->NetworkStream()) return;
    // Tested after the session checks, so a component without an id may call this offline; in a
    // session it would send under operation code 0.
    if (_instanceId == 0) throw std::runtime_error(TypeName() + " InstanceId = 0");
    backend::PooledRecord record = data.TakeRecord();
    if (!record) return;  // a package is sent once
    mgr->NetworkStream()->Client().Send(_instanceId, data.DeliveryIntent(), *record, peerIds);
}

engine::GameObject* NetworkBehaviour::NetworkInstantiate(const std::string& resourcesPath,
                                                         const engine::Vector3& position,
                                                         const engine::Quaternion& rotation) {
    return NetworkManager::NetworkInstantiate(resourcesPath, position, rotation, true);
}

void NetworkBehaviour::NetworkDestroy(bool destroyWholeObject) {
    if (!NetworkManager::Instance()) {
        if (destroyWholeObject)
            engine::Object::Destroy(&gameObject());
        else
            engine::Object::Destroy(this);
        return;
    }
    NetworkManager::NetworkDestroy(InstanceId(), destroyWholeObject, true);
}

void NetworkBehaviour::OnDestroy() {
    auto* mgr = NetworkManager::Instance();
    // An emptied registry is passed over because DeleteBehaviour logs an error for an id it does
    // not find.
    if (!mgr || mgr->NetworkBehaviours().empty() || !mgr->NetworkStream()) return;
    mgr->DeleteBehaviour(this);
}

// ---------------------------------------------------------------- InstanceIdManager

void InstanceIdManager::FindAllInstancesInScene() {
    // Instance ids double as operation codes, so these codes are kept out of the draw.
    _ignoreInts = {800, 801, 802, 803};
    _networkBehaviours.clear();
    for (NetworkBehaviour* b : engine::FindObjectsOfType<NetworkBehaviour>(true)) {
        if (b->gameObject().scene() != gameObject().scene()) continue;
        // Each run draws new ids; listing the component right after lets the next draw see this id
        // as taken.
        b->SetInstanceId(GetUniqueInstanceId());
        b->SetOwnerType(NetworkBehaviour::NetworkOwnerType::StaticInScene);
        _networkBehaviours.emplace_back(b);
    }
}

int InstanceIdManager::GetUniqueInstanceId() {
    auto* mgr = NetworkManager::Instance();
    for (;;) {
        int id = engine::Random::Range(0, 1000000000);
        if (id == 0) continue;
        if (std::find(_ignoreInts.begin(), _ignoreInts.end(), id) != _ignoreInts.end()) continue;
        // A manager, when present, adds its own reserved values to the list above.
        if (mgr && std::find(mgr->IgnoreInts().begin(), mgr->IgnoreInts().end(), id) != mgr->IgnoreInts().end())
            continue;
        bool taken = false;
        for (const auto& b : _networkBehaviours)
            if (b && b->InstanceId() == id) taken = true;
        if (taken) continue;
        return id;
    }
}

void InstanceIdManager::CheckBehaviours() {
    if (_networkBehaviours.empty()) {
        engine::Log::Info("Behaviours count = 0");
        return;
    }
    int absent = 0;
    int missingId = 0;
    for (const auto& b : _networkBehaviours) {
        if (!b) {
            ++absent;
        } else if (b->InstanceId() == 0) {
            ++missingId;
            engine::Log::Info(b->gameObject().name());
        }
    }
    // One summary line is logged, and absent entries take precedence over missing ids.
    if (absent > 0)
        engine::Log::Info("InstanceIdManager: " + std::to_string(absent) + " objects is null!");
    else if (missingId > 0)
        engine::Log::Info("InstanceIdManager: NetworkIdMissing in " + std::to_string(missingId) + " objects!");
    else
        engine::Log::Info("InstanceIdManager: All Fine.");
}
