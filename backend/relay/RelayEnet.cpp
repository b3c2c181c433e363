/*
 * Carries relay client frames over ENet, with one host and one peer per connection, and keeps ENet
 * initialised while something uses it. Open starts a connection, Poll turns ENet's events into
 * transport events for the caller, and frames are accepted for sending only while the peer is
 * connected. A failure in Open is remembered and comes out of the next Poll as a Closed event.
 * Initialisation is counted across the process under a mutex; the transport itself takes no lock.
 */
#include "backend/relay/RelayEnet.h"

#include <mutex>

#include "backend/enet/EnetService.h"

#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayLog.h"
#include "backend/relay/RelayTransport.h"
#include "backend/relay/RelayWire.h"

namespace backend::detail {

namespace {

std::mutex& LibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

int& LibraryUsers() {
    static int users = 0;
    return users;
}

class EnetClientTransport : public RelayClientTransport {
public:
    // Runs before _library is destroyed, so the host is gone before ENet may be shut down.
    ~EnetClientTransport() override { Close(); }

    void Open(const std::string& host, int port) override {
        if (!_library.Ok()) {
            _failed = true;
            return;
        }
        ENetAddress address{};
        // The range check comes before the cast to 16 bits below, which would turn 65537 into port
        // 1.
        if (port <= 0 || port > 65535 || enet_address_set_host(&address, host.c_str()) != 0) {
            RelayLog(RelayLogLevel::Error,
                     "relay client: cannot resolve relay address " + host + ":" + std::to_string(port));
            _failed = true;
            return;
        }
        address.port = static_cast<enet_uint16>(port);
        // No listening address and room for one peer; the two zeros leave bandwidth unlimited in
        // both directions.
        _host = enet_host_create(nullptr, 1, EnetChannelCount, 0, 0);
        if (_host == nullptr) {
            RelayLog(RelayLogLevel::Error, "relay client: cannot create an ENet host");
            _failed = true;
            return;
        }
        _host->maximumPacketSize = MaxFrameBytes;
        _peer = enet_host_connect(_host, &address, EnetChannelCount, 0);
        if (_peer == nullptr) {
            _failed = true;
        }
    }

    bool SendFrame(std::span<const std::uint8_t> frame, DeliveryIntent intent) override {
        if (_peer == nullptr || _peer->state != ENET_PEER_STATE_CONNECTED) {
            return false;
        }
        return EnetSend(_peer, frame.data(), frame.size(), intent);
    }

    void Flush() override {
        if (_host != nullptr) {
            enet_host_flush(_host);
        }
    }

    void Close() override {
        if (_peer != nullptr) {
            // Must precede enet_host_destroy, which frees the peer with the host. It notifies the
            // other side at once and raises no disconnect event here.
            enet_peer_disconnect_now(_peer, 0);
            _peer = nullptr;
        }
        if (_host != nullptr) {
            enet_host_destroy(_host);
            _host = nullptr;
        }
        _failed = false;
    }

    void Poll(std::vector<TransportEvent>& events) override {
        if (_failed) {
            _failed = false;
            Close();
            events.push_back(TransportEvent{TransportEvent::Kind::Closed, {}});
            return;
        }
        if (_host == nullptr) {
            return;
        }
        ServiceEnetHost(_host, [&](ENetEvent& event) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    events.push_back(TransportEvent{TransportEvent::Kind::Connected, {}});
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    events.push_back(TransportEvent{
                        TransportEvent::Kind::Frame,
                        std::vector<std::uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength)});
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    // The peer is part of the host, so its pointer goes too; Stats then reports
                    // zeros until Open runs again.
                    _peer = nullptr;
                    enet_host_destroy(_host);
                    _host = nullptr;
                    events.push_back(TransportEvent{TransportEvent::Kind::Closed, {}});
                    break;
                case ENET_EVENT_TYPE_NONE: break;
            }
        });
    }

    RelayWireStats Stats() const override {
        if (_host == nullptr) {
            return {};
        }
        return RelayWireStats{_host->totalSentData, _host->totalSentPackets, _host->totalReceivedData,
                              _host->totalReceivedPackets};
    }

private:
    EnetLibrary _library;
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
    bool _failed = false;
};

}  // namespace

EnetLibrary::EnetLibrary() {
    std::lock_guard lock(LibraryMutex());
    // Only the first user initialises ENet. A failure leaves the count at 0, so the next instance
    // tries again.
    if (LibraryUsers() == 0 && enet_initialize() != 0) {
        RelayLog(RelayLogLevel::Error, "relay: ENet failed to initialise");
        return;
    }
    ++LibraryUsers();
    _ok = true;
}

EnetLibrary::~EnetLibrary() {
    // An instance that failed was never counted, so it must not lower the count.
    if (!_ok) {
        return;
    }
    std::lock_guard lock(LibraryMutex());
    if (--LibraryUsers() == 0) {
        enet_deinitialize();
    }
}

// ENet holds unreliable packets back behind earlier reliable ones on the same channel, so separate
// channels keep a lost reliable frame from delaying the rest.
enet_uint8 EnetChannelFor(DeliveryIntent intent) { return intent == DeliveryIntent::Reliable ? 0 : 1; }

ENetPacket* MakeEnetPacket(const void* data, std::size_t size, DeliveryIntent intent) {
    enet_uint32 flags = 0;
    switch (intent) {
        case DeliveryIntent::Reliable: flags = ENET_PACKET_FLAG_RELIABLE; break;
        case DeliveryIntent::Unreliable: flags = ENET_PACKET_FLAG_UNSEQUENCED; break;
        // Without flags ENet sends unreliably but numbers the packets per channel and drops late
        // ones.
        case DeliveryIntent::UnreliableSequenced: flags = 0; break;
    }
    return enet_packet_create(data, size, flags);
}

bool EnetSend(ENetPeer* peer, const void* data, std::size_t size, DeliveryIntent intent) {
    ENetPacket* packet = MakeEnetPacket(data, size, intent);
    if (packet == nullptr) {
        return false;
    }
    // ENet owns the packet only once this succeeds; on failure it is still ours to destroy.
    if (enet_peer_send(peer, EnetChannelFor(intent), packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

std::unique_ptr<RelayClientTransport> MakeEnetClientTransport() { return std::make_unique<EnetClientTransport>(); }

}  // namespace backend::detail
