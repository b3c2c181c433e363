/*
 * Keeps one navigation mesh matched to the loaded scene and drives the agents and obstacles
 * registered with it. Loading a scene gathers its source triangles, reuses a cached bake or makes
 * a new one, then offers the mesh to the agents; unloading clears it. Each input step runs
 * obstacles, then the mesh's obstacle update, then agents. The lists hold raw pointers, so a
 * component must unregister before it is destroyed.
 */
#include "engine/navigation/NavigationSystem.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavMeshSurface.h"

namespace engine {

NavigationSystem* NavigationSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<NavigationSystem>() : nullptr;
}

NavMeshGeometry NavigationSystem::CollectGeometry(const Scene& scene) {
    NavMeshGeometry geometry;
    for (GameObject* root : scene.GetRootGameObjects())
        for (NavMeshSource* source : root->GetComponentsInChildren<NavMeshSource>())
            if (source->enabled()) source->AppendWorldGeometry(geometry);
    return geometry;
}

bool NavigationSystem::BakeScene(Scene& scene) {
    const bool baked = BakeOrLoad(scene);
    // Agents enabled while the scene was built are placed now, before anything's Start.
    for (NavMeshAgent* a : _agents)
        if (a) a->AttachIfOff(_mesh);
    return baked;
}

bool NavigationSystem::BakeOrLoad(Scene& scene) {
    NavMeshSurface* surface = nullptr;
    for (GameObject* root : scene.GetRootGameObjects())
        if ((surface = root->GetComponentInChildren<NavMeshSurface>())) break;
    const NavMeshBuildSettings& settings = surface ? surface->settings : defaultSettings;
    const NavMeshGeometry geometry = CollectGeometry(scene);

    // The mesh is about to be cleared or replaced, so references to cuts in the old one must not
    // outlive it.
    for (NavMeshObstacle* o : _obstacles)
        if (o) o->ForgetCarve();
    if (geometry.empty()) {
        _mesh.Clear();
        return false;
    }
    const std::string cache = surface ? surface->cachePath : std::string();
    // Covers both triangles and settings, so a change to either no longer matches the hash stored
    // with a cached bake.
    const std::uint64_t hash = NavMeshData::HashSource(geometry, settings);
    if (!cache.empty() && std::filesystem::exists(cache)) {
        // The stored hash is known only once the file is loaded into the mesh; on a mismatch
        // control falls through to a new bake.
        if (_mesh.Load(cache) && _mesh.sourceHash() == hash) {
            Log::Info("navigation mesh of scene '" + scene.name() + "' loaded from " + cache);
            return true;
        }
        if (!_mesh.error().empty()) Log::Warning("navigation cache " + cache + " not used: " + _mesh.error());
    }
    const auto start = std::chrono::steady_clock::now();
    if (!_mesh.Bake(geometry, settings)) {
        Log::Error("navigation bake of scene '" + scene.name() + "' failed: " + _mesh.error());
        return false;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    Log::Info("navigation mesh of scene '" + scene.name() + "' baked in " + std::to_string(ms.count()) + " ms (" +
              std::to_string(_mesh.polygonCount()) + " polygons)");
    // A failed save is only a warning: the mesh in memory is usable, and the bake still counts as
    // a success.
    if (!cache.empty() && !_mesh.Save(cache)) Log::Warning("navigation cache " + cache + " could not be written");
    return true;
}

void NavigationSystem::Step(float deltaTime) {
    // While this is set, Unregister only nulls entries, so a component leaving in the middle of a
    // step does not shift the ones still to be visited.
    _stepping = true;
    // Indexed, with the size read again each pass, because a Register during a step can reallocate
    // the vector; an obstacle added here is still reached in the same loop.
    for (size_t i = 0; i < _obstacles.size(); ++i)
        if (_obstacles[i]) _obstacles[i]->Step(_mesh, deltaTime);
    // Runs between the two loops so that agents step after this frame's obstacle changes have
    // reached the mesh.
    _mesh.UpdateObstacles();
    for (size_t i = 0; i < _agents.size(); ++i)
        if (_agents[i]) _agents[i]->Step(_mesh, deltaTime);
    _stepping = false;
    Compact();
}

void NavigationSystem::OnInput() { Step(Time::deltaTime()); }

void NavigationSystem::OnSceneLoaded(Scene& scene) { BakeScene(scene); }

void NavigationSystem::OnSceneUnloading(Scene&) {
    for (NavMeshObstacle* o : _obstacles)
        if (o) o->ForgetCarve();
    _mesh.Clear();
}

void NavigationSystem::Register(NavMeshAgent& agent) {
    // A repeated Register is ignored, so an agent is not stepped twice in a frame.
    if (std::find(_agents.begin(), _agents.end(), &agent) == _agents.end()) _agents.push_back(&agent);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
    std::replace(_agents.begin(), _agents.end(), &agent, static_cast<NavMeshAgent*>(nullptr));
    if (!_stepping) Compact();
}

void NavigationSystem::Register(NavMeshObstacle& obstacle) {
    if (std::find(_obstacles.begin(), _obstacles.end(), &obstacle) == _obstacles.end()) _obstacles.push_back(&obstacle);
}

void NavigationSystem::Unregister(NavMeshObstacle& obstacle) {
    std::replace(_obstacles.begin(), _obstacles.end(), &obstacle, static_cast<NavMeshObstacle*>(nullptr));
    if (!_stepping) Compact();
}

int NavigationSystem::agentCount() const {
    // Null entries can remain until the end of a step, so the vector's size could count too many.
    return static_cast<int>(std::count_if(_agents.begin(), _agents.end(), [](auto* a) { return a != nullptr; }));
}

void NavigationSystem::Compact() {
    // Erasing keeps the order of the remaining entries, and with it the stepping order.
    std::erase(_agents, nullptr);
    std::erase(_obstacles, nullptr);
}

}  // namespace engine
