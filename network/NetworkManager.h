#pragma once
// The hub of the replication framework: the relay session of a found match, the registry of
// networked components by instance id, custom relay operations, network instantiate and
// destroy, unique ids, and the match owner with its hand-over.
//
// Every message is checked against the sender the relay stamped on it: a component's package
// only from its owner (scene-placed components: from any participant), 801 only from the
// owner of the object, 803 and the server operations only from peer 0, and 800 only for a
// registered network template with fresh ids.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/relay/RelayPacket.h"
#include "engine/core/Resources.h"
#include "foundation/Singleton.h"
#include "network/NetworkBehaviour.h"
#include "network/NetworkPlayer.h"
#include "network/NetworkStream.h"
#include "network/RTPacketParser.h"

namespace GameSparks::NetworkFramework::Managers {

class NetworkManager : public Utilities::Patterns::Singleton<NetworkManager> {
public:
    using NetworkPlayer = Data::NetworkPlayer;
    using SendOrReciveRTPacket = Parser::RTParserCore::SendOrReciveRTPacket;
    using RTPacketParserUtility = Parser::RTParserCore::RTPacketParserUtility;

    NetworkManager();
    ~NetworkManager() override;

    // Session.
    void ConnectToRuntimeServer(Data::NetworkSessionInfo info);
    void RuntimeConnect(bool ready);
    void PlayerConnected(int peerId);
    void OnPacket(const backend::RelayPacket& packet);
    void PlayerDisconnected(int peerId);
    void Disconnect();

    ::GameSparks::NetworkFramework::NetworkStream* NetworkStream() const { return _networkStream.Get(); }
    Data::NetworkSessionInfo& NetworkSessionInfo() { return _networkSessionInfo; }
    std::vector<engine::Ref<::NetworkBehaviour>>& NetworkBehaviours() { return _networkBehaviours; }
    bool ReciveMessages() const { return _reciveMessages; }
    void SetReciveMessages(bool v) { _reciveMessages = v; }
    bool IsMatchOwner() const { return _isMatchOwner; }
    void SetIsMatchOwner(bool v) { _isMatchOwner = v; }
    bool IsDebug() const { return _isDebug; }
    void SetIsDebug(bool v) { _isDebug = v; }
    const std::vector<int>& IgnoreInts() const { return _ignoreInts; }
    std::vector<int>& IgnoreIntsMutable() { return _ignoreInts; }
    const std::vector<int>& IntsReserverdBySystem() const { return _intsReserverdBySystem; }
    RTPacketParserUtility& RtParser() { return _rtParser; }
    int RealPlayersCount() const { return static_cast<int>(_networkSessionInfo.PlayerList().size()); }
    bool AllPlayersIsLoaded = false;

    // Registry.
    int GetUniqueInstanceId();
    void SaveBehaviour(NetworkBehaviour* b);
    void DeleteBehaviour(NetworkBehaviour* b);
    NetworkBehaviour* GetBehaviour(int instanceId) const;
    template <class T>
    T* GetBehaviour(int instanceId) const {
        NetworkBehaviour* b = GetBehaviour(instanceId);
        if (!b) return nullptr;
        T* t = dynamic_cast<T*>(b);
        if (!t) throw std::bad_cast();
        return t;
    }

    // Templates.
    static const engine::Template* GetObjectFromCache(const std::string& path);
    static void PreloadObjects(const std::vector<std::string>& paths);
    // Paths that a received 800 may name; content registers its unit and loot templates.
    static void RegisterNetworkTemplate(const std::string& path);
    static bool IsNetworkTemplate(const std::string& path);

    static engine::GameObject* NetworkInstantiate(const std::string& resourcesPath, const engine::Vector3& position,
                                                  const engine::Quaternion& rotation, bool invokeNetwork);
    static void NetworkDestroy(int instanceId, bool destroyWholeObject, bool invokeNetwork);

    // Custom operations that every replication manager gets, including ones created after a
    // return to the login scene. Registers with the current manager at once.
    static void AddStandingOperation(std::shared_ptr<SendOrReciveRTPacket> operation);
    static bool HasStandingOperation(int opCode);
    static void ClearStandingOperations();

    // Sends a record with an operation code through the session (no-op without one).
    bool SendRecord(int opCode, const backend::RelayRecord& record, const std::vector<int>& targets = {});

    // A participant of the current session (peer ids from 1).
    bool IsSessionParticipant(int peerId);
    // The relay peer that sent the message being dispatched (valid inside OnNetworkPackage and
    // the other receive handlers), -1 outside a dispatch.
    int CurrentPacketSender() const { return _currentPacketSender; }

protected:
    void Awake() override;
    void Start() override;

private:
    void RefillRegistry(engine::Scene& scene);
    void ReceiveInstantiate(const backend::RelayRecord& data, int sender);
    void ReceiveDestroy(const backend::RelayRecord& data, int sender);
    void DispatchToComponent(const backend::RelayPacket& packet);
    void Refuse(const backend::RelayPacket& packet, const std::string& why) const;
    std::vector<NetworkBehaviour*> CollectNetworkBehaviours(engine::GameObject& root) const;

    engine::Ref<::GameSparks::NetworkFramework::NetworkStream> _networkStream;
    std::vector<engine::Ref<::NetworkBehaviour>> _networkBehaviours;
    Data::NetworkSessionInfo _networkSessionInfo;
    bool _reciveMessages = true;
    bool _isMatchOwner = false;
    bool _isDebug = true;
    std::map<std::string, const engine::Template*> _spawnCache;
    std::vector<int> _ignoreInts;
    std::vector<int> _intsReserverdBySystem;
    std::set<int> _departedPeers;
    int _currentPacketSender = -1;
    RTPacketParserUtility _rtParser;
};

}  // namespace GameSparks::NetworkFramework::Managers
