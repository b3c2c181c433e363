// The game. With a display it opens a window at the login, which goes on to the menu and from
// there into matches; with --headless (or no display) it plays one offline match to its end
// without one and prints the result (or, with --frames, runs the scene for that many frames).
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/OfflineMatch.h"
#include "content/OnlineMatch.h"
#include "devtools/DeveloperTools.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameCpu.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Rendering.h"
#include "match/LoadingManager.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"
#include "online/BackendConnection.h"
#include "online/LoginSystem.h"
#include "online/PingControlLogic.h"

namespace {
// Goes to standard output both for --help and after an unknown argument; the exit code (0 or 2)
// tells the two apart.
void PrintUsage() {
    std::cout << "usage: quorvex [--headless] [--seed N] [--input FILE] [--frames N] [--scene NAME]\n"
                 "               [--backend ADDRESS|in-process] [--pages-port N] [--login NAME] [--data DIR]\n"
                 "               [--sign-in desktop|desktop-form|games-services|game-center]\n"
                 "               [--search [--leave-after S] [--max-seconds S]]\n"
                 "  In a window the game starts at the login (against the backend inside the game unless\n"
                 "  --backend says otherwise), goes on to the menu and from there into matches and back.\n"
                 "  --headless   no window (the default when there is no display): plays one offline match to\n"
                 "               its end and prints the result\n"
                 "  --seed N     seed of the match's random source (headless; default 1)\n"
                 "  --input FILE scripted input for the headless match (lines: <seconds> key <name> down|up (name: w, "
                 "left, space, ...),\n"
                 "               <seconds> mouse <x> <y>, <seconds> button <n> down|up); else the player idles\n"
                 "  --frames N   run the scene for N frames instead (a window runs until closed)\n"
                 "  --scene NAME scene to start in (default: Login in a window, MainLevelMap headless)\n"
                 "  --backend ADDRESS  log in against quorvex-server at host:port from now on (kept in the\n"
                 "               settings as BackendAddress); --backend in-process goes back to the backend\n"
                 "               inside the game\n"
                 "  --pages-port N  the server's HTTP pages port (network check; default 3000)\n"
                 "  --login NAME the platform sign-in user for this run (two games on one machine need two)\n"
                 "  --sign-in PATH  how the login signs in from now on (kept in the settings as SignInPath):\n"
                 "               desktop (the default: as the system user, or the --login name),\n"
                 "               desktop-form (a user name and password typed into the login form),\n"
                 "               games-services (the phone's game services), game-center (Game Center,\n"
                 "               or a guest when the status page says \"random\")\n"
                 "  --data DIR   the folder of the settings and the in-process accounts (default: the\n"
                 "               user's data folder; two games on one machine need two)\n"
                 "  --search     (headless) log in, press the menu's find match and play the online match\n"
                 "               found, in real time, until one participant is left; prints what it saw.\n"
                 "               Exit 0 ended (or left), 1 time up, 2 set-up failure, 3 no match found\n"
                 "               (the menu would fall back to an offline match: not played)\n"
                 "  --leave-after S  leave the match S seconds after its start, as the game leaves it\n"
                 "               (SIGTERM leaves at once); then exit 0\n"
                 "  --max-seconds S  wall seconds the --search run may take in all (default 300)\n";
}

// How the run reaches the backend and who it signs in as.
struct FlowOptions {
    // Empty leaves the storage paths of the settings and the application data as they are.
    std::string DataFolder;
    // Unset keeps the address stored by an earlier run; the text "in-process" is not an address
    // but removes the stored one.
    std::optional<std::string> BackendAddress;
    // One text for both the user id and the display name; empty leaves the stored pair untouched.
    std::string Login;
    std::optional<int> PagesPort;
    std::optional<std::string> SignInPath;
};

// Takes one of the flow's options at argv[i] (moving i past its value); false when it is none.
bool ParseFlowOption(FlowOptions& options, int& i, int argc, char** argv) {
    // Every option in this function takes a value, so the last argument can never be one of them:
    // a trailing "--login" returns false here, and main reports it as unknown. The same early
    // return lets a trailing "--help" through to main's own test.
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    if (a == "--backend") {
        options.BackendAddress = argv[++i];
    } else if (a == "--login") {
        options.Login = argv[++i];
    } else if (a == "--data") {
        options.DataFolder = argv[++i];
    } else if (a == "--pages-port") {
        // Text that is not a number becomes 0, which the range check in ApplyFlowOptions turns
        // down.
        options.PagesPort = std::atoi(argv[++i]);
    } else if (a == "--sign-in") {
        options.SignInPath = argv[++i];
    } else {
        // `i` has not moved, so the caller can go on testing the same argument.
        return false;
    }
    return true;
}

// Before anything reads the settings; false (after saying why) when an option is unusable.
bool ApplyFlowOptions(const FlowOptions& options) {
    // The data folder comes first, because the options further down are written to the settings,
    // whose storage path is set here.
    if (!options.DataFolder.empty()) {
        std::error_code error;
        // The error_code form does not throw, and a folder that exists already is no error.
        std::filesystem::create_directories(options.DataFolder, error);
        if (error) {
            std::cerr << "cannot use " << options.DataFolder << ": " << error.message() << "\n";
            return false;
        }
        // Resolved against the current working directory now, so the stored paths keep their
        // meaning if that directory changes later.
        const std::string folder = std::filesystem::absolute(options.DataFolder).string();
        engine::Application::SetPersistentDataPath(folder);
        engine::Settings::SetStoragePath((std::filesystem::path(folder) / "settings.json").string());
    }
    // An option that was not given leaves its stored setting alone; one that was given outlasts
    // this run.
    if (options.BackendAddress) {
        if (*options.BackendAddress == "in-process") {
            engine::Settings::DeleteKey(OnlineSettings::BackendAddress);
        } else if (ParseBackendAddress(*options.BackendAddress)) {
            engine::Settings::SetString(OnlineSettings::BackendAddress, *options.BackendAddress);
        } else {
            std::cerr << "not a host:port address: " << *options.BackendAddress << "\n";
            return false;
        }
    }
    if (options.PagesPort) {
        // Ports 1 to 65535 pass; 0, negative numbers and 65536 are refused before anything is
        // stored for the port.
        if (*options.PagesPort < 1 || *options.PagesPort > 65535) {
            std::cerr << "not a port: " << *options.PagesPort << "\n";
            return false;
        }
        engine::Settings::SetInt(OnlineSettings::BackendPagesPort, *options.PagesPort);
    }
    if (options.SignInPath) {
        if (!ParseSignInChoice(*options.SignInPath)) {
            std::cerr << "not a sign-in path: " << *options.SignInPath << "\n";
            return false;
        }
        engine::Settings::SetString(OnlineSettings::SignInPath, *options.SignInPath);
    }
    if (!options.Login.empty()) {
        engine::Settings::SetString(OnlineSettings::SignInUserId, options.Login);
        engine::Settings::SetString(OnlineSettings::SignInUserName, options.Login);
    }
    return true;
}

// What both headless runs print of their match, one "key: value" a line.
void PrintMatchLines(const content::MatchResult& result, const char* notEnded) {
    // `notEnded` lets each caller say why a match has no end. std::fixed stays set on std::cout
    // after this call, and PrintOnlineResult counts on it for its later figures: without it,
    // setprecision(1) would mean one significant digit instead of one decimal.
    std::cout << "ended: " << (result.Ended ? "yes" : notEnded) << "\n"
              << "place: " << result.Place << " of " << result.Participants << "\n"
              << "kills: " << result.Kills << "\n"
              << "duration: " << std::fixed << std::setprecision(2) << result.Duration << " s\n"
              << "winner: " << (result.Winner.empty() ? "none" : result.Winner) << "\n"
              << "logged: " << result.Exceptions.size() << " exceptions, " << result.Errors.size() << " errors\n";
}

// The headless match's result.
void PrintMatchResult(const content::OfflineMatchResult& result, std::uint32_t seed) {
    std::cout << "seed: " << seed << "\n";
    PrintMatchLines(result, "no (time up)");
}

// Set from the signal handler and read by the running match through LeaveRequested. It is atomic
// because the signal can arrive at any point of the run, and nothing sets it back to false.
std::atomic<bool> g_leave{false};
// Only stores the flag: printing, allocating or shutting the engine down is not allowed inside a
// signal handler.
void OnLeaveSignal(int) { g_leave = true; }

// The online run's result: the match's lines, then what a match of several processes checks.
int PrintOnlineResult(const content::OnlineMatchResult& result) {
    using Outcome = content::OnlineMatchResult::Outcome;
    // The codes set below are the process's exit codes as PrintUsage lists them, so the two have
    // to change together. Ended and Left both keep 0, since leaving on request is a successful
    // run.
    const char* outcome = "";
    int code = 0;
    switch (result.End) {
        case Outcome::Ended: outcome = "ended"; break;
        case Outcome::Left: outcome = "left the match"; break;
        case Outcome::TimeUp: outcome = "time up", code = 1; break;
        case Outcome::SetupFailed: outcome = "set-up failed", code = 2; break;
        case Outcome::NoMatch: outcome = "no match found: fell back offline (not played)", code = 3; break;
    }
    std::cout << "outcome: " << outcome << "\n";
    if (!result.SetupError.empty()) std::cout << "why: " << result.SetupError << "\n";
    std::cout << "match id: " << (result.MatchId.empty() ? "none" : result.MatchId) << "\n"
              << "peer: " << result.PeerId << "\n"
              << "players: " << result.Players << "\n"
              << "owner at start: " << (result.OwnerAtStart ? "yes" : "no") << "\n"
              << "owner at end: " << (result.OwnerAtEnd ? "yes" : "no") << "\n";
    // Called before the loot and relay figures, which need the std::fixed that it sets.
    PrintMatchLines(result.Match, result.End == Outcome::Left ? "no (left)" : "no (time up)");
    std::cout << "winner id: " << result.Match.WinnerId << "\n"
              << "units filed: " << result.Match.UnitsSeen.size() << "\n";
    for (const auto& [id, name] : result.Match.UnitsSeen) std::cout << "unit: " << id << " " << name << "\n";
    std::cout << "zone: " << (result.Zone.empty() ? "none" : result.Zone) << "\n"
              << "zone step: " << result.ZoneStep << "\n"
              << "loot: " << result.Loot.size() << " items\n";
    // Positions are rounded to one decimal: 12.34 is printed as 12.3.
    for (const auto& [id, loot] : result.Loot)
        std::cout << "loot item: " << id << " " << loot.Kind << " " << std::setprecision(1) << loot.X << " " << loot.Z
                  << "\n";
    std::cout << "packets refused: " << result.Refused.size() << "\n";
    for (const std::string& line : result.Refused) std::cout << "refused: " << line << "\n";
    std::cout << "packets late: " << result.Late.size() << "\n";
    for (const std::string& line : result.Late) std::cout << "late: " << line << "\n";
    for (const std::string& line : result.Match.Exceptions) std::cout << "exception: " << line << "\n";
    for (const std::string& line : result.Match.Errors) std::cout << "error: " << line << "\n";
    for (const std::string& line : result.Match.ListFaults) std::cout << "list fault: " << line << "\n";
    // A run that never reached the relay has no seconds to divide by; dividing by 1 instead keeps
    // the rates finite. With 3000 bytes over 20 seconds the rate is 150, and with 0 bytes over 0
    // seconds it is 0.
    const double seconds = result.WireSeconds > 0.0 ? result.WireSeconds : 1.0;
    // Each setprecision lasts until the next one: two decimals for the seconds, none for the byte
    // rates, one for the datagram rates, three for the CPU times.
    std::cout << std::setprecision(0) << "relay seconds: " << std::setprecision(2) << result.WireSeconds << "\n"
              << std::setprecision(0)
              << "relay sent bytes per second: " << static_cast<double>(result.Wire.SentBytes) / seconds << "\n"
              << "relay received bytes per second: " << static_cast<double>(result.Wire.ReceivedBytes) / seconds << "\n"
              << std::setprecision(1)
              << "relay sent datagrams per second: " << static_cast<double>(result.Wire.SentDatagrams) / seconds << "\n"
              << "relay received datagrams per second: " << static_cast<double>(result.Wire.ReceivedDatagrams) / seconds
              << "\n"
              << std::setprecision(3) << "frame cpu: " << result.FrameCpuMs << " ms\n"
              << "frame cpu p99: " << result.FrameCpuP99Ms << " ms\n"
              << "peak memory: " << result.PeakMemoryKb << " kB\n";
    return code;
}

// The scripted input of a headless run; 0, or 2 after saying why it cannot be used.
int LoadInput(const std::string& inputPath, float frameSeconds) {
    // Returns an exit code rather than a bool, so callers can pass a failure straight on to main.
    std::ifstream file(inputPath);
    if (!file) {
        std::cerr << "cannot read " << inputPath << "\n";
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    // Both callers run after InstallEngineModules, which installs the input system that is looked
    // up here.
    auto* input = engine::InputSystem::Current();
    if (!input) {
        std::cerr << "no input system\n";
        return 2;
    }
    // A returned value is the error text; an empty result means that the script was loaded. Script
    // times are in seconds, so the frame length is passed along.
    if (auto error = content::LoadInputScript(text.str(), frameSeconds, input->script())) {
        std::cerr << *error << "\n";
        return 2;
    }
    return 0;
}

// One offline match, headless, seeded, with the player idle or scripted; 0 when it ended.
int RunHeadlessMatch(engine::Engine& engine, std::uint32_t seed, const std::string& inputPath) {
    content::OfflineMatchOptions options;
    options.Seed = seed;
    if (!inputPath.empty()) {
        // The script gets the frame length from the match's own options, so both go by the same
        // value.
        const int loaded = LoadInput(inputPath, options.FrameSeconds);
        if (loaded != 0) return loaded;
    }
    const content::OfflineMatchResult result = content::PlayOfflineMatch(engine, options);
    PrintMatchResult(result, seed);
    // 1 means that the match ran out of time before it ended, which keeps it apart from the 2 of a
    // set-up failure.
    return result.Ended ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    // Either variable being set, even to an empty text, counts as a display. --headless can only
    // switch the window off; no option forces one on.
    bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    // This default takes effect in one case only, a headless run with --scene but without
    // --frames: 600 frames of 1/60 s are 10 seconds of game time. A window ignores it unless
    // --frames is given.
    int frames = 600;
    bool framesGiven = false;
    std::string scene;
    bool sceneGiven = false;
    FlowOptions flow;
    std::uint32_t seed = 1;
    std::string inputPath;
    bool search = false;
    content::OnlineMatchOptions online;
    for (int i = 1; i < argc; ++i) {
        // An option given twice keeps its last value, as each branch simply overwrites the
        // variable.
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
            framesGiven = true;
        } else if (a == "--scene" && i + 1 < argc) {
            scene = argv[++i];
            sceneGiven = true;
        } else if (a == "--seed" && i + 1 < argc) {
            // Text that is not a number gives seed 0. Where unsigned long has 64 bits, a larger
            // number is cut to its low 32: 4294967297 becomes 1.
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--input" && i + 1 < argc) {
            inputPath = argv[++i];
        } else if (a == "--search") {
            search = true;
        } else if (a == "--leave-after" && i + 1 < argc) {
            online.LeaveAfter = std::atof(argv[++i]);
        } else if (a == "--max-seconds" && i + 1 < argc) {
            online.MaxSeconds = std::atof(argv[++i]);
        } else if (ParseFlowOption(flow, i, argc, argv)) {
        } else if (a == "--help" || a == "-h") {
            PrintUsage();
            return 0;
        } else {
            // An option whose value is missing ends here too, since each branch that takes one
            // also asks for i + 1 < argc.
            std::cerr << "unknown argument: " << a << "\n";
            PrintUsage();
            return 2;
        }
    }

    // Chosen after the loop, because --headless may come anywhere among the arguments.
    if (!sceneGiven) scene = headless ? LoadingManager::BattleScene : LoadingManager::LoginScene;
    // Has to run before AccountFile() is asked below: --data moves the folder that holds the
    // settings and the accounts.
    if (!ApplyFlowOptions(flow)) return 2;
    engine::Application::SetHeadless(headless);
    InProcessBackend::Settings().DatabasePath = InProcessBackend::AccountFile();
    content::RegisterAll();
    engine::Engine engine;
    app::InstallEngineModules(engine, headless);
    // Checked for every kind of run, so even --search stops at a wrong --scene, although it goes
    // on without loading that scene itself.
    if (!engine::Engine::HasScene(scene)) {
        std::cerr << "no scene named " << scene << "\n";
        return 2;
    }
    // --search wins over --frames and --scene: it returns before either is used to run anything.
    if (search) {
        if (!headless) {
            std::cerr << "--search runs headless only\n";
            return 2;
        }
        if (!inputPath.empty()) {
            const int loaded = LoadInput(inputPath, 1.0f / 60.0f);
            if (loaded != 0) return loaded;
        }
        // Installed just before the online match, so a SIGTERM during the set-up above still ends
        // the process in the default way. Other kinds of run never install it.
        std::signal(SIGTERM, OnLeaveSignal);
        // The match asks through this call whether to leave, so the leaving happens in the match's
        // own code and not in the signal handler.
        online.LeaveRequested = [] { return g_leave.load(); };
        const int code = PrintOnlineResult(content::PlayOnlineMatch(engine, online));
        // Quit comes after the result has been printed and before main returns, as on the other
        // paths that ran something.
        engine.Quit();
        return code;
    }
    // Giving either --frames or --scene turns a headless run into a plain run of frames:
    // "--headless --scene MainLevelMap" plays 600 frames and prints no match result.
    if (headless && !framesGiven && !sceneGiven) {
        // RunHeadlessMatch returns only when the match is over, so on this path the parser hooks
        // have to run before it.
        RTPacketParsers::PostAwake();
        GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
        const int code = RunHeadlessMatch(engine, seed, inputPath);
        engine.Quit();
        return code;
    }
    // A named object, so that it lives until main returns and not just to the end of this
    // statement. Being declared after the engine, it is destroyed before it.
    const content::RelayLinesIntoTheLog relayLines;
    engine.LoadScene(scene);
    // Start-up hooks, once per run after the first scene has loaded.
    RTPacketParsers::PostAwake();
    GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
    PingControlLogic::PostAwake();
    InstallDeveloperTools();  // F1 opens them in the window
    engine::Log::Info("quorvex: running scene " + scene + (headless ? " headless" : ""));

    // Headless frames all have this length however fast they are computed, while a window passes
    // the time its clock measured to each step.
    const float frameSeconds = 1.0f / 60.0f;
    if (headless) {
        engine::RunFrames(engine, frames, frameSeconds);
    } else {
        // A window runs until it is closed (or --frames, when given).
        if (engine::Application::targetFrameRate() <= 0) engine::Application::SetTargetFrameRate(60);
        engine::FrameClock clock;
        engine::FrameCpuRecorder cpu;
        // The quit request is tested between frames, so the frame that asks for it is still
        // finished. The counter is a long long because a window has no limit of its own: at 60
        // frames a second an int would overflow after about 414 days.
        for (long long i = 0; !engine::Application::quitRequested() && (framesGiven ? i < frames : true); ++i) {
            cpu.Begin();
            // The arguments are evaluated inside the measured span, so Tick() counts towards it as
            // well as Step().
            engine.Step(clock.Tick());
            cpu.End();
        }
        std::cout << std::fixed << std::setprecision(3) << "frame cpu: " << cpu.meanMs()
                  << " ms, p99: " << cpu.percentileMs(0.99) << " ms over " << cpu.frames() << " frames\n";
    }
    engine.Quit();
    // Read after Quit(): the engine object itself lives until main returns.
    engine::Log::Info("quorvex: ran " + std::to_string(engine.time().frameCount) + " frames");
    return 0;
}
