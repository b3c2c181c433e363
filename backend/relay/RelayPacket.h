#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "backend/relay/RelayRecordPool.h"

namespace backend {

enum class DeliveryIntent : std::uint8_t {
    Reliable = 0,             // delivered once, in order per sender
    Unreliable = 1,           // may be lost or reordered
    UnreliableSequenced = 2,  // may be lost; older than the last one delivered is dropped
};

// Peer id of the relay server; participants count from 1.
inline constexpr int RelayServerPeerId = 0;

// A message as a client receives it. Valid during the packet callback only: its record goes back
// to the pool afterwards, so copy what must outlive the callback.
class RelayPacket {
public:
    RelayPacket(std::int32_t opCode, int sender, DeliveryIntent intent)
        : _opCode(opCode), _sender(sender), _intent(intent) {}

    std::int32_t OpCode() const { return _opCode; }
    // Stamped by the relay server: 0 for the server itself, else the sending participant.
    int Sender() const { return _sender; }
    DeliveryIntent Intent() const { return _intent; }

    // Null when the packet carries a byte stream or nothing.
    const RelayRecord* Data() const { return _data.Get(); }
    bool HasBytes() const { return _hasBytes; }
    std::span<const std::uint8_t> Bytes() const { return _bytes; }

    void SetData(PooledRecord data) { _data = std::move(data); }
    void SetBytes(std::vector<std::uint8_t> bytes) {
        _bytes = std::move(bytes);
        _hasBytes = true;
    }

private:
    std::int32_t _opCode;
    int _sender;
    DeliveryIntent _intent;
    PooledRecord _data;
    std::vector<std::uint8_t> _bytes;
    bool _hasBytes = false;
};

}  // namespace backend
