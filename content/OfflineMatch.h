#pragma once
// One offline match of "MainLevelMap" played to its end on a headless engine with a fixed frame
// time: seeded, the player idle or driven by a script, and its result. The game's --headless run,
// the integration test and the bench all play it this way.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/MatchWatch.h"

namespace engine {
class Engine;
class ScriptedInput;
}  // namespace engine

namespace content {

struct IslandTuning;

struct OfflineMatchOptions {
    std::uint32_t Seed = 1;
    float FrameSeconds = 1.0f / 60.0f;
    // Game seconds after the start beyond which the match is given up as unfinished; 0: the
    // zone's whole schedule plus ZoneMargin.
    float MaxGameSeconds = 0.0f;
    float ZoneMargin = 120.0f;
    // Called before and after every frame (the bench measures between them).
    std::function<void(engine::Engine&)> BeforeFrame;
    std::function<void(engine::Engine&)> AfterFrame;
};

using OfflineMatchResult = MatchResult;

// The zone's schedule in game seconds: the first move, then each wait and shrink.
float ZoneSeconds(const IslandTuning& island);

// Reads a script of timed input (one action a line, times in game seconds from the first frame):
//   <seconds> key <name> down|up      a key, by the engine's name for it ("w", "space", "left", ...)
//   <seconds> mouse <x> <y>           the pointer, in screen pixels
//   <seconds> button <n> down|up      a mouse button
// Blank lines and lines starting with # are skipped. Returns the error of the first bad line.
std::optional<std::string> LoadInputScript(const std::string& text, float frameSeconds, engine::ScriptedInput& into);

// What the game does once per run before its first scene (the content, the start-up hooks), and
// the engine's modules installed headless on `engine`.
void StartHeadless(engine::Engine& engine);

// Seeds the random source, loads "MainLevelMap" on `engine` (its modules installed, headless)
// and steps it until one participant is left or the time is up.
OfflineMatchResult PlayOfflineMatch(engine::Engine& engine, const OfflineMatchOptions& options);

}  // namespace content
