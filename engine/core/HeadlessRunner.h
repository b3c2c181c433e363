#pragma once
// Drives an engine with a fixed frame time, without a window: used by tests and by
// `quorvex --headless`.
#include <functional>

namespace engine {

class Engine;

void RunFrames(Engine& engine, int frames, float frameSeconds = 1.0f / 60.0f);
// Runs until `done` holds (checked after each frame) or `maxFrames` have run; true if it held.
bool RunUntil(Engine& engine, const std::function<bool()>& done, int maxFrames, float frameSeconds = 1.0f / 60.0f);
// Runs for `seconds` of unscaled time.
void RunSeconds(Engine& engine, float seconds, float frameSeconds = 1.0f / 60.0f);

}  // namespace engine
