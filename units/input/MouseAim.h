#pragma once
// Aiming on a desktop: while a fire button is held (the right mouse button or the space bar)
// the aim stick points from the player's unit to the ground under the cursor, pushed full, so
// the unit turns there and its weapon fires as it does for a pushed stick. As the keyboard
// axes do for the move stick, it holds the stick's own frame off meanwhile; a finger already
// on the aim stick goes first.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class Joystick;

class MouseAim : public engine::Component {
public:
    // The aim stick it pushes.
    engine::Ref<Joystick> Stick;

    bool IsAiming() const { return _aiming; }
    // The stick axis that aims from `from` at the world point `at` (the stick plane is turned
    // by -45 degrees into the world, so this turns the other way); zero when they coincide.
    static engine::Vector2 AxisTowards(const engine::Vector3& from, const engine::Vector3& at);

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Stop();

    bool _aiming = false;
};
