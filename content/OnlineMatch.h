#pragma once
// One online match as a player gets into it, headless and in real time: the login against the
// backend the settings name, the menu's find-match, the relay join, and the match played (the
// player idle or scripted) until one participant is left on this client, the run leaves it, or
// the time is up. What the run saw is kept for the checks of a match of several processes.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/relay/RelayClient.h"
#include "content/MatchWatch.h"

namespace engine {
class Engine;
}  // namespace engine

namespace content {

// While it lives, the relay's lines go into the game's log (its file, the developer console,
// and the search run's counts) instead of straight to stderr.
class RelayLinesIntoTheLog {
public:
    RelayLinesIntoTheLog();
    ~RelayLinesIntoTheLog();
    RelayLinesIntoTheLog(const RelayLinesIntoTheLog&) = delete;
    RelayLinesIntoTheLog& operator=(const RelayLinesIntoTheLog&) = delete;
};

struct OnlineMatchOptions {
    // Wall seconds the whole run may take, the login and the search included.
    double MaxSeconds = 300.0;
    // Wall seconds for the login to reach the menu and for a search to be answered.
    double LoginSeconds = 60.0;
    double SearchSeconds = 90.0;
    // Seconds of match (from the end of the count-down) after which the run leaves the match as
    // the game leaves it; below 0: it stays to the end.
    double LeaveAfter = -1.0;
    // Polled every frame; true makes the run leave the match at once (a signal, say).
    std::function<bool()> LeaveRequested;
};

struct OnlineMatchResult {
    enum class Outcome { Ended, TimeUp, Left, NoMatch, SetupFailed };
    Outcome End = Outcome::SetupFailed;
    std::string SetupError;
    MatchResult Match;
    // The relay session: the backend's match id, this client's peer id, the participants.
    std::string MatchId;
    int PeerId = 0;
    int Players = 0;
    bool OwnerAtStart = false;
    bool OwnerAtEnd = false;
    // The safe zone's circles (x, z, radius) as the match owner sent them, and the step reached.
    std::string Zone;
    int ZoneStep = -1;
    // Every loot seen lying about: instance id, kind and where it lay when first seen.
    struct LootSeen {
        int Kind = 0;
        float X = 0.0f, Z = 0.0f;
    };
    std::map<int, LootSeen> Loot;
    // Relay or replication lines about a packet dropped or refused.
    std::vector<std::string> Refused;
    // Packages that came for an object after it had died and gone on this client.
    std::vector<std::string> Late;
    // The relay's bytes and datagrams on the wire over the seconds the session was up.
    backend::RelayWireStats Wire;
    double WireSeconds = 0.0;
    // CPU milliseconds per frame of the match (mean and 99th percentile), and the process's
    // peak resident memory (kB).
    double FrameCpuMs = 0.0;
    double FrameCpuP99Ms = 0.0;
    long long PeakMemoryKb = 0;
};

// Whether a log line tells of a relay packet dropped or refused.
bool IsRefusedPacketLine(const std::string& line);

// Plays one online match on `engine` (its modules installed, headless, the content registered)
// from the "Login" scene; the settings say which backend and which sign-in user.
OnlineMatchResult PlayOnlineMatch(engine::Engine& engine, const OnlineMatchOptions& options);

}  // namespace content
