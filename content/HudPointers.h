#pragma once
// What the HUD adds round the minimap and over the play area: the minimap's red-zone image and
// zone warning, the large zone map a press on the minimap opens, the arrows to the nearest
// vehicle loot and to the safe zone, and the vehicles' edge indicators.
namespace engine {
class GameObject;
}

namespace content {

struct MatchScene;

// Once the HUD canvas and its minimap are built.
void BuildMapAndPointers(MatchScene& scene, engine::GameObject& hudCanvas);

}  // namespace content
