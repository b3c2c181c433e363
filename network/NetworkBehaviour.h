#pragma once
// Base of every networked component: its replication id (also the relay operation code of
// every package it sends), who owns it, and sending its packages.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"
#include "network/NetworkPackage.h"
#include "network/NetworkPlayer.h"

namespace GameSparks::NetworkFramework::Managers {
class NetworkManager;
}
namespace engine {
class GameObject;
}

class NetworkBehaviour : public engine::Component {
public:
    using NetworkPlayer = GameSparks::NetworkFramework::Data::NetworkPlayer;
    using NetworkPackage = GameSparks::NetworkFramework::Data::NetworkPackage;

    enum class NetworkOwnerType : int { Mine = 0, Remote = 1, StaticInScene = 2, Server = 3 };

    NetworkBehaviour();

    int InstanceId() const { return _instanceId; }
    void SetInstanceId(int id) { _instanceId = id; }
    NetworkOwnerType OwnerType() const { return _ownerType; }
    // Raises OnOwnerTypeChanged before storing, only when the value changes.
    void SetOwnerType(NetworkOwnerType type);
    const std::shared_ptr<NetworkPlayer>& NetworkOwner() const { return _networkOwner; }
    // Raises OnNetworkOwnerChanged before storing, only when the owner is not an equal record.
    void SetNetworkOwner(std::shared_ptr<NetworkPlayer> owner);
    bool ReciveNetworkMessage() const { return _reciveNetworkMessage; }
    void SetReciveNetworkMessage(bool v) { _reciveNetworkMessage = v; }

    bool IsMine() const { return _ownerType == NetworkOwnerType::Mine; }
    // A relay session is set up (the manager and its relay client are both present).
    bool IsNetworkMatch() const;
    GameSparks::NetworkFramework::Managers::NetworkManager* NetworkManager() const;

    engine::Event<const std::shared_ptr<NetworkPlayer>&> OnNetworkOwnerChanged;
    engine::Event<NetworkOwnerType> OnOwnerTypeChanged;

    // Called by the manager for each package addressed to this component's id; `index` is the
    // package's kind and its cursor stands at the first payload slot.
    virtual void OnNetworkPackage(NetworkPackage& package, int index);

    // Whether a package from relay peer `senderPeerId` may act on this component. By default
    // only its owner may; scene-placed components accept any participant of the session.
    // Components that another peer acts on by design (pickups, vehicles) widen it.
    virtual bool AcceptsPackageFrom(int senderPeerId, int packageIndex) const;

    virtual bool Equals(const NetworkBehaviour* other) const;

protected:
    void SendNetworkPackage(NetworkPackage& data);
    void SendNetworkPackage(NetworkPackage& data, const std::vector<int>& peerIds);
    engine::GameObject* NetworkInstantiate(const std::string& resourcesPath, const engine::Vector3& position,
                                           const engine::Quaternion& rotation);
    void NetworkDestroy(bool destroyWholeObject);

    // Removes this component from the manager's registry during a network match.
    void OnDestroy() override;

private:
    int _instanceId = 0;
    std::shared_ptr<NetworkPlayer> _networkOwner;
    NetworkOwnerType _ownerType = NetworkOwnerType::Mine;
    bool _reciveNetworkMessage = true;
};

namespace GameSparks::Network::Core {

// A networked component that is also a scene singleton; its accessor searches the scene
// when nothing live is recorded.
template <class T>
class SingletonNetworkBehaviour : public NetworkBehaviour {
public:
    static T* Instance() { return Extentions::Patterns::SceneSingletonRecord<T>::Searched(); }

protected:
    void Awake() override { Extentions::Patterns::SceneSingletonRecord<T>::Record(); }
};

}  // namespace GameSparks::Network::Core

// Editor-side list of the scene-placed networked components with their fixed ids; the
// manager registers its live entries at each scene load.
class InstanceIdManager : public Utilities::Patterns::Singleton<InstanceIdManager> {
public:
    const std::vector<engine::Ref<NetworkBehaviour>>& NetworkBehaviours() const { return _networkBehaviours; }
    // Editor commands.
    void FindAllInstancesInScene();
    void CheckBehaviours();

private:
    int GetUniqueInstanceId();
    std::vector<engine::Ref<NetworkBehaviour>> _networkBehaviours;
    std::vector<int> _ignoreInts;
};
