/*
 * Drives real clients against a listening server and checks what comes back over the connection.
 * Most tests run the server inside this process through ServerThread, while the last one spawns
 * the server executable twice on the same database file. A client has to be available before it
 * signs in, and signed in before its requests count as a player's. Pushed messages arrive through
 * static signals that all clients share, so the handlers file them by client address and the tests
 * pump the clients until the expected messages are there.
 */
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backend/service/BackendClient.h"
#include "backend/service/ServiceServerMain.h"
#include "tests/backend/service/LoopbackTestSupport.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// server inherits the environment of the test run.
extern char** environ;

namespace backend::testing {
namespace {

using namespace std::chrono_literals;

TEST(ServiceLoopback, SignInAndEventRequests) {
    ServerThread server(LoopbackOptions(), nullptr);
    auto client = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*client));

    auto created = Register(*client, "sue", "pw-sue");
    ASSERT_TRUE(created && created->Received());
    EXPECT_FALSE(created->HasErrors()) << created->JsonText();
    // Comparing with a filled optional tells a missing flag apart from false: both fail, only an
    // explicit true passes.
    EXPECT_EQ(created->NewPlayer(), std::optional<bool>(true));
    // The token is reachable through its accessor but must not appear in the JSON text, which
    // these tests print on failure.
    EXPECT_EQ(created->JsonText().find(created->SessionToken()), std::string::npos);

    // Registering a taken name is refused even with the right password, so Register never doubles
    // as a sign-in.
    auto again = Register(*client, "sue", "pw-sue");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->HasErrors());
    auto wrong = Authenticate(*client, "sue", "nope");
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->Errors().Contains("credentials"));
    auto right = Authenticate(*client, "sue", "pw-sue");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->UserId(), created->UserId());

    auto time = Send(*client, EventRequest("ServerTimeRequest").SetString("client_time", "42.5"));
    ASSERT_TRUE(time);
    // The server time is in milliseconds: a value in seconds, near 1.7 billion, would stay far
    // below this bound, and a missing field becomes 0 and fails as well.
    EXPECT_GT(time->ScriptData().GetLong("server_time").value_or(0), 1'600'000'000'000);
    EXPECT_EQ(time->ScriptData().GetString("client_time"), "42.5");
    auto info = Send(*client, EventRequest("AccountInfoGetRequest").SetString("gameSparksId", ""));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ScriptData().GetObject("accountInfo")->GetString("displayName"), "sue");
    // An unknown event must be answered with errors, not with silence, so the test first asserts
    // that an answer came at all.
    auto unknown = Send(*client, EventRequest("NoSuchEvent"));
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->HasErrors());

    const auto status = HttpGet(server.HttpPort, "/status");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that returns 0 or npos.
    EXPECT_EQ(status.rfind("HTTP/1.1 200", 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - 2), "ok");
    EXPECT_EQ(HttpGet(server.HttpPort, "/nothing-here").rfind("HTTP/1.1 404", 0), 0u);
}

