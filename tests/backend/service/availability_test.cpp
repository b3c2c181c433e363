// One abusive client must not keep the others from being served: idle and stalled connections,
// login floods, oversized packets and slow HTTP sockets, each against a normal client.
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <map>
#include <numeric>
#include <set>
#include <thread>

#include <enet/enet.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "backend/service/AccountStore.h"
#include "backend/service/EnetSupport.h"
#include "backend/service/PasswordWorkers.h"
#include "backend/service/Protocol.h"
#include "tests/backend/service/LoopbackTestSupport.h"

extern char** environ;

namespace backend::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A bare ENet connection, as a client that does not use BackendClient would open one.
class RawPeer {
public:
    // `incomingBandwidth` in bytes a second (0: unlimited) is what the server may send it.
    explicit RawPeer(std::uint16_t port, enet_uint32 incomingBandwidth = 0) {
        detail::EnsureEnet();
        _host = enet_host_create(nullptr, 1, 1, incomingBandwidth, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        _peer = enet_host_connect(_host, &address, 1, 0);
    }
    ~RawPeer() {
        if (_peer != nullptr && !Disconnected) {
            enet_peer_disconnect_now(_peer, 0);
        }
        enet_host_destroy(_host);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    void Service(int waitMs = 0) {
        ENetEvent event;
        int result = enet_host_service(_host, &event, static_cast<enet_uint32>(waitMs));
        while (result > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                Connected = true;
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                Disconnected = true;
                DisconnectData = event.data;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                Messages.push_back(json::parse(detail::PacketText(event.packet), nullptr, false));
                enet_packet_destroy(event.packet);
            }
            result = enet_host_service(_host, &event, 0);
        }
    }
    void Send(const std::string& text) {
        enet_peer_send(_peer, 0, enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(_host);
    }
    std::vector<json> AnswersTo(std::int64_t requestId) const {
        std::vector<json> found;
        for (const auto& message : Messages) {
            if (message.is_object() && message.value("requestId", std::int64_t{-1}) == requestId) {
                found.push_back(message);
            }
        }
        return found;
    }

    bool Connected = false;
    bool Disconnected = false;
    enet_uint32 DisconnectData = 0;
    std::vector<json> Messages;

private:
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

std::string RequestText(json request, std::int64_t requestId) {
    request["requestId"] = requestId;
    return request.dump();
}

// Services the raw peers and polls the clients until `done`; false after `limit`.
template <typename Done>
bool ServeUntil(const std::vector<RawPeer*>& peers, const std::vector<BackendClient*>& clients, Clock::duration limit,
                Done done) {
    return RepeatUntil(
        limit,
        [&] {
            for (auto* peer : peers) {
                peer->Service();
            }
            for (auto* client : clients) {
                client->Poll();
            }
        },
        done);
}

// A normal client's event request, answered while the raw peers are serviced too. The time it
// took, or nothing when it was not answered within ten seconds.
std::optional<Clock::duration> TimeToAnswer(BackendClient& client, const std::vector<RawPeer*>& attackers) {
    std::optional<Answer> answer;
    const auto start = Clock::now();
    client.Send(EventRequest("ServerTimeRequest"), [&](const Answer& a) { answer = a; });
    if (!ServeUntil(attackers, {&client}, 10s, [&] { return answer.has_value(); }) || !answer->Received() ||
        answer->HasErrors()) {
        return std::nullopt;
    }
    return Clock::now() - start;
}

// How long a normal client may take to be answered while another client attacks: generous,
// so that a loaded machine does not fail it, yet well below what the attacks cost unmended.
constexpr auto kServedWithin = 2s;

// Normal clients visiting while `attack` (run between their polls) keeps an attack up: each
// connects, registers and has one request answered; with `match`, they then search together
// and each is found the match of them all, with a relay token of its own. All within `limit`.
// Empty when served, else the step they did not get through.
std::string NormalVisit(std::uint16_t port, const std::vector<std::string>& names, const std::function<void()>& attack,
                        bool match, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    std::vector<std::unique_ptr<BackendClient>> clients;
    for (std::size_t i = 0; i < names.size(); ++i) {
        clients.push_back(LoopbackClient(port));
    }
    auto until = [&](auto done) {
        while (Clock::now() < deadline) {
            attack();
            for (auto& client : clients) {
                client->Poll();
            }
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    };
    auto all = [&](auto check) {
        return std::all_of(clients.begin(), clients.end(), [&](const auto& c) { return check(*c); });
    };
    if (!until([&] { return all([](BackendClient& c) { return c.IsAvailable(); }); })) {
        return "connect";
    }
    std::map<const BackendClient*, std::optional<AuthAnswer>> signedIn;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto* client = clients[i].get();
        client->Register(names[i], names[i], "pw-" + names[i], [&, client](const AuthAnswer& a) { signedIn[client] = a; });
    }
    if (!until([&] { return all([&](BackendClient& c) { return signedIn[&c].has_value(); }); }) ||
        !all([&](BackendClient& c) { return signedIn[&c]->Received() && !signedIn[&c]->HasErrors(); })) {
        return "sign-up";
    }
    std::map<const BackendClient*, std::optional<Answer>> answers;
    for (auto& client : clients) {
        client->Send(EventRequest("ServerTimeRequest"), [&, c = client.get()](const Answer& a) { answers[c] = a; });
    }
    if (!until([&] { return all([&](BackendClient& c) { return answers[&c].has_value(); }); }) ||
        !all([&](BackendClient& c) { return answers[&c]->Received() && !answers[&c]->HasErrors(); })) {
        return "request";
    }
    if (!match) {
        return {};
    }
    std::map<const BackendClient*, MatchFoundMessage> found;
    auto onFound = BackendClient::MatchFound().Subscribe(
        [&](BackendClient& client, const MatchFoundMessage& message) { found[&client] = message; });
    for (auto& client : clients) {
        client->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, [](const Answer&) {});
    }
    if (!until([&] { return all([&](BackendClient& c) { return found.contains(&c); }); })) {
        return "match";
    }
    std::set<std::string> tokens;
    for (auto& [client, message] : found) {
        if (message.MatchId != found.begin()->second.MatchId || message.Participants.size() != clients.size()) {
            return "match of them all";
        }
        tokens.insert(message.AccessToken);
    }
    return tokens.size() == clients.size() ? std::string() : "a token each";
}

std::string NormalVisit(std::uint16_t port, const std::string& name, const std::function<void()>& attack,
                        Clock::duration limit = 5s) {
    return NormalVisit(port, std::vector<std::string>{name}, attack, false, limit);
}

// Two normal players who sign in, are answered and are matched with each other.
std::string NormalPairVisit(std::uint16_t port, const std::string& name, const std::function<void()>& attack,
                            Clock::duration limit = 8s) {
    return NormalVisit(port, {name + "-a", name + "-b"}, attack, true, limit);
}

TEST(ServiceAvailability, IdleConnectionsAreDroppedAndAFullServerSaysSo) {
    auto options = LoopbackOptions();
    options.MaxConnections = 4;
    options.SignInSeconds = 1.0;
    ServerThread server(options, nullptr);

    std::vector<std::unique_ptr<RawPeer>> idle;
    std::vector<RawPeer*> idlePeers;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawPeer>(server.Port));
        idlePeers.push_back(idle.back().get());
    }
    ASSERT_TRUE(ServeUntil(idlePeers, {}, 5s, [&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto& peer) { return peer->Connected; });
    }));

    // One too many: one of those that have waited longest without signing in makes room, and
    // is told at once.
    idle.push_back(std::make_unique<RawPeer>(server.Port));
    idlePeers.push_back(idle.back().get());
    const auto dropped = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& peer) { return peer->Disconnected; });
    };
    ASSERT_TRUE(ServeUntil(idlePeers, {}, kServedWithin, [&] { return idle.back()->Connected && dropped() == 1; }));
    for (std::size_t i = 0; i + 1 < idle.size(); ++i) {
        if (idle[i]->Disconnected) {
            EXPECT_EQ(idle[i]->DisconnectData, protocol::kDisconnectServerFull);
        }
    }
    EXPECT_FALSE(idle.back()->Disconnected);

    // The idle ones go once the sign-in wait is over, and a normal client gets in.
    ASSERT_TRUE(ServeUntil(idlePeers, {}, 5s, [&] { return dropped() == 5; }));
    for (const auto& peer : idle) {
        EXPECT_TRUE(peer->DisconnectData == protocol::kDisconnectSignInTimeout ||
                    peer->DisconnectData == protocol::kDisconnectServerFull);
    }
    EXPECT_EQ(idle.back()->DisconnectData, protocol::kDisconnectSignInTimeout);
    auto client = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*client));
    auto signedIn = Register(*client, "norm", "pw-norm");
    ASSERT_TRUE(signedIn && signedIn->Received() && !signedIn->HasErrors());
    // Signed in, it is not dropped by the same wait.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(TimeToAnswer(*client, {}).has_value());
}

