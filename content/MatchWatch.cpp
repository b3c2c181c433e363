/*
 * Follows a running match from outside and gathers its outcome: duration, participants, the
 * player's place and kills, the winner, and faults in the unit lists. Observe is called repeatedly
 * with the current time, reads the units through the hub's registry, and returns true once the
 * match is decided. The results build up in _result from call to call. Each undecided call also
 * leaves a snapshot of who stood, which the next call needs if the last units fall together.
 */
#include "content/MatchWatch.h"

#include <algorithm>

#include "bots/BotPlayer.h"
#include "engine/core/GameObject.h"
#include "foundation/GameControllers.h"
#include "match/GameSessionManager.h"
#include "units/combat/HealthUnitController.h"
#include "units/kinds/CharacterUnit.h"
#include "units/registry/UnitsController.h"

namespace content {

namespace {

HealthUnitController* HealthOf(const UnitBase& unit) { return unit.gameObject().GetComponent<HealthUnitController>(); }

// Accepts null. Vehicles and units without a health controller do not count as standing, so
// callers may use the health of a standing unit without a check.
bool Standing(const UnitBase* unit) {
    if (!unit || !dynamic_cast<const CharacterUnit*>(unit)) return false;
    const HealthUnitController* health = HealthOf(*unit);
    return health && !health->IsDead;
}

// The player's fixed name comes first when asked for, then the unit's own name, then its object's
// name, so a nameless unit can still be reported.
std::string NameOf(const UnitBase& unit, bool callThePlayerPlayer) {
    if (callThePlayerPlayer && unit.IsPlayer() == UnitOwner::Player) return "Player";
    return unit.PlayerName.empty() ? unit.gameObject().name() : unit.PlayerName;
}

// The participants standing: characters of the player and enemy lists, each once.
std::vector<UnitBase*> StandingParticipants(const UnitsController& registry) {
    std::vector<UnitBase*> standing;
    for (const UnitsController::UnitList* list : {&registry.PlayerUnits, &registry.EnemyUnits})
        for (const auto& ref : *list) {
            // Player units come before enemies in the result, an order that also settles ties when
            // a winner is picked from the snapshot.
            UnitBase* unit = ref.Get();
            if (Standing(unit) && std::find(standing.begin(), standing.end(), unit) == standing.end())
                standing.push_back(unit);
        }
    return standing;
}

// A unit listed where its owner does not put it, or listed dead.
void CheckLists(const UnitsController& registry, bool callThePlayerPlayer, std::vector<std::string>& faults) {
    // Each text is kept once, because the check runs on each observation and a lasting fault would
    // otherwise fill the list.
    auto report = [&](const std::string& fault) {
        if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(fault);
    };
    for (const auto& ref : registry.PlayerUnits)
        if (UnitsController::Contains(registry.EnemyUnits, ref.Get()))
            report(NameOf(*ref, callThePlayerPlayer) + " is in the player and the enemy lists");
    for (const UnitsController::UnitList* list :
         {&registry.PlayerUnits, &registry.EnemyUnits, &registry.BotUnits, &registry.UnitsToTargets})
        for (const auto& ref : *list) {
            const UnitBase* unit = ref.Get();
            if (!unit) continue;
            const HealthUnitController* health = HealthOf(*unit);
            // Only dead characters are reported; a destroyed vehicle still in a list is no fault
            // here.
            if (health && health->IsDead && dynamic_cast<const CharacterUnit*>(unit))
                report(NameOf(*unit, callThePlayerPlayer) + " is listed after its death");
        }
}

// Files every character of the lists under its instance id (offline ids may be 0 or shared:
// those count by object instead, under negative keys).
void FileUnits(const UnitsController& registry, bool callThePlayerPlayer, std::map<int, std::string>& seen) {
    for (const UnitsController::UnitList* list : {&registry.PlayerUnits, &registry.EnemyUnits, &registry.BotUnits})
        for (const auto& ref : *list) {
            const UnitBase* unit = ref.Get();
            if (!unit || !dynamic_cast<const CharacterUnit*>(unit)) continue;
            // A unit with id 0 on object 42 is filed under -42, away from the positive ids.
            const int id =
                unit->InstanceId() != 0 ? unit->InstanceId() : -static_cast<int>(unit->gameObject().GetInstanceID());
            // Entries are never taken out, so the map also counts the fallen, and the latest name
            // replaces an earlier one.
            seen[id] = NameOf(*unit, callThePlayerPlayer);
        }
}

}  // namespace

bool MatchWatch::Observe(float now) {
    GameControllers* hub = GameControllers::Instance();
    GameSessionManager* session = hub ? hub->GameSessionManager.Get() : nullptr;
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    // Nothing is recorded before the match has started or while the hub lacks its session or
    // registry.
    if (!session || !registry || !session->GameStarted) return false;
    const bool named = _options.CallThePlayerPlayer;
    // A negative value means no start yet. The first observation after the start sets it, so
    // Duration counts from there; the time passed in must not be negative.
    if (_startedAt < 0.0f) _startedAt = now;
    _result.Duration = now - _startedAt;
    CheckLists(*registry, named, _result.ListFaults);
    FileUnits(*registry, named, _result.UnitsSeen);

    // Taken once, so the peak count, the player's place and the end test agree. If the player
    // falls with four others standing, the place is 5, and it is not counted again while it is
    // non-zero.
    const std::vector<UnitBase*> standing = StandingParticipants(*registry);
    // Keeps the highest number standing at once, since units may join late and fall.
    _result.Participants = std::max(_result.Participants, static_cast<int>(standing.size()));
    if (!_player) {
        UnitBase* active = registry->ActiveUnit();
        // The player is taken up once. _playerSeen stays set after the unit is gone, so a later
        // active unit cannot replace it and move the landing point.
        if (!_playerSeen && active && active->IsPlayer() == UnitOwner::Player) {
            _player = active;
            _playerSeen = true;
            _landedAt = active->transform().position();
        }
    }
    if (UnitBase* unit = _player.Get()) {
        // The farthest distance from the first seen position, not the path walked: 10 out and back
        // again stays 10.
        _result.PlayerMoved =
            std::max(_result.PlayerMoved, engine::Vector3::Distance(unit->transform().position(), _landedAt));
        if (const IWeaponSlot* slot = unit->ModuleController.Get()) _result.Kills = slot->DestroyedEnemiesCount();
    }
    // Dead, or gone with its object: its place counts those still standing.
    if (_playerSeen && !Standing(_player.Get()) && _result.Place == 0)
        _result.Place = static_cast<int>(standing.size()) + 1;
    // Guards against an early end: while units are still arriving, one alone on the field has not
    // won.
    bool everyoneIn = false;
    if (_options.Participants > 0) {
        // Counts the units seen so far, not those standing, because some may fall before the last
        // one arrives.
        everyoneIn = _playerSeen && static_cast<int>(_result.UnitsSeen.size()) >= _options.Participants;
    } else {
        const BotPlayer* bots = BotPlayer::Instance();
        // Without a bot spawner, or with it turned off, there is nobody to wait for but the
        // player.
        everyoneIn = _playerSeen && (!bots || !bots->TurnOn || bots->AllSpawned());
    }
    if (everyoneIn && standing.size() <= 1) {
        _result.Ended = true;
        if (!standing.empty()) {
            _result.Winner = NameOf(*standing.front(), named);
            _result.WinnerId = standing.front()->InstanceId();
            _result.PlayerWon = standing.front()->IsPlayer() == UnitOwner::Player;
        } else if (!_lastStanding.empty()) {
            // The last units fell between two calls, so the winner is the one with the most health
            // plus armour in the previous snapshot. On a tie the earlier entry wins.
            const Stood& best = *std::max_element(_lastStanding.begin(), _lastStanding.end(),
                                                  [](const Stood& a, const Stood& b) { return a.Left < b.Left; });
            _result.Winner = best.Name;
            _result.WinnerId = best.Id;
            _result.PlayerWon = best.IsPlayer;
        }
        // A player still standing has no place yet and gets 1 here; one who won through the
        // snapshot already had 0 + 1.
        if (_result.PlayerWon) _result.Place = 1;
        // Fallen in the last frame with the winner: second.
        if (!_result.PlayerWon && _result.Place == 1) _result.Place = 2;
        return true;
    }
    // Reached only while the match goes on, so a deciding call still finds the snapshot of the
    // call before.
    _lastStanding.clear();
    _result.StateSum = 0.0;
    for (UnitBase* unit : standing) {
        const engine::Vector3 p = unit->transform().position();
        const HealthUnitController* h = HealthOf(*unit);
        // The weights differ per axis so that swapped coordinates change the sum. A unit at (1, 0,
        // 2) with 100 health and 50 armour adds 1 + 0 + 6 + 100 + 25 = 132.
        _result.StateSum += p.x + 2.0 * p.y + 3.0 * p.z + h->CurrentHealth() + 0.5 * h->CurrentArmor();
        _lastStanding.push_back({NameOf(*unit, named), unit->InstanceId(), unit->IsPlayer() == UnitOwner::Player,
                                 h->CurrentHealth() + h->CurrentArmor()});
    }
    return false;
}

}  // namespace content
