#pragma once

// Client-side transports behind RelayClient. Not part of the relay's public interface.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayPacket.h"

namespace backend {
class InProcessRelay;
}

namespace backend::detail {

struct TransportEvent {
    enum class Kind { Connected, Frame, Closed } What;
    std::vector<std::uint8_t> Frame;
};

class RelayClientTransport {
public:
    virtual ~RelayClientTransport() = default;
    // Starts connecting. A failure is reported as a Closed event by the next Poll.
    virtual void Open(const std::string& host, int port) = 0;
    // Queues the frame; it goes out with the next Flush or Poll.
    virtual bool SendFrame(std::span<const std::uint8_t> frame, DeliveryIntent intent) = 0;
    // Puts what was queued on the wire, together.
    virtual void Flush() {}
    // Hangs up; no events follow.
    virtual void Close() = 0;
    // Appends what happened since the last call.
    virtual void Poll(std::vector<TransportEvent>& events) = 0;
    virtual RelayWireStats Stats() const { return {}; }
};

std::unique_ptr<RelayClientTransport> MakeEnetClientTransport();
std::unique_ptr<RelayClientTransport> MakeInProcessClientTransport(std::shared_ptr<InProcessRelay> relay);

}  // namespace backend::detail
