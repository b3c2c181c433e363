#pragma once
// Fills a match with bots and owns the table of bot nicknames. Once the match has started, the
// client that runs the bots (the match owner online, the local client offline) spawns them one
// after another at random player spawn points not taken before, so that a match holds
// MaxCountOfUnits participants. A bot's nickname is taken out of the table when its unit first
// shows its name label.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "foundation/Singleton.h"

class BotPlayer : public Extentions::Patterns::Singleton<BotPlayer> {
public:
    // Participants of a match; online it is reduced once by the number of real players.
    int MaxCountOfUnits = 20;
    // Seconds between two bot spawns.
    float TimeForSpawn = 0.1f;
    // Set in the scene.
    bool TurnOn = false;

    std::vector<std::string>& BotNames() { return _botNames; }
    void SetBotNames(std::vector<std::string> names) { _botNames = std::move(names); }
    bool AllSpawned() const { return _allSpawned; }

    // A name at a random index of the remaining list, taken out of it. Once the list is used
    // up it is filled again with the table's names followed by a round number ("Rabbyte2"),
    // so names repeat with a number rather than run out.
    std::string TakeBotName();

    // The name table in its fixed order: 82 entries, "Sniperv" twice.
    static const std::vector<std::string>& NameTable();

protected:
    void Awake() override;
    void Update() override;

private:
    void SetupNames();
    engine::Task SpawnAll();

    std::vector<std::string> _botNames;
    bool _started = false;
    bool _spawn = false;  // nothing reads or writes it
    bool _allSpawned = false;
    int _namesRound = 1;
};