TEST(ServiceAvailability, TheClientOfAFullServerHearsWhy) {
    LogCapture log;
    auto options = LoopbackOptions();
    options.MaxConnections = 1;
    ServerThread server(options, nullptr);
    auto first = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*first));
    ASSERT_TRUE(Register(*first, "first", "pw-first"));

    auto second = LoopbackClient(server.Port);
    EXPECT_TRUE(
        PumpUntil({first.get(), second.get()}, [&] { return log.Contains("the service let go: server full"); }));
    EXPECT_FALSE(second->IsAvailable());
    // The one inside is still served.
    EXPECT_TRUE(TimeToAnswer(*first, {}).has_value());
}

TEST(ServiceAvailability, LoginFloodsWaitForThePasswordThreadsNotTheLoop) {
    auto options = LoopbackOptions();
    options.Service.HashCost = PasswordHashCost::Interactive;
    options.Service.PasswordThreads = 2;
    ServerThread server(options, nullptr);
    auto client = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*client));
    auto victim = Register(*client, "victim", "pw-victim");
    ASSERT_TRUE(victim && victim->Received() && !victim->HasErrors());

    // A hundred wrong passwords for a known name and three for an unknown one, in one burst.
    RawPeer flood(server.Port);
    ASSERT_TRUE(ServeUntil({&flood}, {}, 5s, [&] { return flood.Connected; }));
    for (int i = 0; i < 100; ++i) {
        flood.Send(RequestText({{"type", "authenticate"}, {"userName", "victim"}, {"password", "guess"}}, i));
    }
    for (int i = 100; i < 103; ++i) {
        flood.Send(RequestText({{"type", "authenticate"}, {"userName", "nobody"}, {"password", "guess"}}, i));
    }
    const auto served = TimeToAnswer(*client, {&flood});
    ASSERT_TRUE(served.has_value());
    EXPECT_LT(*served, kServedWithin);

    // Every one is answered: the few the connection may have waiting are checked, the rest are
    // told the service is busy, and an unknown name waits its turn like a known one.
    ASSERT_TRUE(ServeUntil({&flood}, {client.get()}, 20s, [&] { return flood.Messages.size() == 103; }));
    int checked = 0;
    int busy = 0;
    for (int i = 0; i < 103; ++i) {
        const auto answers = flood.AnswersTo(i);
        ASSERT_EQ(answers.size(), 1u) << i;
        const auto errors = answers.front().value("errors", json::object());
        checked += errors.contains("credentials") ? 1 : 0;
        busy += errors.value("service", "") == "busy" ? 1 : 0;
    }
    EXPECT_EQ(checked + busy, 103);
    // The connection holds only a few checks waiting at a time; a check that ends while the burst
    // is still being read lets another in, so how many are checked depends on the machine's
    // speed, but it stays a small share of the burst.
    EXPECT_GE(checked, 1);
    EXPECT_LE(checked, 103 / 4);
    EXPECT_EQ(flood.AnswersTo(102).front()["errors"].value("service", ""), "busy");

    // The right password still signs in.
    auto login = Authenticate(*client, "victim", "pw-victim");
    ASSERT_TRUE(login && login->Received());
    EXPECT_FALSE(login->HasErrors()) << login->JsonText();
}

