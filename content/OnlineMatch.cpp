#include "content/OnlineMatch.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>

#include "backend/relay/RelayLog.h"
#include "bots/BotPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameCpu.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Rendering.h"
#include "match/LoadingManager.h"
#include "match/LootBase.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "match/RTPacketParsers.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "network/NetworkStream.h"
#include "network/ScriptMessageParser.h"
#include "online/PingControlLogic.h"
#include "ui/social/SocialCanvases.h"

namespace content {

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

namespace {

using WallClock = std::chrono::steady_clock;

double Seconds(WallClock::duration d) { return std::chrono::duration<double>(d).count(); }

long long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    return 0;
}

std::string Rounded(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005f ? 0.0f : v);
    return text;
}

std::string ZoneOf(const MovingBattleArea& zone) {
    std::string text;
    for (const MovingAreaCircle& circle : zone.MovingAreas) {
        if (!text.empty()) text += ";";
        text += Rounded(circle.Position.x) + "," + Rounded(circle.Position.z) + "," + Rounded(circle.Radius);
    }
    return text;
}

void FileLoot(const LootManager& loot, std::map<int, OnlineMatchResult::LootSeen>& seen) {
    for (const auto& ref : loot.Loots()) {
        const LootBase* item = ref.Get();
        if (!item || seen.count(item->InstanceId())) continue;
        const engine::Vector3 at = item->transform().position();
        // To a tenth of a metre: what every client places alike.
        seen[item->InstanceId()] = {static_cast<int>(item->CurrentPickUpType), std::round(at.x * 10.0f) / 10.0f,
                                    std::round(at.z * 10.0f) / 10.0f};
    }
}

// What each networked component was, by instance id, so that a package for one that is gone
// can be told apart from one for an id never seen.
void FileComponents(NetworkManager& manager, std::map<int, std::string>& names) {
    for (const auto& ref : manager.NetworkBehaviours()) {
        const NetworkBehaviour* behaviour = ref.Get();
        if (!behaviour || behaviour->InstanceId() == 0) continue;
        std::string& name = names[behaviour->InstanceId()];
        if (!name.empty()) continue;
        const engine::Transform* parent = behaviour->transform().parent();
        name = (parent ? parent->gameObject().name() + "/" : std::string()) + behaviour->gameObject().name();
    }
}

// The id of an "Object: <id> missing!" line.
std::optional<int> MissingObject(const std::string& line) {
    if (line.rfind("Object: ", 0) != 0 || line.find(" missing!") == std::string::npos) return std::nullopt;
    return std::atoi(line.c_str() + 8);
}

// "Object: <id> ..." lines name what the id was.
std::string Explained(const std::string& line, const std::map<int, std::string>& names) {
    if (line.rfind("Object: ", 0) != 0) return line;
    const auto it = names.find(std::atoi(line.c_str() + 8));
    return line + (it == names.end() ? " (an id never registered here)" : " (was " + it->second + ")");
}

}  // namespace

bool IsRefusedPacketLine(const std::string& line) {
    static const char* const kinds[] = {
        "Network: dropped",       // the replication manager's checks of sender, ids and records
        "relay client: dropped",  // frames that do not decode or are not expected
        "relay client: the relay refused",
        " missing!",                // a package for an object this client does not have
        "disable message recive!",  // a package for an object that takes none
        "peer-to-peer objects not equals",
        "packet is broken!",
        "unknown peer",
    };
    for (const char* kind : kinds)
        if (line.find(kind) != std::string::npos) return true;
    return false;
}

RelayLinesIntoTheLog::RelayLinesIntoTheLog() {
    backend::SetRelayLogSink([](backend::RelayLogLevel level, std::string_view text) {
        const std::string line(text);
        switch (level) {
            case backend::RelayLogLevel::Debug: break;
            case backend::RelayLogLevel::Info: engine::Log::Info(line); break;
            case backend::RelayLogLevel::Warning: engine::Log::Warning(line); break;
            case backend::RelayLogLevel::Error: engine::Log::Error(line); break;
        }
    });
}

RelayLinesIntoTheLog::~RelayLinesIntoTheLog() { backend::SetRelayLogSink({}); }

