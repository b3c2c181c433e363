/*
 * Connects clients to a RelayServer in the same process by direct calls. A client's frames go
 * straight into the server from Endpoint::Send, while the server's frames go through Link into the
 * endpoint's inbox, where they wait for Drain. The relay's mutex guards the endpoint map, each
 * endpoint's own mutex its inbox and closed flag.
 */
#include "backend/relay/InProcessRelay.h"

namespace backend {

InProcessRelay::InProcessRelay() : _link(*this) { _server.Attach(&_link); }

// _link is destroyed before _server, so the server must let go of it first.
InProcessRelay::~InProcessRelay() { _server.Attach(nullptr); }

std::shared_ptr<InProcessRelay::Endpoint> InProcessRelay::Open() {
    std::shared_ptr<Endpoint> endpoint;
    {
        std::lock_guard lock(_mutex);
        endpoint = std::make_shared<Endpoint>(*this, _nextId++);
        _endpoints[endpoint->Id()] = endpoint;
    }
    // Called after registration, so a reply finds the endpoint, and outside the lock, because Find
    // takes the same mutex.
    _server.ConnectionOpened(endpoint->Id());
    return endpoint;
}

std::shared_ptr<InProcessRelay::Endpoint> InProcessRelay::Find(RelayConnectionId id) {
    std::lock_guard lock(_mutex);
    auto it = _endpoints.find(id);
    return it == _endpoints.end() ? nullptr : it->second.lock();
}

void InProcessRelay::Forget(RelayConnectionId id) {
    std::lock_guard lock(_mutex);
    _endpoints.erase(id);
}

void InProcessRelay::Link::SendFrame(std::span<const RelayConnectionId> connections, SharedRelayFrame frame,
                                     DeliveryIntent) {
    for (RelayConnectionId connection : connections) {
        // An endpoint that is gone is skipped; the map holds only weak pointers.
        if (auto endpoint = _relay.Find(connection)) {
            endpoint->Push(Endpoint::Event{false, *frame});
        }
    }
}

void InProcessRelay::Link::CloseConnection(RelayConnectionId connection) {
    if (auto endpoint = _relay.Find(connection)) {
        endpoint->Push(Endpoint::Event{true, {}});
    }
}

void InProcessRelay::Endpoint::Send(std::span<const std::uint8_t> frame) {
    {
        std::lock_guard lock(_mutex);
        if (_closed) {
            return;
        }
    }
    // The lock is released first, since the server may answer at once through Push.
    _relay._server.FrameReceived(_id, frame);
}

void InProcessRelay::Endpoint::Close() {
    {
        std::lock_guard lock(_mutex);
        if (_closed) {
            return;
        }
        _closed = true;
        _inbox.clear();
    }
    _relay.Forget(_id);
    _relay._server.ConnectionClosed(_id);
}

void InProcessRelay::Endpoint::Drain(std::deque<Event>& out) {
    std::lock_guard lock(_mutex);
    while (!_inbox.empty()) {
        out.push_back(std::move(_inbox.front()));
        _inbox.pop_front();
    }
}

void InProcessRelay::Endpoint::Push(Event event) {
    std::lock_guard lock(_mutex);
    if (!_closed) {
        _inbox.push_back(std::move(event));
    }
}

}  // namespace backend
