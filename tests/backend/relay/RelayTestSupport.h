#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayLog.h"

namespace backend::testing {

// What one client saw, in order.
struct Received {
    std::int32_t OpCode = 0;
    int Sender = -1;
    bool HasRecord = false;
    RelayRecord Data;
    std::vector<std::uint8_t> Bytes;
};

struct ClientLog {
    std::vector<bool> Ready;
    std::vector<int> Connected;
    std::vector<int> Disconnected;
    std::vector<Received> Packets;

    std::vector<Received> WithOp(std::int32_t op) const {
        std::vector<Received> out;
        for (const auto& p : Packets) {
            if (p.OpCode == op) {
                out.push_back(p);
            }
        }
        return out;
    }
};

inline RelayCallbacks Recorder(ClientLog& log) {
    RelayCallbacks callbacks;
    callbacks.OnReady = [&log](bool ready) { log.Ready.push_back(ready); };
    callbacks.OnPeerConnected = [&log](int peer) { log.Connected.push_back(peer); };
    callbacks.OnPeerDisconnected = [&log](int peer) { log.Disconnected.push_back(peer); };
    callbacks.OnPacket = [&log](const RelayPacket& packet) {
        Received r;
        r.OpCode = packet.OpCode();
        r.Sender = packet.Sender();
        if (packet.Data() != nullptr) {
            r.HasRecord = true;
            r.Data = *packet.Data();
        }
        r.Bytes.assign(packet.Bytes().begin(), packet.Bytes().end());
        log.Packets.push_back(std::move(r));
    };
    return callbacks;
}

// Collects the relay's log lines for the duration of a test.
class LogCapture {
public:
    LogCapture() {
        SetRelayLogSink([this](RelayLogLevel, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.emplace_back(line);
        });
    }
    ~LogCapture() { SetRelayLogSink({}); }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool Contains(std::string_view text) const {
        for (const auto& line : Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace backend::testing
