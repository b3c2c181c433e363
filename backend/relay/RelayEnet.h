#pragma once

// ENet plumbing shared by the client transport and the loopback server. Internal.

#include <enet/enet.h>

#include "backend/relay/RelayPacket.h"

namespace backend::detail {

// Holds ENet initialised while any instance lives.
class EnetLibrary {
public:
    EnetLibrary();
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;
    bool Ok() const { return _ok; }

private:
    bool _ok = false;
};

// Reliable traffic on channel 0, the rest on channel 1.
inline constexpr std::size_t EnetChannelCount = 2;

// Reliable on channel 0, the rest on channel 1.
enet_uint8 EnetChannelFor(DeliveryIntent intent);
// A packet of `data` with the flags of `intent`; null when ENet cannot make it.
ENetPacket* MakeEnetPacket(const void* data, std::size_t size, DeliveryIntent intent);

// Queues one frame on `peer`; false when ENet refuses it.
bool EnetSend(ENetPeer* peer, const void* data, std::size_t size, DeliveryIntent intent);

}  // namespace backend::detail
