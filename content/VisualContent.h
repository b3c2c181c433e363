#pragma once
// The match scene's light and air: the day cycle with its sun, the light values handed to the
// shaders, the wind, and (with a window) the first-run quality probe.

class HealthUnitController;
namespace engine {
class GameObject;
}

namespace content {

struct MatchScene;

inline constexpr const char* ShieldRipplePath = "Prefabs/Effects/ShieldRipple";

// Called by RegisterAll: the ripple shown on a unit's armour where a hit lands.
void RegisterVisualTemplates();
// A character's shield ripples, shown by its armour hits.
void AddShieldRipples(engine::GameObject& body, HealthUnitController& health);

// The time of day over a night-dawn-day gradient, starting at a random time offline and at
// the relay's time online, filed with the hub; the sun it colours and turns; the light
// transfer on the sun; the wind and the weather. The probe only where frames are drawn.
void BuildMatchVisuals(MatchScene& scene);

}  // namespace content
