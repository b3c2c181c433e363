/*
 * Runs a relay server over one ENet host on the calling thread. RunRelayServer binds the host and
 * gives it to ServiceLoop, where each pass turns ENet events into RelayServer calls, puts the
 * server's queued frames on the wire and then drops peers past a limit. Output comes back through
 * EnetServerLink, whose mutex-guarded queue lets other threads send without touching ENet. The
 * server knows a connection by a number kept in the ENet peer's data pointer, and an entry that
 * leaves the peer map is reported to it with ConnectionClosed.
 */
#include "backend/relay/RelayServerMain.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <enet/protocol.h>
#include <enet/time.h>

#include "backend/enet/EnetService.h"
#include "backend/relay/RelayEnet.h"
#include "backend/relay/RelayLog.h"
#include "backend/relay/RelayWire.h"

namespace backend {

namespace {

using Clock = std::chrono::steady_clock;

// Frames the server logic sends, queued from whichever thread it runs on and put on the wire by
// the service loop.
class EnetServerLink : public RelayServerLink {
public:
    // Either a frame for several receivers or a close for exactly one. A close has a null Frame,
    // so Close must be tested before Frame is used.
    struct Item {
        std::vector<RelayConnectionId> Connections;
        bool Close;
        SharedRelayFrame Frame;
        DeliveryIntent Intent;
    };

    void SendFrame(std::span<const RelayConnectionId> connections, SharedRelayFrame frame,
                   DeliveryIntent intent) override {
        std::lock_guard lock(_mutex);
        // The ids are copied because the span only borrows the caller's storage, while the item
        // waits for the loop's next pass.
        _queue.push_back(Item{{connections.begin(), connections.end()}, false, std::move(frame), intent});
    }

    void CloseConnection(RelayConnectionId connection) override {
        std::lock_guard lock(_mutex);
        // Closes share the queue with frames, so whatever was sent before the close reaches ENet
        // before the disconnect does. The intent has no effect here.
        _queue.push_back(Item{{connection}, true, nullptr, DeliveryIntent::Reliable});
    }

    // The old items are released before the lock is taken and the swap moves no elements, so
    // senders wait only briefly. The caller's emptied vector becomes the new queue and its
    // capacity is used again.
    void Take(std::vector<Item>& items) {
        items.clear();
        std::lock_guard lock(_mutex);
        items.swap(_queue);
    }

private:
    std::mutex _mutex;
    std::vector<Item> _queue;
};

struct PeerEntry {
    ENetPeer* Peer;
    Clock::time_point Opened;
    // Set by the first frame, whatever it holds. Until then the connection does not count as
    // served and may be dropped to make room.
    bool Heard = false;
    bool Closing = false;
    Clock::time_point ClosingSince{};
    // Set by Flush and cleared by Sweep, which measures the queue of such peers.
    bool SentThisPass = false;
};

// Slots kept free beside the served ones, so that a newcomer is heard while idle connections
// try to hold every slot.
std::size_t SpareSlots(std::size_t maxConnections) { return std::max<std::size_t>(8, maxConnections / 4); }

bool SameEndpoint(const ENetAddress& a, const ENetAddress& b) { return a.host == b.host && a.port == b.port; }

// Runs before ENet gives a connection attempt a slot: a second connection from an address and
// port that has one already (a client's transport uses one per connection) is not let in.
int InterceptRepeatedConnects(ENetHost* host, ENetEvent*) {
    // The peer id field fills the first two bytes. Returning 0 lets ENet go on with the datagram,
    // so a shorter one is left to ENet's own checks.
    if (host->receivedDataLength < 2) {
        return 0;
    }
    // The field is big-endian and shares its upper bits with flags and a session number. Bytes 8F
    // FF give 0x8FFF; with the four upper bits masked off 0x0FFF is left, the maximum peer id,
    // which a sender uses while it has no slot yet.
    const auto peerField = static_cast<enet_uint16>(host->receivedData[0] << 8 | host->receivedData[1]);
    const auto peerId = peerField & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        return 0;  // for a connection that has its slot
    }
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer& peer = host->peers[i];
        // A disconnected slot may still carry the address of its last user, so it is passed over.
        // A slot in any other state counts, even one whose handshake has not finished.
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && SameEndpoint(peer.address, host->receivedAddress)) {
            // 1 tells ENet the datagram has been dealt with: it takes no slot and gets no answer.
            return 1;
        }
    }
    return 0;
}

