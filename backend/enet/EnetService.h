#pragma once

// The ENet event loop shared by the relay and the service transports. Header-only: both
// libraries link ENet themselves.

#include <enet/enet.h>

namespace backend::detail {

// Hands every event ENet has ready on `host` to `handle(ENetEvent&)`, waiting up to `waitMs` for
// the first, and at most `maxEvents` of them (the rest wait in ENet for the next call; ENet
// takes them from its peers in turn). A received packet is destroyed once the handler returns.
// Stops early when the handler sets `host` to null (it destroyed the host). False when ENet
// reports a socket error.
template <typename Handler>
bool ServiceEnetHost(ENetHost*& host, Handler&& handle, enet_uint32 waitMs = 0, int maxEvents = -1) {
    if (host == nullptr) {
        return true;
    }
    ENetEvent event;
    int result = enet_host_service(host, &event, waitMs);
    int handled = 0;
    while (result > 0) {
        handle(event);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
        if (host == nullptr || (maxEvents >= 0 && ++handled >= maxEvents)) {
            return true;
        }
        result = enet_host_service(host, &event, 0);
    }
    return result == 0;
}

}  // namespace backend::detail