TEST(ServiceLoopback, MatchmakingOfThreeAndOfOne) {
    // Declared before the server, which holds a pointer to it, so that it is destroyed after the
    // server.
    FakeRelay relay;
    ServerThread server(LoopbackOptions(), &relay);
    std::map<const BackendClient*, std::vector<MatchFoundMessage>> found;
    std::map<const BackendClient*, int> notFound;
    auto onFound = BackendClient::MatchFound().Subscribe(
        [&](BackendClient& client, const MatchFoundMessage& message) { found[&client].push_back(message); });
    auto onNotFound = BackendClient::MatchNotFound().Subscribe(
        [&](BackendClient& client, const MatchNotFoundMessage&) { ++notFound[&client]; });

    std::vector<std::unique_ptr<BackendClient>> clients;
    // The pump takes raw pointers. They stay valid while the owning vector grows, because each
    // client lives on the heap and only its unique_ptr moves.
    std::vector<BackendClient*> all;
    std::vector<std::string> ids;
    for (const char* name : {"tam", "uma", "vic"}) {
        clients.push_back(LoopbackClient(server.Port));
        all.push_back(clients.back().get());
        ASSERT_TRUE(WaitAvailable(*clients.back()));
        auto answer = Register(*clients.back(), name, "pw");
        ASSERT_TRUE(answer && !answer->HasErrors());
        ids.push_back(answer->UserId());
    }
    // Each search is answered before the next one is sent. That fixes the order of arrival as tam,
    // uma, vic, and the peer numbers checked below depend on it.
    for (auto* client : all) {
        auto answer = Ask<Answer>(*client, [&](auto done) {
            client->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, done);
        });
        ASSERT_TRUE(answer && !answer->HasErrors());
    }
    ASSERT_TRUE(
        PumpUntil(all, [&] { return found[all[0]].size() + found[all[1]].size() + found[all[2]].size() == 3; }));
    // The server runs alongside the test and records its calls in the relay, so the record is read
    // under the relay's mutex.
    std::lock_guard lock(relay.Mutex);
    ASSERT_EQ(relay.Opened.size(), 1u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The pump only saw three messages in total. If one client had received two and another
        // none, at(0) would throw here, so this also proves one message each.
        const auto& message = found[all[i]].at(0);
        EXPECT_EQ(message.MatchId, relay.Opened[0].MatchId);
        EXPECT_EQ(message.Port, 27700);
        ASSERT_EQ(message.Participants.size(), 3u);
        for (std::size_t peer = 0; peer < 3; ++peer) {
            EXPECT_EQ(message.Participants[peer].Id, ids[peer]);
            // Peer ids count from 1 in order of arrival: tam at index 0 is peer 1 and vic at index
            // 2 is peer 3.
            EXPECT_EQ(message.Participants[peer].PeerId, static_cast<int>(peer) + 1);
        }
        // Each client gets the token the relay was given for that same position, not one shared by
        // the match.
        EXPECT_EQ(message.AccessToken, relay.Opened[0].Participants[i].AccessToken);
    }

    auto lone = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*lone));
    ASSERT_TRUE(Register(*lone, "wes", "pw"));
    // No callback is needed, since the outcome comes later as a pushed message and not in the
    // answer to the search.
    lone->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, {});
    EXPECT_TRUE(PumpUntil({lone.get()}, [&] { return notFound[lone.get()] == 1; }));
    EXPECT_TRUE(found[lone.get()].empty());
}

TEST(ServiceLoopback, PlayerDataAndSessionTermination) {
    ServerThread server(LoopbackOptions(), nullptr);
    std::map<const BackendClient*, std::vector<ScriptMessage>> scripts;
    std::map<const BackendClient*, int> terminated;
    auto onScript = BackendClient::ScriptMessageReceived().Subscribe(
        [&](BackendClient& client, const ScriptMessage& message) { scripts[&client].push_back(message); });
    auto onTerminated = BackendClient::SessionTerminated().Subscribe(
        [&](BackendClient& client, const SessionTerminatedMessage&) { ++terminated[&client]; });

    auto xia = LoopbackClient(server.Port);
    auto yan = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*xia) && WaitAvailable(*yan));
    const auto xiaId = Register(*xia, "xia", "pw")->UserId();
    const auto yanId = Register(*yan, "yan", "pw")->UserId();
    // The payload claims a forged sender. The receiver must still see xia's id, which shows that
    // the server takes the sender from the session and not from the data.
    auto sent = Send(*xia, EventRequest("SendDataToPlayer")
                               .SetString("targetId", yanId)
                               .SetString("extCode", "TeamCreateRequest")
                               .SetString("data", R"({"Sender":{"gameSparksId":"forged"}})"));
    ASSERT_TRUE(sent && !sent->HasErrors());
    ASSERT_TRUE(PumpUntil({yan.get()}, [&] { return !scripts[yan.get()].empty(); }));
    EXPECT_EQ(scripts[yan.get()][0].SenderId, xiaId);
    EXPECT_EQ(scripts[yan.get()][0].ExtCode, "TeamCreateRequest");

    ASSERT_TRUE(Send(*xia, EventRequest("UniqueConnectionRequest")));
    // A second connection signs in to the same account. The older one, xia, is told that its
    // session ended, and the new one is not.
    auto second = LoopbackClient(server.Port);
    ASSERT_TRUE(WaitAvailable(*second));
    auto login = Authenticate(*second, "xia", "pw");
    ASSERT_TRUE(login && !login->HasErrors());
    EXPECT_TRUE(PumpUntil({xia.get()}, [&] { return terminated[xia.get()] == 1; }));
    EXPECT_EQ(terminated[second.get()], 0);
}

TEST(ServiceLoopback, AnUnreachableServerIsReportedUnavailable) {
    std::uint16_t port = 0;
    {
        // A port that was just free.
        ServiceServerOptions options = LoopbackOptions();
        ServiceServer probe(options);
        // The number is read while the probe still holds the port. Leaving this scope destroys the
        // probe, so nothing answers there when the client tries.
        port = probe.Port();
    }
    std::vector<bool> changes;
    auto onChange = BackendClient::AvailabilityChanged().Subscribe(
        [&](BackendClient&, bool available) { changes.push_back(available); });
    auto client = LoopbackClient(port, 300);
    std::optional<AuthAnswer> answer;
    // Sent without waiting for the connection. The callback must still run, with an answer that
    // says nothing was received, or a caller would wait forever.
    client->Register("zed", "zed", "pw", [&](const AuthAnswer& a) { answer = a; });
    ASSERT_TRUE(PumpUntil({client.get()}, [&] { return !changes.empty() && answer.has_value(); }));
    // Exactly one change, to false: the client must not report itself available even briefly.
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_FALSE(client->IsAvailable());
    EXPECT_FALSE(answer->Received());
}

