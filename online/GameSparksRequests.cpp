/*
 * Turns calls about friends, profiles, matchmaking and match results into event requests and sends
 * them through the hub. The methods share a shape: fill a request's fields, hand it to Send, then
 * log errors in the answer handler and pass the caller either the raw answer or a record read from
 * its script data. No state is kept here, so whatever a handler needs is captured by value and
 * outlives the call. The player's own friend table also goes to the event hub, so listeners hear
 * of it without having asked.
 */
#include "online/GameSparksRequests.h"

#include <charconv>
#include <stdexcept>

#include "engine/core/Log.h"
#include "network/NetworkEventManager.h"
#include "online/GameSparksManager.h"
#include "ui/endgame/EndScreens.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::RaiseIfSubscribed;

namespace {

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Info level, for requests whose errors are logged as ordinary news; an answer without errors
// leaves no line.
void LogErrors(const backend::Answer& answer) {
    if (answer.HasErrors()) engine::Log::Info(answer.Errors().JsonText());
}

// The same test at error level, used for setting the display name, setting the skin and posting
// match data.
void LogErrorsAsErrors(const backend::Answer& answer) {
    if (answer.HasErrors()) engine::Log::Error(answer.Errors().JsonText());
}

}  // namespace

// Splits text such as "Ann#0042" into the name "Ann" and the tag 42; the leading zeros are lost
// because the tag travels as an integer. The caller gets no callback: the outcome is only logged.
void GameSparksFriends::FriendAddByName(GameSparksManager& hub, const std::string& fullName) {
    const std::size_t first = fullName.find('#');
    const std::size_t last = fullName.rfind('#');
    const std::string name = fullName.substr(0, first);
    const std::string tagText = last == std::string::npos ? fullName : fullName.substr(last + 1);
    int tag = 0;
    // The tag must be exactly four characters, so "Ann#42" is refused, and so is "#0042" for its
    // empty name.
    bool ok = !name.empty() && tagText.size() == 4;
    if (ok) {
        // Digits only: a sign or a space is no tag.
        for (char c : tagText) ok = ok && c >= '0' && c <= '9';
        // from_chars stops at the first character it can't use and still reports success, so
        // "12ab" would give 12; the digit check before it makes the whole text count. Four digits
        // keep the tag within 0 to 9999, so it can't overflow an int.
        ok = ok && std::from_chars(tagText.data(), tagText.data() + tagText.size(), tag).ec == std::errc();
    }
    // Thrown before a request is built, so bad input sends nothing and the caller has to be ready
    // to catch it.
    if (!ok) throw std::invalid_argument("Wow, wow, wow, add more check");
    backend::EventRequest request = GameSparksManager::CreateRequest("FriendAddByName");
    request.SetString("name", name).SetInt("tag", tag);
    hub.Send(request, [](const backend::Answer& answer) {
        engine::Log::Info(answer.Errors().JsonText());
        engine::Log::Info(answer.JsonText());
    });
}

void GameSparksFriends::FriendRemove(GameSparksManager& hub, const std::string& friendGsId, bool isInRequest,
                                     bool blockUser, AnswerCallback onGet) {
    if (hub.IsDebug)
        engine::Log::Info("FriendRemove(friendGsId: " + friendGsId + ", isInRequest: " + TrueFalse(isInRequest) +
                          ", blockUser: " + TrueFalse(blockUser) + ", onGet: action)");
    backend::EventRequest request = GameSparksManager::CreateRequest("FriendRemove");
    // Both flags are sent as the integers 1 and 0, not as booleans.
    request.SetString("friendGameSparksId", friendGsId)
        .SetInt("isInRequest", isInRequest ? 1 : 0)
        .SetInt("blockUser", blockUser ? 1 : 0);
    hub.Send(request, [onGet](const backend::Answer& answer) {
        LogErrors(answer);
        if (onGet) onGet(answer);
    });
}

