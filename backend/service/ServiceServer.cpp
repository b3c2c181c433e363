/*
 * Runs the game service behind ENet and HTTP in a single-threaded loop. Each Step takes ENet
 * events into per-connection queues, serves the pages, hands a few requests of each connection to
 * GameService inside one group of writes, and sends the answers only after the commit. Connections
 * that do not sign in or do not take their output are dropped at the end of the step.
 * ServiceServer wraps this state, RunServiceServer repeats Step until told to stop, and
 * ServiceServerMain adds arguments and signals.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <malloc.h>

#include "backend/enet/EnetService.h"
#include "backend/service/EnetSupport.h"
#include "backend/service/Log.h"
#include "backend/service/Protocol.h"
#include "backend/service/ServiceServerMain.h"

namespace backend {
namespace {

// Slots beyond MaxConnections, so that a client that cannot join is told so instead of hearing
// nothing.
constexpr std::size_t kSparePeers = 8;
// Most received data ENet buffers for one peer until it is delivered.
constexpr std::size_t kMaxWaitingBytes = 1024 * 1024;
// ENet numbers its peers in 12 bits.
constexpr std::size_t kMaxConnectionsAllowed = 4000;
// ENet drops larger packets without a word; up to this the service reads their size and answers.
constexpr std::size_t kMaxPacketBytes = kMaxWaitingBytes;
// Work of one loop step: ENet events taken, and requests handled per connection. What a
// connection sends beyond waits for the next step, up to kMaxWaitingRequests; past that it is
// answered "busy" at once, so one client cannot hold the loop or grow the queue.
constexpr int kMaxEventsPerStep = 4096;
// A full queue of 64 waiting requests is thus worked off in 8 steps.
constexpr std::size_t kRequestsPerConnectionPerStep = 8;
constexpr std::size_t kMaxWaitingRequests = 64;

// The whole text must be one number in the type's range. Leading spaces, a plus sign and trailing
// text are refused. The output may change even on failure: "80x" returns false but leaves 80 in
// it, so callers must not use it then.
template <typename Number>
bool ParseNumber(const std::string& text, Number& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && ptr == end;
}

// Writes beside the target and renames, so a reader waiting for the path never sees half a file.
// The inner scope closes the stream, and so flushes it, before the rename.
void WriteReadyFile(const std::string& path, std::uint16_t port, std::uint16_t httpPort) {
    const auto temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << nlohmann::json{{"port", port}, {"httpPort", httpPort}}.dump() << "\n";
        if (!out) {
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    std::filesystem::rename(temporary, path);
}

std::atomic<bool> gStopRequested{false};

// Storing to the atomic flag is all the handler does, since little else may be done inside a
// signal handler; the loop in RunServiceServer reads it.
void OnStopSignal(int) { gStopRequested.store(true); }

using SteadyClock = std::chrono::steady_clock;

// What the server keeps of one ENet peer. Its queued output is counted by the packets' free
// callbacks, so it must outlive every packet queued to the peer.
struct PeerState {
    ConnectionId Connection = 0;
    // Raised in SendText and lowered in ForgetQueued when ENet frees the packet, so it counts
    // output the client has not yet acknowledged.
    std::size_t QueuedBytes = 0;
    // Output held until the step's writes are on disk.
    std::size_t HeldBytes = 0;
    // Once set, nothing more is sent to the peer, and DropIdleAndStalled ends the connection at
    // the end of the step.
    bool OverBound = false;
    // Empty while the connection is signed in; otherwise the moment from which its sign-in wait
    // counts.
    std::optional<SteadyClock::time_point> SignedOutSince;
    std::deque<std::string> Waiting;  // requests received, not yet handled
};

void ForgetQueued(ENetPacket* packet) { static_cast<PeerState*>(packet->userData)->QueuedBytes -= packet->dataLength; }

}  // namespace

// hardware_concurrency may return 0 when it cannot tell, which gives 1 here; 6 cores give 3 and 16
// give 4.
int DefaultPasswordThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u)); }

// Accepts 0 to 65535. "0" is valid and asks for a free port; "70000" fails because it does not fit
// the type.
bool ParsePort(const std::string& text, std::uint16_t& port) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) && ParseNumber(text, port);
}

// All state of the running server. The PeerState objects are reached by raw pointer from ENet
// packets, service callbacks and held messages, so the order in which a connection is taken apart
// matters wherever that happens.
struct ServiceServer::Impl {
    explicit Impl(const ServiceServerOptions& options) : Options(options), Service(SettingsOf(options)) {
        detail::EnsureEnet();
        ENetAddress address{};
        if (enet_address_set_host_ip(&address, options.BindHost.c_str()) != 0) {
            throw std::runtime_error("service: not an address: " + options.BindHost);
        }
        address.port = options.Port;
        // One channel is enough because all messages go out on channel 0. The last two zeros mean
        // no bandwidth limit.
        Host = enet_host_create(&address, options.MaxConnections + kSparePeers, 1, 0, 0);
        if (Host == nullptr) {
            throw std::runtime_error("service: cannot listen on " + options.BindHost + ":" +
                                     std::to_string(options.Port));
        }
        Host->maximumPacketSize = kMaxPacketBytes;
        Host->maximumWaitingData = kMaxWaitingBytes;
        // Reads the port back from the socket, because with port 0 the system picks it.
        ENetAddress bound{};
        enet_socket_get_address(Host->socket, &bound);
        BoundPort = bound.port;
        Http =
            std::make_unique<LoopbackHttpServer>(options.BindHost, options.HttpPort, options.HttpRoutes, options.Http);
    }

    ~Impl() {
        for (auto& [peer, state] : Peers) {
            // Connections are closed in the service first, while the states its callbacks point to
            // are still there.
            Service.CloseConnection(state->Connection);
            enet_peer_disconnect_now(peer, 0);
        }
        // Frees what is still queued, while the states its callbacks count in still exist.
        enet_host_destroy(Host);
    }

    static ServiceSettings SettingsOf(const ServiceServerOptions& options) {
        auto settings = options.Service;
        // Settled before GameService is constructed, as this runs in the initializer list.
        if (settings.DatabasePath.empty()) {
            settings.DatabasePath = DefaultDatabasePath();
        }
        return settings;
    }

    // Turns a message into text and either queues it to ENet or, during ServeRequests, keeps it in
    // Held until the commit. It never drops the connection itself, since callers may be walking
    // Peers or using the state.
    void Send(ENetPeer* peer, PeerState& state, const nlohmann::json& message) {
        if (state.OverBound) {
            return;
        }
        // The replace handler swaps invalid UTF-8 for a replacement character; the default handler
        // would throw.
        auto text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (text.size() > protocol::kMaxMessageBytes) {
            Log(LogLevel::Error, "service: a message exceeded the size bound and was not sent");
            return;
        }
        if (Holding) {
            // Held text counts against the output room reported to the service, though it is not
            // yet in ENet.
            state.HeldBytes += text.size();
            Held.push_back(HeldMessage{peer, &state, std::move(text)});
            return;
        }
        SendText(peer, state, text);
    }

    void SendText(ENetPeer* peer, PeerState& state, const std::string& text) {
        if (state.OverBound) {
            return;
        }
        // With a bound of 1048576 and 1040000 bytes queued, a text of 10000 would make 1050000 and
        // marks the peer; a text that reaches the bound exactly still goes.
        if (state.QueuedBytes + text.size() > Options.MaxPeerOutputBytes) {
            // It is not taking what it is sent: let it go rather than hold ever more for it.
            state.OverBound = true;
            return;
        }
        // ENet copies the text here, so the string may go away after the call.
        ENetPacket* packet = enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet == nullptr) {
            return;
        }
        packet->userData = &state;
        packet->freeCallback = ForgetQueued;
        state.QueuedBytes += text.size();
        if (enet_peer_send(peer, 0, packet) != 0) {
            // A packet ENet did not take still belongs to this code. Destroying it runs
            // ForgetQueued, which takes back the bytes counted above.
            enet_packet_destroy(packet);
        }
    }

    // Ends a connection from this side. ENet reports no disconnect event after
    // enet_peer_disconnect_now, so the cleanup must happen here. The state is erased last, because
    // the service's callbacks and the packets freed by the disconnect still use it.
    void Drop(ENetPeer* peer, unsigned reason, const char* why) {
        auto it = Peers.find(peer);
        if (it == Peers.end()) {
            return;
        }
        LogRepeated(LogLevel::Info, why, std::string("service: dropped a connection: ") + why);
        Service.CloseConnection(it->second->Connection);
        // At once, without waiting for an acknowledgement: the slot and the queued output go now.
        enet_peer_disconnect_now(peer, reason);
        Peers.erase(it);
    }

    void Handle(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                ENetPeer* peer = event.peer;
                // The new peer is not in Peers yet, so MakeRoom cannot pick it. A refused peer
                // never gets a PeerState, and later events from it find nothing.
                if (Peers.size() >= Options.MaxConnections && !MakeRoom()) {
                    LogRepeated(LogLevel::Warning, "full", "service: full; turned a connection away");
                    enet_peer_disconnect_now(peer, protocol::kDisconnectServerFull);
                    break;
                }
                auto state = std::make_unique<PeerState>();
                state->SignedOutSince = SteadyClock::now();
                // The state lives on the heap, so this address stays valid for the callbacks until
                // Peers erases the entry.
                auto* raw = state.get();
                state->Connection = Service.OpenConnection(
                    [this, peer, raw](const nlohmann::json& message) { Send(peer, *raw, message); },
                    [this, raw]() -> std::size_t {
                        // Tells the service how much more output fits. With a bound of 1048576,
                        // 1000000 bytes queued and 40000 held, 8576 are left.
                        const auto used = raw->QueuedBytes + raw->HeldBytes;
                        return raw->OverBound || used >= Options.MaxPeerOutputBytes
                                   ? 0
                                   : Options.MaxPeerOutputBytes - used;
                    });
                Peers.emplace(peer, std::move(state));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto it = Peers.find(event.peer);
                if (it == Peers.end()) {
                    break;
                }
                auto& state = *it->second;
                // The 65th request is refused without being queued. Events are handled outside the
                // held phase, so this answer can overtake those of requests sent earlier.
                if (state.Waiting.size() >= kMaxWaitingRequests) {
                    Send(event.peer, state, GameService::BusyAnswer(detail::PacketText(event.packet)));
                } else {
                    state.Waiting.emplace_back(detail::PacketText(event.packet));
                }
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto it = Peers.find(event.peer);
                if (it != Peers.end()) {
                    // Closed in the service before the state goes, as in Drop.
                    Service.CloseConnection(it->second->Connection);
                    Peers.erase(it);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    // Handles the requests waiting, a few of each connection in turn, and the finished
    // password work, with their writes in one commit; their answers go out once it is done.
    void ServeRequests() {
        // From here Send holds messages back, so no client is told of a change before it is
        // committed.
        Holding = true;
        Service.BeginWrites();
        // Nothing called in this loop may erase from Peers. That is why output past the bound only
        // sets a flag.
        for (auto& [peer, state] : Peers) {
            for (std::size_t n = 0; n < kRequestsPerConnectionPerStep && !state->Waiting.empty(); ++n) {
                const auto text = std::move(state->Waiting.front());
                state->Waiting.pop_front();
                Service.SubmitRequestText(state->Connection, text);
            }
        }
        Service.Update();
        const bool durable = Service.CommitWrites();
        // Messages sent from now on go straight to ENet again.
        Holding = false;
        if (!durable) {
            Log(LogLevel::Error, "service: the step's writes did not reach the disk; its requests failed");
        }
        for (auto& held : Held) {
            // The state is compared as well as the peer, because ENet reuses a peer slot for a
            // later connection, which must not get the answers of the earlier one. Held.State may
            // be dangling until this check has passed.
            auto it = Peers.find(held.Peer);
            if (it == Peers.end() || it->second.get() != held.State) {
                continue;  // gone meanwhile
            }
            // Taken off before SendText adds the same bytes to QueuedBytes, so they are not
            // counted twice.
            held.State->HeldBytes -= held.Text.size();
            if (durable) {
                SendText(held.Peer, *held.State, held.Text);
            } else if (auto failed = FailedAnswer(held.Text)) {
                SendText(held.Peer, *held.State, *failed);
            }
        }
        Held.clear();
    }

    // In place of an answer whose writes were lost: the same request failed. Pushes are dropped.
    static std::optional<std::string> FailedAnswer(const std::string& text) {
        // Parsing without exceptions gives a discarded value for bad text, which is not an object
        // and so yields nothing.
        auto message = nlohmann::json::parse(text, nullptr, false);
        if (!message.is_object() || message.value(protocol::kType, "") != protocol::kAnswer ||
            !message.contains(protocol::kRequestId)) {
            return std::nullopt;
        }
        auto failed = GameService::RefusalAnswer("");
        // The request id lets the client match the failure to its request. Nothing else of the
        // lost answer is carried over, as it may describe changes that were not kept.
        failed[protocol::kRequestId] = message[protocol::kRequestId];
        failed[protocol::kErrors] = {{"service", "internal error"}};
        return failed.dump();
    }

    bool AnyWaiting() const {
        return std::any_of(Peers.begin(), Peers.end(), [](const auto& p) { return !p.second->Waiting.empty(); });
    }

    // When full, the connection that has waited longest without signing in (and is not having
    // its password checked) goes, so that clients reconnecting at once cannot keep the others
    // out. False when every connection is signed in or signing in.
    bool MakeRoom() {
        const auto now = SteadyClock::now();
        auto pick = Peers.end();
        SteadyClock::time_point pickSince{};
        for (auto it = Peers.begin(); it != Peers.end(); ++it) {
            const auto& state = *it->second;
            if (Service.SignedIn(state.Connection) || Service.SigningIn(state.Connection)) {
                continue;
            }
            // A session ended since the last step counts as signed out from now.
            const auto since = state.SignedOutSince.value_or(now);
            // Of two connections signed out for 3 and 8 seconds, the one with 8 goes; on a tie the
            // first in map order stays picked.
            if (pick == Peers.end() || since < pickSince) {
                pick = it;
                pickSince = since;
            }
        }
        if (pick == Peers.end()) {
            return false;
        }
        // Drop erases the entry, so pick must not be used after this call.
        Drop(pick->first, protocol::kDisconnectServerFull, "full, and it had not signed in");
        return true;
    }

    // Output past the bound is checked first and ends a signed-in connection too. Signing in
    // clears the timer and losing the session starts a full new wait: with 10 seconds, a
    // connection whose session ends at second 20 is dropped at about second 30.
    void DropIdleAndStalled() {
        const auto now = SteadyClock::now();
        const auto signInWait =
            std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(Options.SignInSeconds));
        // Collected first, because Drop erases from Peers and would invalidate the loop's
        // iterator.
        std::vector<std::pair<ENetPeer*, unsigned>> drops;
        bool trim = false;
        for (auto& [peer, state] : Peers) {
            if (state->OverBound) {
                drops.emplace_back(peer, protocol::kDisconnectOutputBound);
                trim = true;
            } else if (Service.SignedIn(state->Connection)) {
                state->SignedOutSince.reset();
            } else if (!state->SignedOutSince) {
                state->SignedOutSince = now;
            } else if (now - *state->SignedOutSince >= signInWait) {
                drops.emplace_back(peer, protocol::kDisconnectSignInTimeout);
            }
        }
        for (const auto& [peer, reason] : drops) {
            Drop(peer, reason,
                 reason == protocol::kDisconnectOutputBound ? "its unread output passed the bound"
                                                            : "not signed in in time");
        }
        if (trim) {
            // Freed memory otherwise tends to stay in the process's heap, and such a peer may have
            // held a whole output bound of it.
            malloc_trim(0);  // hand what it held back to the system
        }
    }

    ServiceServerOptions Options;
    GameService Service;
    ENetHost* Host = nullptr;
    std::uint16_t BoundPort = 0;
    std::unique_ptr<LoopbackHttpServer> Http;
    // Holds admitted connections only, keyed by ENet's peer slot; its size is what MaxConnections
    // limits.
    std::map<ENetPeer*, std::unique_ptr<PeerState>> Peers;
    struct HeldMessage {
        ENetPeer* Peer;
        PeerState* State;
        std::string Text;
    };
    // True only between the start of a step's writes and their commit.
    bool Holding = false;
    std::vector<HeldMessage> Held;
};

ServiceServer::ServiceServer(const ServiceServerOptions& options) : _impl(std::make_unique<Impl>(options)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
ServiceServer::~ServiceServer() = default;

std::uint16_t ServiceServer::Port() const { return _impl->BoundPort; }

std::uint16_t ServiceServer::HttpPort() const { return _impl->Http->Port(); }

GameService& ServiceServer::Service() { return _impl->Service; }

std::size_t ServiceServer::ConnectionCount() const { return _impl->Peers.size(); }

// The order matters: requests are served before the drop check, so a connection that signs in
// during this step is not timed out by it, and one whose answers pass the bound goes in the same
// step. A negative timeout counts as 0.
void ServiceServer::Step(int timeoutMs) {
    // Requests still waiting from the last step: do not wait for more.
    const int waitMs = _impl->AnyWaiting() ? 0 : std::max(0, timeoutMs);
    detail::ServiceEnetHost(
        _impl->Host, [&](ENetEvent& event) { _impl->Handle(event); }, static_cast<enet_uint32>(waitMs),
        kMaxEventsPerStep);
    _impl->Http->Poll();
    _impl->ServeRequests();
    _impl->DropIdleAndStalled();
    // Sends the queued answers now rather than at the next step's ENet call.
    enet_host_flush(_impl->Host);
}

const char* ServiceServerUsage() {
    return "  --database PATH        account database (default: the file in the user's data folder)\n"
           "  --host ADDRESS         IPv4 address to listen on (default 127.0.0.1)\n"
           "  --port N               ENet port of the service (default 27650; 0 picks a free one)\n"
           "  --http-port N          HTTP pages (default 3000; 0 picks a free one)\n"
           "  --version TEXT         a client version the version gate accepts (repeatable)\n"
           "  --match-wait S         seconds a search waits for company (default 10)\n"
           "  --match-min N          fewest players for an online match (default 2)\n"
           "  --match-max N          most players in one match (default 8)\n"
           "  --max-connections N    connections served at once (default 64)\n"
           "  --sign-in-wait S       seconds a connection may stay signed out (default 10)\n"
           "  --sessions-per-account N  connections one account may be signed in on (default 4)\n"
           "  --max-matches N        online matches held at once (default 1024)\n"
           "  --player-data-rate N   bytes a second of player data one account may send (default 32768)\n"
           "  --peer-output-bytes N  output queued to one connection before it is dropped (default 1048576)\n"
           "  --password-threads N   threads that hash passwords (default: half the cores, 1 to 4)\n"
           "  --http-slots N         HTTP connections held at once (default 64)\n"
           "  --http-wait S          seconds an HTTP connection has for its request (default 5)\n"
           "  --ready-file PATH      written with {\"port\":..,\"httpPort\":..} once both listen\n";
}

// Reads pairs of flag and value. The first bad pair sets the error and returns nothing, so options
// changed by a failed parse never reach the caller. A repeated flag overwrites the earlier value,
// except for --version, which collects.
std::optional<ServiceServerOptions> ParseServiceServerArgs(const std::vector<std::string>& args, std::string& error) {
    ServiceServerOptions options;
    std::vector<std::string> versions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& flag = args[i];
        if (i + 1 >= args.size()) {
            error = "missing value after " + flag;
            return std::nullopt;
        }
        const auto& value = args[++i];
        bool ok = true;
        if (flag == "--database") {
            options.Service.DatabasePath = value;
        } else if (flag == "--host") {
            // Both the ENet and the HTTP listener take an IPv4 address.
            in_addr address{};
            ok = inet_pton(AF_INET, value.c_str(), &address) == 1;
            options.BindHost = value;
        } else if (flag == "--port") {
            ok = ParsePort(value, options.Port);
        } else if (flag == "--http-port") {
            ok = ParsePort(value, options.HttpPort);
        } else if (flag == "--max-connections") {
            ok = ParseNumber(value, options.MaxConnections) && options.MaxConnections >= 1 &&
                 options.MaxConnections <= kMaxConnectionsAllowed;
        } else if (flag == "--sign-in-wait") {
            // Bounds are written as conditions that must hold, so "nan", which from_chars accepts
            // for a double, fails them, and "inf" fails the upper one.
            ok = ParseNumber(value, options.SignInSeconds) && options.SignInSeconds >= 0.1 &&
                 options.SignInSeconds <= 3600;
        } else if (flag == "--sessions-per-account") {
            ok = ParseNumber(value, options.Service.MaxSessionsPerAccount) &&
                 options.Service.MaxSessionsPerAccount >= 1 && options.Service.MaxSessionsPerAccount <= 64;
        } else if (flag == "--max-matches") {
            ok = ParseNumber(value, options.Service.MaxLiveMatches) && options.Service.MaxLiveMatches >= 1 &&
                 options.Service.MaxLiveMatches <= 100000;
        } else if (flag == "--player-data-rate") {
            ok = ParseNumber(value, options.Service.PlayerDataBytesPerSecond) &&
                 options.Service.PlayerDataBytesPerSecond >= 1024 &&
                 options.Service.PlayerDataBytesPerSecond <= std::size_t{1} << 30;
        } else if (flag == "--peer-output-bytes") {
            // The lower bound is the largest message, since with less room a message of permitted
            // size could never be sent.
            ok = ParseNumber(value, options.MaxPeerOutputBytes) &&
                 options.MaxPeerOutputBytes >= protocol::kMaxMessageBytes &&
                 options.MaxPeerOutputBytes <= std::size_t{1} << 30;
        } else if (flag == "--password-threads") {
            ok = ParseNumber(value, options.Service.PasswordThreads) && options.Service.PasswordThreads >= 0 &&
                 options.Service.PasswordThreads <= 64;
        } else if (flag == "--http-slots") {
            ok = ParseNumber(value, options.Http.Slots) && options.Http.Slots >= 1 && options.Http.Slots <= 1024;
        } else if (flag == "--http-wait") {
            ok = ParseNumber(value, options.Http.WaitSeconds) && options.Http.WaitSeconds >= 0.1 &&
                 options.Http.WaitSeconds <= 600;
        } else if (flag == "--ready-file") {
            options.ReadyFile = value;
        } else if (flag == "--version") {
            versions.push_back(value);
        } else if (flag == "--match-wait") {
            double seconds = 0;
            ok = ParseNumber(value, seconds) && seconds >= 0 && seconds <= 600;
            // The match options change the first rule only, and the rule list must not be empty.
            options.Service.MatchRules.front().WaitSeconds = seconds;
        } else if (flag == "--match-min") {
            // Only parsed here, because the limits depend on both sizes: --match-min 10 followed
            // by --match-max 12 would fail too early against the default maximum of 8.
            ok = ParseNumber(value, options.Service.MatchRules.front().MinPlayers);
        } else if (flag == "--match-max") {
            ok = ParseNumber(value, options.Service.MatchRules.front().MaxPlayers);
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + flag + ": " + value;
            return std::nullopt;
        }
    }
    const auto& rule = options.Service.MatchRules.front();
    if (rule.MinPlayers < 2 || rule.MaxPlayers < rule.MinPlayers ||
        rule.MaxPlayers > options.Service.OnlineMatchUnits) {
        error = "match sizes must satisfy 2 <= min <= max <= " + std::to_string(options.Service.OnlineMatchUnits);
        return std::nullopt;
    }
    // Versions given as arguments replace the default list as a whole.
    if (!versions.empty()) {
        options.Service.ApplicationVersions = versions;
    }
    return options;
}

// Blocks until stop is set and returns 0, or returns 1 if an exception ends the server. onStep
// runs on this thread after each step, so a slow one delays all clients. The relay stays the
// caller's and must outlive the call.
int RunServiceServer(const ServiceServerOptions& options, const std::atomic<bool>& stop, IMatchRelayRegistry* relay,
                     const std::function<void()>& onStep) {
    try {
        ServiceServer server(options);
        server.Service().SetRelayRegistry(relay);
        if (!options.ReadyFile.empty()) {
            // The constructor has opened both listeners by now, so the file holds the real ports
            // and its appearance means clients can connect.
            WriteReadyFile(options.ReadyFile, server.Port(), server.HttpPort());
        }
        Log(LogLevel::Info, "service listening on " + options.BindHost + " port " + std::to_string(server.Port()) +
                                ", pages on http port " + std::to_string(server.HttpPort()));
        while (!stop.load()) {
            // With a callback the wait for network events is at most 2 ms, so it runs often even
            // when no client is active; without one, 10 ms saves wakeups.
            server.Step(onStep ? 2 : 10);
            if (onStep) {
                onStep();
            }
        }
        server.Service().SetRelayRegistry(nullptr);
        Log(LogLevel::Info, "service stopped");
        return 0;
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("service cannot run: ") + error.what());
        return 1;
    }
}

// Returns 0 after help or a normal stop, 1 when the server cannot run and 2 for bad arguments.
// Help is recognized only as the first argument.
int ServiceServerMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
        std::printf("usage: %s [options]\n%s", argc > 0 ? argv[0] : "server", ServiceServerUsage());
        return 0;
    }
    std::string error;
    auto options = ParseServiceServerArgs(args, error);
    if (!options) {
        Log(LogLevel::Error, error);
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Installed before the server is built, so a signal during startup makes the loop end at its
    // first check.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return RunServiceServer(*options, gStopRequested);
}

}  // namespace backend