// quorvex-server in a child process (relay on a free port), restarted on the same database.
class ServerProcess {
public:
    // Blocks until the child has written its ready file or 15 seconds have passed. On any failure
    // Port stays 0, which is what the tests assert on.
    ServerProcess(const std::filesystem::path& folder, const std::string& database) {
        _ready = folder / "ready.json";
        // A second start in the same folder would otherwise find the file of the first run at once
        // and connect to ports that are no longer served.
        std::filesystem::remove(_ready);
        std::vector<std::string> args = {QUORVEX_TEST_SERVER,
                                         "--relay-port",
                                         "0",
                                         "--database",
                                         database,
                                         "--port",
                                         "0",
                                         "--http-port",
                                         "0",
                                         "--ready-file",
                                         _ready.string(),
                                         "--version",
                                         "1.2"};
        // posix_spawn takes mutable char pointers ending in a null. These point into the strings
        // of args, so args must neither change nor go away before the call.
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, QUORVEX_TEST_SERVER, nullptr, nullptr, argv.data(), environ) != 0) {
            _pid = -1;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline && !std::filesystem::exists(_ready)) {
            std::this_thread::sleep_for(10ms);
        }
        std::ifstream in(_ready);
        // With exceptions off, a missing or malformed file gives a discarded value that is not an
        // object, and the ports keep their 0.
        auto ready = json::parse(in, nullptr, false);
        if (ready.is_object()) {
            Port = ready.value("port", 0);
            HttpPort = ready.value("httpPort", 0);
        }
    }
    // The exit status after SIGTERM.
    int Stop() {
        // Makes a repeated call harmless, as when the destructor follows an explicit Stop. It also
        // keeps kill away from 0 and -1, which address a whole process group or every process that
        // may be signalled.
        if (_pid <= 0) {
            return -1;
        }
        kill(_pid, SIGTERM);
        int status = 0;
        // Waits for the real exit, so the child is reaped and has let go of the database before a
        // test starts the next one.
        waitpid(_pid, &status, 0);
        _pid = -1;
        // A child ended by a signal yields -1, so a 0 means that it handled SIGTERM and exited
        // normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Covers a failed ASSERT, which returns from the test before its own Stop and would leave the
    // child running.
    ~ServerProcess() { Stop(); }

    std::uint16_t Port = 0;
    std::uint16_t HttpPort = 0;

private:
    // Positive only while there is a child to stop.
    pid_t _pid = -1;
    std::filesystem::path _ready;
};

TEST(ServiceLoopback, TheServerProcessKeepsAccountsAcrossARestart) {
    TempFolder folder;
    const auto database = (folder.Path() / "server.sqlite").string();
    std::string id;
    {
        ServerProcess process(folder.Path(), database);
        ASSERT_NE(process.Port, 0) << "server did not start";
        auto client = LoopbackClient(process.Port);
        ASSERT_TRUE(WaitAvailable(*client));
        auto created = Register(*client, "ada", "pw-ada");
        ASSERT_TRUE(created && !created->HasErrors());
        id = created->UserId();
        auto versions = Send(*client, EventRequest("ApplicationVersionRequest"));
        ASSERT_TRUE(versions);
        // The value passed as --version on the command line comes back as a list with one entry.
        EXPECT_EQ(versions->ScriptData().GetStringList("version"), std::vector<std::string>{"1.2"});
        EXPECT_EQ(HttpGet(process.HttpPort, "/").rfind("HTTP/1.1 200", 0), 0u);
        EXPECT_EQ(process.Stop(), 0);
    }
    ServerProcess process(folder.Path(), database);
    ASSERT_NE(process.Port, 0);
    auto client = LoopbackClient(process.Port);
    ASSERT_TRUE(WaitAvailable(*client));
    auto login = Authenticate(*client, "ada", "pw-ada");
    ASSERT_TRUE(login && !login->HasErrors());
    // The second process only authenticates and never registers, so the same id can come only from
    // the database the first one wrote.
    EXPECT_EQ(login->UserId(), id);
    EXPECT_EQ(process.Stop(), 0);
}

}  // namespace
}  // namespace backend::testing
