#pragma once
// Queries of the current engine's navigation mesh. Without an engine, a NavigationSystem or a
// baked mesh every query finds nothing.
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPath.h"

namespace engine {

class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // Nearest mesh point within maxDistance (straight-line) on an area of areaMask.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    // False and an invalid path when either end is not near the mesh; true with a complete or
    // partial path otherwise.
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                              NavMeshPath& path);
    static void SetAreaCost(int areaIndex, float cost);
    static float GetAreaCost(int areaIndex);
};

}  // namespace engine
