#pragma once

#include <string>
#include <string_view>

#include <enet/enet.h>

namespace backend::detail {

// enet_initialize once per process; throws std::runtime_error when it fails.
void EnsureEnet();

// The packet's bytes as text.
inline std::string_view PacketText(const ENetPacket* packet) {
    return {reinterpret_cast<const char*>(packet->data), packet->dataLength};
}

}  // namespace backend::detail