// A cleared data pointer gives 0, an id that is not handed out since _nextId starts at 1, so
// looking it up finds no entry.
RelayConnectionId IdOf(const ENetPeer* peer) {
    return static_cast<RelayConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

// What ENet holds for the peer and has not had acknowledged.
std::size_t QueuedBytes(ENetPeer* peer) {
    std::size_t bytes = peer->reliableDataInTransit;
    for (ENetListIterator it = enet_list_begin(&peer->outgoingCommands); it != enet_list_end(&peer->outgoingCommands);
         it = enet_list_next(it)) {
        // The list node is the first member of ENetOutgoingCommand, which makes the cast valid.
        // fragmentLength is the payload of this one command, so a fragmented packet is summed
        // piece by piece and a command without payload adds 0.
        bytes += reinterpret_cast<const ENetOutgoingCommand*>(it)->fragmentLength;
    }
    return bytes;
}

// Everything but _link is used by the thread in Run alone and needs no lock. The server, the
// options and the host are borrowed and must outlive the loop.
class ServiceLoop {
public:
    ServiceLoop(RelayServer& server, const RelayServerOptions& options, ENetHost* host)
        : _server(server), _options(options), _host(host) {}

    void Run() {
        // Attached before the first event, so that the server has a link when it wants to answer
        // one. It is detached again before Run returns, because _link dies with this object.
        _server.Attach(&_link);
        while (!_options.Stop.stop_requested()) {
            const bool serviced = detail::ServiceEnetHost(
                _host, [this](ENetEvent& event) { Handle(event); }, 5);
            // After servicing, so that frames queued in answer to this pass's events leave in the
            // same pass, and before Sweep, which reads the SentThisPass marks made here.
            Flush();
            if (!serviced) {
                // A socket error: do not spin on it.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            Sweep();
        }
        _server.Attach(nullptr);
        for (auto& [id, entry] : _peers) {
            // This sends the notice at once and raises no disconnect event, so the server has to
            // be told by hand.
            enet_peer_disconnect_now(entry.Peer, 0);
            _server.ConnectionClosed(id);
        }
        _peers.clear();
    }

private:
    void Handle(ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: Opened(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE: {
                auto it = _peers.find(IdOf(event.peer));
                if (it != _peers.end() && !it->second.Closing) {
                    it->second.Heard = true;
                    _server.FrameReceived(it->first,
                                          std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
                }
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // The id must be read before the data pointer is cleared. An id without an entry
                // erases nothing, and the server is not told a second time.
                const RelayConnectionId id = IdOf(event.peer);
                event.peer->data = nullptr;
                if (_peers.erase(id) > 0) {
                    _server.ConnectionClosed(id);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    void Opened(ENetPeer* peer) {
        // Ids count up instead of following ENet's slots, so a frame still queued for a dropped
        // connection cannot reach the next peer in that slot.
        const RelayConnectionId id = _nextId++;
        peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        const auto timeout = static_cast<enet_uint32>(_options.PeerTimeout.count());
        // The 0 keeps ENet's default retry limit. With equal minimum and maximum, an
        // unacknowledged reliable command ends the peer after PeerTimeout however often it was
        // resent.
        enet_peer_timeout(peer, 0, timeout, timeout);
        const auto now = Clock::now();
        PeerEntry& entry = _peers.emplace(id, PeerEntry{peer, now}).first->second;
        _server.ConnectionOpened(id);
        // The newcomer is not in this count, as its Heard is still false. With MaxConnections 128
        // and 127 served it is let in; with 128 served it is refused.
        const auto serving = static_cast<std::size_t>(std::count_if(
            _peers.begin(), _peers.end(), [](const auto& p) { return p.second.Heard && !p.second.Closing; }));
        if (serving >= _options.MaxConnections) {
            RelayLogRepeated(RelayLogLevel::Warning, "full", "relay server: full; refused connection " + std::to_string(id));
            const auto refused = EncodeRefusedFrame(RelayRefusal::Full);
            // Sent directly and before BeginClose, whose disconnect waits for queued output, so
            // the refusal goes out first.
            detail::EnetSend(peer, refused.data(), refused.size(), DeliveryIntent::Reliable);
            BeginClose(entry, now);
        }
        const std::size_t spare = SpareSlots(_options.MaxConnections);
        // With MaxConnections 128 the host has 160 slots and 32 are spare, so dropping starts once
        // more than 128 are taken. Each drop frees a slot immediately; the loop ends when enough
        // are free or nobody may be dropped.
        while (FreeSlots() < spare && MakeRoom(id)) {
        }
    }

    std::size_t FreeSlots() const {
        // Counted from ENet's slots and not from _peers, because a peer in the middle of its
        // handshake holds a slot but has no entry yet.
        std::size_t free = 0;
        for (std::size_t i = 0; i < _host->peerCount; ++i) {
            free += _host->peers[i].state == ENET_PEER_STATE_DISCONNECTED ? 1 : 0;
        }
        return free;
    }

    // Drops the oldest connection that is closing, else the oldest that has not said hello,
    // without a word (a client that is still there says hello within a round trip; one that
    // is not learns nothing to reconnect on). Never `newcomer` (it may carry the refusal).
    // False when there is none.
    bool MakeRoom(RelayConnectionId newcomer) {
        auto pick = _peers.end();
        for (auto it = _peers.begin(); it != _peers.end(); ++it) {
            const PeerEntry& e = it->second;
            if (it->first == newcomer || (e.Heard && !e.Closing)) {
                continue;
            }
            // Closing outranks age: a closing connection opened 1 s ago is picked before a silent
            // one opened 2 s ago. Age decides only between two of the same sort.
            if (pick == _peers.end() || (e.Closing && !pick->second.Closing) ||
                (e.Closing == pick->second.Closing && e.Opened < pick->second.Opened)) {
                pick = it;
            }
        }
        if (pick == _peers.end()) {
            return false;
        }
        RelayLogRepeated(RelayLogLevel::Warning, "made room",
                         "relay server: connection " + std::to_string(pick->first) + " made room for a newcomer; dropped");
        Drop(pick, false);
        return true;
    }

    // Starts a close that lets queued output drain. The entry stays in _peers until the disconnect
    // event arrives or Sweep finds CloseGrace used up. Callers pass only entries that are not
    // closing yet, so the grace period is not restarted.
    void BeginClose(PeerEntry& entry, Clock::time_point now) {
        entry.Closing = true;
        entry.ClosingSince = now;
        enet_peer_disconnect_later(entry.Peer, 0);
    }

    // Ends the connection at once and frees what ENet held for it; `notify` sends the peer one
    // last disconnect notice.
    std::map<RelayConnectionId, PeerEntry>::iterator Drop(std::map<RelayConnectionId, PeerEntry>::iterator it,
                                                          bool notify) {
        if (notify) {
            enet_peer_disconnect_now(it->second.Peer, 0);
        } else {
            enet_peer_reset(it->second.Peer);
        }
        // Neither call above raises a disconnect event, so the cleanup and the report happen here.
        // ENet reuses the peer structure, hence the cleared pointer.
        it->second.Peer->data = nullptr;
        const RelayConnectionId id = it->first;
        // The id is copied first because the erase destroys the entry. The returned iterator lets
        // Sweep go on with its walk.
        auto next = _peers.erase(it);
        _server.ConnectionClosed(id);
        return next;
    }

    void Flush() {
        _link.Take(_items);
        for (auto& item : _items) {
            if (item.Close) {
                auto it = _peers.find(item.Connections.front());
                if (it != _peers.end() && !it->second.Closing) {
                    BeginClose(it->second, Clock::now());
                }
                continue;
            }
            // One packet, referenced by every receiver's queue.
            ENetPacket* packet = detail::MakeEnetPacket(item.Frame->data(), item.Frame->size(), item.Intent);
            if (packet == nullptr) {
                continue;
            }
            for (RelayConnectionId id : item.Connections) {
                auto it = _peers.find(id);
                // A peer leaves the connected state as soon as BeginClose has run, so frames
                // queued after a close are skipped here.
                if (it != _peers.end() && it->second.Peer->state == ENET_PEER_STATE_CONNECTED) {
                    enet_peer_send(it->second.Peer, detail::EnetChannelFor(item.Intent), packet);
                    it->second.SentThisPass = true;
                }
            }
            // ENet counts a reference for each queue that took the packet and frees it with the
            // last one. At zero no queue took it, and it would leak unless destroyed here.
            if (packet->referenceCount == 0) {
                enet_packet_destroy(packet);
            }
        }
        _items.clear();
        enet_host_flush(_host);
    }

    void Sweep() {
        const auto now = Clock::now();
        if (now - _lastExpiry >= std::chrono::milliseconds(250)) {
            _lastExpiry = now;
            _server.ExpireUnclaimed(now, _options.TokenWait);
        }
        const auto silentLimit = static_cast<enet_uint32>(_options.PeerTimeout.count());
        std::size_t queuedTotal = 0;
        for (auto it = _peers.begin(); it != _peers.end();) {
            PeerEntry& e = it->second;
            // The text is built only on the paths that log, not for each peer in each pass.
            auto who = [id = it->first] { return "relay server: connection " + std::to_string(id); };
            if (!e.Heard && !e.Closing && now - e.Opened > _options.HelloTimeout) {
                RelayLogRepeated(RelayLogLevel::Warning, "no hello", who() + " sent no hello in time; dropped");
                it = Drop(it, false);
                continue;
            }
            if (e.Closing && now - e.ClosingSince > _options.CloseGrace) {
                it = Drop(it, false);
                continue;
            }
            // Both stamps come from ENet's 32-bit millisecond clock, which wraps. The macro
            // measures the distance across the wrap, where a plain comparison would fail.
            if (ENET_TIME_DIFFERENCE(_host->serviceTime, e.Peer->lastReceiveTime) > silentLimit) {
                RelayLogRepeated(RelayLogLevel::Warning, "silent", who() + " stopped answering; dropped");
                it = Drop(it, false);
                continue;
            }
            // Walking a queue costs time, so it is done for peers given a frame in this pass, or
            // for all when Load wants the total.
            if (e.SentThisPass || _options.Load != nullptr) {
                e.SentThisPass = false;
                const std::size_t queued = QueuedBytes(e.Peer);
                if (queued > _options.MaxQueuedBytesPerConnection) {
                    RelayLogRepeated(RelayLogLevel::Warning, "behind",
                                     who() + " fell behind with " + std::to_string(queued) + " bytes queued; dropped");
                    // Unlike the drops above, this peer may still be answering, so it gets a
                    // notice. Its queued output is thrown away first.
                    it = Drop(it, true);
                    continue;
                }
                queuedTotal += queued;
            }
            ++it;
        }
        if (_options.Load != nullptr) {
            // Peers dropped in this pass are in neither figure. The two are stored separately, so
            // a reader may see a new count beside an old byte total.
            _options.Load->Connections = _peers.size();
            _options.Load->QueuedBytes = queuedTotal;
        }
    }

    RelayServer& _server;
    const RelayServerOptions& _options;
    ENetHost* _host;
    EnetServerLink _link;
    std::vector<EnetServerLink::Item> _items;
    // Ordered by id and therefore by the order of opening.
    std::map<RelayConnectionId, PeerEntry> _peers;
    RelayConnectionId _nextId = 1;
    Clock::time_point _lastExpiry{};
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
    // ENet allows at most 4095 peers. MaxConnections 3276 makes 3276 + 819 = 4095 and still fits;
    // 3277 makes 4096 and fails below as a host that cannot be created.
    ENetHost* host = enet_host_create(&address, options.MaxConnections + SpareSlots(options.MaxConnections),
                                      detail::EnetChannelCount, 0, 0);
    if (host == nullptr) {
        RelayLog(RelayLogLevel::Error,
                 "relay server: cannot listen on " + options.Address + ":" + std::to_string(options.Port));
        return 1;
    }
    host->maximumPacketSize = MaxFrameBytes;
    host->intercept = InterceptRepeatedConnects;
    // With Port 0 the system picks the port, so the real one is read back from the socket for the
    // log and for OnListening.
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    RelayLog(RelayLogLevel::Info, "relay server: listening on " + options.Address + ":" + std::to_string(bound.port));
    if (options.OnListening) {
        options.OnListening(bound.port);
    }
    // The temporary loop is gone at the end of this statement, before the host whose peers it
    // points to is destroyed.
    ServiceLoop(server, options, host).Run();
    enet_host_destroy(host);
    RelayLog(RelayLogLevel::Info, "relay server: stopped");
    return 0;
}

}  // namespace backend
