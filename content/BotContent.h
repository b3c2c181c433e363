#pragma once
// How the bot template decides: the brain with its sensing volume and its tuning assets, the
// distant-bot switch with the simplified bot beside the unit, and the far-unit sleep (carried
// unbound, so it does nothing: it would fight the switch over the visual). Every
// value a designer tunes for the bots is in BotTuning and set in DefaultBotTuning
// (BotContent.cpp).
#include <memory>
#include <vector>

#include "bots/AIBehaviour.h"

class UnitBase;
namespace engine {
class GameObject;
}

namespace content {

struct BotTuning {
    // Radius of the brain's sensing volume: units and pickups inside it are sensed.
    float SenseRadius = 0.0f;
    // Compared with the squared distance to the nearest human: the full brain runs while a
    // human is nearer than its square root.
    float CheckingRange = 0.0f;
    // The tunings a bot draws its own from when it first starts.
    std::vector<std::shared_ptr<const AIBehaviour>> Behaviours;
    // The simplified bot's tuning.
    std::shared_ptr<const AIBehaviour> SimpleBehaviour;
};

// What the bot template is built with now; a test may change it before it instantiates and
// calls ResetBotTuning() afterwards.
BotTuning& CurrentBotTuning();
void ResetBotTuning();

// Adds the brain to the unit's object `body` (the full-AI object under `root`), the
// simplified-bot object beside it and the switch on `root`. Called while the bot template
// is built.
void BuildBotBrain(engine::GameObject& root, UnitBase& unit);

// The vehicle's brain on its unit's object `body`, with its sensing volume and a navigation
// agent left off: it decides only once a bot drives (its start then turns the agent on); under
// the player the vehicle flies by physics.
void BuildVehicleBrain(engine::GameObject& body, UnitBase& unit);

}  // namespace content
