#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backend/relay/RelayPacket.h"
#include "backend/relay/RelayRecord.h"
#include "backend/relay/RelayRecordPool.h"

namespace backend {

class InProcessRelay;
enum class RelayPayloadKind : std::uint8_t;

namespace detail {
class RelayClientTransport;
}

// The match's connection data: the "host", "port" and "accessToken" of the connection record.
struct RelayConnectionRecord {
    std::string Host;
    int Port = 0;
    std::string AccessToken;  // a credential: never logged
};

struct RelayCallbacks {
    std::function<void(int peerId)> OnPeerConnected;
    std::function<void(int peerId)> OnPeerDisconnected;
    // True once the server has accepted the access token; false when the connection fails,
    // is refused or is lost later.
    std::function<void(bool ready)> OnReady;
    std::function<void(const RelayPacket& packet)> OnPacket;
};

enum class RelayClientState { Idle, Connecting, Ready, Closed };

// What the transport put on and took off the wire since it connected: UDP payloads (the
// transport's own headers included) and datagrams. Zero on the in-process relay.
struct RelayWireStats {
    std::uint64_t SentBytes = 0;
    std::uint64_t SentDatagrams = 0;
    std::uint64_t ReceivedBytes = 0;
    std::uint64_t ReceivedDatagrams = 0;
};

// A participant's connection to the relay. Not thread-safe: one thread configures, connects,
// sends and polls, and every callback runs inside Poll on that thread, in arrival order.
// A callback that throws is logged and the next event is delivered.
class RelayClient {
public:
    // Connects over ENet to Host:Port.
    RelayClient();
    // Connects to an in-process relay; Host and Port are not used.
    explicit RelayClient(std::shared_ptr<InProcessRelay> relay);
    ~RelayClient();
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    void Configure(RelayConnectionRecord connection, RelayCallbacks callbacks);
    // Starts connecting; the outcome comes through OnReady during a later Poll. False when not
    // configured or already connecting or connected.
    bool Connect();
    // Hangs up at once; no callback follows. The client may connect again.
    void Disconnect();
    // Delivers what has arrived since the last call. The game calls it once per frame.
    void Poll();
    // Sends are queued and go out together: the game calls this once per frame, after the
    // frame's last send. What is still queued goes out with the next Poll.
    void Flush();

    // Empty targets: every other peer. Target 0 is the relay server. False when not ready or the
    // message cannot be encoded; the caller's record stays the caller's (a pooled one returns
    // to the pool when its handle goes).
    bool Send(std::int32_t opCode, DeliveryIntent intent, const RelayRecord& data,
              const std::vector<int>& targets = {});
    bool SendBytes(std::int32_t opCode, DeliveryIntent intent, std::span<const std::uint8_t> bytes,
                   const std::vector<int>& targets = {});

    // The shared record pool: usable before and without a connection.
    RelayRecordPool& Pool() const { return RelayRecordPool::Shared(); }

    RelayClientState State() const { return _state; }
    bool IsReady() const { return _state == RelayClientState::Ready; }
    // This client's peer id once ready, else 0.
    int PeerId() const { return _peerId; }
    RelayWireStats WireStats() const;

private:
    bool SendFrame(std::int32_t opCode, DeliveryIntent intent, RelayPayloadKind payloadKind,
                   std::span<const std::uint8_t> payload, const std::vector<int>& targets);
    void HandleFrame(std::span<const std::uint8_t> bytes);
    void Fail(const char* why);
    template <typename F>
    void Invoke(const char* what, F&& call);

    std::shared_ptr<InProcessRelay> _inProcess;
    std::unique_ptr<detail::RelayClientTransport> _transport;
    RelayConnectionRecord _connection;
    RelayCallbacks _callbacks;
    bool _configured = false;
    RelayClientState _state = RelayClientState::Idle;
    int _peerId = 0;
    std::vector<std::uint8_t> _payloadBuffer;
    std::vector<std::uint8_t> _frameBuffer;
};

}  // namespace backend
