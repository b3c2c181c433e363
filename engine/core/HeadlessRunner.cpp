#include "engine/core/HeadlessRunner.h"

#include "engine/core/Engine.h"

namespace engine {

void RunFrames(Engine& engine, int frames, float frameSeconds) {
    for (int i = 0; i < frames; ++i) engine.Step(frameSeconds);
}

bool RunUntil(Engine& engine, const std::function<bool()>& done, int maxFrames, float frameSeconds) {
    for (int i = 0; i < maxFrames; ++i) {
        engine.Step(frameSeconds);
        if (done()) return true;
    }
    return false;
}

void RunSeconds(Engine& engine, float seconds, float frameSeconds) {
    // A zero step would never advance elapsed, and the loop would not end.
    if (frameSeconds <= 0.0f) return;
    double elapsed = 0.0;
    // The last frame isn't shortened: 1 second at 0.3 runs four frames and ends near 1.2.
    while (elapsed + 1e-9 < seconds) {
        engine.Step(frameSeconds);
        elapsed += frameSeconds;
    }
}

}  // namespace engine