TEST(ServiceAvailability, DataForAClientThatStopsTakingItsMessagesIsRefusedToTheSender) {
    auto options = LoopbackOptions();
    options.MaxPeerOutputBytes = 256 * 1024;
    options.Service.PlayerDataBytesPerSecond = 64 * 1024 * 1024;  // only the receiver's bound here
    options.Service.PlayerDataBurstBytes = 64 * 1024 * 1024;
    ServerThread server(options, nullptr);
    auto sender = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*sender));
    ASSERT_TRUE(Register(*sender, "sender", "pw-sender"));

    // It signs in, then stops taking anything from the network.
    RawPeer stalled(server.Port);
    ASSERT_TRUE(ServeUntil({&stalled}, {}, 5s, [&] { return stalled.Connected; }));
    stalled.Send(
        RequestText({{"type", "register"}, {"displayName", "slow"}, {"userName", "slow"}, {"password", "pw"}}, 1));
    ASSERT_TRUE(ServeUntil({&stalled}, {}, 5s, [&] { return !stalled.AnswersTo(1).empty(); }));
    const std::string slowId = stalled.AnswersTo(1).front().value("userId", "");
    ASSERT_FALSE(slowId.empty());

    // 15 KB messages for it: once what waits for it comes near its bound, the sender is told
    // the player is busy, rather than the player being dropped for what others sent it.
    const std::string payload = json{{"blob", std::string(15 * 1024, 'x')}}.dump();
    int sent = 0;
    std::optional<Answer> answer;
    for (; sent < 40; ++sent) {
        answer = Send(*sender, EventRequest("SendDataToPlayer")
                                   .SetString("targetId", slowId)
                                   .SetString("extCode", "Blob")
                                   .SetString("data", payload));
        ASSERT_TRUE(answer && answer->Received()) << sent;
        if (answer->HasErrors()) {
            break;
        }
    }
    ASSERT_TRUE(answer->HasErrors()) << "still sent after " << sent << " messages";
    EXPECT_EQ(answer->Errors().GetString("targetId"), "player is busy");
    EXPECT_GE(sent, 8);
    EXPECT_TRUE(TimeToAnswer(*sender, {}).has_value());

    // Once it reads again, it has all of them and is still signed in.
    ASSERT_TRUE(ServeUntil({&stalled}, {sender.get()}, 10s, [&] {
        return std::count_if(stalled.Messages.begin(), stalled.Messages.end(), [](const json& message) {
                   return message.is_object() && message.value("extCode", "") == "Blob";
               }) == sent;
    }));
    EXPECT_FALSE(stalled.Disconnected);
    stalled.Send(RequestText({{"type", "event"}, {"eventKey", "ServerTimeRequest"}}, 2));
    ASSERT_TRUE(ServeUntil({&stalled}, {}, 5s, [&] { return !stalled.AnswersTo(2).empty(); }));
    EXPECT_FALSE(stalled.AnswersTo(2).front().contains("errors"));
}

