#pragma once
// Turns pairs of models, an intact one and its pre-broken version of separate pieces, into
// destructible objects, and swaps placeholder objects in a level for finished templates. A
// designer runs them from the tools window; the game never calls them.
#include <memory>
#include <string>
#include <vector>

#include "devtools/DeveloperTools.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

// On a broken object: its pieces get colliders, bodies and the parts of a Destruct, the intact
// object StaticMesh the destructible trigger, and both go under a new parent with the broken
// one hidden until the intact one breaks.
class DestructedObjectPrepareTool : public engine::Component, public IEditorCommands {
public:
    engine::Ref<engine::GameObject> StaticMesh;
    const engine::Template* Smoke = nullptr;

    void PrepareObject();
    std::vector<Command> EditorCommands() override;
    const std::vector<engine::Ref<engine::MeshRenderer>>& Parts() const { return _parts; }

private:
    std::vector<engine::Ref<engine::MeshRenderer>> _parts;
};

class PrepareAllDestructedObjects : public engine::Component, public IEditorCommands {
public:
    static constexpr const char* IntactFolder = "Lowpoly objects";
    static constexpr const char* BrokenFolder = "Destroyed";

    std::vector<const engine::Template*> allStaticMeshes;
    std::vector<const engine::Template*> allDestructedMeshes;
    const engine::Template* Smoke = nullptr;
    std::shared_ptr<engine::Material> DefaultMat;
    std::vector<const engine::Template*> prefabs;
    engine::Ref<engine::GameObject> parent;
    int total = 0;
    bool replace = false;
    float currentTime = 0.0f;
    float delay = 0.001f;

    // Pairs every intact template with the broken ones of the same name (letter case aside)
    // and builds each pair at the tool's position.
    void PrepareObjects();
    // Swaps the tool's children, one a frame, for the first template whose name the child's
    // name contains, under `parent`.
    void StartReplacing();
    void StopReplacing() { replace = false; }
    void TESTCOUNT();
    void TestNames();
    std::vector<Command> EditorCommands() override;

    void Update() override;

    // The last part of a template's path.
    static std::string TemplateName(const engine::Template& t);
};
