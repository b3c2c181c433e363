// Event handlers between players: friend requests and black lists, parties, player data.
#include <algorithm>

#include "backend/service/GameServiceImpl.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

// Bounds the list in the request, which need not name the caller. TeamMatch later holds the whole
// party to the match's own MaxPlayers.
constexpr std::size_t kMaxPartyMembers = 16;
// Serves as the error's key, where the other refusals in RequestFriend use the attribute's name.
constexpr char kBlockedError[] = "UserIsBlockedException";

}  // namespace

using detail::EventCall;
using detail::kFriendTableUpdate;
using detail::kMaxCodeBytes;
using detail::kMaxDisplayNameChars;
using detail::kMaxIdBytes;

// A friend request to `target`, or the acceptance of theirs when they asked first.
void GameService::Impl::RequestFriend(EventCall& call, const AccountRecord& target) {
    const auto& me = call.Caller.Id;
    // The checks run from the most specific refusal down, and the store changes only in the last
    // branch, so a refused request leaves no trace.
    if (target.Id == me) {
        call.Error("friendGameSparksId", "cannot befriend yourself");
    } else if (Store.IsBlocked(target.Id, me)) {
        call.Error(kBlockedError, "This player does not accept your friend requests.");
    } else if (Store.IsBlocked(me, target.Id)) {
        call.Error("friendGameSparksId", "player is on your black list");
    } else if (Store.AreFriends(me, target.Id)) {
        call.Error("friendGameSparksId", "already friends");
    } else {
        // The arguments are sender, then receiver. If A has asked B and B now asks A, the stored
        // request from A is found and the two become friends instead of holding crossed requests.
        if (Store.HasRequest(target.Id, me)) {
            Store.AddFriendship(me, target.Id);
        } else {
            Store.AddRequest(me, target.Id);
        }
        // Both tables changed, so both players are told; for an offline player the push does
        // nothing.
        PushFriendTable(me);
        PushFriendTable(target.Id);
    }
}

// An empty result means the error is already recorded in the call, so callers simply return.
std::optional<AccountRecord> GameService::Impl::OtherPlayer(EventCall& call, const std::string& key) {
    auto id = call.Text(key, kMaxIdBytes);
    if (!id) {
        return std::nullopt;
    }
    auto account = Store.FindById(*id);
    if (!account) {
        call.Error(key, "unknown player");
    }
    return account;
}

void GameService::Impl::FriendAddByName(EventCall& call) {
    // The limit is in bytes while the name's is in characters: UTF-8 takes up to 4 bytes each, so
    // 32 characters need 128. Name and tag are both read before either is tested, so one answer
    // can report both errors.
    auto name = call.Text("name", kMaxDisplayNameChars * 4);
    auto tag = call.Int("tag");
    if (!name || !tag) {
        return;
    }
    auto target = Store.FindByDisplayName(*name, *tag);
    if (!target) {
        call.Error("name", "no player with this name and tag");
        return;
    }
    RequestFriend(call, *target);
}

void GameService::Impl::FriendAdd(EventCall& call) {
    auto isInRequest = call.Flag("isInRequest");
    auto target = OtherPlayer(call, "friendGameSparksId");
    if (!isInRequest || !target) {
        return;
    }
    // False asks for a new friendship; true accepts a request that the other player has already
    // sent.
    if (!*isInRequest) {
        RequestFriend(call, *target);
        return;
    }
    // Without this check a caller could claim a request that was never made and become a friend
    // without the other's consent.
    if (!Store.HasRequest(target->Id, call.Caller.Id)) {
        call.Error("friendGameSparksId", "no request from this player");
        return;
    }
    Store.AddFriendship(call.Caller.Id, target->Id);
    PushFriendTable(call.Caller.Id);
    PushFriendTable(target->Id);
}

void GameService::Impl::FriendRemove(EventCall& call) {
    auto isInRequest = call.Flag("isInRequest");
    auto block = call.Flag("blockUser");
    auto target = OtherPlayer(call, "friendGameSparksId");
    if (!isInRequest || !block || !target) {
        return;
    }
    if (target->Id == call.Caller.Id) {
        call.Error("friendGameSparksId", "cannot remove yourself");
        return;
    }
    // True turns down the request the other player sent. False ends the friendship and also
    // withdraws the caller's own pending request.
    if (*isInRequest) {
        Store.RemoveRequest(target->Id, call.Caller.Id);
    } else {
        Store.RemoveFriendship(call.Caller.Id, target->Id);
        Store.RemoveRequest(call.Caller.Id, target->Id);
    }
    if (*block) {
        Store.Block(call.Caller.Id, target->Id);
    }
    PushFriendTable(call.Caller.Id);
    PushFriendTable(target->Id);
}

void GameService::Impl::RemoveFromBlackList(EventCall& call) {
    if (auto target = OtherPlayer(call, "friendGameSparksId")) {
        Store.Unblock(call.Caller.Id, target->Id);
        // Only the caller's black list changed, so the other player gets no push.
        PushFriendTable(call.Caller.Id);
    }
}

