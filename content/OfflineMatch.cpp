/*
 * Sets up and plays an offline match without a window. StartHeadless readies the process and the
 * engine once; PlayOfflineMatch then steps that engine at a fixed frame time while a MatchWatch
 * gathers the result. LoadInputScript turns script text into presses and mouse moves filed under
 * frame numbers, so its frame time has to equal the one the match is stepped with. ZoneSeconds
 * supplies the time limit when the options set none.
 */
#include "content/OfflineMatch.h"

#include <cmath>
#include <sstream>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "content/MatchWatch.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Random.h"
#include "foundation/GameControllers.h"
#include "match/LoadingManager.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"

namespace content {

void StartHeadless(engine::Engine& engine) {
    engine::Application::SetHeadless(true);
    RegisterAll();
    RTPacketParsers::PostAwake();
    GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
    app::InstallEngineModules(engine, true);
}

// Radius 100 to 20 in 4 steps gives last = 40, so 15 + 3 * 15 + 1.35 * 60 = 141 seconds.
float ZoneSeconds(const IslandTuning& island) {
    constexpr float kFirstMove = 15.0f;
    constexpr float kWait = 15.0f;
    constexpr float kSecondsPerMetre = 1.35f;
    // At least one step, which also keeps the division below from being by zero; a single step
    // yields just the first 15 seconds.
    const int steps = std::max(island.ZoneSteps, 1);
    const float last = island.ZoneStartRadius + (island.ZoneEndRadius - island.ZoneStartRadius) *
                                                    static_cast<float>(steps - 1) / static_cast<float>(steps);
    return kFirstMove + static_cast<float>(steps - 1) * kWait + kSecondsPerMetre * (island.ZoneStartRadius - last);
}

// Lines take effect as they are read, so after an error the actions of the earlier lines are
// already in `into`.
std::optional<std::string> LoadInputScript(const std::string& text, float frameSeconds, engine::ScriptedInput& into) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string first;
        if (!(in >> first) || first[0] == '#') continue;
        const auto bad = [&](const std::string& why) {
            return "input script line " + std::to_string(number) + ": " + why;
        };
        float seconds = 0.0f;
        // stof throws on text that is no number or out of range, stops quietly at trailing
        // characters as in "1.5x", and accepts "inf" and "nan"; each case ends in the same error.
        try {
            std::size_t used = 0;
            seconds = std::stof(first, &used);
            if (used != first.size() || !std::isfinite(seconds) || seconds < 0.0f) return bad("bad time " + first);
        } catch (const std::exception&) {
            return bad("bad time " + first);
        }
        // Frames count from 1, so time 0 is frame 1 and 0.5 s at 60 frames a second is frame 31.
        // Rounding absorbs float error that truncation would turn into a frame too early.
        const long long frame = static_cast<long long>(std::llround(seconds / frameSeconds)) + 1;
        std::string what;
        in >> what;
        // Held back until the whole line has parsed, so a line with surplus words adds nothing.
        std::function<void()> add;
        if (what == "key" || what == "button") {
            std::string name, state;
            in >> name >> state;
            if (state != "down" && state != "up") return bad("expected down or up");
            // Stays empty for an unknown key name or for a button other than a single digit 0 to
            // 6.
            std::optional<engine::KeyCode> key;
            if (what == "key") {
                key = engine::KeyCodeFromName(name);
            } else if (name.size() == 1 && name[0] >= '0' && name[0] <= '6') {
                key = engine::MouseButtonKey(name[0] - '0');
            }
            if (!key) return bad("unknown " + what + " " + name);
            const bool down = state == "down";
            add = [&into, key = *key, frame, down] {
                if (down)
                    into.PressKey(key, frame);
                else
                    into.ReleaseKey(key, frame);
            };
        } else if (what == "mouse") {
            float x = 0.0f, y = 0.0f;
            if (!(in >> x >> y)) return bad("expected mouse x y");
            add = [&into, x, y, frame] { into.MoveMouse(engine::Vector2(x, y), frame); };
        } else {
            return bad("unknown action " + what);
        }
        std::string rest;
        if (in >> rest) return bad("unexpected " + rest);
        add();
    }
    return std::nullopt;
}

OfflineMatchResult PlayOfflineMatch(engine::Engine& engine, const OfflineMatchOptions& options) {
    OfflineMatchResult result;
    engine::Engine::Scope scope(engine);
    // The handler writes to the local result, so it must be unsubscribed before this function
    // returns.
    const auto logged = engine::Log::MessageReceived().Subscribe(
        [&result](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Exception) result.Exceptions.push_back(message);
            if (type == engine::LogType::Error) result.Errors.push_back(message);
        });
    // Seeded ahead of the load, so that random draws made while the scene is built repeat too.
    engine::Random::InitState(options.Seed);
    engine.LoadScene(LoadingManager::BattleScene);

    const float limit = options.MaxGameSeconds > 0.0f ? options.MaxGameSeconds
                                                      : ZoneSeconds(CurrentTuning().Island) + options.ZoneMargin;
    MatchWatch watch;
    for (;;) {
        if (options.BeforeFrame) options.BeforeFrame(engine);
        engine.Step(options.FrameSeconds);
        ++watch.Result().Frames;
        if (options.AfterFrame) options.AfterFrame(engine);
        GameControllers* hub = GameControllers::Instance();
        // Looked up anew after each step, since a frame can take the match's objects down; the run
        // then ends with what was gathered so far.
        if (!hub || !hub->GameSessionManager || !hub->UnitsController) break;
        if (watch.Observe(static_cast<float>(engine.time().time))) break;
        if (watch.Started() && watch.Result().Duration > limit) break;
    }
    engine::Log::MessageReceived().Unsubscribe(logged);
    watch.Result().Exceptions = std::move(result.Exceptions);
    watch.Result().Errors = std::move(result.Errors);
    return std::move(watch.Result());
}

}  // namespace content
