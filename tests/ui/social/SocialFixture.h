/*
 * Replaces the online calls by filling the function slots of OnlineHooks::Current() with lambdas
 * that write into a FakeSocial. Plain requests are logged as text, while requests that expect an
 * answer are queued together with their callback. A test puts the players it needs into
 * `accounts`, drives the screen, and then calls one of the Answer methods, which look the ids up
 * there and run the callbacks. SocialTest holds one such object per test, and its lifetime is also
 * the time for which the hooks are set.
 */
#pragma once
// The social screens against a stand-in for the online services: it records every friend
// request and holds the account requests until a test answers them, in any order.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "network/NetworkEventManager.h"
#include "tests/support/EngineTest.h"
#include "ui/hooks/OnlineHooks.h"

namespace socialtest {

using GameSparks::NetworkFramework::Managers::NetworkEventManager;

inline AccountInfo Player(const std::string& id, const std::string& name, int tag, bool online = true,
                          std::string avatar = "") {
    AccountInfo info;
    info.GameSparksId = id;
    info.DisplayName = name;
    info.Tag = tag;
    info.IsOnline = online;
    info.GoogleAvatarUrl = std::move(avatar);
    return info;
}

class FakeSocial {
public:
    // What the screens sent, as "FriendAdd(id, 1)" and the like, in order.
    std::vector<std::string> sent;
    // Kept as whole accounts and not in `sent`, so a test can check which target was passed.
    std::vector<AccountInfo> teamRequests;
    int shareShows = 0;
    // What the screens read as the cached table; empty until a test sets it or a screen stores
    // one. `stored` keeps each table written, this only the latest.
    std::optional<FriendsInfo> cached;
    std::vector<FriendsInfo> stored;
    // Account requests waiting for an answer, oldest first.
    std::vector<std::pair<std::string, OnlineHooksData::AccountAnswer>> accountRequests;
    std::vector<std::pair<std::vector<std::string>, OnlineHooksData::AccountsAnswer>> profileRequests;
    // The source for all answers, looked up by key, so it has to be filled before an Answer method
    // is called.
    std::map<std::string, AccountInfo> accounts;

    // The lambdas capture this, so the object must stay at its address for as long as the hooks
    // are set.
    FakeSocial() {
        OnlineHooks& h = OnlineHooks::Current();
        h.FriendAddByName = [this](const std::string& fullName) {
            // A name without a tag separator is refused by throwing, and nothing is logged, so a
            // test can tell a refused name from a sent one.
            if (fullName.find('#') == std::string::npos) throw std::invalid_argument("Wow, wow, wow, add more check");
            sent.push_back("FriendAddByName(" + fullName + ")");
        };
        h.FriendAdd = [this](const std::string& id, bool in) {
            // std::to_string turns the bool into 1 or 0, which is the form the tests compare with.
            sent.push_back("FriendAdd(" + id + ", " + std::to_string(in) + ")");
        };
        h.FriendRemove = [this](const std::string& id, bool in, bool block) {
            sent.push_back("FriendRemove(" + id + ", " + std::to_string(in) + ", " + std::to_string(block) + ")");
        };
        h.RemoveFromBlackList = [this](const std::string& id) { sent.push_back("RemoveFromBlackList(" + id + ")"); };
        h.AccountInfoGetRequest = [this](const std::string& id, OnlineHooksData::AccountAnswer onGet) {
            accountRequests.emplace_back(id, std::move(onGet));
        };
        h.LoadProfiles = [this](const std::vector<std::string>& ids, OnlineHooksData::AccountsAnswer onGet) {
            profileRequests.emplace_back(ids, std::move(onGet));
        };
        h.CachedFriendsTable = [this] { return cached; };
        h.StoreFriendsTable = [this](const FriendsInfo& table) {
            stored.push_back(table);
            cached = table;
        };
        h.CreateTeamRequest = [this](const AccountInfo& target) { teamRequests.push_back(target); };
        h.EventShareShow = [this] { ++shareShows; };
    }
    // Clears each slot the constructor filled; a lambda left behind would point to a destroyed
    // object.
    ~FakeSocial() {
        OnlineHooks& h = OnlineHooks::Current();
        h.FriendAddByName = nullptr;
        h.FriendAdd = nullptr;
        h.FriendRemove = nullptr;
        h.RemoveFromBlackList = nullptr;
        h.AccountInfoGetRequest = nullptr;
        h.LoadProfiles = nullptr;
        h.CachedFriendsTable = nullptr;
        h.StoreFriendsTable = nullptr;
        h.CreateTeamRequest = nullptr;
        h.EventShareShow = nullptr;
    }
    // A copy would leave the hooks pointing to the first object. Declaring these also keeps the
    // compiler from adding a move.
    FakeSocial(const FakeSocial&) = delete;
    FakeSocial& operator=(const FakeSocial&) = delete;

    // Answers the waiting account request for `id` (the oldest one) from `accounts`.
    void AnswerAccount(std::string id) {
        for (auto it = accountRequests.begin(); it != accountRequests.end(); ++it) {
            if (it->first != id) continue;
            // The callback is taken out and its entry erased before it runs, because it may ask
            // for another account and so change the vector under the iterator.
            auto answer = std::move(it->second);
            accountRequests.erase(it);
            // `id` is a copy on purpose: AnswerAllAccounts passes the string held in the entry
            // that was just erased.
            auto found = accounts.find(id);
            answer(found == accounts.end() ? std::nullopt : std::optional<AccountInfo>(found->second));
            return;
        }
        ADD_FAILURE() << "no account request for " << id;
    }
    // Also answers requests that the callbacks add on the way, so it ends only once they stop
    // asking.
    void AnswerAllAccounts() {
        while (!accountRequests.empty()) AnswerAccount(accountRequests.front().first);
    }
    // Answers every waiting profile request from `accounts`, in the order they were asked.
    void AnswerProfiles() {
        // The queue is emptied first, so requests made by the callbacks wait for the next call
        // instead of changing the list being walked.
        auto waiting = std::move(profileRequests);
        profileRequests.clear();
        for (auto& [ids, answer] : waiting) {
            std::vector<AccountInfo> infos;
            // Unknown ids are skipped, so the answer can be shorter than the request; a single
            // account request gets nullopt instead.
            for (const auto& id : ids)
                if (auto found = accounts.find(id); found != accounts.end()) infos.push_back(found->second);
            answer(infos);
        }
    }
};

// The member is built before this constructor's body runs, so the hooks are set before the event
// manager exists. It is also destroyed before the engine base, which therefore tears down with the
// hooks cleared.
class SocialTest : public EngineTest {
protected:
    SocialTest() {
        engine::GameObject* events = engine::GameObject::Create("NetworkEventManager");
        events->AddComponent<NetworkEventManager>();
        engine::Object::DontDestroyOnLoad(events);
    }
    // Screens listen to this manager, so a test plays the server by invoking its events.
    NetworkEventManager& Events() { return *NetworkEventManager::Instance(); }

    FakeSocial online;
};

}  // namespace socialtest
