#pragma once

#include <string>
#include <string_view>

#include <enet/enet.h>
#include <nlohmann/json.hpp>

namespace backend::detail {

// enet_initialize once per process; throws std::runtime_error when it fails.
void EnsureEnet();

// Queues `message` as one reliable packet on channel 0. False (and logged when it is the size)
// when it is larger than a message may be or ENet refuses it.
bool SendJson(ENetPeer* peer, const nlohmann::json& message);

// The packet's bytes as text.
inline std::string_view PacketText(const ENetPacket* packet) {
    return {reinterpret_cast<const char*>(packet->data), packet->dataLength};
}

}  // namespace backend::detail
