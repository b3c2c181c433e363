#pragma once
// Keeps the audio listener on the player's unit; once the unit is gone the listener stays
// where it last was.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

class AudioListenerController : public engine::Component {
public:
    // The object of the audio listener.
    engine::Ref<engine::GameObject> listener;
    // Read by nothing.
    int detectLayer = 0;

protected:
    void Update() override;

private:
    engine::Vector3 _lastPos;
};
