// Searches, the matches they form (online on the relay, or an offline ticket) and their end.
#include "backend/service/GameServiceImpl.h"
#include "backend/service/Log.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

}  // namespace

// Searches are started and cancelled here, and their outcomes become live matches. Matchmaking
// only enters or removes a player; matches arise later in Update, which hands formed groups to
// FormMatch, unsuccessful ones to NotFound, and then closes expired matches. LiveMatches holds the
// matches by id, while ResultTicket points a player to the one match they may still report for. A
// ticket can outlive or move away from a match, so code that follows one checks that the match
// exists, and code that ends one checks that it still names that match.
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
    // The skill may be left out, but GetInt alone could not tell a missing value from a wrong one,
    // hence the separate test for presence.
    if (fields.Contains(p::kSkill) && !fields.GetInt(p::kSkill)) {
        answer[p::kErrors] = {{p::kSkill, "expected a 32-bit integer"}};
        return answer;
    }
    const auto action = fields.GetString(p::kAction).value_or("");
    // Leave takes just the account: a cancel must name a known match, but that name does not
    // select which search stops.
    if (action == p::kCancelAction) {
        Matches.Leave(account->Id);
    } else if (action.empty()) {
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
        // A relay match stays, since others may still be in it and its relay session has to be
        // closed through CloseMatch; the player's ticket simply moves on below. An offline match
        // can be erased directly because its only ticket is overwritten.
        if (earlier != LiveMatches.end() && !earlier->second.HasRelay) {
            LiveMatches.erase(earlier);
        }
    }
    LiveMatch match;
    match.Id = "offline-" + RandomHex(12);
    match.ShortCode = shortCode;
    match.Units = Settings.OfflineMatchUnits;
    // The player is alone in the match, so LeaveMatch, which needs at least two participants,
    // passes over it.
    match.Participants.push_back(Participant{accountId, "", 1});
    // The setting is in seconds and the clock in milliseconds: 90.5 becomes 90500.
    match.ExpiresMs = Now() + static_cast<std::int64_t>(Settings.MatchLifetimeSeconds * 1000.0);
    ResultTicket[accountId] = match.Id;
    // The key is copied from match.Id before the match is moved from, because a pair builds its
    // first member before its second.
    LiveMatches.emplace(match.Id, std::move(match));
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
        // Peer ids follow the group's order from 1, so three players get 1, 2 and 3, each with an
        // access token of their own. A player whose account is not found keeps the place with an
        // empty name.
        relayMatch.Participants.push_back(
            RelayParticipant{player, account ? account->DisplayName : std::string(), peer++, RandomHex(32)});
    }
    std::optional<RelayEndpoint> endpoint;
    if (Relay != nullptr) {
        // An exception must not escape: Update would then skip the remaining groups and the expiry
        // of old matches. The endpoint stays empty, which leads to the same fallback as having no
        // relay.
        try {
            endpoint = Relay->OpenMatch(relayMatch);
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("relay refused a match: ") + error.what());
        }
    }
    if (!endpoint) {
        Log(LogLevel::Warning, "no relay session for a match of " + std::to_string(group.Players.size()) +
                                   " players; they are told no match was found");
        // Nothing has been stored for the group so far, so each player can simply get a separate
        // offline match.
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
        // This list goes to all participants, so it leaves out the access tokens; each player
        // receives only their own in the message below.
        participants.push_back({{p::kId, participant.PlayerId},
                                {p::kDisplayName, participant.DisplayName},
                                {p::kPeerId, participant.PeerId}});
    }
    // Stored as a copy, because the loop below still reads the match's id and short code.
    LiveMatches.emplace(match.Id, match);
    for (const auto& participant : relayMatch.Participants) {
        // This replaces an earlier ticket, so from here on the player can report only for the new
        // match.
        ResultTicket[participant.PlayerId] = match.Id;
        PushToAccount(participant.PlayerId, {{p::kType, p::kMatchFound},
                                             {p::kMatchId, match.Id},
                                             {p::kMatchShortCode, match.ShortCode},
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

// The order matters: the tickets and the relay call both read the entry, so it is erased last. A
// relay exception is only logged, so the entry goes in any case. The iterator is invalid
// afterwards, and the caller must have taken the next one before.
void GameService::Impl::CloseMatch(std::map<std::string, LiveMatch>::iterator match) {
    EndResults(match->second);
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
    for (auto it = LiveMatches.begin(); it != LiveMatches.end();) {
        // Taken first because CloseMatch erases the current entry; erasing from a map leaves its
        // other iterators valid.
        auto next = std::next(it);
        if (it->second.ExpiresMs <= now) {
            CloseMatch(it);
        }
        it = next;
    }
}

}  // namespace backend
