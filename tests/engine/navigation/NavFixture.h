#pragma once
// The fixture level: a 20 m floor split along z = 0 by two walls with a 2 m gap at
// x = 4..6, a 2 m square hole in the floor, a 4 m island apart from it, and a strip of a
// third area in the gap.
#include <limits>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshGeometry.h"

namespace navtest {

inline constexpr int kGapArea = 3;
inline constexpr int kGapMask = 1 << kGapArea;
inline constexpr float kGapMinX = 4.0f;
inline constexpr float kGapMaxX = 6.0f;

inline bool InHole(float x, float z) { return x > -6.0f && x < -4.0f && z > -6.0f && z < -4.0f; }
inline bool InGapStrip(float x, float z) { return x > kGapMinX && x < kGapMaxX && z > -1.0f && z < 1.0f; }

inline const engine::Vector3 kWallA{-3.0f, 1.0f, 0.0f}, kWallASize{14.0f, 2.0f, 1.0f};
inline const engine::Vector3 kWallB{8.0f, 1.0f, 0.0f}, kWallBSize{4.0f, 2.0f, 1.0f};
inline const engine::Vector3 kSouth{0.0f, 0.0f, -5.0f}, kNorth{0.0f, 0.0f, 5.0f};
inline const engine::Vector3 kIsland{16.0f, 0.0f, 0.0f};

// Floor cells of 1 m: the gap strip's cells, or all the others.
inline engine::NavMeshGeometry FloorCells(bool gapStrip, int area) {
    engine::NavMeshGeometry g;
    for (int ix = -10; ix < 10; ++ix)
        for (int iz = -10; iz < 10; ++iz) {
            const float cx = ix + 0.5f, cz = iz + 0.5f;
            if (InHole(cx, cz) || InGapStrip(cx, cz) != gapStrip) continue;
            g.AddQuad(float(ix), float(iz), float(ix + 1), float(iz + 1), 0.0f, area);
        }
    return g;
}

inline engine::NavMeshGeometry FloorGeometry() {
    engine::NavMeshGeometry g = FloorCells(false, engine::NavMeshAreas::Walkable);
    g.Append(FloorCells(true, kGapArea));
    return g;
}

inline engine::NavMeshGeometry IslandGeometry() {
    engine::NavMeshGeometry g;
    g.AddQuad(14.0f, -2.0f, 18.0f, 2.0f, 0.0f);
    return g;
}

inline engine::NavMeshGeometry FixtureGeometry() {
    engine::NavMeshGeometry g = FloorGeometry();
    g.AddBox(kWallA, kWallASize);
    g.AddBox(kWallB, kWallBSize);
    g.Append(IslandGeometry());
    return g;
}

// Where a segment crosses the wall line z = 0, or NaN when it does not.
inline float CrossingX(const engine::Vector3& a, const engine::Vector3& b) {
    if ((a.z < 0.0f) == (b.z < 0.0f)) return std::numeric_limits<float>::quiet_NaN();
    const float t = a.z / (a.z - b.z);
    return a.x + (b.x - a.x) * t;
}

}  // namespace navtest
