#pragma once
// Level authoring tools a designer runs from the tools window (editor commands; the game never
// calls them): a floor tiler, box colliders for navigation obstacles, tags and model swaps for
// the two map themes, random points on the navigation mesh, one sound for every destructible
// object, and gizmo markers with two components that use them as grid points.
#include <memory>
#include <string>
#include <vector>

#include "devtools/DeveloperTools.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderSystem.h"
#include "foundation/Singleton.h"

class Sound;

// Tiles the floor: XCount by YCount copies of FloorPart, 4 apart, under its object.
class FloorSetup : public engine::Component, public IEditorCommands {
public:
    int XCount = 60;
    int YCount = 60;
    const engine::Template* FloorPart = nullptr;

    void CreateMap();
    // Every child goes (at the end of the frame).
    void ClearMap();
    std::vector<Command> EditorCommands() override;
};

// Box colliders for the navigation obstacles named "Obstacle" on its object and below, sized
// (0.75 x, 2, 0.75 z) of the obstacle.
class AddCollidersToObstacles : public engine::Component, public IEditorCommands {
public:
    // Read by no command.
    const engine::Template* ReplaceBy = nullptr;

    void AddColliders();
    void ResetupColliders();
    void RemoveColliders();
    std::vector<Command> EditorCommands() override;
};

// Tags and model swaps for the desert and jungle themes, over the parents of the navigation
// obstacles on its object and below.
class ReplaceTag : public engine::Component, public IEditorCommands {
public:
    const engine::Template* RedDesertObjectForReplace = nullptr;
    const engine::Template* JungleObjectForReplace = nullptr;
    // Read by no command.
    const engine::Template* JungleObjectForReplace2 = nullptr;

    // Desert parents and cacti get "Vegetation", jungle parents "Concrete", with their obstacle.
    void ChangeTag();
    // Each matching parent is replaced once by the theme's template, at its place under its own
    // parent, however many obstacles it holds.
    void ChangeObjectRedDesert();
    void ChangeObjectJungle();
    std::vector<Command> EditorCommands() override;

private:
    void ReplaceParents(const std::vector<std::string>& names, const engine::Template* by);
};

// Scatters empty "Point i" objects on the navigation mesh within Radius of its object.
class CreatePointsInAreaOnNavMesh : public engine::Component, public IEditorCommands, public engine::IDrawGizmos {
public:
    float Radius = 10.0f;
    int NumberOfPoints = 1000;

    // A point whose sample finds no mesh within Radius stands at the world origin.
    void CreatePoints();
    std::vector<Command> EditorCommands() override;
    void OnDrawGizmos() override;
};

// One sound for every destructible object on its object and below.
class setsoundscript : public engine::Component, public IEditorCommands {
public:
    std::shared_ptr<const Sound> snd;

    void ChangeSounds();
    std::vector<Command> EditorCommands() override;
};

// A marker drawn in the gizmo step; also a grid point for the two components below.
class DisplayGizmo : public engine::Component, public engine::IDrawGizmos {
public:
    enum class GizmoType : int { Cube = 0, Sphere = 1, WireCube = 2, WireSphere = 3, Line = 4, Ray = 5 };

    GizmoType Type = GizmoType::Cube;
    engine::Vector3 BoxExtens = engine::Vector3::one;
    float SphereSize = 0.5f;
    engine::Ref<engine::GameObject> LineTarget;
    float RayLength = 1.0f;
    // Drawn only while selected; the tools window selects nothing, so such a marker is not
    // drawn there.
    bool OnlySelected = false;
    engine::Color GizmoColor = engine::Color::white;

    void OnDrawGizmos() override;
};

// The markers on its object and below as grid points, and the nearest of them to a point.
class SpawnGridSnaping : public Extentions::Patterns::Singleton<SpawnGridSnaping> {
public:
    std::vector<engine::Ref<engine::GameObject>> GridPoints;

    // Sorts GridPoints nearest first; nothing without points.
    engine::Transform* GetClosetsPoint(const engine::Vector3& point);
    // The nearest point's first child (its visual marker); nothing without one.
    engine::GameObject* VisualizeClosetsPoint(const engine::Vector3& point);

protected:
    void Awake() override;
};

// Puts the mesh objects below it under their nearest markers.
class SciptForParentImagesInPoints : public engine::Component, public IEditorCommands {
public:
    std::vector<engine::Ref<engine::GameObject>> GridPoints;
    std::vector<engine::Ref<engine::GameObject>> GridImages;

    // Collects the markers and the mesh objects below it and hides the mesh objects.
    void Collect();
    // For each marker in turn, the nearest mesh object becomes its child.
    void SetParents();
    void DisableImages();
    std::vector<Command> EditorCommands() override;

protected:
    void Awake() override;
};
