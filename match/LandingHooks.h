#pragma once
// Seams between the landing (map choice, fall, parachute) and the match camera built on top of
// it. The landing works without a camera; the camera fills each service in its own creation
// step, bound to its life.
#include "engine/core/Engine.h"
#include "foundation/Service.h"

namespace engine {
class Transform;
}

struct LandingHooks {
    template <class S>
    using Service = Extentions::Patterns::Service<S>;

    // Makes the match camera follow a transform (its debug target).
    Service<void(engine::Transform*)> SetCameraTarget{"SetCameraTarget"};
    // Sets the match camera's zoom-in flag.
    Service<void(bool)> SetCameraZoomIn{"SetCameraZoomIn"};
    // The match camera's field of view.
    Service<float()> CameraFOV{"CameraFOV"};

    static LandingHooks& Current() { return engine::Engine::Current().SingletonSlot<LandingHooks>(); }
};
