#pragma once
// What a run of "MainLevelMap" sees of its match, frame by frame: who stands, who won, the local
// player's place and kills, the units filed, and units listed where they do not belong. The
// offline and the online headless runs both watch their match with it.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "units/kinds/UnitBase.h"

namespace content {

struct MatchResult {
    // One participant (or none) left standing.
    bool Ended = false;
    // The player's place: 1 when it won, else 1 + the participants still standing when it died.
    int Place = 0;
    int Kills = 0;
    // Game seconds from the start of the match (the end of the count-down) to its end.
    float Duration = 0.0f;
    // The last participant standing; when the last ones fall in the same frame, the one of them
    // that had the most health and armour left.
    std::string Winner;
    // The winner's unit's instance id (0 offline, where units have none).
    int WinnerId = 0;
    bool PlayerWon = false;
    int Participants = 0;
    // The farthest the player's unit got from where it landed, in metres.
    float PlayerMoved = 0.0f;
    // The positions, health and armour of the participants standing at the end, summed: two runs
    // of one seed and input agree to the bit.
    double StateSum = 0.0;
    long long Frames = 0;
    // Exception and error lines logged during the match.
    std::vector<std::string> Exceptions;
    std::vector<std::string> Errors;
    // Units found in lists they do not belong to (a player's unit among the enemies, a dead unit
    // still listed), checked every frame.
    std::vector<std::string> ListFaults;
    // Every character unit seen in the registry during the match, by instance id (online the
    // same on every client), with its latest name.
    std::map<int, std::string> UnitsSeen;
};

class MatchWatch {
public:
    struct Options {
        // The local player's unit goes by "Player" (offline); else by its name in the match.
        bool CallThePlayerPlayer = true;
        // The match is complete once this many participants have been seen (online, where only
        // the match owner runs the spawner); 0: once the bot spawner has spawned them all.
        int Participants = 0;
    };

    MatchWatch() = default;
    explicit MatchWatch(Options options) : _options(options) {}

    // After each frame of the match scene; true once the match has ended (one participant or
    // none left, everyone in). `now` is the game time.
    bool Observe(float now);
    // Whether the match scene's start sequence has marked the game started.
    bool Started() const { return _startedAt >= 0.0f; }
    MatchResult& Result() { return _result; }
    // Participants standing after the last frame observed.
    int StandingCount() const { return static_cast<int>(_lastStanding.size()); }

private:
    struct Stood {
        std::string Name;
        int Id = 0;
        bool IsPlayer = false;
        float Left = 0.0f;
    };

    Options _options;
    MatchResult _result;
    float _startedAt = -1.0f;
    bool _playerSeen = false;
    engine::Ref<UnitBase> _player;
    engine::Vector3 _landedAt;
    // Who stood at the end of the previous frame, with health and armour: when the last of them
    // fall in one frame, the one that had the most left wins.
    std::vector<Stood> _lastStanding;
};

}  // namespace content