TEST(ServiceAvailability, APlayerFloodedWithDataStaysOnlineAndItsSenderIsSlowedDown) {
    auto options = LoopbackOptions();
    FakeRelay relay;
    ServerThread server(options, &relay);
    auto victim = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*victim));
    auto signedIn = Register(*victim, "victim", "pw-victim");
    ASSERT_TRUE(signedIn && signedIn->Received() && !signedIn->HasErrors());
    int delivered = 0;
    auto subscription = BackendClient::ScriptMessageReceived().Subscribe(
        [&](BackendClient&, const ScriptMessage& message) { delivered += message.ExtCode == "Blob" ? 1 : 0; });

    RawPeer flood(server.Port);
    ASSERT_TRUE(ServeUntil({&flood}, {victim.get()}, 5s, [&] { return flood.Connected; }));
    flood.Send(RequestText(
        {{"type", "register"}, {"displayName", "flood"}, {"userName", "flood"}, {"password", "pw"}}, 0));
    ASSERT_TRUE(ServeUntil({&flood}, {victim.get()}, 5s, [&] { return !flood.AnswersTo(0).empty(); }));
    // Two hundred messages of the largest size, in one burst.
    const std::string payload = json{{"blob", std::string(options.Service.MaxPlayerDataBytes - 16, 'x')}}.dump();
    const int floodSize = 200;
    for (int i = 1; i <= floodSize; ++i) {
        flood.Send(RequestText({{"type", "event"},
                                {"eventKey", "SendDataToPlayer"},
                                {"attributes", {{"targetId", signedIn->UserId()}, {"extCode", "Blob"}, {"data", payload}}}},
                               i));
    }
    // The victim is served throughout, and so is a newcomer.
    const auto served = TimeToAnswer(*victim, {&flood});
    ASSERT_TRUE(served.has_value()) << "the flooded player was cut off";
    EXPECT_LT(*served, kServedWithin);
    EXPECT_EQ(NormalPairVisit(server.Port, "bystanders", [&] {
                  flood.Service();
                  victim->Poll();
              }),
              "");
    ASSERT_TRUE(ServeUntil({&flood}, {victim.get()}, 10s, [&] { return flood.Messages.size() == floodSize + 1; }));
    int refused = 0;
    int accepted = 0;
    for (int i = 1; i <= floodSize; ++i) {
        const auto answers = flood.AnswersTo(i);
        ASSERT_EQ(answers.size(), 1u) << i;
        if (answers.front().value("errors", json::object()).value("service", "") == "busy") {
            ++refused;
        } else {
            EXPECT_FALSE(answers.front().contains("errors")) << answers.front().dump();
            ++accepted;
        }
    }
    EXPECT_GT(refused, floodSize / 2) << "the sender was not slowed down";
    ASSERT_TRUE(ServeUntil({&flood}, {victim.get()}, 10s, [&] { return delivered == accepted; }));
    EXPECT_TRUE(victim->IsAvailable());
    EXPECT_TRUE(TimeToAnswer(*victim, {&flood}).has_value());
}

