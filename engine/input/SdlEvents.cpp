#include "engine/input/SdlEvents.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"

namespace engine::sdl {

namespace {
struct Listener {
    int id;
    EventListener fn;
};
std::vector<Listener>& Listeners() {
    static std::vector<Listener> listeners;
    return listeners;
}
int g_nextId = 1;
const Engine* g_lastEngine = nullptr;
long long g_lastFrame = -1;
const Engine* g_pausedEngine = nullptr;

// A minimised window or an application sent to the background pauses; a restored window or a
// return to the foreground resumes. Each change reaches the components once: both kinds of
// event may come for one change.
void ReportPause(bool paused) {
    if (!Engine::HasCurrent()) return;
    Engine& e = Engine::Current();
    if ((g_pausedEngine == &e) == paused) return;
    g_pausedEngine = paused ? &e : nullptr;
    e.SetApplicationPaused(paused);
}

void ReportPauseChange(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_APP_WILLENTERBACKGROUND: ReportPause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: ReportPause(false); break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) ReportPause(true);
            if (ev.window.event == SDL_WINDOWEVENT_RESTORED) ReportPause(false);
            break;
        default: break;
    }
}
}  // namespace

int AddEventListener(EventListener listener) {
    const int id = g_nextId++;
    Listeners().push_back(Listener{id, std::move(listener)});
    return id;
}

void RemoveEventListener(int id) {
    std::erase_if(Listeners(), [id](const Listener& l) { return l.id == id; });
}

void PumpEvents() {
    if (Engine::HasCurrent()) {
        const Engine& e = Engine::Current();
        if (&e == g_lastEngine && e.time().frameCount == g_lastFrame) return;
        g_lastEngine = &e;
        g_lastFrame = e.time().frameCount;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) Application::Quit();
        ReportPauseChange(ev);
        // Copy: a listener may remove itself.
        auto listeners = Listeners();
        for (auto& l : listeners) l.fn(ev);
    }
}

}  // namespace engine::sdl
