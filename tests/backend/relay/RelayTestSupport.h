/*
 * Runs a relay server on its own thread and turns what clients and the relay's log report into
 * plain data that a test can inspect. Connecting a client through the loopback relay installs
 * callbacks that append to a ClientLog, and polling then drives the clients on the test's thread
 * until a condition holds. Callbacks and log sink keep references, so a ClientLog must outlive the
 * use of its client, and a LogCapture is best declared before the relay whose lines it collects.
 */
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayLog.h"
#include "backend/relay/RelayServerMain.h"

namespace backend::testing {

// What one client saw, in order.
struct Received {
    std::int32_t OpCode = 0;
    int Sender = -1;
    // Tells a packet without a record from one with an empty record, as Data is
    // default-constructed in both cases.
    bool HasRecord = false;
    RelayRecord Data;
    std::vector<std::uint8_t> Bytes;
};

struct ClientLog {
    std::vector<bool> Ready;
    std::vector<int> Connected;
    std::vector<int> Disconnected;
    std::vector<Received> Packets;

    // Returns copies in order of arrival, so the result stays valid while more packets are
    // recorded.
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
        // Record and bytes are copied out of the packet, so an entry can be read long after the
        // callback has returned.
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
        // There is one sink for the whole process, so only one capture can be active at a time.
        // Lines may come from the relay's thread while the test reads, hence the lock.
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
        // Searches a copy and takes no lock here: Lines() locks the mutex itself, and locking it
        // twice on one thread is not allowed.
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

// The relay served over ENet on a free loopback port, on its own thread for the object's
// lifetime. `options.Port`, `Stop` and `OnListening` are its own.
class LoopbackRelay {
public:
    explicit LoopbackRelay(RelayServerOptions options = {}) : _options(std::move(options)) {
        std::promise<std::uint16_t> listening;
        auto port = listening.get_future();
        _thread = std::jthread([this, &listening](std::stop_token stop) {
            // A copy, so that _options stays as the caller gave it. Port 0 lets the system choose
            // a free port, which OnListening reports.
            RelayServerOptions options = _options;
            options.Port = 0;
            options.Stop = stop;
            options.OnListening = [&listening](std::uint16_t p) { listening.set_value(p); };
            // Blocks until a stop is requested. When the server cannot start, sending 0 releases
            // the waiting constructor without the full ten seconds.
            if (RunRelayServer(server, options) != 0) {
                listening.set_value(0);
            }
        });
        if (port.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            Port = port.get();
        }
    }
    ~LoopbackRelay() {
        _thread.request_stop();
        // The thread uses server, so it must have ended before the members are destroyed.
        _thread.join();
    }

    // Points `client` at the server with `token`, recording into `log`, and starts connecting.
    bool Connect(RelayClient& client, ClientLog& log, const std::string& token) const {
        client.Configure(RelayConnectionRecord{"127.0.0.1", Port, token}, Recorder(log));
        return client.Connect();
    }

    RelayServer server;
    // Stays 0 when the relay did not start listening; tests check this before connecting.
    std::uint16_t Port = 0;

private:
    RelayServerOptions _options;
    std::jthread _thread;
};

// Polls the clients until `done` holds; false when `limit` passes first.
inline bool PollUntil(std::initializer_list<RelayClient*> clients, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (RelayClient* client : clients) {
            client->Poll();
        }
        // Tested after each client was polled once. A condition that is always false makes this a
        // way to keep clients polled for a fixed time.
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace backend::testing