// A blocked user can trigger both callbacks: isBlockedAction first, then onGet, which gets the
// answer whatever the outcome.
void GameSparksFriends::FriendAdd(GameSparksManager& hub, const std::string& friendGsId, bool isInRequest,
                                  AnswerCallback onGet, std::function<void(const std::string&)> isBlockedAction) {
    if (hub.IsDebug)
        engine::Log::Info("FriendAdd(friendGsId: " + friendGsId + ", isInRequest: " + TrueFalse(isInRequest) +
                          ", onGet: action, isBlockedAction: action)");
    backend::EventRequest request = GameSparksManager::CreateRequest("FriendAdd");
    request.SetString("friendGameSparksId", friendGsId).SetInt("isInRequest", isInRequest ? 1 : 0);
    hub.Send(request, [isInRequest, onGet, isBlockedAction](const backend::Answer& answer) {
        // Only a call with isInRequest false reports the block this way; otherwise the error
        // reaches the caller through onGet alone. The action gets the text stored under the error
        // key, or an empty string if there is none to read.
        if (!isInRequest && answer.HasErrors() && answer.Errors().Contains("UserIsBlockedException") && isBlockedAction)
            isBlockedAction(answer.Errors().GetString("UserIsBlockedException").value_or(""));
        LogErrors(answer);
        if (onGet) onGet(answer);
    });
}

void GameSparksFriends::FriendsInfoGetRequest(GameSparksManager& hub, const std::string& gameSparksId,
                                              std::function<void(const std::optional<FriendsInfo>&)> onGet) {
    backend::EventRequest request = GameSparksManager::CreateRequest("FriendsInfoGetRequest");
    request.SetString("gameSparksId", gameSparksId);
    // Settled before sending, so the handler needs no reference to the hub and a later change of
    // the hub's id can't alter the result. The empty test matters while the hub has no id yet: two
    // empty ids would otherwise match and count as the player's own.
    const bool own = !gameSparksId.empty() && gameSparksId == hub.GameSparksId();
    hub.Send(request, [own, onGet](const backend::Answer& answer) {
        LogErrors(answer);
        std::optional<FriendsInfo> table = ReadRecord<FriendsInfo>(answer.ScriptData(), "friendsInfo");
        // Another player's table must not reach these listeners, as the event carries the local
        // player's friends. They hear it before the caller's own callback runs.
        if (own && table) {
            if (auto* events = NetworkEventManager::Instance())
                RaiseIfSubscribed(events->OnGetFriendsTableUpdate, *table);
        }
        // The callback runs even when no table could be read, with an empty optional, so callers
        // must test it before use.
        if (onGet) onGet(table);
    });
}

void GameSparksFriends::RemoveFromBlackList(GameSparksManager& hub, const std::string& removeId, AnswerCallback onGet) {
    backend::EventRequest request = GameSparksManager::CreateRequest("RemoveFromBlackList");
    request.SetString("friendGameSparksId", removeId);
    hub.Send(request, [onGet](const backend::Answer& answer) {
        LogErrors(answer);
        if (onGet) onGet(answer);
    });
}

void GameSparksProfiles::DisplayNameSetRequest(GameSparksManager& hub, const std::string& displayName,
                                               AnswerCallback onGet) {
    backend::EventRequest request = GameSparksManager::CreateRequest("DisplayNameSetRequest");
    request.SetString("displayName", displayName);
    hub.Send(request, [onGet](const backend::Answer& answer) {
        LogErrorsAsErrors(answer);
        if (onGet) onGet(answer);
    });
}

void GameSparksProfiles::AccountInfoGetRequest(GameSparksManager& hub, const std::string& gameSparksId,
                                               std::function<void(const std::optional<AccountInfo>&)> onGet) {
    backend::EventRequest request = GameSparksManager::CreateRequest("AccountInfoGetRequest");
    request.SetString("gameSparksId", gameSparksId);
    hub.Send(request, [onGet](const backend::Answer& answer) {
        LogErrors(answer);
        // The caller gets only the record, not the errors; a missing one arrives as an empty
        // optional.
        if (onGet) onGet(ReadRecord<AccountInfo>(answer.ScriptData(), "accountInfo"));
    });
}

