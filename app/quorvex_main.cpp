// The game. With a display it opens a window at the login, which goes on to the menu and from
// there into matches; with --headless (or no display) it plays one offline match to its end
// without one and prints the result (or, with --frames, runs the scene for that many frames).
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
#include "devtools/DeveloperTools.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Rendering.h"
#include "match/LoadingManager.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"
#include "online/BackendConnection.h"
#include "online/PingControlLogic.h"

namespace {
void PrintUsage() {
    std::cout << "usage: quorvex [--headless] [--seed N] [--input FILE] [--frames N] [--scene NAME]\n"
                 "               [--backend ADDRESS|in-process] [--login NAME] [--data DIR]\n"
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
                 "  --login NAME the platform sign-in user for this run (two games on one machine need two)\n"
                 "  --data DIR   the folder of the settings and the in-process accounts (default: the\n"
                 "               user's data folder; two games on one machine need two)\n";
}

// How the run reaches the backend and who it signs in as.
struct FlowOptions {
    std::string DataFolder;
    std::optional<std::string> BackendAddress;
    std::string Login;
};

// Takes one of the flow's options at argv[i] (moving i past its value); false when it is none.
bool ParseFlowOption(FlowOptions& options, int& i, int argc, char** argv) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    if (a == "--backend") {
        options.BackendAddress = argv[++i];
    } else if (a == "--login") {
        options.Login = argv[++i];
    } else if (a == "--data") {
        options.DataFolder = argv[++i];
    } else {
        return false;
    }
    return true;
}

// Before anything reads the settings; false (after saying why) when an option is unusable.
bool ApplyFlowOptions(const FlowOptions& options) {
    if (!options.DataFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.DataFolder, error);
        if (error) {
            std::cerr << "cannot use " << options.DataFolder << ": " << error.message() << "\n";
            return false;
        }
        const std::string folder = std::filesystem::absolute(options.DataFolder).string();
        engine::Application::SetPersistentDataPath(folder);
        engine::Settings::SetStoragePath((std::filesystem::path(folder) / "settings.json").string());
    }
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
    if (!options.Login.empty()) {
        engine::Settings::SetString(OnlineSettings::SignInUserId, options.Login);
        engine::Settings::SetString(OnlineSettings::SignInUserName, options.Login);
    }
    return true;
}

// The headless match's result, one "key: value" a line.
void PrintMatchResult(const content::OfflineMatchResult& result, std::uint32_t seed) {
    std::cout << "seed: " << seed << "\n"
              << "ended: " << (result.Ended ? "yes" : "no (time up)") << "\n"
              << "place: " << result.Place << " of " << result.Participants << "\n"
              << "kills: " << result.Kills << "\n"
              << "duration: " << std::fixed << std::setprecision(2) << result.Duration << " s\n"
              << "winner: " << (result.Winner.empty() ? "none" : result.Winner) << "\n"
              << "logged: " << result.Exceptions.size() << " exceptions, " << result.Errors.size() << " errors\n";
}

// One offline match, headless, seeded, with the player idle or scripted; 0 when it ended.
int RunHeadlessMatch(engine::Engine& engine, std::uint32_t seed, const std::string& inputPath) {
    content::OfflineMatchOptions options;
    options.Seed = seed;
    if (!inputPath.empty()) {
        std::ifstream file(inputPath);
        if (!file) {
            std::cerr << "cannot read " << inputPath << "\n";
            return 2;
        }
        std::stringstream text;
        text << file.rdbuf();
        auto* input = engine::InputSystem::Current();
        if (!input) {
            std::cerr << "no input system\n";
            return 2;
        }
        if (auto error = content::LoadInputScript(text.str(), options.FrameSeconds, input->script())) {
            std::cerr << *error << "\n";
            return 2;
        }
    }
    const content::OfflineMatchResult result = content::PlayOfflineMatch(engine, options);
    PrintMatchResult(result, seed);
    return result.Ended ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    int frames = 600;
    bool framesGiven = false;
    std::string scene;
    bool sceneGiven = false;
    FlowOptions flow;
    std::uint32_t seed = 1;
    std::string inputPath;
    for (int i = 1; i < argc; ++i) {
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
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--input" && i + 1 < argc) {
            inputPath = argv[++i];
        } else if (ParseFlowOption(flow, i, argc, argv)) {
        } else if (a == "--help" || a == "-h") {
            PrintUsage();
            return 0;
        } else {
            std::cerr << "unknown argument: " << a << "\n";
            PrintUsage();
            return 2;
        }
    }

    if (!sceneGiven) scene = headless ? LoadingManager::BattleScene : LoadingManager::LoginScene;
    if (!ApplyFlowOptions(flow)) return 2;
    engine::Application::SetHeadless(headless);
    InProcessBackend::Settings().DatabasePath = InProcessBackend::AccountFile();
    content::RegisterAll();
    engine::Engine engine;
    app::InstallEngineModules(engine, headless);
    if (!engine::Engine::HasScene(scene)) {
        std::cerr << "no scene named " << scene << "\n";
        return 2;
    }
    if (headless && !framesGiven && !sceneGiven) {
        RTPacketParsers::PostAwake();
        GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
        const int code = RunHeadlessMatch(engine, seed, inputPath);
        engine.Quit();
        return code;
    }
    engine.LoadScene(scene);
    // Start-up hooks, once per run after the first scene has loaded.
    RTPacketParsers::PostAwake();
    GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
    PingControlLogic::PostAwake();
    InstallDeveloperTools();  // F1 opens them in the window
    engine::Log::Info("quorvex: running scene " + scene + (headless ? " headless" : ""));

    const float frameSeconds = 1.0f / 60.0f;
    if (headless) {
        engine::RunFrames(engine, frames, frameSeconds);
    } else {
        // A window runs until it is closed (or --frames, when given).
        if (engine::Application::targetFrameRate() <= 0) engine::Application::SetTargetFrameRate(60);
        engine::FrameClock clock;
        for (long long i = 0; !engine::Application::quitRequested() && (framesGiven ? i < frames : true); ++i)
            engine.Step(clock.Tick());
    }
    engine.Quit();
    engine::Log::Info("quorvex: ran " + std::to_string(engine.time().frameCount) + " frames");
    return 0;
}
