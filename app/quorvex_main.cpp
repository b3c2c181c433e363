// The game. With a display it opens a window; with --headless (or no display) it runs the
// same frame loop without one for a bounded number of frames and exits.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"

namespace {
void PrintUsage() {
    std::cout << "usage: quorvex [--headless] [--frames N] [--scene NAME]\n"
                 "  --headless   run without a window (the default when there is no display)\n"
                 "  --frames N   frames to run headless (default 600, 10 s at 60 fps)\n"
                 "  --scene NAME scene to start in\n";
}
}  // namespace

int main(int argc, char** argv) {
    bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    int frames = 600;
    std::string scene = "Empty";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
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
    content::RegisterAll();
    engine::Engine engine;
    if (!engine::Engine::HasScene(scene)) {
        std::cerr << "no scene named " << scene << "\n";
        return 2;
    }
    engine.LoadScene(scene);
    engine::Log::Info("quorvex: running scene " + scene + (headless ? " headless" : ""));

    const float frameSeconds = 1.0f / 60.0f;
    if (headless) {
        engine::RunFrames(engine, frames, frameSeconds);
    } else {
        // Until the window backend lands, the windowed build paces the same loop in real time.
        auto last = std::chrono::steady_clock::now();
        for (int i = 0; i < frames && !engine::Application::quitRequested(); ++i) {
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            engine.Step(dt);
            std::this_thread::sleep_until(now + std::chrono::duration<float>(frameSeconds));
        }
    }
    engine.Quit();
    engine::Log::Info("quorvex: ran " + std::to_string(engine.time().frameCount) + " frames");
    return 0;
}
