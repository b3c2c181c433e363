/*
 * Gives a client two ways to reach the service behind one interface, both reporting through Poll.
 * The in-process link calls the service directly and gathers answers and pushed messages in an
 * inbox; the ENet link exchanges JSON packets and learns of connections and messages from ENet's
 * events. Polling drives both: it advances the service for the first and receives from the network
 * for the second. Neither link locks its own state, so calls on one link belong on one thread.
 */
#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "backend/enet/EnetService.h"
#include "backend/service/EnetSupport.h"
#include "backend/service/GameService.h"
#include "backend/service/Log.h"
#include "backend/service/Protocol.h"
#include "backend/service/ServiceLink.h"

namespace backend {

namespace detail {

// Starts ENet once per process, however many links or servers ask. The result is kept, so after a
// failed start later calls throw too, without trying again.
void EnsureEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = enet_initialize() == 0; });
    if (!ready) {
        throw std::runtime_error("ENet could not be initialised");
    }
}

// Queues one message on channel 0; false means nothing was queued. The size is checked on the
// finished text, since that is what travels. The replace handler swaps invalid UTF-8 for U+FFFD,
// where the default handler would throw.
bool SendJson(ENetPeer* peer, const nlohmann::json& message) {
    const auto text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > protocol::kMaxMessageBytes) {
        Log(LogLevel::Error, "service: a message exceeded the size bound and was not sent");
        return false;
    }
    ENetPacket* packet = enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) {
        return false;
    }
    // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
    // free.
    if (enet_peer_send(peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

}  // namespace detail

namespace {

// What the service said when it ended the connection, if it said anything.
const char* DisconnectReason(enet_uint32 data) {
    switch (data) {
        case protocol::kDisconnectServerFull: return "server full";
        case protocol::kDisconnectSignInTimeout: return "not signed in in time";
        case protocol::kDisconnectOutputBound: return "too much unread output";
        default: return nullptr;
    }
}

class InProcessLink final : public IServiceLink {
public:
    explicit InProcessLink(GameService& service) : _service(service) {}
    ~InProcessLink() override {
        if (_connection) {
            _service.CloseConnection(*_connection);
        }
    }

    void Connect() override {
        if (_connection) {
            return;
        }
        // The callback holds the inbox weakly, so a message that comes after the link is gone is
        // dropped instead of being written to freed memory.
        std::weak_ptr<std::vector<LinkEvent>> inbox = _inbox;
        _connection = _service.OpenConnection([inbox](const nlohmann::json& message) {
            if (auto box = inbox.lock()) {
                box->push_back(LinkEvent{LinkEvent::Kind::Message, message});
            }
        });
        _inbox->push_back(LinkEvent{LinkEvent::Kind::Connected, {}});
    }

    void Disconnect() override {
        if (!_connection) {
            return;
        }
        _service.CloseConnection(*_connection);
        _connection.reset();
        _inbox->push_back(LinkEvent{LinkEvent::Kind::Disconnected, {}});
    }

    bool IsConnected() const override { return _connection.has_value(); }

    bool Send(const nlohmann::json& message) override {
        if (!_connection) {
            return false;
        }
        // The answer is ready at once but waits in the inbox until Poll. Messages the service
        // pushes to this connection during the call stand ahead of it.
        auto answer = _service.HandleRequest(*_connection, message);
        _inbox->push_back(LinkEvent{LinkEvent::Kind::Message, std::move(answer)});
        return true;
    }

    void Poll(std::vector<LinkEvent>& events) override {
        // Update comes first so that what it pushes is handed over in this same Poll.
        _service.Update();
        for (auto& event : *_inbox) {
            events.push_back(std::move(event));
        }
        _inbox->clear();
    }

private:
    GameService& _service;
    std::optional<ConnectionId> _connection;
    std::shared_ptr<std::vector<LinkEvent>> _inbox = std::make_shared<std::vector<LinkEvent>>();
};

class EnetLink final : public IServiceLink {
public:
    explicit EnetLink(LoopbackLinkSettings settings) : _settings(std::move(settings)) { detail::EnsureEnet(); }
    ~EnetLink() override {
        if (_peer != nullptr) {
            enet_peer_disconnect_now(_peer, 0);
        }
        if (_host != nullptr) {
            enet_host_destroy(_host);
        }
    }

    void Connect() override {
        if (_peer != nullptr) {
            return;
        }
        if (_host == nullptr) {
            _host = enet_host_create(nullptr, 1, 1, 0, 0);
            if (_host == nullptr) {
                Log(LogLevel::Error, "backend link: cannot create a client host");
                _pending.push_back(LinkEvent{LinkEvent::Kind::ConnectFailed, {}});
                return;
            }
            _host->maximumPacketSize = protocol::kMaxMessageBytes;
        }
        ENetAddress address{};
        address.port = _settings.Port;
        if (enet_address_set_host(&address, _settings.Host.c_str()) != 0) {
            Log(LogLevel::Error, "backend link: unknown host " + _settings.Host);
            _pending.push_back(LinkEvent{LinkEvent::Kind::ConnectFailed, {}});
            return;
        }
        _peer = enet_host_connect(_host, &address, 1, 0);
        if (_peer == nullptr) {
            _pending.push_back(LinkEvent{LinkEvent::Kind::ConnectFailed, {}});
            return;
        }
        // The floor of 100 ms turns a setting of 50 into 100. It also keeps out 0, which ENet
        // reads as its own default, and negative values, which would become huge when made
        // unsigned. The limit stays with the peer, so it also decides how long an established
        // connection may leave reliable data unacknowledged.
        const auto timeout = static_cast<enet_uint32>(std::max(100, _settings.ConnectTimeoutMs));
        enet_peer_timeout(_peer, 0, timeout, timeout);
    }

    void Disconnect() override {
        if (_peer == nullptr) {
            return;
        }
        // ENet reports no event for this call, so the outcome is queued here, and _connected is
        // read for it before being cleared. Giving up an attempt under way counts as
        // ConnectFailed.
        enet_peer_disconnect_now(_peer, 0);
        _peer = nullptr;
        _pending.push_back(LinkEvent{_connected ? LinkEvent::Kind::Disconnected : LinkEvent::Kind::ConnectFailed, {}});
        _connected = false;
    }

    bool IsConnected() const override { return _connected; }

    bool Send(const nlohmann::json& message) override {
        if (!_connected || _peer == nullptr) {
            return false;
        }
        if (!detail::SendJson(_peer, message)) {
            return false;
        }
        // Sends the request now instead of leaving it queued until the next Poll.
        enet_host_flush(_host);
        return true;
    }

    void Poll(std::vector<LinkEvent>& events) override {
        // Outcomes settled outside ENet go first, so the Disconnected of an earlier call precedes
        // the Connected of the next attempt.
        for (auto& event : _pending) {
            events.push_back(std::move(event));
        }
        _pending.clear();
        if (_host == nullptr) {
            return;
        }
        detail::ServiceEnetHost(_host, [&](ENetEvent& event) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    _connected = true;
                    events.push_back(LinkEvent{LinkEvent::Kind::Connected, {}});
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    if (event.peer == _peer) {
                        nlohmann::json why;
                        if (const char* reason = DisconnectReason(event.data)) {
                            Log(LogLevel::Warning, std::string("backend link: the service let go: ") + reason);
                            why = {{protocol::kReason, reason}};
                        }
                        // A failed attempt and a lost connection arrive as the same ENet event;
                        // _connected tells them apart.
                        events.push_back(
                            LinkEvent{_connected ? LinkEvent::Kind::Disconnected : LinkEvent::Kind::ConnectFailed,
                                      std::move(why)});
                        _peer = nullptr;
                        _connected = false;
                    }
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    const auto text = detail::PacketText(event.packet);
                    // Text that is too long, too deep or not JSON ends as a discarded value, which
                    // is not an object, so the one test below turns it away along with arrays and
                    // plain values.
                    auto message =
                        text.size() <= protocol::kMaxMessageBytes && JsonDepthWithin(text, protocol::kMaxJsonDepth)
                            ? nlohmann::json::parse(text, nullptr, false)
                            : nlohmann::json(nlohmann::json::value_t::discarded);
                    if (message.is_object()) {
                        events.push_back(LinkEvent{LinkEvent::Kind::Message, std::move(message)});
                    } else {
                        Log(LogLevel::Warning, "backend link: dropped a malformed message from the service");
                    }
                    break;
                }
                case ENET_EVENT_TYPE_NONE: break;
            }
        });
    }

private:
    LoopbackLinkSettings _settings;
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
    bool _connected = false;
    std::vector<LinkEvent> _pending;
};

}  // namespace

std::unique_ptr<IServiceLink> MakeInProcessLink(GameService& service) {
    return std::make_unique<InProcessLink>(service);
}

std::unique_ptr<IServiceLink> MakeLoopbackLink(const LoopbackLinkSettings& settings) {
    return std::make_unique<EnetLink>(settings);
}

}  // namespace backend
