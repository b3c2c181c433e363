/*
 * Deals out bot nicknames and, once a match is under way, places bots at spawn points one by one.
 * A per-frame check starts the spawning coroutine a single time, and the coroutine then decides
 * whether this client should spawn at all. It uses up points from the unit registry's own list,
 * while names are handed out separately through a unit hook. Both draws remove the entry they
 * pick, so no entry is drawn twice.
 */
#include "bots/BotPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "foundation/GameControllers.h"
#include "match/GameSessionManager.h"
#include "match/SpawnManager.h"
#include "network/NetworkManager.h"
#include "units/hooks/UnitHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using GameSparks::NetworkFramework::Managers::NetworkManager;

const std::vector<std::string>& BotPlayer::NameTable() {
    // clang-format off
    static const std::vector<std::string> table = {
        "Rabbyte", "Octopuds", "Parrotting", "Consoul", "FrightenedMonk", "SmugSoul", "FurBoulder", "CheapGnu",
        "Koalava", "GoldenCruncher", "CriminalWizard", "TrustyZombie", "Mobsteroid", "Sniperv", "Sniperv",
        "DollyLight", "vMuz1c", "ultraColours", "Tsunami_X", "NightmareZ_", "SnipeR_73", "Knife MASTER", "ScreaMY",
        "RoadKill", "X-Ray", "DarkMatter", "Bulletz4Breakfast", "KillSwitch", "ShittinBullets89", "YOURnameHERE",
        "SniperPrincess", "CutiePatootie22", "ShotHottie33", "PuSHeR", "TheManHimself", "TEAMD3STROYER",
        "Rhinokiller899", "Royal", "Hunter", "unkown", "XskullscreapeR", "Hmmmm...", "MoRbidGoat764",
        "Loading.. Sorry", "lolol", "N!CE!!", "(　-_･) ︻デ═一 ▸ (/❛o❛)/", "TheALLSTARSS", "$0U11€$$1R0Nß0X",
        "Zeron87", "Bomberguy157", "Sniperlife73", "Mi.j", "PrOpHeT", "GodKing", "HUNTING4KILLS", "Naaaaattttt",
        "InSaNiTy", "Piggy", "LookWhatICanDo", "empire",
        "BlazeRunner", "PixelPirate", "Ghost_Ryder", "IronFang", "NoScope_King", "QuietStorm", "ZigZagZed",
        "MangoTango", "Frostbyte", "LaserLlama", "ToxicTofu", "Captain_Crunch9", "SilentSpud", "WobblyWalrus",
        "R3dBaron", "NeonNinja", "SkyDiver21", "ChaosPanda", "LuckyLeek", "Dr.Boom", "ÜberDuck",
    };
    // clang-format on
    return table;
}

void BotPlayer::Awake() {
    Singleton::Awake();
    SetupNames();
    // Provided after the list is filled, since a request against an empty list would skip the
    // plain names and start with numbered ones.
    UnitHooks::Current().TakeBotName.Provide(*this, [this]() -> std::optional<std::string> { return TakeBotName(); });
}

void BotPlayer::SetupNames() {
    const auto& table = NameTable();
    _botNames.insert(_botNames.end(), table.begin(), table.end());
}

std::string BotPlayer::TakeBotName() {
    if (_botNames.empty()) {
        // The counter starts at 1 and is raised before use, so the first refill appends 2.
        ++_namesRound;
        for (const auto& name : NameTable()) _botNames.push_back(name + std::to_string(_namesRound));
    }
    const int index = engine::Random::Range(0, static_cast<int>(_botNames.size()));
    std::string name = std::move(_botNames[static_cast<std::size_t>(index)]);
    _botNames.erase(_botNames.begin() + index);
    return name;
}

void BotPlayer::Update() {
    if (!TurnOn || _started) return;
    GameControllers* hub = GameControllers::Instance();
    GameSessionManager* session = hub ? hub->GameSessionManager.Get() : nullptr;
    if (!session || !session->GameStarted || session->GameEnded) return;
    // Set before the coroutine starts so that later frames can't start a second one, even where
    // SpawnAll returns at once.
    _started = true;
    StartCoroutine(SpawnAll());
}

namespace {
UnitsController* Registry() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->UnitsController.Get() : nullptr;
}
}  // namespace

engine::Task BotPlayer::SpawnAll() {
    NetworkManager* manager = NetworkManager::Instance();
    const bool online = manager && manager->NetworkStream();
    // Online only the match owner runs the bots; the others receive them.
    if (online && !manager->IsMatchOwner()) co_return;
    // Real players take up places: 20 participants with 3 real players leave 17 bots. The field
    // itself is reduced, so this must run only once; at zero or below the loop spawns nothing.
    if (online) MaxCountOfUnits -= manager->RealPlayersCount();
    co_await engine::WaitForSeconds(1.0f);

    if (!Registry()) co_return;
    for (int i = 0; i < MaxCountOfUnits; ++i) {
        // Looked up again on each pass because other code runs during the wait below and the
        // registry may be gone afterwards.
        UnitsController* registry = Registry();
        if (!registry) co_return;
        // Points that are gone from the scene are dropped and not counted.
        auto& points = registry->SpawnPlayerPoints;
        std::erase_if(points, [](const engine::Ref<engine::GameObject>& p) { return !p; });
        // Must stop here: with no points the draw below would still give index 0, which is past
        // the end.
        if (points.empty()) {
            engine::Log::Warning("BotPlayer: out of spawn points after " + std::to_string(i) + " of " +
                                 std::to_string(MaxCountOfUnits) + " bots");
            break;
        }
        SpawnManager* spawner = SpawnManager::Instance();
        if (!spawner) {
            engine::Log::Warning("BotPlayer: no spawner in the scene");
            break;
        }
        const int index = engine::Random::Range(0, static_cast<int>(points.size()));
        const engine::Vector3 at = points[static_cast<std::size_t>(index)]->transform().position();
        points.erase(points.begin() + index);
        spawner->SpawnBotUnit(at);
        co_await engine::WaitForSeconds(TimeForSpawn);
    }
    // Also reached after a break, so it means spawning is over, not that the full count was
    // placed; the early returns leave it false.
    _allSpawned = true;
}
