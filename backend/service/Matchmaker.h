#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct MatchRule {
    std::string ShortCode = "QuorvexClassic";
    int MinPlayers = 2;
    int MaxPlayers = 8;
    double WaitSeconds = 10.0;
};

// Groups searching players by match short code (and group code). A queue forms a match as soon
// as it holds the maximum, or when its oldest search has waited out the rule's time and at least
// the minimum is there; an oldest search that times out without company is not found. Parties
// stay together; players keep their order of arrival (the first is the match owner).
class Matchmaker {
public:
    explicit Matchmaker(std::vector<MatchRule> rules);

    const MatchRule* FindRule(const std::string& shortCode) const;

    // Queues the players as one party; an earlier search of any of them is dropped.
    void Enter(const std::vector<std::string>& players, const std::string& shortCode, const std::string& groupCode,
               std::int64_t nowMs);
    // Takes the player out of its search; false when it was not searching.
    bool Leave(const std::string& player);
    bool IsSearching(const std::string& player) const;

    struct Group {
        std::string ShortCode;
        std::vector<std::string> Players;
    };
    struct Outcome {
        std::vector<Group> Formed;
        std::vector<Group> NotFound;
    };
    Outcome Update(std::int64_t nowMs);

private:
    struct Ticket {
        std::vector<std::string> Players;
        std::string ShortCode;
        std::string GroupCode;
        std::int64_t DeadlineMs = 0;
    };

    std::vector<MatchRule> _rules;
    std::vector<Ticket> _tickets;  // in order of arrival
};

}  // namespace backend