TEST(ServiceAvailability, AnOversizedPacketIsAnsweredAndTheConnectionKept) {
    ServerThread server(LoopbackOptions(), nullptr);
    RawPeer peer(server.Port);
    ASSERT_TRUE(ServeUntil({&peer}, {}, 5s, [&] { return peer.Connected; }));
    peer.Send(RequestText({{"type", "event"}, {"eventKey", std::string(100 * 1024, 'k')}}, 1));
    ASSERT_TRUE(ServeUntil({&peer}, {}, kServedWithin, [&] { return !peer.Messages.empty(); }));
    EXPECT_EQ(peer.Messages.front()["errors"].value("request", ""), "malformed: larger than 65536 bytes");

    peer.Send(RequestText({{"type", "event"}, {"eventKey", "ServerTimeRequest"}}, 2));
    ASSERT_TRUE(ServeUntil({&peer}, {}, kServedWithin, [&] { return !peer.AnswersTo(2).empty(); }));
    EXPECT_EQ(peer.AnswersTo(2).front()["errors"].value("session", ""), "not signed in");
    EXPECT_FALSE(peer.Disconnected);
}

// Opens a TCP connection to the page and sends nothing.
int SilentSocket(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

TEST(ServiceAvailability, StatusPageAnswersWhileSlowSocketsWait) {
    auto options = LoopbackOptions();
    options.Http.Slots = 32;
    options.Http.WaitSeconds = 30;
    ServerThread server(options, nullptr);
    // More silent sockets than there are slots, opened again as soon as one is let go.
    std::vector<int> silent;
    for (int i = 0; i < 48; ++i) {
        silent.push_back(SilentSocket(server.HttpPort));
    }
    std::this_thread::sleep_for(100ms);
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        const auto status = HttpGet(server.HttpPort, "/status");
        EXPECT_EQ(status.rfind("HTTP/1.1 200", 0), 0u) << "round " << round << ": " << status;
        EXPECT_LT(Clock::now() - start, kServedWithin);
        for (auto& fd : silent) {
            char byte;
            if (recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
                close(fd);
                fd = SilentSocket(server.HttpPort);
            }
        }
    }
    for (int fd : silent) {
        close(fd);
    }
}

// Keeps `inFlight` requests of `requestFor(n)` outstanding on one connection from its own thread
// until stopped, then takes the answers still due. Counts what it was answered.
class RequestFlood {
public:
    RequestFlood(std::uint16_t port, std::function<json(std::int64_t)> requestFor, std::optional<std::string> signUp,
                 int inFlight)
        : _thread([this, port, requestFor = std::move(requestFor), signUp = std::move(signUp), inFlight] {
              RawPeer peer(port);
              if (!RepeatUntil(5s, [&] { peer.Service(); }, [&] { return peer.Connected; })) {
                  Started = true;
                  return;
              }
              if (signUp) {
                  peer.Send(RequestText(
                      {{"type", "register"}, {"displayName", *signUp}, {"userName", *signUp}, {"password", "pw"}}, 0));
                  RepeatUntil(5s, [&] { peer.Service(); }, [&] { return !peer.AnswersTo(0).empty(); });
              }
              std::int64_t next = 1;
              auto send = [&] { peer.Send(RequestText(requestFor(next), next)), ++next; };
              for (int i = 0; i < inFlight; ++i) {
                  send();
              }
              Started = true;
              std::size_t seen = peer.Messages.size();
              auto take = [&](bool again) {
                  peer.Service(1);
                  for (; seen < peer.Messages.size(); ++seen) {
                      const auto& message = peer.Messages[seen];
                      const auto id = message.is_object() ? message.value("requestId", std::int64_t{0}) : 0;
                      if (id <= 0) {
                          continue;
                      }
                      ++Answered;
                      const auto errors = message.value("errors", json::object());
                      if (errors.value("service", "") == "busy") {
                          ++Busy;
                      } else if (errors.empty()) {
                          LastDone = std::max<std::int64_t>(LastDone, id);
                      }
                      if (again) {
                          send();
                      }
                  }
              };
              while (!_stop) {
                  take(true);
              }
              RepeatUntil(10s, [&] { take(false); }, [&] { return Answered == next - 1 || peer.Disconnected; });
              Sent = next - 1;
          }) {
        RepeatUntil(10s, [] {}, [&] { return Started.load(); });
    }
    // Stops sending and waits for the answers still due.
    void Stop() {
        _stop = true;
        if (_thread.joinable()) {
            _thread.join();
        }
    }
    ~RequestFlood() { Stop(); }

