// Event requests: the dispatch and the handlers for accounts, statistics and match results.
#include <map>
#include <set>

#include "backend/service/GameServiceImpl.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

constexpr std::size_t kMaxListItems = 100;

nlohmann::json StatisticsJson(const StatisticsRecord& stats) {
    return {{"experience", stats.Experience},
            {"kills", stats.Kills},
            {"doubleKills", stats.DoubleKills},
            {"tripleKills", stats.TripleKills},
            {"wins", stats.Wins},
            {"battles", stats.Battles},
            {"lootPickUps", stats.LootPickUps},
            {"gunsPickUps", stats.GunsPickUps},
            {"vehiclePickUps", stats.VehiclePickUps}};
}

// Experience for one match by place, as the end-of-match screen shows it.
int ExperienceFor(int place, int kills) {
    // First place earns a flat 50 whatever the kills. With 7 kills, place 3 gives 27, place 9
    // gives 22, place 12 gives 17 and place 20 gives 12.
    if (place <= 1) {
        return 50;
    }
    if (place <= 4) {
        return kills + 20;
    }
    if (place <= 9) {
        return kills + 15;
    }
    if (place <= 19) {
        return kills + 10;
    }
    return kills + 5;
}

}  // namespace

namespace detail {

// The readers below share one contract: an empty result means that an error was recorded under the
// key. They don't throw, so a handler can read several attributes and report all their errors in
// one answer. The limit counts bytes, not characters.
std::optional<std::string> EventCall::Text(const std::string& key, std::size_t maxBytes) {
    if (!Attributes.Contains(key)) {
        Error(key, "missing");
        return std::nullopt;
    }
    auto value = Attributes.GetString(key);
    if (!value) {
        Error(key, "expected text");
        return std::nullopt;
    }
    if (value->size() > maxBytes) {
        Error(key, "too long");
        return std::nullopt;
    }
    return value;
}

// Missing reads as empty.
std::optional<std::string> EventCall::OptionalText(const std::string& key, std::size_t maxBytes) {
    // Only a missing key is forgiven; one that is present with the wrong type or too long is still
    // an error.
    if (!Attributes.Contains(key)) {
        return std::string();
    }
    return Text(key, maxBytes);
}

std::optional<int> EventCall::Int(const std::string& key) {
    if (!Attributes.Contains(key)) {
        Error(key, "missing");
        return std::nullopt;
    }
    auto value = Attributes.GetInt(key);
    if (!value) {
        Error(key, "expected a 32-bit integer");
    }
    return value;
}

std::optional<bool> EventCall::Flag(const std::string& key) {
    auto value = Int(key);
    // Int has already recorded why there is no value, so no second error is added.
    if (!value) {
        return std::nullopt;
    }
    if (*value != 0 && *value != 1) {
        Error(key, "expected 0 or 1");
        return std::nullopt;
    }
    return *value == 1;
}

std::optional<std::vector<std::string>> EventCall::TextList(const std::string& key, std::size_t maxItems) {
    if (!Attributes.Contains(key)) {
        Error(key, "missing");
        return std::nullopt;
    }
    auto value = Attributes.GetStringList(key);
    if (!value) {
        Error(key, "expected a list of texts");
        return std::nullopt;
    }
    if (value->size() > maxItems) {
        Error(key, "too many entries");
        return std::nullopt;
    }
    for (const auto& item : *value) {
        // Entries are held to the size limit of an id, and a single overlong one refuses the whole
        // list.
        if (item.size() > kMaxIdBytes) {
            Error(key, "entry too long");
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace detail

using detail::EventCall;
using detail::FriendsJson;
using detail::kMaxCodeBytes;
using detail::kMaxDisplayNameChars;
using detail::kMaxIdBytes;
using detail::ValidDisplayName;

// Checks the envelope first, then the session, and only then picks a handler. Handlers write into
// the EventCall, and its script data and errors are copied into the answer at the end, so an
// answer may carry both.
nlohmann::json GameService::Impl::Event(ConnectionId id, const nlohmann::json& request) {
    auto answer = AnswerFor(request);
    const DataObject fields(request);
    auto eventKey = fields.GetString(p::kEventKey);
    if (!eventKey || eventKey->empty() || eventKey->size() > kMaxCodeBytes) {
        answer[p::kErrors] = {{p::kEventKey, "missing or invalid"}};
        return answer;
    }
    // Leaving the attributes out is allowed and reads as an empty object; sending something other
    // than an object is refused.
    if (fields.Contains(p::kAttributes) && !fields.GetObject(p::kAttributes)) {
        answer[p::kErrors] = {{p::kAttributes, "expected an object"}};
        return answer;
    }
    auto account = SessionAccount(id);
    if (!account) {
        answer[p::kErrors] = {{"session", "not signed in"}};
        return answer;
    }
    EventCall call;
    call.Connection = id;
    // This is a copy taken at dispatch: a handler that changes the stored account must update it
    // too if its answer reads from it.
    call.Caller = *account;
    call.EventKey = *eventKey;
    call.Attributes = fields.GetObject(p::kAttributes).value_or(DataObject());

    // A new handler that changes state also needs its name in kWrites below, because the check on
    // gameSparksId looks only there.
    static const std::map<std::string, Handler, std::less<>> kHandlers = {
        {"ServerTimeRequest", &Impl::ServerTime},
        {"ApplicationVersionRequest", &Impl::ApplicationVersion},
        {"UniqueConnectionRequest", &Impl::UniqueConnection},
        {"AccountInfoGetRequest", &Impl::AccountInfoGet},
        {"AccountsInfoGetRequest", &Impl::AccountsInfoGet},
        {"StatisticsInfoGetRequest", &Impl::StatisticsInfoGet},
        {"FriendsInfoGetRequest", &Impl::FriendsInfoGet},
        {"SkinSetRequest", &Impl::SkinSet},
        {"DisplayNameSetRequest", &Impl::DisplayNameSet},
        {"MatchPostDataRequest", &Impl::MatchPostData},
        {"OfflineMatchRequest", &Impl::OfflineMatch},
        {"FriendAddByName", &Impl::FriendAddByName},
        {"FriendAdd", &Impl::FriendAdd},
        {"FriendRemove", &Impl::FriendRemove},
        {"RemoveFromBlackList", &Impl::RemoveFromBlackList},
        {"TeamMatch", &Impl::TeamMatch},
        {"SendDataToPlayer", &Impl::SendDataToPlayer},
    };
    // Requests that change the caller's own state: they act on the session's player only.
    static const std::set<std::string, std::less<>> kWrites = {"UniqueConnectionRequest",
                                                               "SkinSetRequest",
                                                               "DisplayNameSetRequest",
                                                               "MatchPostDataRequest",
                                                               "OfflineMatchRequest",
                                                               "FriendAddByName",
                                                               "FriendAdd",
                                                               "FriendRemove",
                                                               "RemoveFromBlackList",
                                                               "TeamMatch",
                                                               "SendDataToPlayer"};

    auto handler = kHandlers.find(*eventKey);
    // A known event key takes precedence; an unknown one counts as player data only when both
    // attributes are present.
    const bool playerData =
        handler == kHandlers.end() && call.Attributes.Contains("targetId") && call.Attributes.Contains(p::kData);
    const auto claimed = call.Attributes.GetString("gameSparksId");
    // For a caller with id "a1", a missing id, an empty one or "a1" passes, while "b2" or the
    // number 5 counts as forged. Reads are not refused for it, since there the attribute names the
    // player to look up.
    const bool forged =
        call.Attributes.Contains("gameSparksId") && (!claimed || (!claimed->empty() && *claimed != call.Caller.Id));
    // The order of these branches matters: the last one dereferences handler, and it is reached
    // only when the event key was found.
    if (handler == kHandlers.end() && !playerData) {
        call.Error(p::kEventKey, "unknown event");
    } else if ((kWrites.contains(*eventKey) || playerData) && forged) {
        call.Error("gameSparksId", "a request can only change the signed-in player");
    } else if (playerData) {
        // Player data sent with the ext code as the event key.
        auto target = call.Text("targetId", kMaxIdBytes);
        auto data = call.Text(p::kData, Settings.MaxPlayerDataBytes);
        // Both attributes are read before this test, so a request with two bad ones gets both
        // errors.
        if (target && data) {
            DeliverPlayerData(call, *target, *eventKey, *data);
        }
    } else {
        (this->*(handler->second))(call);
    }
    if (!call.Errors.empty()) {
        answer[p::kErrors] = call.Errors;
    }
    answer[p::kScriptData] = call.ScriptData;
    return answer;
}

std::optional<AccountRecord> GameService::Impl::ResolvePlayer(EventCall& call, const std::string& key) {
    auto id = call.OptionalText(key, kMaxIdBytes);
    if (!id) {
        return std::nullopt;
    }
    // A missing or empty id means the caller, who is answered from the copy in the call without a
    // database lookup.
    if (id->empty() || *id == call.Caller.Id) {
        return call.Caller;
    }
    auto account = Store.FindById(*id);
    if (!account) {
        call.Error(key, "unknown player");
    }
    return account;
}

void GameService::Impl::ServerTime(EventCall& call) {
    call.ScriptData["server_time"] = Now();
    // The client's time is optional and is sent back as the text it came in, up to 64 bytes.
    if (call.Attributes.Contains("client_time")) {
        if (auto clientTime = call.Text("client_time", 64)) {
            call.ScriptData["client_time"] = *clientTime;
        }
    }
}

void GameService::Impl::ApplicationVersion(EventCall& call) {
    call.ScriptData["version"] = Settings.ApplicationVersions;
}

void GameService::Impl::UniqueConnection(EventCall& call) {
    // Handle has already checked that this connection exists, so at() finds it.
    Connections.at(call.Connection).Unique = true;
    std::vector<ConnectionId> others;
    for (auto id : ConnectionsOf(call.Caller.Id)) {
        if (id != call.Connection) {
            others.push_back(id);
        }
    }
    // The ids were collected beforehand, so ending a connection may change the table without
    // disturbing this loop.
    for (auto id : others) {
        Terminate(id, "signed in elsewhere");
    }
}

void GameService::Impl::AccountInfoGet(EventCall& call) {
    if (auto account = ResolvePlayer(call, "gameSparksId")) {
        call.ScriptData["accountInfo"] = AccountJson(*account, account->Id == call.Caller.Id);
    }
}

void GameService::Impl::AccountsInfoGet(EventCall& call) {
    auto ids = call.TextList("gameSparksIds", kMaxListItems);
    if (!ids) {
        return;
    }
    // Starting from an explicit array makes an empty result [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& id : *ids) {
        const bool own = id.empty() || id == call.Caller.Id;
        auto account = own ? std::optional<AccountRecord>(call.Caller) : Store.FindById(id);
        // Unknown ids are left out without an error, so the list can be shorter than the request
        // and must not be matched to it by position. An id given twice appears twice.
        if (account) {
            list.push_back({{"data", AccountJson(*account, own)}});
        }
    }
    call.ScriptData["accountsInfo"] = list;
}

void GameService::Impl::StatisticsInfoGet(EventCall& call) {
    if (auto account = ResolvePlayer(call, "gameSparksId")) {
        call.ScriptData["statisticsInfo"] = StatisticsJson(Store.Statistics(account->Id));
    }
}

void GameService::Impl::FriendsInfoGet(EventCall& call) {
    auto account = ResolvePlayer(call, "gameSparksId");
    if (!account) {
        return;
    }
    // An unknown id has already failed as "unknown player", so this refuses ids of other existing
    // players.
    if (account->Id != call.Caller.Id) {
        call.Error("gameSparksId", "friend tables are private");
        return;
    }
    call.ScriptData["friendsInfo"] = FriendsJson(Store.Friends(call.Caller.Id));
}

void GameService::Impl::SkinSet(EventCall& call) {
    auto skin = call.Int("skinId");
    // With a SkinCount of 16, the valid skins are 0 to 15.
    if (skin && (*skin < 0 || *skin >= Settings.SkinCount)) {
        call.Error("skinId", "no such skin");
    } else if (skin) {
        Store.SetSkin(call.Caller.Id, *skin);
        call.Caller.SkinIndex = *skin;
    }
    // Sent in every case: after a refusal it holds the skin the player still has, after a change
    // the new one, thanks to the updated copy above.
    call.ScriptData["skinId"] = call.Caller.SkinIndex;
}

void GameService::Impl::DisplayNameSet(EventCall& call) {
    // A UTF-8 character takes at most 4 bytes, so this bound cannot refuse a name that is within
    // the character limit. ValidDisplayName makes the real check.
    auto name = call.Text("displayName", kMaxDisplayNameChars * 4);
    if (!name) {
        return;
    }
    if (!ValidDisplayName(*name)) {
        call.Error("displayName", "invalid");
        return;
    }
    // Receives the tag chosen by the store. It is not part of this answer; account info answers
    // carry it.
    int tag = 0;
    if (!Store.SetDisplayName(call.Caller.Id, *name, tag)) {
        call.Error("displayName", "no free tag for this name");
    }
}

// Accepts one result per player and match. It checks the attributes' types, then that the caller
// has a live match to report, then that the numbers fit that match, and only then stores the
// result.
void GameService::Impl::MatchPostData(EventCall& call) {
    auto kills = call.Int("kills");
    auto place = call.Int("usersLeft");
    auto loot = call.Int("lootPickUps");
    auto guns = call.Int("gunsPickUps");
    auto vehicles = call.Int("vehiclePickUps");
    auto winner = call.Flag("isWinner");
    // Each refusal carries the stored totals too, so the client gets its true statistics along
    // with the errors.
    auto report = [&] { call.ScriptData["statistics"] = StatisticsJson(Store.Statistics(call.Caller.Id)); };
    // Past this point all six values are present, since a reader that returns nothing has recorded
    // an error. The dereferences below rely on it.
    if (call.Failed()) {
        report();
        return;
    }
    auto ticket = ResultTicket.find(call.Caller.Id);
    // A player without a ticket and a ticket whose match is gone both end up at end(), so one test
    // covers them.
    auto match = ticket == ResultTicket.end() ? LiveMatches.end() : LiveMatches.find(ticket->second);
    if (match == LiveMatches.end() || match->second.Reported.contains(call.Caller.Id)) {
        call.Error("match", "no match to report");
        report();
        return;
    }
    const int units = match->second.Units;
    // In a match of 20 units, places run from 1 to 20 and kills from 0 to 19, as nobody counts
    // their own elimination.
    if (*place < 1 || *place > units) {
        call.Error("usersLeft", "place outside the match");
    }
    if (*kills < 0 || *kills > units - 1) {
        call.Error("kills", "more kills than other participants");
    }
    // The rule works one way only: first place without the winner flag is accepted.
    if (*winner && *place != 1) {
        call.Error("isWinner", "a winner takes first place");
    }
    const std::pair<const char*, int> pickUps[] = {
        {"lootPickUps", *loot}, {"gunsPickUps", *guns}, {"vehiclePickUps", *vehicles}};
    for (const auto& [key, value] : pickUps) {
        if (value < 0 || value > Settings.MaxPickUpsPerMatch) {
            call.Error(key, "out of range");
        }
    }
    if (call.Failed()) {
        report();
        return;
    }
    MatchResultRecord result;
    result.MatchId = match->first;
    result.Place = *place;
    result.Kills = *kills;
    result.LootPickUps = *loot;
    result.GunsPickUps = *guns;
    result.VehiclePickUps = *vehicles;
    result.IsWinner = *winner;
    result.Experience = ExperienceFor(*place, *kills);
    StatisticsRecord totals;
    // The store is a second guard against a repeated result. On success it fills totals, which
    // saves reading the statistics again.
    if (!Store.AddMatchResult(call.Caller.Id, result, totals)) {
        call.Error("match", "result already reported");
        report();
        return;
    }
    // Marked only after the store took the result, so a report that was refused or failed can be
    // sent again.
    match->second.Reported.insert(call.Caller.Id);
    call.ScriptData["statistics"] = StatisticsJson(totals);
    bool allIn = true;
    for (const auto& participant : match->second.Participants) {
        // A participant who left no longer holds the match open: with three players, two reports
        // and one departure are enough.
        allIn =
            allIn && (match->second.Reported.contains(participant.Id) || match->second.Left.contains(participant.Id));
    }
    if (allIn) {
        // The relay match goes on: the players may still watch it (the killer's camera, the
        // bots fighting on) until they leave it, which ends it at the relay, or it expires.
        EndResults(match->second);
    } else {
        // Only the caller's ticket goes; the others still need theirs to report.
        ResultTicket.erase(call.Caller.Id);
    }
}

}  // namespace backend