void GameSparksProfiles::LoadProfiles(GameSparksManager& hub, const std::vector<std::string>& ids,
                                      std::function<void(const std::vector<AccountInfo>&)> onGet) {
    // With nothing to ask for, the callback runs at once, inside this call, and no request is
    // sent. Callers must therefore be ready for it before LoadProfiles returns.
    if (ids.empty()) {
        if (onGet) onGet({});
        return;
    }
    backend::EventRequest request = GameSparksManager::CreateRequest("AccountsInfoGetRequest");
    request.SetStringList("gameSparksIds", ids);
    hub.Send(request, [onGet](const backend::Answer& answer) {
        LogErrors(answer);
        std::vector<AccountInfo> accounts;
        // A missing list counts as an empty one, so the callback still runs, with no accounts.
        for (const backend::DataObject& entry :
             answer.ScriptData().GetObjectList("accountsInfo").value_or(std::vector<backend::DataObject>{})) {
            // Entries whose "data" can't be read are skipped, so the result may be shorter than
            // ids: asking for three with one unreadable gives two. Don't pair the results with ids
            // by position.
            if (auto account = ReadRecord<AccountInfo>(entry, "data")) accounts.push_back(std::move(*account));
        }
        if (onGet) onGet(accounts);
    });
}

void GameSparksProfiles::StatisticsInfoGetRequest(GameSparksManager& hub, const std::string& gameSparksId,
                                                  std::function<void(const std::optional<StatisticsInfo>&)> onGet) {
    backend::EventRequest request = GameSparksManager::CreateRequest("StatisticsInfoGetRequest");
    request.SetString("gameSparksId", gameSparksId);
    hub.Send(request, [onGet](const backend::Answer& answer) {
        LogErrors(answer);
        if (onGet) onGet(ReadRecord<StatisticsInfo>(answer.ScriptData(), "statisticsInfo"));
    });
}

void GameSparksProfiles::SkinSetRequest(GameSparksManager& hub, int skinId,
                                        std::function<void(int skinId, bool failed)> onSkinApply) {
    backend::EventRequest request = GameSparksManager::CreateRequest("SkinSetRequest");
    request.SetInt("skinId", skinId);
    hub.Send(request, [onSkinApply](const backend::Answer& answer) {
        LogErrorsAsErrors(answer);
        // The id passed on is the one in the answer, not the one asked for, and becomes 0 when the
        // answer carries none. The second argument says whether the answer has errors.
        if (onSkinApply) onSkinApply(answer.ScriptData().GetInt("skinId").value_or(0), answer.HasErrors());
    });
}

void GameSparksMatchmaking::TeamMatchFind(GameSparksManager& hub, const std::vector<std::string>& partyMembers,
                                          const std::string& matchShortCode, const std::string& matchGroupCode,
                                          int skill, AnswerCallback onGet) {
    backend::EventRequest request = GameSparksManager::CreateRequest("TeamMatch");
    request.SetStringList("partyMembers", partyMembers)
        .SetString("matchShortCode", matchShortCode)
        .SetString("matchGroupCode", matchGroupCode)
        .SetInt("skill", skill);
    hub.Send(request, [onGet](const backend::Answer& answer) {
        LogErrors(answer);
        if (onGet) onGet(answer);
    });
}

void GameSparksMatchmaking::TeamMatchFind(GameSparksManager& hub, const std::string& matchShortCode,
                                          const std::string& matchGroupCode, int skill, AnswerCallback onGet) {
    // A search without a party still sends the partyMembers field, as an empty list.
    TeamMatchFind(hub, {}, matchShortCode, matchGroupCode, skill, std::move(onGet));
}

void GameSparksMatchmaking::MatchPostDataRequest(GameSparksManager& hub, int kills, int usersLeft, int lootPickUps,
                                                 int gunPickUps, int vehiclePickUps, bool isWinner,
                                                 AnswerCallback onGet) {
    // The request is built by AfterMatch; this wrapper adds only the sending, the error log and
    // the callback.
    hub.Send(AfterMatch::MatchPostDataRequest(kills, usersLeft, lootPickUps, gunPickUps, vehiclePickUps, isWinner),
             [onGet](const backend::Answer& answer) {
                 LogErrorsAsErrors(answer);
                 if (onGet) onGet(answer);
             });
}
