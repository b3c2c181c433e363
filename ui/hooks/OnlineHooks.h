#pragma once
// What the menus and screens read from, and send through, the online services that sit above
// them: the cached account with its data-updated event, the skin request and the match
// search, event requests and the statistics they bring back. online/ fills these (bound to the
// providers' lives through Provide, or for the run with operator=); an empty service reads as "not there" and the
// screens fall back to showing nothing or sending nothing.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/service/BackendTypes.h"
#include "backend/service/DataObject.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "foundation/Service.h"
#include "network/AccountRecordTypes.h"

namespace OnlineHooksData {

// The lifetime statistics and what the screens show of the account record.
struct AccountSnapshot : StatisticsInfo {
    std::string DisplayName;
    int Tag = 0;
    int CurrentSkinIndex = 0;
};

// The account cache that outlives the scenes. Listeners subscribe with their own object as
// owner, so a destroyed screen is never called.
class IAccountData {
public:
    virtual ~IAccountData() = default;
    virtual AccountSnapshot Snapshot() const = 0;
    virtual engine::Event<>& OnDataUpdated() = 0;
    // Stores the skin the backend confirmed; ForceUpdate then tells every listener.
    virtual void SetCurrentSkinIndex(int skinIndex) = 0;
    virtual void ForceUpdate() = 0;
};

// The skin request's answer: the stored skin id, or failed when the answer carried errors
// (the id is then meaningless).
using SkinAnswer = std::function<void(int skinId, bool failed)>;
// A player's account, or nothing when the answer had none.
using AccountAnswer = std::function<void(const std::optional<AccountInfo>&)>;
// The accounts found, in the order asked.
using AccountsAnswer = std::function<void(const std::vector<AccountInfo>&)>;

}  // namespace OnlineHooksData

struct OnlineHooks {
    // The cached account of the backend hub.
    Extentions::Patterns::Service<OnlineHooksData::IAccountData*()> Account{"the account cache"};
    // "SkinSetRequest" {"skinId"}; the answer comes back through the callback.
    Extentions::Patterns::Service<void(int skinId, OnlineHooksData::SkinAnswer onAnswer)> SkinSetRequest{
        "the skin request"};
    // Starts or cancels the match search with a match short code.
    Extentions::Patterns::Service<void(const std::string& battleShortCode, bool isCancel)> FindMatch{
        "the match search"};

    // An event request through the backend hub's request wrapper, which logs an error answer
    // and calls back anyway; served while the hub exists.
    Extentions::Patterns::Service<void(const backend::EventRequest& request,
                                       std::function<void(const backend::Answer&)> onAnswer)>
        SendEventRequest{"the backend hub's event requests"};
    // Replaces the cached statistics record by one read from JSON, which raises the account
    // data's updated event.
    Extentions::Patterns::Service<void(const backend::DataObject& statistics)> StoreStatistics{"the statistics cache"};

    // The friend requests; none waits for its answer (the backend pushes the new friend table).
    // "name#tag" with a four-digit tag; throws std::invalid_argument("Wow, wow, wow, add more
    // check") and sends nothing for any other text.
    Extentions::Patterns::Service<void(const std::string& fullName)> FriendAddByName{"the friend request by name"};
    Extentions::Patterns::Service<void(const std::string& friendGsId, bool isInRequest)> FriendAdd{
        "the friend request"};
    Extentions::Patterns::Service<void(const std::string& friendGsId, bool isInRequest, bool blockUser)> FriendRemove{
        "the friend removal"};
    Extentions::Patterns::Service<void(const std::string& removeId)> RemoveFromBlackList{"the black-list removal"};
    // "AccountInfoGetRequest" for one player, "AccountsInfoGetRequest" for several.
    Extentions::Patterns::Service<void(const std::string& gameSparksId, OnlineHooksData::AccountAnswer onGet)>
        AccountInfoGetRequest{"the account request"};
    Extentions::Patterns::Service<void(const std::vector<std::string>& ids, OnlineHooksData::AccountsAnswer onGet)>
        LoadProfiles{"the accounts request"};
    // The friend table of the account cache (nothing before one arrived), and storing one there.
    Extentions::Patterns::Service<std::optional<FriendsInfo>()> CachedFriendsTable{"the cached friend table"};
    Extentions::Patterns::Service<void(const FriendsInfo& table)> StoreFriendsTable{"the friend table cache"};
    // A team invitation to a friend.
    Extentions::Patterns::Service<void(const AccountInfo& target)> CreateTeamRequest{"the team invitation"};
    // The analytics event of the share offer being shown.
    Extentions::Patterns::Service<void()> EventShareShow{"the share analytics"};
    // Runs a task on the backend hub's object, which stays active across scene loads.
    Extentions::Patterns::Service<engine::TaskHandle(engine::Task task)> StartOnHub{"the backend hub's tasks"};

    static OnlineHooks& Current() { return engine::Engine::Current().SingletonSlot<OnlineHooks>(); }

    // The account cache, or nullptr while nothing provides it.
    OnlineHooksData::IAccountData* AccountData() const { return Account.Available() ? Account() : nullptr; }
};
