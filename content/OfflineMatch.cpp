#include "content/OfflineMatch.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/EngineSetup.h"
#include "bots/BotPlayer.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Random.h"
#include "foundation/GameControllers.h"
#include "match/GameSessionManager.h"
#include "match/LoadingManager.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"
#include "units/combat/HealthUnitController.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace content {

namespace {

HealthUnitController* HealthOf(const UnitBase& unit) { return unit.gameObject().GetComponent<HealthUnitController>(); }

bool Standing(const UnitBase* unit) {
    if (!unit || !dynamic_cast<const CharacterUnit*>(unit)) return false;
    const HealthUnitController* health = HealthOf(*unit);
    return health && !health->IsDead;
}

std::string NameOf(const UnitBase& unit) {
    if (unit.IsPlayer() == UnitOwner::Player) return "Player";
    return unit.PlayerName.empty() ? unit.gameObject().name() : unit.PlayerName;
}

// The participants standing: characters of the player and enemy lists, each once.
std::vector<UnitBase*> StandingParticipants(const UnitsController& registry) {
    std::vector<UnitBase*> standing;
    for (const UnitsController::UnitList* list : {&registry.PlayerUnits, &registry.EnemyUnits})
        for (const auto& ref : *list) {
            UnitBase* unit = ref.Get();
            if (Standing(unit) && std::find(standing.begin(), standing.end(), unit) == standing.end())
                standing.push_back(unit);
        }
    return standing;
}

// A unit listed where its owner does not put it, or listed dead.
void CheckLists(const UnitsController& registry, std::vector<std::string>& faults) {
    auto report = [&](const std::string& fault) {
        if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(fault);
    };
    for (const auto& ref : registry.PlayerUnits)
        if (UnitsController::Contains(registry.EnemyUnits, ref.Get()))
            report(NameOf(*ref) + " is in the player and the enemy lists");
    for (const UnitsController::UnitList* list :
         {&registry.PlayerUnits, &registry.EnemyUnits, &registry.BotUnits, &registry.UnitsToTargets})
        for (const auto& ref : *list) {
            const UnitBase* unit = ref.Get();
            if (!unit) continue;
            const HealthUnitController* health = HealthOf(*unit);
            if (health && health->IsDead && dynamic_cast<const CharacterUnit*>(unit))
                report(NameOf(*unit) + " is listed after its death");
        }
}

}  // namespace

void StartHeadless(engine::Engine& engine) {
    engine::Application::SetHeadless(true);
    RegisterAll();
    RTPacketParsers::PostAwake();
    GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
    app::InstallEngineModules(engine, true);
}

float ZoneSeconds(const IslandTuning& island) {
    constexpr float kFirstMove = 15.0f;
    constexpr float kWait = 15.0f;
    constexpr float kSecondsPerMetre = 1.35f;
    const int steps = std::max(island.ZoneSteps, 1);
    const float last = island.ZoneStartRadius + (island.ZoneEndRadius - island.ZoneStartRadius) *
                                                    static_cast<float>(steps - 1) / static_cast<float>(steps);
    return kFirstMove + static_cast<float>(steps - 1) * kWait + kSecondsPerMetre * (island.ZoneStartRadius - last);
}

std::optional<std::string> LoadInputScript(const std::string& text, float frameSeconds, engine::ScriptedInput& into) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string first;
        if (!(in >> first) || first[0] == '#') continue;
        const auto bad = [&](const std::string& why) {
            return "input script line " + std::to_string(number) + ": " + why;
        };
        float seconds = 0.0f;
        try {
            std::size_t used = 0;
            seconds = std::stof(first, &used);
            if (used != first.size() || !std::isfinite(seconds) || seconds < 0.0f) return bad("bad time " + first);
        } catch (const std::exception&) {
            return bad("bad time " + first);
        }
        const long long frame = static_cast<long long>(std::llround(seconds / frameSeconds)) + 1;
        std::string what;
        in >> what;
        std::function<void()> add;
        if (what == "key" || what == "button") {
            std::string name, state;
            in >> name >> state;
            if (state != "down" && state != "up") return bad("expected down or up");
            std::optional<engine::KeyCode> key;
            if (what == "key") {
                key = engine::KeyCodeFromName(name);
            } else if (name.size() == 1 && name[0] >= '0' && name[0] <= '6') {
                key = engine::MouseButtonKey(name[0] - '0');
            }
            if (!key) return bad("unknown " + what + " " + name);
            const bool down = state == "down";
            add = [&into, key = *key, frame, down] {
                if (down)
                    into.PressKey(key, frame);
                else
                    into.ReleaseKey(key, frame);
            };
        } else if (what == "mouse") {
            float x = 0.0f, y = 0.0f;
            if (!(in >> x >> y)) return bad("expected mouse x y");
            add = [&into, x, y, frame] { into.MoveMouse(engine::Vector2(x, y), frame); };
        } else {
            return bad("unknown action " + what);
        }
        std::string rest;
        if (in >> rest) return bad("unexpected " + rest);
        add();
    }
    return std::nullopt;
}

