/*
 * Joins a relay as one peer and exchanges packets with it over an in-process or an ENet transport.
 * Configure comes first, then Connect, then regular calls to Poll, from which the user's callbacks
 * run. Poll answers the transport's Connected event with a hello carrying the access token, and a
 * Welcome frame moves the state from Connecting to Ready, which sending and packet delivery
 * require. A refusal or a lost connection ends in Closed, Disconnect in Idle; Connect works again
 * from either.
 */
#include "backend/relay/RelayClient.h"

#include <deque>
#include <exception>

#include "backend/relay/InProcessRelay.h"
#include "backend/relay/RelayLog.h"
#include "backend/relay/RelayTransport.h"
#include "backend/relay/RelayWire.h"

namespace backend {

namespace detail {

namespace {

// Puts an InProcessRelay endpoint behind the transport interface. The host and port are ignored,
// and the delivery intent is not needed, since frames reach the server by a direct call.
class InProcessClientTransport : public RelayClientTransport {
public:
    explicit InProcessClientTransport(std::shared_ptr<InProcessRelay> relay) : _relay(std::move(relay)) {}
    // Without this the server would not hear that the client is gone, as the endpoint does not
    // close itself when destroyed.
    ~InProcessClientTransport() override { Close(); }

    void Open(const std::string&, int) override {
        _endpoint = _relay->Open();
        // The endpoint is open already, but the event waits for the next Poll, so Connect returns
        // before any callback runs.
        _connectedPending = true;
    }

    bool SendFrame(std::span<const std::uint8_t> frame, DeliveryIntent) override {
        if (_endpoint == nullptr) {
            return false;
        }
        _endpoint->Send(frame);
        return true;
    }

    void Close() override {
        if (_endpoint != nullptr) {
            _endpoint->Close();
            _endpoint.reset();
        }
        _connectedPending = false;
    }

    void Poll(std::vector<TransportEvent>& events) override {
        if (_endpoint == nullptr) {
            return;
        }
        // Reported ahead of the drained frames, so Connected comes first even when the server sent
        // something during Open.
        if (_connectedPending) {
            _connectedPending = false;
            events.push_back(TransportEvent{TransportEvent::Kind::Connected, {}});
        }
        std::deque<InProcessRelay::Endpoint::Event> arrived;
        _endpoint->Drain(arrived);
        for (auto& event : arrived) {
            if (event.Closed) {
                events.push_back(TransportEvent{TransportEvent::Kind::Closed, {}});
            } else {
                events.push_back(TransportEvent{TransportEvent::Kind::Frame, std::move(event.Frame)});
            }
        }
    }

private:
    // The endpoint keeps only a reference to the relay, so the transport must hold it alive.
    std::shared_ptr<InProcessRelay> _relay;
    std::shared_ptr<InProcessRelay::Endpoint> _endpoint;
    bool _connectedPending = false;
};

}  // namespace

std::unique_ptr<RelayClientTransport> MakeInProcessClientTransport(std::shared_ptr<InProcessRelay> relay) {
    return std::make_unique<InProcessClientTransport>(std::move(relay));
}

}  // namespace detail

RelayClient::RelayClient() = default;

RelayClient::RelayClient(std::shared_ptr<InProcessRelay> relay) : _inProcess(std::move(relay)) {}

RelayClient::~RelayClient() { Disconnect(); }

void RelayClient::Configure(RelayConnectionRecord connection, RelayCallbacks callbacks) {
    _connection = std::move(connection);
    _callbacks = std::move(callbacks);
    _configured = true;
}

// True means only that an attempt has begun; its outcome comes later through OnReady. False when
// nothing is configured or a connection is being made or already up.
bool RelayClient::Connect() {
    if (!_configured || _state == RelayClientState::Connecting || _state == RelayClientState::Ready) {
        return false;
    }
    // Each attempt gets a new transport, which replaces the closed one that Fail leaves behind.
    _transport = _inProcess ? detail::MakeInProcessClientTransport(_inProcess) : detail::MakeEnetClientTransport();
    _state = RelayClientState::Connecting;
    _peerId = 0;
    if (!_inProcess) {
        RelayLog(RelayLogLevel::Info,
                 "relay client: connecting to " + _connection.Host + ":" + std::to_string(_connection.Port));
    }
    _transport->Open(_connection.Host, _connection.Port);
    return true;
}

// Unlike Fail, this calls no callback. It may be used inside one: Poll checks the state before
// each further event.
void RelayClient::Disconnect() {
    if (_transport != nullptr) {
        _transport->Close();
        _transport.reset();
    }
    _state = RelayClientState::Idle;
    _peerId = 0;
}

void RelayClient::Flush() {
    if (_transport != nullptr) {
        _transport->Flush();
    }
}

RelayWireStats RelayClient::WireStats() const { return _transport != nullptr ? _transport->Stats() : RelayWireStats{}; }

// Keeps an exception from a user's handler out of Poll, so the remaining events are still handled.
template <typename F>
void RelayClient::Invoke(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        RelayLog(RelayLogLevel::Error, std::string("relay client: the ") + what + " handler threw: " + e.what());
    } catch (...) {
        RelayLog(RelayLogLevel::Error, std::string("relay client: the ") + what + " handler threw");
    }
}

