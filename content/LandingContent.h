#pragma once
// The landing as the match scene holds it: the island's map on the start canvas with the
// landing marker, the world landing marker, and the opening fall under the main camera.

namespace content {

struct MatchScene;

// Built when the tuning lets the player land, after the count-down panel (the map shares its
// canvas and goes with it).
void BuildLanding(MatchScene& scene);

}  // namespace content
