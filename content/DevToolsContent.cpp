// What the developer tools' window gives the tools it adds in the game's scenes: the floor tile,
// the two map themes' models, a pair of crate models to prepare as a destructible, the island's
// props as the obstacle and sound tools' target, and the props' breaking sound.
#include "content/DevToolsContent.h"

#include <memory>
#include <string>

#include "content/MatchAudio.h"
#include "devtools/DeveloperTools.h"
#include "devtools/authoring/LevelTools.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"
#include "foundation/Sound.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Vector3;

constexpr const char* FloorTilePath = "Tools/FloorTile";
constexpr const char* DesertModelPath = "Tools/RedDesertObject";
constexpr const char* JungleModelPath = "Tools/JungleObject";

void Shape(GameObject& parent, const std::string& name, PrimitiveShape shape, const Vector3& at, const Vector3& size,
           const Color& colour) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    object->transform().SetLocalPosition(at);
    object->transform().SetLocalScale(size);
    object->AddComponent<engine::MeshRenderer>(shape, colour);
}

// The tool on the island's props when the scene has them, else on an object of its own.
template <class T>
T* OnProps(const std::string& name) {
    GameObject* props = engine::FindGameObject("Props");
    return (props ? props : GameObject::Create(name))->AddComponent<T>();
}

}  // namespace

void RegisterDeveloperToolContent() {
    engine::Resources::RegisterTemplate(FloorTilePath, [](GameObject& root) {
        Shape(root, "Tile", PrimitiveShape::Box, Vector3(0.0f, -0.05f, 0.0f), Vector3(3.9f, 0.1f, 3.9f),
              Color(0.76f, 0.7f, 0.5f, 1.0f));
    });
    engine::Resources::RegisterTemplate(DesertModelPath, [](GameObject& root) {
        Shape(root, "Rock", PrimitiveShape::Box, Vector3(0.0f, 0.6f, 0.0f), Vector3(1.2f, 1.2f, 1.2f),
              Color(0.75f, 0.35f, 0.2f, 1.0f));
    });
    engine::Resources::RegisterTemplate(JungleModelPath, [](GameObject& root) {
        Shape(root, "Pillar", PrimitiveShape::Cylinder, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.8f, 1.0f, 0.8f),
              Color(0.3f, 0.55f, 0.3f, 1.0f));
    });
    // The preparation tool pairs the models of these two folders by name.
    engine::Resources::RegisterTemplate("Lowpoly objects/Crate", [](GameObject& root) {
        root.AddComponent<engine::MeshRenderer>(PrimitiveShape::Box, Color(0.55f, 0.4f, 0.25f, 1.0f));
    });
    engine::Resources::RegisterTemplate("Destroyed/Crate", [](GameObject& root) {
        for (int i = 0; i < 4; ++i)
            Shape(root, "Piece" + std::to_string(i), PrimitiveShape::Box,
                  Vector3(i % 2 == 0 ? -0.25f : 0.25f, i < 2 ? -0.25f : 0.25f, 0.0f), Vector3(0.5f, 0.5f, 1.0f),
                  Color(0.55f, 0.4f, 0.25f, 1.0f));
    });

    DeveloperTools::ReplaceTool("FloorSetup", [] {
        auto* floor = GameObject::Create("FloorSetup")->AddComponent<FloorSetup>();
        floor->FloorPart = engine::Resources::LoadTemplate(FloorTilePath);
        return floor;
    });
    DeveloperTools::ReplaceTool("ReplaceTag", [] {
        auto* tags = OnProps<ReplaceTag>("ReplaceTag");
        tags->RedDesertObjectForReplace = engine::Resources::LoadTemplate(DesertModelPath);
        tags->JungleObjectForReplace = engine::Resources::LoadTemplate(JungleModelPath);
        return tags;
    });
    DeveloperTools::ReplaceTool("AddCollidersToObstacles",
                                [] { return OnProps<AddCollidersToObstacles>("AddCollidersToObstacles"); });
    DeveloperTools::ReplaceTool("setsoundscript", [] {
        auto* sounds = OnProps<setsoundscript>("setsoundscript");
        if (const auto& breaking = CurrentMatchAudio().Break) sounds->snd = std::make_shared<Sound>(*breaking);
        return sounds;
    });
}

}  // namespace content