    std::atomic<bool> Started{false};
    std::atomic<std::int64_t> Answered{0};
    std::atomic<std::int64_t> Busy{0};
    std::atomic<std::int64_t> LastDone{0};  // the highest request id answered without errors
    std::atomic<std::int64_t> Sent{0};

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

TEST(ServiceAvailability, ManyRequestsInFlightFromOneClientDoNotHoldTheLoop) {
    LogCapture log;
    TempFolder folder;
    const auto database = (folder.Path() / "busy.sqlite").string();
    auto options = LoopbackOptions(database);
    options.SignInSeconds = 120;  // the flood without a session must not be let go for it
    FakeRelay relay;
    ServerThread server(options, &relay);
    // Skins set as fast as the service takes them, each a write to the disk...
    auto skinFor = [](std::int64_t n) {
        return json{{"type", "event"}, {"eventKey", "SkinSetRequest"}, {"attributes", {{"skinId", n % 16}}}};
    };
    RequestFlood writer(server.Port, skinFor, "writer", 300);
    // ...cheap requests without a session, and text that is no request at all.
    RequestFlood cheap(
        server.Port, [](std::int64_t) { return json{{"type", "event"}, {"eventKey", "ServerTimeRequest"}}; },
        std::nullopt, 300);
    RawPeer garbage(server.Port);
    ASSERT_TRUE(ServeUntil({&garbage}, {}, 5s, [&] { return garbage.Connected; }));
    for (int i = 0; i < 2000; ++i) {
        garbage.Send("not json");
    }

    // Normal players are served meanwhile, and so is the status page.
    for (const std::string name : {"first", "second", "third"}) {
        EXPECT_EQ(NormalVisit(server.Port, name, [&] { garbage.Service(); }), "") << name;
    }
    EXPECT_EQ(NormalPairVisit(server.Port, "pair", [&] { garbage.Service(); }), "");
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(HttpGet(server.HttpPort, "/status").rfind("HTTP/1.1 200", 0), 0u) << round;
    }
    writer.Stop();
    cheap.Stop();

    // Every request had its answer: handled in turn, or "busy" once too many were waiting.
    EXPECT_EQ(writer.Answered.load(), writer.Sent.load());
    EXPECT_EQ(cheap.Answered.load(), cheap.Sent.load());
    EXPECT_GT(writer.Busy.load(), 0);
    EXPECT_GT(writer.LastDone.load(), 0);
    // The last skin acknowledged is the one on disk.
    AccountStore store(database);
    const auto account = store.FindByUserName("writer");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->SkinIndex, writer.LastDone.load() % 16);
    EXPECT_LE(log.Lines().size(), 100u) << "the log took a line per refused request";
}

TEST(ServiceAvailability, ClientsThatReconnectTheMomentTheyAreDroppedLeaveRoomForASignIn) {
    LogCapture log;
    auto options = LoopbackOptions();
    options.MaxConnections = 8;
    options.SignInSeconds = 30;  // only making room may end the idle ones here
    FakeRelay relay;
    ServerThread server(options, &relay);
    // Every slot held by connections that never sign in and come back as soon as they go.
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (std::size_t i = 0; i < options.MaxConnections; ++i) {
        idle.push_back(std::make_unique<RawPeer>(server.Port));
    }
    int reconnects = 0;
    auto attack = [&] {
        for (auto& peer : idle) {
            peer->Service();
            if (peer->Disconnected) {
                peer = std::make_unique<RawPeer>(server.Port);
                ++reconnects;
            }
        }
    };
    ASSERT_TRUE(RepeatUntil(5s, attack, [&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto& peer) { return peer->Connected; });
    }));
    for (const std::string name : {"first", "second", "third"}) {
        EXPECT_EQ(NormalVisit(server.Port, name, attack), "") << name;
    }
    EXPECT_EQ(NormalPairVisit(server.Port, "pair", attack), "");
    EXPECT_GE(reconnects, 3) << "each visit made room by dropping an idle connection";
    // Each drop is not a line of its own.
    EXPECT_LE(log.Lines().size(), 40u);
}

