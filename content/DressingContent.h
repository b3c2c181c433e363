#pragma once
// The finishing touches of the match: shadows under the units and props, dust at the
// characters' feet and their team rings, the swaying grass, the instanced ground clutter, the
// distance and visibility switches on the props' details, the lights that follow the effects
// setting, the lamps that light at night and the second light handed to the shaders.

class UnitBase;
namespace engine {
class GameObject;
class ParticleSystem;
struct Vector3;
}  // namespace engine

namespace content {

struct MatchScene;

// Copies of the clutter on the meadow: a grid of this many cells on each side.
inline constexpr int ClutterGridSide = 24;

// A unit's projector shadow that stays under it without turning; for characters also the dust
// at its feet and its ring, red under an enemy. Called while its template is built.
void AddUnitDressing(engine::GameObject& root, engine::GameObject& body, UnitBase& unit, bool character);
// The puff of sand a character's step raises; emitted by the step itself.
engine::ParticleSystem* AddStepPuff(engine::GameObject& body);
// A prop's blob shadow, drawn only near the player's unit. `size` is the intact model's.
void AddPropDressing(engine::GameObject& root, const engine::Vector3& size);
// A grass patch's blades sway in the wind.
void AddGrassSway(engine::GameObject& blades);
// Loot lying on the ground bobs and turns, to catch the eye; switched off headless, where it
// would only cost every loot an update a frame.
void AddLootBob(engine::GameObject& model);
// A projectile's glow turned to the camera and its light on the ground beneath it.
void AddProjectileDressing(engine::GameObject& root, bool explodes);
// The scene's own: the clutter grid (switched off headless, where nothing is drawn), the
// lamps, the fill light, the spinning beacons, the sea's scrolling and the UFO beam.
void BuildMatchDressing(MatchScene& scene);

}  // namespace content
