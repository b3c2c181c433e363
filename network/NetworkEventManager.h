#pragma once
// The hub where the online layer and the replication framework announce what happened.
// Only multicast events; raisers test HasSubscribers() first. Lives across scene loads.
#include <memory>
#include <string>
#include <vector>

#include "backend/relay/RelayPacket.h"
#include "backend/service/BackendTypes.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "foundation/Singleton.h"
#include "network/NetworkPlayer.h"

namespace engine {
class GameObject;
}

// Account records and team invitations of the online services.
struct AccountInfo;
struct FriendsInfo;
struct TeamCreateRequest;
struct TeamCreateResponse;

namespace GameSparks::NetworkFramework::Managers {

class NetworkEventManager : public Utilities::Patterns::Singleton<NetworkEventManager> {
public:
    using NetworkPlayerPtr = std::shared_ptr<Data::NetworkPlayer>;

    engine::Event<> GsAvaliable;
    engine::Event<> GsNotAvaliable;
    engine::Event<const backend::AuthAnswer&> OnAuthenticated;
    engine::Event<const backend::AuthAnswer&> OnRegistered;
    engine::Event<> OnStartSearchMatch;
    engine::Event<> OnCancelSearchMatch;
    engine::Event<const backend::MatchFoundMessage&> OnMatchFound;
    engine::Event<const backend::MatchUpdatedMessage&> OnMatchInfoUpdated;
    engine::Event<const backend::MatchNotFoundMessage&> OnMatchNotFound;
    engine::Event<const backend::ScriptMessage&> OnHttpMessageRecived;
    engine::Event<const backend::SessionTerminatedMessage&> OnHttpServerDisconnect;
    engine::Event<bool> OnRuntimeConnected;
    engine::Event<int> OnRuntimeDisconnectByPing;
    engine::Event<> OnRuntimeDisconnect;
    engine::Event<int, const NetworkPlayerPtr&> OnRuntimePlayerConnected;
    engine::Event<int, const NetworkPlayerPtr&> OnRuntimePlayerDisconnected;
    engine::Event<const std::string&, engine::GameObject*> OnNetworkInstantiate;
    engine::Event<int, bool> OnNetworkDestroy;
    engine::Event<int> OnRootMigrate;
    engine::Event<> OnSetAsRootClient;
    engine::Event<const backend::RelayPacket&> OnGetRtServerMessage;  // declared hook; nothing raises it
    engine::Event<engine::Scene&> OnSceneLoaded;
    engine::Event<const FriendsInfo&> OnGetFriendsTableUpdate;
    engine::Event<const std::vector<TeamCreateRequest>&> OnTeamIncommingRequestsUpdated;
    engine::Event<const std::vector<TeamCreateRequest>&> OnTeamOutgoingRequestsUpdated;
    engine::Event<const TeamCreateResponse&> OnTeamCreated;
    engine::Event<const AccountInfo&> OnFriendLogIn;   // declared hook; nothing raises it
    engine::Event<const AccountInfo&> OnFriendLogOut;  // declared hook; nothing raises it
};

// Raises `event` when it has a subscriber, as every raiser of the hub does.
template <class EventT, class... Args>
void RaiseIfSubscribed(EventT& event, Args&&... args) {
    if (event.HasSubscribers()) event.Invoke(std::forward<Args>(args)...);
}

}  // namespace GameSparks::NetworkFramework::Managers
