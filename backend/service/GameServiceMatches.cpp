// Searches, the matches they form (online on the relay, or an offline ticket) and their end.
#include <algorithm>
#include <limits>

#include "backend/service/GameServiceImpl.h"
#include "backend/service/Log.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

}  // namespace

nlohmann::json GameService::Impl::Matchmaking(ConnectionId id, const nlohmann::json& request) {
    auto answer = AnswerFor(request);
    auto account = SessionAccount(id);
    if (!account) {
        answer[p::kErrors] = {{"session", "not signed in"}};
        return answer;
    }
    const DataObject fields(request);
    auto shortCode = fields.GetString(p::kMatchShortCode);
    if (!shortCode || Matches.FindRule(*shortCode) == nullptr) {
        answer[p::kErrors] = {{p::kMatchShortCode, "unknown match"}};
        return answer;
    }
    if (fields.Contains(p::kSkill) && !fields.GetInt(p::kSkill)) {
        answer[p::kErrors] = {{p::kSkill, "expected a 32-bit integer"}};
        return answer;
    }
    const auto action = fields.GetString(p::kAction).value_or("");
    if (action == p::kCancelAction) {
        Matches.Leave(account->Id);
    } else if (action.empty()) {
        AbandonOnlineMatch(account->Id);
        Matches.Enter({account->Id}, *shortCode, "", Now());
    } else {
        answer[p::kErrors] = {{p::kAction, "unknown action"}};
    }
    return answer;
}

void GameService::Impl::OpenOfflineTicket(const std::string& accountId, const std::string& shortCode) {
    // The player's earlier offline match can take no result once a new one starts: it goes now
    // rather than at its expiry, so repeated starts hold one ticket.
    if (auto ticket = ResultTicket.find(accountId); ticket != ResultTicket.end()) {
        auto earlier = LiveMatches.find(ticket->second);
        if (earlier != LiveMatches.end() && !earlier->second.HasRelay) {
            LiveMatches.erase(earlier);
        }
    }
    LiveMatch match;
    match.Id = "offline-" + RandomHex(12);
    match.ShortCode = shortCode;
    match.Units = Settings.OfflineMatchUnits;
    match.Participants.push_back(Participant{accountId, "", 1});
    match.ExpiresMs = Now() + static_cast<std::int64_t>(Settings.MatchLifetimeSeconds * 1000.0);
    ResultTicket[accountId] = match.Id;
    AddLiveMatch(std::move(match));
}

void GameService::Impl::AddLiveMatch(LiveMatch match) {
    NextExpiryMs = LiveMatches.empty() ? match.ExpiresMs : std::min(NextExpiryMs, match.ExpiresMs);
    OnlineMatchCount += match.HasRelay ? 1 : 0;
    auto id = match.Id;
    LiveMatches.emplace(std::move(id), std::move(match));
}

void GameService::Impl::AbandonOnlineMatch(const std::string& accountId) {
    auto it = OnlineMatchOf.find(accountId);
    if (it == OnlineMatchOf.end()) {
        return;
    }
    const auto matchId = it->second;
    OnlineMatchOf.erase(it);
    auto match = LiveMatches.find(matchId);
    if (match == LiveMatches.end()) {
        return;
    }
    LeaveMatch(accountId);
    if (auto ticket = ResultTicket.find(accountId); ticket != ResultTicket.end() && ticket->second == matchId) {
        ResultTicket.erase(ticket);
    }
    match->second.Gone.insert(accountId);
    for (const auto& participant : match->second.Participants) {
        if (participant.Id == accountId && Relay != nullptr) {
            try {
                Relay->RevokeParticipant(matchId, participant.PeerId);
            } catch (const std::exception& error) {
                Log(LogLevel::Error, std::string("relay failed to revoke a token: ") + error.what());
            }
        }
    }
    CloseIfDeserted(matchId);
}

void GameService::Impl::CloseIfDeserted(const std::string& matchId) {
    auto match = LiveMatches.find(matchId);
    if (match == LiveMatches.end() || !match->second.HasRelay) {
        return;
    }
    for (const auto& participant : match->second.Participants) {
        if (!match->second.Gone.contains(participant.Id) && IsOnline(participant.Id)) {
            return;
        }
    }
    CloseMatch(match);
}

// A match with bots started without a search: counted as an offline match, and a running search
// of the player stops (it would otherwise form a match the player is not there to play).
void GameService::Impl::OfflineMatch(detail::EventCall& call) {
    auto shortCode = call.Text(p::kMatchShortCode, detail::kMaxCodeBytes);
    if (!shortCode) {
        return;
    }
    if (Matches.FindRule(*shortCode) == nullptr) {
        call.Error(p::kMatchShortCode, "unknown match");
        return;
    }
    Matches.Leave(call.Caller.Id);
    AbandonOnlineMatch(call.Caller.Id);
    OpenOfflineTicket(call.Caller.Id, *shortCode);
}

void GameService::Impl::NotFound(const std::string& accountId, const std::string& shortCode) {
    // The ticket exists before the message goes out, so a client that reacts at once already has a
    // match to report for.
    OpenOfflineTicket(accountId, shortCode);
    PushToAccount(accountId, {{p::kType, p::kMatchNotFound}, {p::kMatchShortCode, shortCode}});
}