// Ends the connection from this side. OnReady(false) is sent both when joining fails and when a
// joined connection is lost, so it can follow an earlier OnReady(true). The state and peer id are
// updated first, so the handler already sees the client closed.
void RelayClient::Fail(const char* why) {
    RelayLog(RelayLogLevel::Warning, std::string("relay client: ") + why);
    if (_transport != nullptr) {
        _transport->Close();
    }
    const bool wasOpen = _state == RelayClientState::Connecting || _state == RelayClientState::Ready;
    _state = RelayClientState::Closed;
    _peerId = 0;
    if (wasOpen && _callbacks.OnReady) {
        Invoke("ready", [&] { _callbacks.OnReady(false); });
    }
}

void RelayClient::Poll() {
    if (_transport == nullptr) {
        return;
    }
    // The events are held in a local list, so a callback that resets the transport does not
    // disturb the loop.
    std::vector<detail::TransportEvent> events;
    _transport->Poll(events);
    for (auto& event : events) {
        // A callback may have hung up; nothing is delivered after that.
        if (_state != RelayClientState::Connecting && _state != RelayClientState::Ready) {
            return;
        }
        switch (event.What) {
            case detail::TransportEvent::Kind::Connected:
                // A token that cannot be sent ends the attempt here, before any hello goes out.
                if (_connection.AccessToken.empty() || _connection.AccessToken.size() > MaxTokenBytes) {
                    Fail("the access token is empty or too long");
                } else {
                    const auto hello = EncodeHelloFrame(_connection.AccessToken);
                    _transport->SendFrame(hello, DeliveryIntent::Reliable);
                    _transport->Flush();
                }
                break;
            case detail::TransportEvent::Kind::Frame: HandleFrame(event.Frame); break;
            case detail::TransportEvent::Kind::Closed:
                Fail(_state == RelayClientState::Ready ? "connection to the relay lost"
                                                       : "could not connect to the relay");
                break;
        }
    }
}

