#pragma once
// The navigation service of an engine: owns the mesh, bakes it when a scene loads, and moves
// agents and carves obstacles at the start of every frame (the input step, before Update),
// so every component's Update sees this frame's agent positions.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/navigation/NavMeshData.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;

class NavigationSystem : public EngineSystem {
public:
    // The system of the current engine; nullptr without an engine or without the system.
    static NavigationSystem* Current();

    NavMeshData& mesh() { return _mesh; }
    const NavMeshData& mesh() const { return _mesh; }

    // Bake settings for scenes that hold no NavMeshSurface.
    NavMeshBuildSettings defaultSettings;

    // Bakes the mesh from the scene's enabled NavMeshSource components, with the settings of its
    // first NavMeshSurface, or loads the surface's cached bake when it is still current.
    // A scene without sources leaves no mesh (false, nothing logged).
    bool BakeScene(Scene& scene);
    static NavMeshGeometry CollectGeometry(const Scene& scene);

    // One navigation step: obstacles, then agents, in the order they were enabled.
    void Step(float deltaTime);

    void OnInput() override;
    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void Register(NavMeshObstacle& obstacle);
    void Unregister(NavMeshObstacle& obstacle);
    int agentCount() const;

private:
    bool BakeOrLoad(Scene& scene);
    void Compact();
    NavMeshData _mesh;
    std::vector<NavMeshAgent*> _agents;
    std::vector<NavMeshObstacle*> _obstacles;
    bool _stepping = false;
};

}  // namespace engine
