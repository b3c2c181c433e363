/*
 * Sets up rendering for an engine and paces its frames. InstallRendering picks a window or null
 * backend, adds the RenderSystem and registers components that were enabled before it existed.
 * FrameClock measures the time between ticks and, when a frame rate is requested without vertical
 * sync, sleeps to hold it.
 */
#include "engine/render/Rendering.h"

#include <thread>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderSystem* InstallRendering(Engine& engine, bool headless, const WindowOptions& options) {
    // A second call returns the installed system and ignores the other arguments.
    if (RenderSystem* existing = engine.GetSystem<RenderSystem>()) return existing;
    std::unique_ptr<RenderBackend> backend;
    if (!headless) {
        backend = CreateSdlRenderBackend(options);
        if (!backend) Log::Warning("rendering: no window, drawing headless");
    }
    // Serves both a headless request and a window that could not be created, so the system gets
    // the requested size either way.
    if (!backend) backend = CreateNullRenderBackend(options.width, options.height);
    RenderSystem* rs = engine.AddSystem<RenderSystem>(std::move(backend));
    // A renderer enabled earlier found no current RenderSystem in OnEnable and skipped
    // registration, so it is picked up here. Register ignores duplicates.
    for (const auto& object : engine.objects()) {
        if (!object->IsAlive()) continue;
        for (const auto& c : object->components()) {
            if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
            if (auto* cam = dynamic_cast<Camera*>(c.get()))
                rs->Register(*cam);
            else if (auto* r = dynamic_cast<Renderer*>(c.get()))
                rs->Register(*r);
            else if (auto* l = dynamic_cast<Light*>(c.get()))
                rs->Register(*l);
            else if (auto* p = dynamic_cast<Projector*>(c.get()))
                rs->Register(*p);
            else if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()))
                rs->Register(*ps);
        }
    }
    return rs;
}

bool ImGuiEnabled() {
    RenderSystem* rs = RenderSystem::Current();
    return rs && !rs->headless();
}

float FrameClock::Tick() {
    const Clock::time_point now0 = Clock::now();
    if (!_started) {
        _started = true;
        // The first tick has no earlier time to measure from, so it returns 0 and only starts the
        // schedule.
        _last = _due = now0;
        return 0.0f;
    }
    const int fps = Application::targetFrameRate();
    if (fps > 0 && QualitySettings::vSyncCount() == 0) {
        // Advancing the due time by a fixed step, not from the wake-up time, stops small
        // oversleeps adding up. At 50 fps the step is 20 ms: due at 120 ms with work done at 112,
        // it sleeps 8 ms.
        _due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        // After a long stall, start counting afresh rather than racing to catch up.
        if (_due < now0) _due = now0;
        std::this_thread::sleep_until(_due);
    }
    // Read again after the sleep so that the returned time includes the wait.
    const Clock::time_point now = Clock::now();
    const float dt = std::chrono::duration<float>(now - _last).count();
    _last = now;
    return dt;
}

}  // namespace engine