TEST(ServiceAvailability, OneAccountCannotTakeEveryConnection) {
    auto options = LoopbackOptions();
    options.MaxConnections = 6;
    options.SignInSeconds = 30;
    FakeRelay relay;
    ServerThread server(options, &relay);
    auto owner = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*owner));
    ASSERT_TRUE(Register(*owner, "hog", "pw-hog"));
    std::vector<std::unique_ptr<RawPeer>> sessions;
    std::vector<RawPeer*> peers;
    for (std::size_t i = 1; i < options.MaxConnections; ++i) {
        sessions.push_back(std::make_unique<RawPeer>(server.Port));
        peers.push_back(sessions.back().get());
    }
    ASSERT_TRUE(ServeUntil(peers, {owner.get()}, 5s, [&] {
        return std::all_of(peers.begin(), peers.end(), [](RawPeer* peer) { return peer->Connected; });
    }));
    for (auto* peer : peers) {
        peer->Send(RequestText({{"type", "authenticate"}, {"userName", "hog"}, {"password", "pw-hog"}}, 1));
    }
    ASSERT_TRUE(ServeUntil(peers, {owner.get()}, 5s, [&] {
        return std::all_of(peers.begin(), peers.end(), [](RawPeer* peer) { return !peer->AnswersTo(1).empty(); });
    }));
    // Past the bound, the sessions that started first were ended.
    const auto terminated = [](RawPeer* peer) {
        return std::count_if(peer->Messages.begin(), peer->Messages.end(), [](const json& message) {
            return message.is_object() && message.value("type", "") == "sessionTerminated";
        });
    };
    const auto ended = std::accumulate(peers.begin(), peers.end(), std::ptrdiff_t{0},
                                       [&](std::ptrdiff_t sum, RawPeer* peer) { return sum + terminated(peer); });
    const auto bound = static_cast<std::ptrdiff_t>(options.Service.MaxSessionsPerAccount);
    EXPECT_EQ(ended, static_cast<std::ptrdiff_t>(options.MaxConnections) - bound - 1)
        << "the owner's own session, the oldest, went too";
    EXPECT_EQ(Send(*owner, EventRequest("AccountInfoGetRequest"))->Errors().GetString("session"), "not signed in");
    // The server is full, and the signed-out ones make room for two other players.
    EXPECT_EQ(NormalPairVisit(server.Port, "newcomers", [&] {
                  for (auto* peer : peers) {
                      peer->Service();
                  }
              }),
              "");
}