void GameService::Impl::FormMatch(const Matchmaker::Group& group) {
    RelayMatch relayMatch;
    relayMatch.MatchId = RandomHex(12);
    relayMatch.MatchShortCode = group.ShortCode;
    int peer = 1;
    for (const auto& player : group.Players) {
        auto account = Store.FindById(player);
        relayMatch.Participants.push_back(
            RelayParticipant{player, account ? account->DisplayName : std::string(), peer++, RandomHex(32)});
    }
    std::optional<RelayEndpoint> endpoint;
    if (OnlineMatchCount >= Settings.MaxLiveMatches) {
        LogRepeated(LogLevel::Warning, "match bound",
                    "as many online matches as the service holds are running; a new one is not formed");
    } else if (Relay != nullptr) {
        try {
            endpoint = Relay->OpenMatch(relayMatch);
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("relay refused a match: ") + error.what());
        }
    }
    if (!endpoint) {
        Log(LogLevel::Warning, "no relay session for a match of " + std::to_string(group.Players.size()) +
                                   " players; they are told no match was found");
        for (const auto& player : group.Players) {
            NotFound(player, group.ShortCode);
        }
        return;
    }
    LiveMatch match;
    match.Id = relayMatch.MatchId;
    match.ShortCode = group.ShortCode;
    match.Units = Settings.OnlineMatchUnits;
    match.HasRelay = true;
    match.ExpiresMs = Now() + static_cast<std::int64_t>(Settings.MatchLifetimeSeconds * 1000.0);
    nlohmann::json participants = nlohmann::json::array();
    for (const auto& participant : relayMatch.Participants) {
        match.Participants.push_back(Participant{participant.PlayerId, participant.DisplayName, participant.PeerId});
        participants.push_back({{p::kId, participant.PlayerId},
                                {p::kDisplayName, participant.DisplayName},
                                {p::kPeerId, participant.PeerId}});
    }
    const auto matchId = match.Id;
    const auto shortCode = match.ShortCode;
    AddLiveMatch(std::move(match));
    for (const auto& participant : relayMatch.Participants) {
        ResultTicket[participant.PlayerId] = matchId;
        OnlineMatchOf[participant.PlayerId] = matchId;
        PushToAccount(participant.PlayerId, {{p::kType, p::kMatchFound},
                                             {p::kMatchId, matchId},
                                             {p::kMatchShortCode, shortCode},
                                             {p::kHost, endpoint->Host},
                                             {p::kPort, endpoint->Port},
                                             {p::kAccessToken, participant.AccessToken},
                                             {p::kParticipants, participants}});
    }
}

void GameService::Impl::EndResults(const LiveMatch& match) {
    for (const auto& participant : match.Participants) {
        auto ticket = ResultTicket.find(participant.Id);
        // A player may have moved on to a newer match. If match A ends while the ticket names B,
        // the ticket for B must survive.
        if (ticket != ResultTicket.end() && ticket->second == match.Id) {
            ResultTicket.erase(ticket);
        }
    }
}

void GameService::Impl::CloseMatch(std::map<std::string, LiveMatch>::iterator match) {
    EndResults(match->second);
    for (const auto& participant : match->second.Participants) {
        auto online = OnlineMatchOf.find(participant.Id);
        if (online != OnlineMatchOf.end() && online->second == match->first) {
            OnlineMatchOf.erase(online);
        }
    }
    OnlineMatchCount -= match->second.HasRelay ? 1 : 0;
    if (match->second.HasRelay && Relay != nullptr) {
        try {
            Relay->CloseMatch(match->first);
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("relay failed to close a match: ") + error.what());
        }
    }
    LiveMatches.erase(match);
}

// The others of a running match hear that a participant is gone.
void GameService::Impl::LeaveMatch(const std::string& accountId) {
    auto ticket = ResultTicket.find(accountId);
    if (ticket == ResultTicket.end()) {
        return;
    }
    auto match = LiveMatches.find(ticket->second);
    // Nobody is told when the match is gone, has no other participant, or already has this
    // player's result. The insert comes last because it also marks the player as left; a second
    // departure fails there and sends nothing. The ticket itself stays.
    if (match == LiveMatches.end() || match->second.Participants.size() < 2 ||
        match->second.Reported.contains(accountId) || !match->second.Left.insert(accountId).second) {
        return;
    }
    nlohmann::json participants = nlohmann::json::array();
    // The leaver is already in Left and so drops out of the list. When peer 2 of 1, 2 and 3 goes,
    // the message names 1 and 3 with their peer ids unchanged.
    for (const auto& participant : match->second.Participants) {
        if (!match->second.Left.contains(participant.Id)) {
            participants.push_back({{p::kId, participant.Id},
                                    {p::kDisplayName, participant.DisplayName},
                                    {p::kPeerId, participant.PeerId}});
        }
    }
    const nlohmann::json message = {{p::kType, p::kMatchUpdated},
                                    {p::kMatchId, match->second.Id},
                                    {p::kMatchShortCode, match->second.ShortCode},
                                    {p::kParticipants, participants}};
    for (const auto& participant : match->second.Participants) {
        if (!match->second.Left.contains(participant.Id)) {
            PushToAccount(participant.Id, message);
        }
    }
}

void GameService::Impl::Update() {
    const auto now = Now();
    auto outcome = Matches.Update(now);
    for (const auto& group : outcome.Formed) {
        FormMatch(group);
    }
    for (const auto& group : outcome.NotFound) {
        for (const auto& player : group.Players) {
            NotFound(player, group.ShortCode);
        }
    }
    if (LiveMatches.empty() || now < NextExpiryMs) {
        return;
    }
    std::int64_t soonest = std::numeric_limits<std::int64_t>::max();
    for (auto it = LiveMatches.begin(); it != LiveMatches.end();) {
        auto next = std::next(it);
        if (it->second.ExpiresMs <= now) {
            CloseMatch(it);
        } else {
            soonest = std::min(soonest, it->second.ExpiresMs);
        }
        it = next;
    }
    NextExpiryMs = soonest;
}

}  // namespace backend