OfflineMatchResult PlayOfflineMatch(engine::Engine& engine, const OfflineMatchOptions& options) {
    OfflineMatchResult result;
    engine::Engine::Scope scope(engine);
    const auto logged = engine::Log::MessageReceived().Subscribe(
        [&result](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Exception) result.Exceptions.push_back(message);
            if (type == engine::LogType::Error) result.Errors.push_back(message);
        });
    engine::Random::InitState(options.Seed);
    engine.LoadScene(LoadingManager::BattleScene);

    const float limit = options.MaxGameSeconds > 0.0f ? options.MaxGameSeconds
                                                      : ZoneSeconds(CurrentTuning().Island) + options.ZoneMargin;
    float startedAt = -1.0f;
    engine::Ref<UnitBase> player;
    bool playerSeen = false;
    engine::Vector3 landedAt;
    // Who stood at the end of the previous frame, with health and armour: when the last of them
    // fall in one frame, the one that had the most left wins.
    struct Stood {
        std::string Name;
        bool IsPlayer = false;
        float Left = 0.0f;
    };
    std::vector<Stood> lastStanding;
    for (;;) {
        if (options.BeforeFrame) options.BeforeFrame(engine);
        engine.Step(options.FrameSeconds);
        ++result.Frames;
        if (options.AfterFrame) options.AfterFrame(engine);
        GameControllers* hub = GameControllers::Instance();
        GameSessionManager* session = hub ? hub->GameSessionManager.Get() : nullptr;
        UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
        if (!session || !registry) break;
        const float now = static_cast<float>(engine.time().time);
        if (!session->GameStarted) continue;
        if (startedAt < 0.0f) startedAt = now;
        result.Duration = now - startedAt;
        CheckLists(*registry, result.ListFaults);

        const std::vector<UnitBase*> standing = StandingParticipants(*registry);
        result.Participants = std::max(result.Participants, static_cast<int>(standing.size()));
        if (!player) {
            UnitBase* active = registry->ActiveUnit();
            if (!playerSeen && active && active->IsPlayer() == UnitOwner::Player) {
                player = active;
                playerSeen = true;
                landedAt = active->transform().position();
            }
        }
        if (UnitBase* unit = player.Get()) {
            result.PlayerMoved =
                std::max(result.PlayerMoved, engine::Vector3::Distance(unit->transform().position(), landedAt));
            if (const IWeaponSlot* slot = unit->ModuleController.Get()) result.Kills = slot->DestroyedEnemiesCount();
        }
        // Dead, or gone with its object: its place counts those still standing.
        if (playerSeen && !Standing(player.Get()) && result.Place == 0)
            result.Place = static_cast<int>(standing.size()) + 1;
        const BotPlayer* bots = BotPlayer::Instance();
        const bool everyoneIn = playerSeen && (!bots || !bots->TurnOn || bots->AllSpawned());
        if (everyoneIn && standing.size() <= 1) {
            result.Ended = true;
            if (!standing.empty()) {
                result.Winner = NameOf(*standing.front());
                result.PlayerWon = standing.front()->IsPlayer() == UnitOwner::Player;
            } else if (!lastStanding.empty()) {
                const Stood& best = *std::max_element(lastStanding.begin(), lastStanding.end(),
                                                      [](const Stood& a, const Stood& b) { return a.Left < b.Left; });
                result.Winner = best.Name;
                result.PlayerWon = best.IsPlayer;
            }
            if (result.PlayerWon) result.Place = 1;
            // Fallen in the last frame with the winner: second.
            if (!result.PlayerWon && result.Place == 1) result.Place = 2;
            break;
        }
        lastStanding.clear();
        result.StateSum = 0.0;
        for (UnitBase* unit : standing) {
            const engine::Vector3 p = unit->transform().position();
            const HealthUnitController* h = HealthOf(*unit);
            result.StateSum += p.x + 2.0 * p.y + 3.0 * p.z + h->CurrentHealth() + 0.5 * h->CurrentArmor();
            lastStanding.push_back(
                {NameOf(*unit), unit->IsPlayer() == UnitOwner::Player, h->CurrentHealth() + h->CurrentArmor()});
        }
        if (result.Duration > limit) break;
    }
    engine::Log::MessageReceived().Unsubscribe(logged);
    return result;
}

}  // namespace content
