#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "backend/relay/RelayServer.h"

namespace backend {

// The relay in one process, without sockets: clients built on it reach its server directly.
// Everything runs synchronously on the callers' threads, so a test that steps its clients in a
// fixed order sees a fixed order of messages. Every intent is delivered, in order. Shared by its
// clients (they hold it alive).
class InProcessRelay {
public:
    InProcessRelay();
    ~InProcessRelay();
    InProcessRelay(const InProcessRelay&) = delete;
    InProcessRelay& operator=(const InProcessRelay&) = delete;

    // Matches are created here, as with the loopback server.
    RelayServer& Server() { return _server; }

    // One client's end of a connection. Used by RelayClient.
    class Endpoint {
    public:
        struct Event {
            bool Closed = false;              // the server ended the connection
            std::vector<std::uint8_t> Frame;  // else a frame from the server
        };
        Endpoint(InProcessRelay& relay, RelayConnectionId id) : _relay(relay), _id(id) {}
        void Send(std::span<const std::uint8_t> frame);
        // The client hangs up; the server sees the connection closed. Idempotent.
        void Close();
        // Moves the events that arrived since the last call into `out`.
        void Drain(std::deque<Event>& out);
        RelayConnectionId Id() const { return _id; }

    private:
        friend class InProcessRelay;
        void Push(Event event);

        InProcessRelay& _relay;
        RelayConnectionId _id;
        std::mutex _mutex;
        std::deque<Event> _inbox;
        bool _closed = false;
    };

    std::shared_ptr<Endpoint> Open();

private:
    class Link : public RelayServerLink {
    public:
        explicit Link(InProcessRelay& relay) : _relay(relay) {}
        void SendFrame(std::span<const RelayConnectionId> connections, SharedRelayFrame frame,
                       DeliveryIntent intent) override;
        void CloseConnection(RelayConnectionId connection) override;

    private:
        InProcessRelay& _relay;
    };

    std::shared_ptr<Endpoint> Find(RelayConnectionId id);
    void Forget(RelayConnectionId id);

    RelayServer _server;
    Link _link;
    std::mutex _mutex;
    std::map<RelayConnectionId, std::weak_ptr<Endpoint>> _endpoints;
    RelayConnectionId _nextId = 1;
};

}  // namespace backend
