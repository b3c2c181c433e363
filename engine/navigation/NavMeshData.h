#pragma once
// A baked navigation mesh over Recast/Detour: bake from a triangle soup, nearest-point and path
// queries, carving obstacles, and a file form. The mesh is kept as tile-cache layers so
// obstacles can be carved into it later by rebuilding the tiles they touch.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshGeometry.h"
#include "engine/navigation/NavMeshPath.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

using NavMeshObstacleRef = std::uint32_t;  // 0 is no obstacle

class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Replaces the mesh. False (and an empty mesh) when the geometry gives nothing to walk on or
    // the settings cannot be met; error() says why.
    bool Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    void Clear();
    bool Save(const std::string& path) const;
    // Malformed or foreign files are refused and leave the mesh empty.
    bool Load(const std::string& path);

    bool isBaked() const;
    const std::string& error() const { return _error; }
    const NavMeshBuildSettings& settings() const { return _settings; }
    // Hash of the geometry and settings the mesh was baked from; kept in the file so a cached
    // bake can be told stale.
    std::uint64_t sourceHash() const { return _sourceHash; }
    static std::uint64_t HashSource(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    // Changes whenever polygons may have changed (bake, load, carving), so holders of polygon
    // references know to look them up again.
    std::uint32_t version() const { return _version; }
    int polygonCount() const;

    // Nearest mesh point within maxDistance (straight-line) of point, on an area in areaMask.
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) const;
    // Both ends are placed on the mesh within queryExtents(); an end that is not near the mesh
    // gives an invalid path and false. A target that cannot be reached gives a partial path to
    // the reachable point closest to it (true).
    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const;

    // Relative cost of walking one metre on an area (1 by default).
    void SetAreaCost(int area, float cost);
    float GetAreaCost(int area) const;

    // Carving. Shapes are grown by the agent radius so agents keep clear of them; the mesh
    // changes at the next UpdateObstacles(). 0 when the obstacle could not be added.
    NavMeshObstacleRef AddBoxObstacle(const Vector3& center, const Vector3& halfExtents, float yawDegrees);
    NavMeshObstacleRef AddCylinderObstacle(const Vector3& bottomCenter, float radius, float height);
    void RemoveObstacle(NavMeshObstacleRef ref);
    // Rebuilds the tiles touched by added or removed obstacles.
    void UpdateObstacles();
    int obstacleCount() const;

    // Half size of the box in which path ends and agents are placed on the mesh.
    Vector3 queryExtents() const;

    // For the agent code of this module.
    dtNavMeshQuery* detourQuery() const;
    void MakeFilter(int areaMask, dtQueryFilter& filter) const;
    // Nearest polygon (exact straight-line distance) within the box of half size extents.
    std::uint32_t FindNearest(const Vector3& point, const Vector3& extents, int areaMask, Vector3* nearest) const;

private:
    struct Impl;
    bool Fail(const std::string& message);
    bool BuildFromLayers();
    std::unique_ptr<Impl> _impl;
    NavMeshBuildSettings _settings;
    std::uint64_t _sourceHash = 0;
    std::uint32_t _version = 0;
    bool _obstaclesDirty = false;
    float _areaCost[NavMeshAreas::Count];
    std::string _error;
};

}  // namespace engine
