/*
 * Forms matches from tickets, each holding a party, its queue codes and a deadline. Enter appends
 * tickets and Leave removes players from them, while Update turns tickets into formed or not-found
 * groups. The ticket vector stays in arrival order, and Update relies on that to find the head of
 * each queue. Time comes in only as the caller's nowMs, so Enter and Update must be given the same
 * clock.
 */
#include "backend/service/Matchmaker.h"

#include <algorithm>
#include <cmath>

namespace backend {

Matchmaker::Matchmaker(std::vector<MatchRule> rules) : _rules(std::move(rules)) {}

// The pointer refers into _rules, which is filled only at construction, so it stays valid while
// this Matchmaker is alive and not moved or assigned to.
const MatchRule* Matchmaker::FindRule(const std::string& shortCode) const {
    for (const auto& rule : _rules) {
        if (rule.ShortCode == shortCode) {
            return &rule;
        }
    }
    return nullptr;
}

void Matchmaker::Enter(const std::vector<std::string>& players, const std::string& shortCode,
                       const std::string& groupCode, std::int64_t nowMs) {
    const auto* rule = FindRule(shortCode);
    if (rule == nullptr || players.empty()) {
        return;
    }
    // Leaving first keeps a player in one ticket at most, which is why Leave can stop at its first
    // hit. An unknown short code or an empty party returns before this, so an existing search
    // survives it.
    for (const auto& player : players) {
        Leave(player);
    }
    // Seconds become whole milliseconds, so 2.5 gives 2500. A negative wait counts as zero, making
    // the ticket due at once.
    const auto wait = static_cast<std::int64_t>(std::llround(std::max(0.0, rule->WaitSeconds) * 1000.0));
    _tickets.push_back(Ticket{players, shortCode, groupCode, nowMs + wait});
}

bool Matchmaker::Leave(const std::string& player) {
    for (auto it = _tickets.begin(); it != _tickets.end(); ++it) {
        auto found = std::find(it->Players.begin(), it->Players.end(), player);
        if (found == it->Players.end()) {
            continue;
        }
        it->Players.erase(found);
        // An emptied ticket must go, or it would keep leading its queue with nobody in it.
        // Otherwise the rest of the party keeps its place and deadline.
        if (it->Players.empty()) {
            _tickets.erase(it);
        }
        return true;
    }
    return false;
}

bool Matchmaker::IsSearching(const std::string& player) const {
    return std::any_of(_tickets.begin(), _tickets.end(), [&](const Ticket& ticket) {
        return std::find(ticket.Players.begin(), ticket.Players.end(), player) != ticket.Players.end();
    });
}

Matchmaker::Outcome Matchmaker::Update(std::int64_t nowMs) {
    Outcome outcome;
    bool changed = true;
    // Every group taken out shifts the indices and may leave a new head that is also ready, so the
    // scan restarts after each change and ends when a full pass changes nothing.
    while (changed) {
        changed = false;
        for (std::size_t first = 0; first < _tickets.size() && !changed; ++first) {
            const Ticket& head = _tickets[first];
            // Only the oldest ticket of each queue leads it.
            bool isHead = true;
            for (std::size_t earlier = 0; earlier < first; ++earlier) {
                if (_tickets[earlier].ShortCode == head.ShortCode && _tickets[earlier].GroupCode == head.GroupCode) {
                    isHead = false;
                    break;
                }
            }
            if (!isHead) {
                continue;
            }
            const auto* rule = FindRule(head.ShortCode);
            std::vector<std::size_t> queue;
            int waiting = 0;
            for (std::size_t i = first; i < _tickets.size(); ++i) {
                if (_tickets[i].ShortCode == head.ShortCode && _tickets[i].GroupCode == head.GroupCode) {
                    queue.push_back(i);
                    waiting += static_cast<int>(_tickets[i].Players.size());
                }
            }
            const bool due = head.DeadlineMs <= nowMs;
            // A queue is worth trying when it could be full or its head has run out of time.
            if (rule == nullptr || (waiting < rule->MaxPlayers && !due)) {
                continue;
            }
            std::vector<std::size_t> picked;
            int count = 0;
            // Parties are taken whole in arrival order, and one that does not fit is passed over.
            // With a maximum of 8 and parties of 5, 4 and 3, the 5 and the 3 are picked and the 4
            // keeps waiting.
            for (auto index : queue) {
                const int size = static_cast<int>(_tickets[index].Players.size());
                if (count + size <= rule->MaxPlayers) {
                    picked.push_back(index);
                    count += size;
                }
            }
            // A match needs at least two players even if the rule's minimum is lower.
            if (count >= std::max(2, rule->MinPlayers)) {
                Group group{head.ShortCode, {}};
                for (auto index : picked) {
                    const auto& players = _tickets[index].Players;
                    group.Players.insert(group.Players.end(), players.begin(), players.end());
                }
                // Erasing from the highest index down keeps the remaining picked indices correct.
                for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
                    _tickets.erase(_tickets.begin() + static_cast<std::ptrdiff_t>(*it));
                }
                outcome.Formed.push_back(std::move(group));
                changed = true;
            } else if (due) {
                // The players are copied out before the erase, which invalidates head. Only the
                // head's party fails here; later tickets wait for their own deadlines.
                outcome.NotFound.push_back(Group{head.ShortCode, head.Players});
                _tickets.erase(_tickets.begin() + static_cast<std::ptrdiff_t>(first));
                changed = true;
            }
        }
    }
    return outcome;
}

}  // namespace backend
