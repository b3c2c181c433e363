#pragma once
// Parameters of a bake: the scene settings of navigation. Distances are in metres, the slope
// in degrees. The mesh is baked for one agent size; agents of other sizes walk the same mesh.
namespace engine {

struct NavMeshBuildSettings {
    float cellSize = 0.2f;    // horizontal voxel size
    float cellHeight = 0.1f;  // vertical voxel size
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;              // highest step an agent walks up
    float agentSlope = 45.0f;             // steepest walkable slope
    int tileSize = 64;                    // cells per tile side; tiles are the unit of carving
    float maxSimplificationError = 1.3f;  // how far polygon edges may stray from the voxels, in cells
    int maxObstacles = 4096;              // carving obstacles at one time
};

}  // namespace engine