void RelayClient::HandleFrame(std::span<const std::uint8_t> bytes) {
    RelayFrame frame;
    PooledRecord record = RelayRecordPool::Shared().Take();
    if (!DecodeFrame(bytes, frame, *record)) {
        RelayLog(RelayLogLevel::Warning,
                 "relay client: dropped a malformed frame of " + std::to_string(bytes.size()) + " bytes");
        return;
    }
    // Taken before the switch. Until the Welcome, only Welcome and Refused are acted on; other
    // kinds fall through to the warning at the end.
    const bool ready = _state == RelayClientState::Ready;
    switch (frame.Kind) {
        case RelayFrameKind::Welcome:
            // A second Welcome is dropped, and so is one with peer id 0, the value _peerId has
            // while not joined.
            if (ready || frame.PeerId == 0) {
                break;
            }
            _state = RelayClientState::Ready;
            _peerId = frame.PeerId;
            RelayLog(RelayLogLevel::Info, "relay client: joined as peer " + std::to_string(_peerId));
            if (_callbacks.OnReady) {
                Invoke("ready", [&] { _callbacks.OnReady(true); });
            }
            return;
        case RelayFrameKind::Refused:
            Fail(frame.Refusal == RelayRefusal::UnknownToken ? "the relay refused the access token"
                 : frame.Refusal == RelayRefusal::TokenUsed  ? "the relay refused an access token used before"
                 : frame.Refusal == RelayRefusal::Full       ? "the relay is full"
                                                             : "the relay refused the hello");
            return;
        case RelayFrameKind::PeerJoined:
            // When ready, the frame counts as handled even without a callback, so only one that
            // comes too early is logged as unexpected.
            if (ready && _callbacks.OnPeerConnected) {
                Invoke("peer connected", [&] { _callbacks.OnPeerConnected(frame.PeerId); });
            }
            if (ready) {
                return;
            }
            break;
        case RelayFrameKind::PeerLeft:
            if (ready && _callbacks.OnPeerDisconnected) {
                Invoke("peer disconnected", [&] { _callbacks.OnPeerDisconnected(frame.PeerId); });
            }
            if (ready) {
                return;
            }
            break;
        case RelayFrameKind::Deliver: {
            if (!ready) {
                break;
            }
            RelayPacket packet(frame.OpCode, frame.PeerId, frame.Intent);
            // The pooled record moves into the packet, while bytes are copied into a vector of
            // their own. With any other payload kind the packet carries no data.
            if (frame.PayloadKind == RelayPayloadKind::Record) {
                packet.SetData(std::move(record));
            } else if (frame.PayloadKind == RelayPayloadKind::Bytes) {
                packet.SetBytes(std::vector<std::uint8_t>(frame.Payload.begin(), frame.Payload.end()));
            }
            if (_callbacks.OnPacket) {
                Invoke("packet", [&] { _callbacks.OnPacket(packet); });
            }
            return;
        }
        default: break;
    }
    RelayLog(RelayLogLevel::Warning,
             "relay client: dropped an unexpected frame of kind " + std::to_string(static_cast<int>(frame.Kind)));
}

// The record is encoded before SendFrame checks the state, so one that cannot be encoded is logged
// as an error even while disconnected.
bool RelayClient::Send(std::int32_t opCode, DeliveryIntent intent, const RelayRecord& data,
                       const std::vector<int>& targets) {
    // The buffer is a member so its storage can be reused between sends; clearing it drops the
    // previous record.
    _payloadBuffer.clear();
    if (!EncodeRecord(data, _payloadBuffer)) {
        RelayLog(RelayLogLevel::Error,
                 "relay client: op " + std::to_string(opCode) + " not sent: its record cannot be encoded");
        return false;
    }
    return SendFrame(opCode, intent, RelayPayloadKind::Record, _payloadBuffer, targets);
}

bool RelayClient::SendBytes(std::int32_t opCode, DeliveryIntent intent, std::span<const std::uint8_t> bytes,
                            const std::vector<int>& targets) {
    return SendFrame(opCode, intent, RelayPayloadKind::Bytes, bytes, targets);
}

// Send and SendBytes both end here. False means nothing was sent: not joined yet, a frame that
// cannot be encoded, or a transport that did not take it.
bool RelayClient::SendFrame(std::int32_t opCode, DeliveryIntent intent, RelayPayloadKind payloadKind,
                            std::span<const std::uint8_t> payload, const std::vector<int>& targets) {
    if (_state != RelayClientState::Ready) {
        RelayLog(RelayLogLevel::Debug, "relay client: op " + std::to_string(opCode) + " not sent: not connected");
        return false;
    }
    if (!EncodeSendFrame(opCode, intent, targets, payloadKind, payload, _frameBuffer)) {
        RelayLog(RelayLogLevel::Error,
                 "relay client: op " + std::to_string(opCode) + " not sent: too large or bad targets");
        return false;
    }
    // Ready implies a transport, because Disconnect resets the two together.
    return _transport->SendFrame(_frameBuffer, intent);
}

}  // namespace backend
