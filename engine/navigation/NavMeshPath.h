#pragma once
// Query results of the navigation mesh: a sampled point and a path.
#include <cstdint>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

// Area types of the mesh, 0 to 15; the game names the ones above 1. Masks select areas by
// bit: mask bit i admits area i (Detour keeps 16 polygon flag bits, hence 16 areas).
namespace NavMeshAreas {
inline constexpr int Walkable = 0;
inline constexpr int NotWalkable = 1;  // never on the mesh; it only blocks
inline constexpr int Count = 16;
}  // namespace NavMeshAreas

struct NavMeshHit {
    Vector3 position{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    float distance = Mathf::Infinity;
    int mask = 0;  // the single area bit of the polygon that was hit
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A straightened path. The first corner is the start point on the mesh, the last one the end
// (the reachable point closest to the target when the path is partial).
class NavMeshPath {
public:
    NavMeshPathStatus status() const { return _status; }
    const std::vector<Vector3>& corners() const { return _corners; }
    void ClearCorners() {
        _corners.clear();
        _polys.clear();
        _status = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavMeshData;
    friend class NavMeshAgent;
    NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> _corners;
    // Polygon corridor behind the corners, so an agent can take the path without searching
    // again; stale once the mesh changes (checked against the mesh version).
    std::vector<std::uint32_t> _polys;
    Vector3 _target;
    std::uint32_t _meshVersion = 0;
    const void* _mesh = nullptr;
};

}  // namespace engine
