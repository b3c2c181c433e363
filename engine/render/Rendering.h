#pragma once
// Setting up rendering for an engine, and pacing a windowed frame loop.
//
//   engine::Engine engine;
//   engine::InstallRendering(engine, headless);   // opens the window unless headless
//   engine::InstallInput(engine, headless);        // engine/input/InputSystem.h
//   engine::FrameClock clock;
//   while (!engine::Application::quitRequested()) engine.Step(clock.Tick());
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// Adds the rendering system: a window when not headless (falling back, with a warning, to the
// headless backend when no display can be opened), else a virtual screen of the options' size.
// Cameras, renderers, lights, projectors and particle systems already enabled are taken in.
// A second call returns the system already installed.
RenderSystem* InstallRendering(Engine& engine, bool headless, const WindowOptions& options = {});

// True while a window shows the Dear ImGui frame (RenderSystem::imGui is raised).
bool ImGuiEnabled();

// Frame times for a real-time loop. Tick() waits until the next frame is due when v-sync is
// off and Application::targetFrameRate() is positive (v-sync paces by itself), then returns
// the seconds since the previous Tick (the first returns 0).
class FrameClock {
public:
    float Tick();

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point _last;
    Clock::time_point _due;
    bool _started = false;
};

}  // namespace engine
