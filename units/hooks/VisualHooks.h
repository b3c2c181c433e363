#pragma once
// Seams between the unit's look (skins, emotes, animation, vehicles) and the parts of the
// match built later: the account record, the sound manager, the match camera, the
// smooth-follow helper and the distant-bot switch. Each fills its service in its own creation
// step or implements an interface on its component; an empty service reads as "not there".
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"
#include "foundation/Service.h"

class Sound;
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// A component that keeps its object following a transform (the skin model follows its
// character).
class ISmoothFollow {
public:
    virtual ~ISmoothFollow() = default;
    virtual void SetFollowTarget(engine::Transform* target) = 0;
};

// A component that switches a unit's visual object on and off (the distant-bot switch).
class IUnitVisualHolder {
public:
    virtual ~IUnitVisualHolder() = default;
    virtual void SetVisual(engine::GameObject* visual) = 0;
};

struct VisualHooks {
    template <class S>
    using Service = Extentions::Patterns::Service<S>;

    // The cached account's CurrentSkinIndex; nullopt without a backend hub.
    Service<std::optional<int>()> AccountSkinIndex{"AccountSkinIndex"};
    // Plays a sound definition at a point; a missing definition plays nothing.
    Service<void(const std::shared_ptr<const Sound>&, const engine::Vector3&)> PlaySound{"PlaySound"};
    // Clears the match camera's debug target (a vehicle was entered).
    Service<void()> ClearCameraDebugTarget{"ClearCameraDebugTarget"};

    static VisualHooks& Current() { return engine::Engine::Current().SingletonSlot<VisualHooks>(); }
};
