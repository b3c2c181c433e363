#pragma once
// Whole offline matches as `quorvex --headless` plays them, each on a fresh headless engine,
// and the checks every played match must pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "content/MatchContent.h"
#include "content/OfflineMatch.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/RectTransform.h"

namespace contenttest {

// The match writes the player's settings: into a fresh folder of its own while it plays, not
// the user's, which test runs in parallel would share (and race on).
class OwnDataFolder {
public:
    OwnDataFolder() {
        char pattern[] = "/tmp/quorvex-match-XXXXXX";
        if (const char* made = mkdtemp(pattern)) _dir = made;
        engine::Application::SetPersistentDataPath(_dir);
        engine::Settings::SetStoragePath(_dir + "/settings.json");
    }
    ~OwnDataFolder() {
        // The settings store keeps its path for the process: it is pointed back at the default.
        engine::Settings::SetStoragePath("");
        engine::Application::SetPersistentDataPath("");
        std::error_code ignored;
        if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
    }
    OwnDataFolder(const OwnDataFolder&) = delete;
    OwnDataFolder& operator=(const OwnDataFolder&) = delete;

private:
    std::string _dir;
};

// A 30 m island with the loot, props, grass and zone scaled to it, and weapons four times as
// hard as the game's, so a whole match is short; content::ResetTuning() puts it back.
inline void UseSmallIsland() {
    content::IslandTuning& island = content::CurrentTuning().Island;
    island.Radius = 30.0f;
    island.InnerSpawnRadius = 12.0f;
    island.OuterSpawnRadius = 24.0f;
    island.LootRings = {{5, 6.0f}, {10, 15.0f}, {14, 22.0f}};
    island.PropRings = {{6, 9.0f}, {10, 19.0f}};
    island.ActionPropRadius = 13.5f;
    island.GrassRadius = 17.0f;
    island.ZoneOverallRadius = 30.0f;
    island.ZoneStartRadius = 30.0f;
    island.ZoneEndRadius = 4.0f;
    island.ZoneSteps = 2;
    for (content::WeaponTuning& w : content::CurrentTuning().Weapons) w.Config->Damage *= 4.0f;
}

// Before the first frame's input, clicks the middle of the start map once it is up: the player
// picks the island's centre, among the bots, as every seeded match here was chosen for.
inline std::function<void(engine::Engine&)> PickIslandCentre(std::function<void(engine::Engine&)> then) {
    return [then = std::move(then), picked = false](engine::Engine& eng) mutable {
        if (!picked)
            if (engine::GameObject* map = engine::FindGameObject("LandingMap")) {
                picked = true;
                const engine::Vector2 centre = engine::ui::RequireRectTransform(*map).screenRect().center();
                engine::ScriptedInput& script = eng.GetSystem<engine::InputSystem>()->script();
                const long long frame = engine::Time::frameCount() + 1;
                script.MoveMouse(centre, frame);
                script.PressMouseButton(0, frame);
                script.ReleaseMouseButton(0, frame + 1);
            }
        if (then) then(eng);
    };
}

// `script`: the player's input, as `quorvex --headless --input` reads it.
inline content::OfflineMatchResult Play(const content::OfflineMatchOptions& options, const std::string& script = "") {
    const OwnDataFolder data;
    engine::Log::SetStderrEnabled(std::getenv("MATCH_LOG") != nullptr);
    engine::Engine eng;
    content::StartHeadless(eng);
    if (auto error =
            content::LoadInputScript(script, options.FrameSeconds, eng.GetSystem<engine::InputSystem>()->script()))
        ADD_FAILURE() << *error;
    content::OfflineMatchOptions picking = options;
    picking.AfterFrame = PickIslandCentre(options.AfterFrame);
    content::OfflineMatchResult result = content::PlayOfflineMatch(eng, picking);
    engine::Log::SetStderrEnabled(true);
    return result;
}

// `seconds`: game seconds after the start at which the match is cut short (0: played to its end).
inline content::OfflineMatchResult Play(std::uint32_t seed, const std::string& script = "", float seconds = 0.0f) {
    content::OfflineMatchOptions options;
    options.Seed = seed;
    options.MaxGameSeconds = seconds;
    return Play(options, script);
}

// Ended within the zone's time plus the margin, one winner, lists kept right, no exception
// logged, and no unit made without the replication manager.
inline void ExpectSound(const content::OfflineMatchResult& r, float margin) {
    const float zone = content::ZoneSeconds(content::CurrentTuning().Island);
    EXPECT_TRUE(r.Ended) << "still " << r.Participants << " participants after " << r.Duration << " s";
    EXPECT_LE(r.Duration, zone + margin);
    EXPECT_FALSE(r.Winner.empty());
    EXPECT_EQ(r.Participants, 21) << "the player and 20 bots";
    EXPECT_GE(r.Place, 1);
    EXPECT_LE(r.Place, r.Participants);
    EXPECT_EQ(r.PlayerWon, r.Place == 1);
    EXPECT_EQ(r.PlayerWon, r.Winner == "Player");
    for (const std::string& fault : r.ListFaults) ADD_FAILURE() << fault;
    for (const std::string& exception : r.Exceptions) ADD_FAILURE() << "logged: " << exception;
    for (const std::string& error : r.Errors)
        EXPECT_EQ(error.find("NetworkManager is null"), std::string::npos) << error;
}

inline void ExpectSame(const content::OfflineMatchResult& a, const content::OfflineMatchResult& b) {
    EXPECT_EQ(a.Ended, b.Ended);
    EXPECT_EQ(a.Frames, b.Frames);
    EXPECT_EQ(a.StateSum, b.StateSum);
    EXPECT_EQ(a.PlayerMoved, b.PlayerMoved);
    EXPECT_EQ(a.Duration, b.Duration);
    EXPECT_EQ(a.Winner, b.Winner);
    EXPECT_EQ(a.Place, b.Place);
    EXPECT_EQ(a.Kills, b.Kills);
}

}  // namespace contenttest
