/*
 * The owner's Update sends a package when the object has moved, OnNetworkPackage on the other
 * clients turns it into a marker position, and OnDrawGizmos draws that. Ping and drawing come
 * through two static function slots, and while the ping slot gives nothing, the owner sends
 * nothing.
 */
#include "network/DebugRemotePosition.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace GameSparks::NetworkFramework::Extention {

std::function<std::optional<int>()>& DebugRemotePosition::BackendPing() {
    static std::function<std::optional<int>()> ping;
    return ping;
}

std::function<void(const engine::Color&, const engine::Vector3&, float)>& DebugRemotePosition::WireSphereDrawer() {
    static std::function<void(const engine::Color&, const engine::Vector3&, float)> draw;
    return draw;
}

std::optional<int> DebugRemotePosition::CurrentPing() {
    auto& ping = BackendPing();
    return ping ? ping() : std::nullopt;
}

void DebugRemotePosition::Update() {
    if (!IsNetworkMatch() || !IsMine()) return;
    const std::optional<int> ping = CurrentPing();
    if (!ping) return;
    const engine::Vector3 position = transform().position();
    if (position == _previouslyPosition) return;
    // A frame of no duration (time scale 0) has no velocity; the move is sent next frame.
    const float dt = engine::Time::deltaTime();
    if (dt <= 0.0f) return;
    _velocity = (position - _previouslyPosition) / dt;
    _previouslyPosition = position;
    // Position, velocity and ping go in the order in which OnNetworkPackage reads them.
    NetworkPackage package(backend::DeliveryIntent::Reliable, 0);
    package.SetVector3(position).SetVector3(_velocity).SetInt(*ping);
    SendNetworkPackage(package);
}

void DebugRemotePosition::OnNetworkPackage(NetworkPackage& package, int) {
    const engine::Vector3 position = package.GetVector3();
    const engine::Vector3 velocity = package.GetVector3();
    const int senderPing = package.GetInt();
    if (UsePingCorrection) {
        const int ownPing = CurrentPing().value_or(0);
        // Pings are in milliseconds: 40 here and 60 at the sender give 0.1 s, so a velocity of 5
        // moves the marker 0.5 ahead.
        _remotePosition = position + velocity * (static_cast<float>(ownPing + senderPing) / 1000.0f);
    } else {
        _remotePosition = position;
    }
}

void DebugRemotePosition::OnDrawGizmos() {
    if (IsMine()) return;
    // Zero stands for no position received yet, so the marker starts at the object's own place.
    if (_remotePosition == engine::Vector3::zero) _remotePosition = transform().position();
    if (auto& draw = WireSphereDrawer()) draw(Color, _remotePosition, Radius);
}

}  // namespace GameSparks::NetworkFramework::Extention
