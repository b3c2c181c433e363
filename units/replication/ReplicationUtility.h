#pragma once
// Small helpers shared by the clocked synchronisation components.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "foundation/GameControllers.h"
#include "match/Level.h"
#include "network/DebugRemotePosition.h"

namespace replication {

// Smallest change of a clocked value that is sent again.
inline constexpr float SendThreshold = 0.001f;

// A value is sent again when it moved by more than the threshold, or when it becomes or stops
// being exactly zero (receivers treat an exact zero stick as released).
inline bool Differs(float a, float b) { return std::fabs(a - b) > SendThreshold || ((a == 0.0f) != (b == 0.0f)); }
inline bool Differs(engine::Vector2 a, engine::Vector2 b) { return Differs(a.x, b.x) || Differs(a.y, b.y); }

// The interest set lists a peer once per near unit; one send per peer is enough.
inline std::vector<int> DistinctPeers(std::vector<int> peers) {
    std::sort(peers.begin(), peers.end());
    peers.erase(std::unique(peers.begin(), peers.end()), peers.end());
    return peers;
}

// This client's ping to the backend in milliseconds; 0 without a backend hub.
inline int OwnPing() { return GameSparks::NetworkFramework::Extention::DebugRemotePosition::CurrentPing().value_or(0); }

// The ground height from which x/z messages rebuild y; `fallback` without a level.
inline float GroundHeight(float fallback) {
    GameControllers* hub = GameControllers::Instance();
    Level* level = hub ? hub->Level.Get() : nullptr;
    return level ? level->GetLevelHeight() : fallback;
}

// Waits for `period()` seconds (real time, else game time) from now, reading the period each
// frame: when the interest set fills up, the fast period takes effect at once instead of after
// the slow one has run out. Never resumes in the frame it was entered.
inline engine::WaitUntil WaitPeriod(std::function<float()> period, bool realTime) {
    const engine::TimeState& clock = engine::Engine::Current().time();
    const double start = realTime ? clock.realtime : clock.time;
    const long long frame = clock.frameCount;
    return engine::WaitUntil([period = std::move(period), realTime, start, frame] {
        const engine::TimeState& now = engine::Engine::Current().time();
        const double elapsed = (realTime ? now.realtime : now.time) - start;
        return now.frameCount > frame && elapsed + 1e-9 >= static_cast<double>(period());
    });
}

}  // namespace replication