OnlineMatchResult PlayOnlineMatch(engine::Engine& engine, const OnlineMatchOptions& options) {
    OnlineMatchResult result;
    std::map<int, std::string> components;
    engine::Engine::Scope scope(engine);
    RelayLinesIntoTheLog relayLines;
    std::vector<std::string> exceptions, errors;
    const auto logged = engine::Log::MessageReceived().Subscribe(
        [&](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Exception) exceptions.push_back(message);
            if (type == engine::LogType::Error) errors.push_back(message);
            if ((type != engine::LogType::Warning && type != engine::LogType::Error) || !IsRefusedPacketLine(message))
                return;
            // A package still on its way when its object died here (another channel, or the
            // owner's last send of the frame) is late, not refused.
            if (const auto id = MissingObject(message); id && components.count(*id))
                result.Late.push_back(Explained(message, components));
            else
                result.Refused.push_back(message);
        });

    const WallClock::time_point began = WallClock::now();
    const auto elapsed = [&] { return Seconds(WallClock::now() - began); };
    // Paced as the window's loop is; headless there is no v-sync to wait for.
    if (engine::Application::targetFrameRate() <= 0) engine::Application::SetTargetFrameRate(60);
    engine::QualitySettings::SetVSyncCount(0);
    engine::FrameClock clock;
    engine::FrameCpuRecorder matchCpu;
    const auto frame = [&](bool inMatch) {
        if (!inMatch) {
            engine.Step(clock.Tick());
            return;
        }
        matchCpu.Begin();
        engine.Step(clock.Tick());
        matchCpu.End();
    };
    const auto scene = [&] { return engine.activeScene().name(); };
    const auto finish = [&](OnlineMatchResult::Outcome outcome, const std::string& why = {}) {
        engine::Log::MessageReceived().Unsubscribe(logged);
        result.End = outcome;
        result.SetupError = why;
        result.Match.Exceptions = std::move(exceptions);
        result.Match.Errors = std::move(errors);
        for (std::string& line : result.Refused) line = Explained(line, components);
        result.FrameCpuMs = matchCpu.meanMs();
        result.FrameCpuP99Ms = matchCpu.percentileMs(0.99);
        result.PeakMemoryKb = PeakMemoryKb();
        return result;
    };

    engine.LoadScene(LoadingManager::LoginScene);
    // The start-up hooks, once per run after the first scene has loaded, as in the window.
    RTPacketParsers::PostAwake();
    GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
    PingControlLogic::PostAwake();

    while (scene() != LoadingManager::MenuScene) {
        if (elapsed() > options.LoginSeconds)
            return finish(OnlineMatchResult::Outcome::SetupFailed,
                          "the login did not reach the menu (in " + scene() + ")");
        frame(false);
    }
    // The menu builds its canvases over its first frames.
    MainCanvasController* canvas = nullptr;
    for (int i = 0; i < 600 && !canvas; ++i) {
        frame(false);
        canvas = engine::FindObjectOfType<MainCanvasController>();
        if (canvas && (!canvas->_findMatchBtn || !canvas->_findMatchBtn->gameObject().activeInHierarchy()))
            canvas = nullptr;
    }
    NetworkEventManager* events = NetworkEventManager::Instance();
    if (!canvas || !events) return finish(OnlineMatchResult::Outcome::SetupFailed, "the menu has no match search");

    bool found = false, notFound = false, connected = false;
    const auto onFound = events->OnMatchFound.Subscribe([&](const backend::MatchFoundMessage& message) {
        found = true;
        result.MatchId = message.MatchId;
    });
    const auto onNotFound =
        events->OnMatchNotFound.Subscribe([&](const backend::MatchNotFoundMessage&) { notFound = true; });
    const auto onConnected = events->OnRuntimeConnected.Subscribe([&](bool ok) { connected = connected || ok; });
    const auto unsubscribe = [&] {
        if (NetworkEventManager* e = NetworkEventManager::Instance()) {
            e->OnMatchFound.Unsubscribe(onFound);
            e->OnMatchNotFound.Unsubscribe(onNotFound);
            e->OnRuntimeConnected.Unsubscribe(onConnected);
        }
    };
    engine::Log::Info("online match: pressing find match");
    canvas->_findMatchBtn->Press();
    const WallClock::time_point searched = WallClock::now();
    while (!(connected && scene() == LoadingManager::BattleScene)) {
        if (notFound) {
            unsubscribe();
            return finish(OnlineMatchResult::Outcome::NoMatch,
                          "no match found: the menu falls back to an offline match");
        }
        if (Seconds(WallClock::now() - searched) > options.SearchSeconds || elapsed() > options.MaxSeconds) {
            unsubscribe();
            return finish(OnlineMatchResult::Outcome::SetupFailed,
                          found ? "the relay did not connect or the match did not load" : "no answer to the search");
        }
        frame(false);
    }
    unsubscribe();

    NetworkManager* manager = NetworkManager::Instance();
    if (manager) {
        const auto& info = manager->NetworkSessionInfo();
        if (result.MatchId.empty()) result.MatchId = info.MatchId();
        result.PeerId = info.Player() ? info.Player()->PeerId() : 0;
        result.Players = static_cast<int>(info.PlayerList().size());
    }
    const WallClock::time_point joined = WallClock::now();
    const auto sampleWire = [&] {
        NetworkManager* m = NetworkManager::Instance();
        if (!m || !m->NetworkStream()) return;
        result.Wire = m->NetworkStream()->Client().WireStats();
        result.WireSeconds = Seconds(WallClock::now() - joined);
    };

    // Complete once everyone the spawner counts in has been seen: the real players and the bots
    // that fill up to it (read before the start, when the owner's spawner takes the players off).
    const BotPlayer* bots = BotPlayer::Instance();
    MatchWatch::Options watchOptions;
    watchOptions.CallThePlayerPlayer = false;
    watchOptions.Participants = bots ? bots->MaxCountOfUnits : 0;
    MatchWatch watch(watchOptions);
    double startedAtWall = -1.0;
    for (;;) {
        frame(true);
        sampleWire();
        if (NetworkManager* m = NetworkManager::Instance()) FileComponents(*m, components);
        ++watch.Result().Frames;
        if (scene() != LoadingManager::BattleScene) {
            result.Match = watch.Result();
            return finish(OnlineMatchResult::Outcome::SetupFailed, "the match scene was left for " + scene());
        }
        const bool ended = watch.Observe(static_cast<float>(engine.time().time));
        manager = NetworkManager::Instance();
        if (watch.Started() && startedAtWall < 0.0) {
            startedAtWall = elapsed();
            result.OwnerAtStart = manager && manager->IsMatchOwner();
        }
        result.OwnerAtEnd = manager && manager->IsMatchOwner();
        if (const MovingBattleArea* zone = MovingBattleArea::Instance(); zone && zone->HasCircles()) {
            result.Zone = ZoneOf(*zone);
            result.ZoneStep = zone->CurStep();
        }
        if (const LootManager* loot = LootManager::Instance()) FileLoot(*loot, result.Loot);
        if (watch.Started() && watch.Result().Frames % 600 == 0) {
            const std::string line = "online match: " + std::to_string(watch.StandingCount()) + " standing after " +
                                     std::to_string(static_cast<int>(watch.Result().Duration)) + " s";
            engine::Log::Info(line);
        }
        if (ended) {
            result.Match = watch.Result();
            // The last messages of the match reach the others before this client's leave does
            // (which kills its player's unit there). The loot of the last deaths comes back from
            // the relay after them, and one client sees the end before another: it is filed here,
            // so that every client has it.
            for (const WallClock::time_point until = WallClock::now() + std::chrono::seconds(2);
                 WallClock::now() < until;) {
                frame(false);
                if (const LootManager* loot = LootManager::Instance()) FileLoot(*loot, result.Loot);
            }
            if (NetworkManager* m = NetworkManager::Instance()) m->Disconnect();
            return finish(OnlineMatchResult::Outcome::Ended);
        }
        const bool leaveNow =
            (options.LeaveRequested && options.LeaveRequested()) ||
            (options.LeaveAfter >= 0.0 && startedAtWall >= 0.0 && elapsed() - startedAtWall >= options.LeaveAfter);
        if (leaveNow) {
            // As the end screen's close button leaves: the relay session goes, then the menu.
            engine::Log::Info("online match: leaving the match");
            if (manager) manager->Disconnect();
            result.Match = watch.Result();
            return finish(OnlineMatchResult::Outcome::Left);
        }
        if (elapsed() > options.MaxSeconds) {
            result.Match = watch.Result();
            return finish(OnlineMatchResult::Outcome::TimeUp);
        }
    }
}

}  // namespace content