void GameService::Impl::TeamMatch(EventCall& call) {
    auto members = call.TextList("partyMembers", kMaxPartyMembers);
    auto shortCode = call.Text("matchShortCode", kMaxCodeBytes);
    auto groupCode = call.OptionalText("matchGroupCode", kMaxCodeBytes);
    auto skill = call.Int("skill");
    if (!members || !shortCode || !groupCode || !skill) {
        return;
    }
    const auto* rule = Matches.FindRule(*shortCode);
    if (rule == nullptr) {
        call.Error("matchShortCode", "unknown match");
        return;
    }
    // The caller is the first member, so a list that names the caller again is skipped as a
    // duplicate before the friend check. From caller A, the list B, empty, B, A gives the party A,
    // B.
    std::vector<std::string> party = {call.Caller.Id};
    for (const auto& member : *members) {
        if (member.empty() || std::find(party.begin(), party.end(), member) != party.end()) {
            continue;
        }
        if (!Store.AreFriends(call.Caller.Id, member) || !IsOnline(member)) {
            call.Error("partyMembers", "every member must be an online friend");
            return;
        }
        party.push_back(member);
    }
    // The party size includes the caller: with MaxPlayers 4, three friends pass and four are
    // refused.
    if (static_cast<int>(party.size()) > rule->MaxPlayers) {
        call.Error("partyMembers", "party larger than the match");
        return;
    }
    // Comes after all the checks, so a refused request takes nobody out of a running match. Each
    // member, not just the caller, leaves the earlier one before the search begins.
    for (const auto& member : party) {
        AbandonOnlineMatch(member);
    }
    Matches.Enter(party, *shortCode, *groupCode, Now());
}

void GameService::Impl::SendDataToPlayer(EventCall& call) {
    auto target = call.Text("targetId", kMaxIdBytes);
    auto extCode = call.Text("extCode", kMaxCodeBytes);
    auto data = call.Text(p::kData, Settings.MaxPlayerDataBytes);
    if (target && extCode && data) {
        DeliverPlayerData(call, *target, *extCode, *data);
    }
}

// Player-to-player data, stamped with the sender the session vouches for.
void GameService::Impl::DeliverPlayerData(EventCall& call, const std::string& targetId, const std::string& extCode,
                                          const std::string& dataText) {
    // The reserved code marks the service's own friend table, so a player cannot send another a
    // forged one.
    if (extCode.empty() || extCode == kFriendTableUpdate) {
        call.Error("extCode", "reserved or empty");
        return;
    }
    // Tested before parsing, since this text was a plain string inside the request and the depth
    // check on the request did not look into it.
    if (!JsonDepthWithin(dataText, p::kMaxJsonDepth)) {
        call.Error(p::kData, "not JSON");
        return;
    }
    auto data = nlohmann::json::parse(dataText, nullptr, false);
    if (data.is_discarded()) {
        call.Error(p::kData, "not JSON");
        return;
    }
    auto target = Store.FindById(targetId);
    if (!target) {
        call.Error("targetId", "unknown player");
    } else if (Store.IsBlocked(target->Id, call.Caller.Id)) {
        call.Error("targetId", "player does not accept your messages");
    } else if (!IsOnline(target->Id)) {
        // The allowance is tested last in this chain, so a message refused for its target costs
        // the sender nothing.
        call.Error("targetId", "player is offline");
    } else if (!TakePlayerDataAllowance(call.Caller.Id, dataText.size())) {
        call.Error("service", "busy");
    } else {
        const nlohmann::json message = {{p::kType, p::kScriptMessage},
                                        {p::kExtCode, extCode},
                                        {p::kData, std::move(data)},
                                        {p::kSenderId, call.Caller.Id},
                                        {p::kSenderDisplayName, call.Caller.DisplayName}};
        // A receiver that is behind with its output is spared more of it (it would be dropped
        // for it): the sender hears so and may try again.
        const auto ids = ConnectionsOf(target->Id);
        // The extra kMaxMessageBytes leaves space for the message's other fields around the data.
        const auto needed = dataText.size() + p::kMaxMessageBytes;
        // One connection without enough room holds the message back from all of them, so a retry
        // does not deliver it twice to the others. An empty Room means no bound and is not counted
        // as behind.
        const bool behind = std::any_of(ids.begin(), ids.end(), [&](ConnectionId id) {
            const auto& room = Connections.at(id).Room;
            return room && room() < needed;
        });
        if (behind) {
            call.Error("targetId", "player is busy");
            return;
        }
        for (auto id : ids) {
            Push(id, message);
        }
    }
}

bool GameService::Impl::TakePlayerDataAllowance(const std::string& accountId, std::size_t bytes) {
    const auto now = Now();
    // The ceiling is at least the largest single message allowed; with a smaller one, such a
    // message could never be paid for, however long the sender waited.
    const auto burst = static_cast<double>(std::max(Settings.PlayerDataBurstBytes, Settings.MaxPlayerDataBytes));
    // An account seen for the first time starts with a full allowance; for a known one the stored
    // entry is kept.
    auto [it, added] = PlayerDataAllowance.try_emplace(accountId, DataAllowance{burst, now});
    auto& allowance = it->second;
    // A clock that was set back counts as no time passed, so the allowance does not shrink.
    const auto elapsedMs = std::max<std::int64_t>(0, now - allowance.AtMs);
    // Refills by the time passed, up to the ceiling. At the default 32768 bytes a second, 250 ms
    // add 8192. Four messages of 16384 bytes use up a full 65536, and a fifth has to wait 500 ms.
    allowance.Bytes = std::min(
        burst, allowance.Bytes + static_cast<double>(Settings.PlayerDataBytesPerSecond) * elapsedMs / 1000.0);
    allowance.AtMs = now;
    // A refusal takes nothing, and the refill above is kept, so a smaller message may still pass
    // at once.
    if (allowance.Bytes < static_cast<double>(bytes)) {
        return false;
    }
    allowance.Bytes -= static_cast<double>(bytes);
    return true;
}

}  // namespace backend
