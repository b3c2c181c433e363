#include "backend/relay/RelayServerMain.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/enet/EnetService.h"
#include "backend/relay/RelayEnet.h"
#include "backend/relay/RelayLog.h"
#include "backend/relay/RelayWire.h"

namespace backend {

namespace {

// Frames the server logic sends, queued from whichever thread it runs on and put on the wire by
// the service loop.
class EnetServerLink : public RelayServerLink {
public:
    struct Item {
        RelayConnectionId Connection;
        bool Close;
        std::vector<std::uint8_t> Frame;
        DeliveryIntent Intent;
    };

    void SendFrame(RelayConnectionId connection, std::vector<std::uint8_t> frame, DeliveryIntent intent) override {
        std::lock_guard lock(_mutex);
        _queue.push_back(Item{connection, false, std::move(frame), intent});
    }

    void CloseConnection(RelayConnectionId connection) override {
        std::lock_guard lock(_mutex);
        _queue.push_back(Item{connection, true, {}, DeliveryIntent::Reliable});
    }

    std::vector<Item> Take() {
        std::lock_guard lock(_mutex);
        std::vector<Item> items;
        items.swap(_queue);
        return items;
    }

private:
    std::mutex _mutex;
    std::vector<Item> _queue;
};

struct PeerEntry {
    ENetPeer* Peer;
    std::chrono::steady_clock::time_point Opened;
    bool Heard = false;
    bool Closing = false;
};

}  // namespace

int RunRelayServer(RelayServer& server, const RelayServerOptions& options) {
    detail::EnetLibrary library;
    if (!library.Ok()) {
        return 1;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, options.Address.c_str()) != 0) {
        RelayLog(RelayLogLevel::Error, "relay server: cannot resolve " + options.Address);
        return 1;
    }
    address.port = options.Port;
    ENetHost* host = enet_host_create(&address, options.MaxConnections, detail::EnetChannelCount, 0, 0);
    if (host == nullptr) {
        RelayLog(RelayLogLevel::Error, "relay server: cannot listen on " + options.Address + ":" +
                                           std::to_string(options.Port));
        return 1;
    }
    host->maximumPacketSize = MaxFrameBytes;
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    RelayLog(RelayLogLevel::Info, "relay server: listening on " + options.Address + ":" + std::to_string(bound.port));
    if (options.OnListening) {
        options.OnListening(bound.port);
    }

    EnetServerLink link;
    server.Attach(&link);
    std::map<RelayConnectionId, PeerEntry> peers;
    RelayConnectionId nextId = 1;

    auto flush = [&] {
        for (auto& item : link.Take()) {
            auto it = peers.find(item.Connection);
            if (it == peers.end() || it->second.Closing) {
                continue;
            }
            if (item.Close) {
                it->second.Closing = true;
                enet_peer_disconnect_later(it->second.Peer, 0);
            } else {
                detail::EnetSend(it->second.Peer, item.Frame.data(), item.Frame.size(), item.Intent);
            }
        }
        enet_host_flush(host);
    };

    while (!options.Stop.stop_requested()) {
        const bool serviced = detail::ServiceEnetHost(host, [&](ENetEvent& event) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    const RelayConnectionId id = nextId++;
                    event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
                    const auto timeout = static_cast<enet_uint32>(options.PeerTimeout.count());
                    enet_peer_timeout(event.peer, 0, timeout, timeout);
                    peers[id] = PeerEntry{event.peer, std::chrono::steady_clock::now()};
                    server.ConnectionOpened(id);
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    const auto id = static_cast<RelayConnectionId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
                    auto it = peers.find(id);
                    if (it != peers.end()) {
                        it->second.Heard = true;
                        server.FrameReceived(id, std::span<const std::uint8_t>(event.packet->data,
                                                                               event.packet->dataLength));
                    }
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    const auto id = static_cast<RelayConnectionId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
                    event.peer->data = nullptr;
                    if (peers.erase(id) > 0) {
                        server.ConnectionClosed(id);
                    }
                    break;
                }
                case ENET_EVENT_TYPE_NONE: break;
            }
        }, 5);
        flush();
        if (!serviced) {
            // A socket error: do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto now = std::chrono::steady_clock::now();
        for (auto& [id, entry] : peers) {
            if (!entry.Heard && !entry.Closing && now - entry.Opened > options.HelloTimeout) {
                RelayLog(RelayLogLevel::Warning, "relay server: connection " + std::to_string(id) +
                                                     " sent no hello in time; dropped");
                entry.Closing = true;
                enet_peer_disconnect(entry.Peer, 0);
            }
        }
    }

    server.Attach(nullptr);
    for (auto& [id, entry] : peers) {
        enet_peer_disconnect_now(entry.Peer, 0);
        server.ConnectionClosed(id);
    }
    enet_host_destroy(host);
    RelayLog(RelayLogLevel::Info, "relay server: stopped");
    return 0;
}

}  // namespace backend
