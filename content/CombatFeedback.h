#pragma once
// What a character shows of its own fights: the sweep of a bare-hand strike in front of it and
// a flash round it when a hit takes its health (a hit on armour shows the shield's ripple).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
class UnitBase;

namespace content {

// Shows `Shape` for `Seconds` each time its event fires; bound by AddCombatFeedback.
class BriefShow : public engine::Component {
public:
    engine::Ref<engine::GameObject> Shape;
    float Seconds = 0.15f;

    void Show();

protected:
    void Update() override;

private:
    float _left = 0.0f;
};

// The strike's sweep and the hit's flash on a character's body.
void AddCombatFeedback(engine::GameObject& body, UnitBase& unit);

}  // namespace content
