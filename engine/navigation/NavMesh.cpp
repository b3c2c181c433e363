/*
 * Static front for the mesh owned by the current NavigationSystem: each call looks the system up
 * afresh and forwards to its mesh, or falls back when there is none.
 */
#include "engine/navigation/NavMesh.h"

#include "engine/navigation/NavigationSystem.h"

namespace engine {

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    NavigationSystem* nav = NavigationSystem::Current();
    if (!nav) {
        // Overwrites hit so the caller cannot read a result left from an earlier query.
        hit = NavMeshHit{};
        return false;
    }
    return nav->mesh().SamplePosition(sourcePosition, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path) {
    NavigationSystem* nav = NavigationSystem::Current();
    if (!nav) {
        path.ClearCorners();
        return false;
    }
    return nav->mesh().CalculatePath(sourcePosition, targetPosition, areaMask, path);
}

void NavMesh::SetAreaCost(int areaIndex, float cost) {
    // Without a system the cost is dropped, not stored for later, and GetAreaCost then reports 1.
    if (NavigationSystem* nav = NavigationSystem::Current()) nav->mesh().SetAreaCost(areaIndex, cost);
}

float NavMesh::GetAreaCost(int areaIndex) {
    NavigationSystem* nav = NavigationSystem::Current();
    return nav ? nav->mesh().GetAreaCost(areaIndex) : 1.0f;
}

}  // namespace engine
