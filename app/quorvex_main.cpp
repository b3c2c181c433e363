// The game. With a display it opens a window; with --headless (or no display) it plays one
// offline match to its end without one and prints the result (or, with --frames, runs the
// scene for that many frames).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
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
#include "engine/input/InputSystem.h"
#include "engine/render/Rendering.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"
#include "online/BackendConnection.h"
#include "online/PingControlLogic.h"

namespace {
void PrintUsage() {
    std::cout << "usage: quorvex [--headless] [--seed N] [--input FILE] [--frames N] [--scene NAME]\n"
                 "  --headless   no window (the default when there is no display): plays one offline match to\n"
                 "               its end and prints the result\n"
                 "  --seed N     seed of the match's random source (headless; default 1)\n"
                 "  --input FILE scripted input for the headless match (lines: <seconds> key <name> down|up (name: w, "
                 "left, space, ...),\n"
                 "               <seconds> mouse <x> <y>, <seconds> button <n> down|up); else the player idles\n"
                 "  --frames N   run the scene for N frames instead (a window runs until closed)\n"
                 "  --scene NAME scene to start in (default MainLevelMap)\n";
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
    std::string scene = "MainLevelMap";
    bool sceneGiven = false;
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
        } else if (a == "--help" || a == "-h") {
            PrintUsage();
            return 0;
        } else {
            std::cerr << "unknown argument: " << a << "\n";
            PrintUsage();
            return 2;
        }
    }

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
