#pragma once
// A development aid on a replicated object: the owner streams the object's position and
// velocity, and every other client marks where the owner says it is (optionally moved ahead
// by both clients' pings) with a wire sphere in the scene view. No effect on play.
#include <functional>
#include <optional>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderSystem.h"
#include "network/NetworkBehaviour.h"

namespace GameSparks::NetworkFramework::Extention {

class DebugRemotePosition : public NetworkBehaviour, public engine::IDrawGizmos {
public:
    engine::Color Color = engine::Color::green;
    float Radius = 0.5f;
    bool UsePingCorrection = false;

    // The backend hub's current ping in milliseconds; nothing while no hub is present. Set by
    // the hub.
    static std::function<std::optional<int>()>& BackendPing();
    // BackendPing's answer; nothing while it is unset or the hub is absent.
    static std::optional<int> CurrentPing();
    // Draws a wire sphere; set by the developer tools' debug drawing.
    static std::function<void(const engine::Color&, const engine::Vector3&, float radius)>& WireSphereDrawer();

    // Where the owner last said the object is.
    const engine::Vector3& RemotePosition() const { return _remotePosition; }

    void Update() override;
    void OnNetworkPackage(NetworkPackage& package, int index) override;
    // Called in the engine's gizmo step.
    void OnDrawGizmos() override;

private:
    engine::Vector3 _remotePosition;
    engine::Vector3 _previouslyPosition;
    engine::Vector3 _velocity;
};

}  // namespace GameSparks::NetworkFramework::Extention
