// The game. With a display it opens a window; with --headless (or no display) it runs the
// same frame loop without one for a bounded number of frames and exits.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/render/Rendering.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"
#include "online/BackendConnection.h"
#include "online/PingControlLogic.h"

namespace {
void PrintUsage() {
    std::cout << "usage: quorvex [--headless] [--frames N] [--scene NAME]\n"
                 "  --headless   run without a window (the default when there is no display)\n"
                 "  --frames N   frames to run (headless default 600, 10 s at 60 fps; a window runs until closed)\n"
                 "  --scene NAME scene to start in\n";
}
}  // namespace

int main(int argc, char** argv) {
    bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    int frames = 600;
    bool framesGiven = false;
    std::string scene = "Empty";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
            framesGiven = true;
        } else if (a == "--scene" && i + 1 < argc) {
            scene = argv[++i];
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
    engine.LoadScene(scene);
    // Start-up hooks, once per run after the first scene has loaded.
    RTPacketParsers::PostAwake();
    GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
    PingControlLogic::PostAwake();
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