TEST(PasswordQueue, ConnectionsTakeTurnsAndOneNotYetServedGoesFirst) {
    PasswordWorkers workers(1);
    std::promise<void> open;
    auto gate = open.get_future().share();
    std::mutex mutex;
    std::vector<std::string> order;
    auto job = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            order.push_back(name);
        };
    };
    workers.Submit(9, [gate] { gate.wait(); }, [] {});
    for (int i = 0; i < 3; ++i) {
        workers.Submit(1, job("a" + std::to_string(i)), [] {});
    }
    for (int i = 0; i < 3; ++i) {
        workers.Submit(2, job("b" + std::to_string(i)), [] {});
    }
    workers.Submit(3, job("c0"), [] {});
    workers.Submit(4, job("dropped"), [] { ADD_FAILURE() << "a cancelled job finished"; });
    EXPECT_EQ(workers.Cancel(4), 1u);
    open.set_value();
    std::size_t finished = 0;
    ASSERT_TRUE(RepeatUntil(10s, [&] { finished += workers.RunFinished(); }, [&] { return finished == 8; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a0", "b0", "c0", "a1", "b1", "a2", "b2"}));
}

TEST(ServiceAvailability, ASignUpIsCheckedBeforeTheWrongSignInsOfManyConnections) {
    auto options = LoopbackOptions();
    options.Service.HashCost = PasswordHashCost::Interactive;
    options.Service.PasswordThreads = 1;
    FakeRelay relay;
    ServerThread server(options, &relay);
    // Sixteen connections each keeping two wrong sign-ins waiting: one thread needs a few
    // seconds for what they have queued at any time.
    std::vector<std::unique_ptr<RawPeer>> guessers;
    std::vector<RawPeer*> peers;
    for (int i = 0; i < 16; ++i) {
        guessers.push_back(std::make_unique<RawPeer>(server.Port));
        peers.push_back(guessers.back().get());
    }
    ASSERT_TRUE(ServeUntil(peers, {}, 5s, [&] {
        return std::all_of(peers.begin(), peers.end(), [](RawPeer* peer) { return peer->Connected; });
    }));
    std::vector<std::int64_t> nextId(peers.size(), 0);
    std::size_t answered = 0;
    auto guess = [&](std::size_t i) {
        peers[i]->Send(
            RequestText({{"type", "authenticate"}, {"userName", "nobody"}, {"password", "guess"}}, nextId[i]++));
    };
    for (std::size_t i = 0; i < peers.size(); ++i) {
        guess(i);
        guess(i);
    }
    auto attack = [&] {
        for (std::size_t i = 0; i < peers.size(); ++i) {
            const auto before = peers[i]->Messages.size();
            peers[i]->Service();
            for (auto n = before; n < peers[i]->Messages.size(); ++n) {
                ++answered;
                guess(i);
            }
        }
    };
    // Let the queue fill up and turn over once.
    RepeatUntil(10s, attack, [&] { return answered >= peers.size(); });
    auto client = LoopbackClient(server.Port);
    ASSERT_TRUE(RepeatUntil(10s, [&] { attack(), client->Poll(); }, [&] { return client->IsAvailable(); }));
    const auto answeredBefore = answered;
    std::optional<AuthAnswer> signedUp;
    client->Register("prompt", "prompt", "pw-prompt", [&](const AuthAnswer& a) { signedUp = a; });
    ASSERT_TRUE(RepeatUntil(10s, [&] { attack(), client->Poll(); }, [&] { return signedUp.has_value(); }));
    EXPECT_TRUE(signedUp->Received() && !signedUp->HasErrors()) << signedUp->JsonText();
    // It waited for the sign-ins being checked when it came, not for everything queued.
    EXPECT_LT(answered - answeredBefore, peers.size()) << "its turn came after every queued guess";
    EXPECT_EQ(NormalPairVisit(server.Port, "pair", attack, 10s), "");
}

TEST(ServiceAvailability, StatusPageAnswersWhileManySocketsCycle) {
    auto options = LoopbackOptions();
    options.Http.Slots = 32;
    options.Http.WaitSeconds = 30;
    FakeRelay relay;
    ServerThread server(options, &relay);
    // Many more silent sockets than slots, each opened again the moment it is let go, so that
    // every pass finds a backlog of them.
    std::atomic<bool> attacking{true};
    std::atomic<int> reopened{0};
    std::thread attacker([&] {
        std::vector<int> silent;
        for (int i = 0; i < 200; ++i) {
            silent.push_back(SilentSocket(server.HttpPort));
        }
        while (attacking) {
            for (auto& fd : silent) {
                char byte;
                if (recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
                    close(fd);
                    fd = SilentSocket(server.HttpPort);
                    ++reopened;
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        for (int fd : silent) {
            close(fd);
        }
    });
    int answered = 0;
    for (int round = 0; round < 20; ++round) {
        const auto status = HttpGet(server.HttpPort, "/status");
        answered += status.rfind("HTTP/1.1 200", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(NormalPairVisit(server.Port, "pair", [] {}), "");
    attacking = false;
    attacker.join();
    EXPECT_EQ(answered, 20);
    EXPECT_GT(reopened.load(), 0) << "the silent sockets were never let go";
}

// Runs quorvex-server with `args`; its exit status, or -1 when it was still running after five
// seconds (and was stopped).
int ServerExitStatus(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVEX_TEST_SERVER);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, QUORVEX_TEST_SERVER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -2;
    }
    const auto deadline = Clock::now() + 5s;
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        }
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(ServiceAvailability, CommandLineValuesAreChecked) {
    TempFolder folder;
    const auto database = (folder.Path() / "unused.sqlite").string();
    const std::vector<std::vector<std::string>> refused = {
        {"--relay-port", "99999"},    {"--relay-port", "abc"},    {"--relay-port", "-5"},
        {"--relay-port", ""},         {"--relay-port"},           {"--port", "+80"},
        {"--http-port", "65536"},     {"--max-connections", "0"}, {"--sign-in-wait", "-1"},
        {"--http-slots", "many"},     {"--host", "localhost"},    {"--peer-output-bytes", "100"},
        {"--password-threads", "-2"},
        {"--sessions-per-account", "0"}, {"--max-matches", "x"}, {"--player-data-rate", "10"},
    };
    for (auto args : refused) {
        const std::string shown = args.front() + " " + (args.size() > 1 ? args[1] : "(none)");
        args.insert(args.end(), {"--database", database, "--port", "0", "--http-port", "0"});
        EXPECT_EQ(ServerExitStatus(args), 2) << shown;
    }
    EXPECT_FALSE(std::filesystem::exists(database));
}

}  // namespace
}  // namespace backend::testing
