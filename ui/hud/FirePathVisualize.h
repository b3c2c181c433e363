#pragma once
// While the player pushes the aim stick, a straight line from the weapon in the aim direction,
// as long as the active weapon's range: one line for a character, another for a vehicle, and
// optionally bent towards a unit in front of the player (auto-aim). It only draws.
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class LineRenderer;
class Transform;
}  // namespace engine

class FirePathVisualize : public engine::Component {
public:
    engine::Ref<engine::LineRenderer> LineVehicle;
    engine::Ref<engine::LineRenderer> LineCharacter;
    bool AutoAim = false;

    // The transform of a collider of another unit less than 60 degrees off the active unit's
    // forward within maxDst; the first the physics query gives, not the nearest.
    engine::Transform* GetTargetForAim(float maxDst) const;
    // The free length of a ray; projectiles and loot do not stop it.
    float GetLineLength(const engine::Vector3& from, const engine::Vector3& to, float maxDst);
    // The stick's screen direction turned onto the world seen by the 45-degree camera.
    static engine::Quaternion AimRotation(engine::Vector2 axis);

    engine::LineRenderer* line() const { return _line.Get(); }

protected:
    void Update() override;

private:
    engine::Ref<engine::LineRenderer> _line;
    engine::Quaternion _lookRotation = engine::Quaternion::identity;
    float _lastDst = 0.0f;
};
