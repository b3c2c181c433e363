#pragma once
// Seams between the landing (map choice, fall, parachute) and the match camera built on top of
// it. The landing works without a camera; each service reads empty until the camera fills it.
#include <functional>

#include "engine/core/Engine.h"

namespace engine {
class Transform;
}

struct LandingHooks {
    // Makes the match camera follow a transform (its debug target), or nothing.
    std::function<void(engine::Transform*)> SetCameraTarget;
    // Sets the match camera's zoom-in flag.
    std::function<void(bool)> SetCameraZoomIn;
    // The match camera's field of view.
    std::function<float()> CameraFOV;

    static LandingHooks& Current() { return engine::Engine::Current().SingletonSlot<LandingHooks>(); }
};
