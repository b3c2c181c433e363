/*
 * Tests BackendClient against a GameService in the same process, joined by an in-process link, so
 * no network or thread is involved. A request only takes effect for the caller in Poll(), which
 * runs the answer callbacks and raises the listener lists. Those lists are shared by all clients,
 * so the fixture subscribes once and sorts what it hears by the client it came from. Tests
 * therefore send, move the manual clock if a wait is involved, poll the client that should hear
 * something, and then read its record.
 */
#include <optional>

#include "backend/service/BackendClient.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

// What one client heard through the shared listener lists.
struct Heard {
    // Kept in the order of the events, so a reconnect of an available client adds false and then
    // true.
    std::vector<bool> Availability;
    std::vector<SessionTerminatedMessage> Terminated;
    std::vector<ScriptMessage> Scripts;
    std::vector<MatchFoundMessage> Found;
    std::vector<MatchUpdatedMessage> Updated;
    std::vector<MatchNotFoundMessage> NotFound;
};

// Writes each event into the record of the client that raised it. It owns its subscriptions, so
// the listeners leave the shared lists when it is destroyed and do not reach into the next test.
class Listening {
public:
    // The lambdas keep a reference to the map, which must outlive this object. An entry appears
    // with a client's first event, and since the key is an address, it tells clients apart only
    // while they are alive together.
    explicit Listening(std::map<const BackendClient*, Heard>& heard) {
        _subscriptions.push_back(BackendClient::AvailabilityChanged().Subscribe(
            [&heard](BackendClient& client, bool available) { heard[&client].Availability.push_back(available); }));
        _subscriptions.push_back(BackendClient::SessionTerminated().Subscribe(
            [&heard](BackendClient& client, const SessionTerminatedMessage& m) {
                heard[&client].Terminated.push_back(m);
            }));
        _subscriptions.push_back(BackendClient::ScriptMessageReceived().Subscribe(
            [&heard](BackendClient& client, const ScriptMessage& m) { heard[&client].Scripts.push_back(m); }));
        _subscriptions.push_back(BackendClient::MatchFound().Subscribe(
            [&heard](BackendClient& client, const MatchFoundMessage& m) { heard[&client].Found.push_back(m); }));
        _subscriptions.push_back(BackendClient::MatchUpdated().Subscribe(
            [&heard](BackendClient& client, const MatchUpdatedMessage& m) { heard[&client].Updated.push_back(m); }));
        _subscriptions.push_back(BackendClient::MatchNotFound().Subscribe(
            [&heard](BackendClient& client, const MatchNotFoundMessage& m) { heard[&client].NotFound.push_back(m); }));
    }

private:
    std::vector<Subscription> _subscriptions;
};

class ServiceClient : public ::testing::Test {
protected:
    // Gives the service a relay to open matches on. The destructor body takes it away again while
    // both members still exist, since members are destroyed only after that body has run.
    ServiceClient() { service.SetRelayRegistry(&relay); }
    ~ServiceClient() override { service.SetRelayRegistry(nullptr); }

    std::unique_ptr<BackendClient> Client(bool debugLog = false) {
        auto client =
            std::make_unique<BackendClient>(MakeInProcessLink(service), BackendClientSettings{15.0, debugLog});
        // The first poll is what makes the client available, so clients returned from here can
        // send at once and already have one true in their availability record.
        client->Poll();
        return client;
    }

    // Sends and polls until the answer is in.
    AuthAnswer Register(BackendClient& client, const std::string& name, const std::string& password) {
        // Filled by the callback during the single Poll() below. One poll is expected to be enough
        // because the service answers in the same process.
        std::optional<AuthAnswer> answer;
        client.Register(name, name, password, [&](const AuthAnswer& a) { answer = a; });
        client.Poll();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(AuthAnswer::NotReceived("no answer"));
    }
    AuthAnswer Authenticate(BackendClient& client, const std::string& name, const std::string& password) {
        std::optional<AuthAnswer> answer;
        client.Authenticate(name, password, [&](const AuthAnswer& a) { answer = a; });
        client.Poll();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(AuthAnswer::NotReceived("no answer"));
    }
    Answer Send(BackendClient& client, const EventRequest& request) {
        std::optional<Answer> answer;
        client.Send(request, [&](const Answer& a) { answer = a; });
        client.Poll();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(Answer::NotReceived("no answer"));
    }

    // The order matters: clock and relay come before the service that uses them, and heard before
    // listening. Destruction runs in reverse, so the subscriptions end before the map they write
    // to is gone.
    ManualClock clock;
    FakeRelay relay;
    GameService service{TestSettings(&clock)};
    std::map<const BackendClient*, Heard> heard;
    Listening listening{heard};
};

TEST_F(ServiceClient, AnswersArriveOnlyInsidePoll) {
    // Built without the Client() helper, because the helper polls and would hide the state before
    // the first poll.
    auto client = std::make_unique<BackendClient>(MakeInProcessLink(service));
    EXPECT_FALSE(client->IsAvailable());
    client->Poll();
    EXPECT_TRUE(client->IsAvailable());
    EXPECT_EQ(heard[client.get()].Availability, std::vector<bool>{true});

    int calls = 0;
    client->Register("dana", "dana", "pw", [&](const AuthAnswer& answer) {
        ++calls;
        EXPECT_TRUE(answer.Received());
        EXPECT_FALSE(answer.HasErrors());
        EXPECT_EQ(answer.NewPlayer(), std::optional<bool>(true));
        EXPECT_EQ(answer.DisplayName(), "dana");
        EXPECT_FALSE(answer.UserId().empty());
    });
    // The service could have answered already, but the callback must wait for Poll(). Callers can
    // thus rely on not being called back from inside their own Register().
    EXPECT_EQ(calls, 0);
    client->Poll();
    EXPECT_EQ(calls, 1);
    client->Poll();
    EXPECT_EQ(calls, 1);
}

TEST_F(ServiceClient, RegisterThenAuthenticateLikeTheLoginDoes) {
    auto first = Client();
    auto created = Register(*first, "erin", "pw");
    ASSERT_FALSE(created.HasErrors());

    auto second = Client();
    auto again = Register(*second, "erin", "pw");
    ASSERT_TRUE(again.HasErrors());
    // NewPlayer() is optional, and both false and absent are acceptable here. Only a true would
    // stop a login from falling back to Authenticate().
    EXPECT_NE(again.NewPlayer(), std::optional<bool>(true));
    EXPECT_EQ(again.Errors().GetString("userName"), "taken");
    auto login = Authenticate(*second, "erin", "pw");
    EXPECT_FALSE(login.HasErrors());
    EXPECT_EQ(login.UserId(), created.UserId());
    EXPECT_TRUE(Authenticate(*second, "erin", "wrong").HasErrors());
}

TEST_F(ServiceClient, TypedReadsOfScriptData) {
    auto client = Client();
    Register(*client, "fay", "pw");
    auto time = Send(*client, EventRequest("ServerTimeRequest").SetString("client_time", "1700000000000.5"));
    // The manual clock stands still unless a test moves it, so the server time can be compared
    // exactly.
    EXPECT_EQ(time.ScriptData().GetLong("server_time"), clock.Now);
    EXPECT_EQ(time.ScriptData().GetString("client_time"), "1700000000000.5");
    EXPECT_FALSE(time.ScriptData().GetInt("server_time").has_value()) << "does not fit 32 bits";

    auto versions = Send(*client, EventRequest("ApplicationVersionRequest"));
    EXPECT_EQ(versions.ScriptData().GetStringList("version"), (std::vector<std::string>{"0.9", "1.2"}));

    auto account = Send(*client, EventRequest("AccountInfoGetRequest").SetString("gameSparksId", ""));
    auto info = account.ScriptData().GetObject("accountInfo");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->GetString("displayName"), "fay");
    EXPECT_EQ(info->GetBool("isOnline"), true);
    EXPECT_FALSE(info->GetString("tag").has_value()) << "a read of another type is nothing";

    auto many = Send(*client, EventRequest("AccountsInfoGetRequest").SetStringList("gameSparksIds", {""}));
    auto list = many.ScriptData().GetObjectList("accountsInfo");
    // Checks the pointer-like optional before its size, and stops the test on failure because the
    // next line indexes the list.
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ((*list)[0].GetObject("data")->GetString("displayName"), "fay");

    auto skin = Send(*client, EventRequest("SkinSetRequest").SetInt("skinId", 4));
    EXPECT_EQ(skin.ScriptData().GetInt("skinId"), 4);

    // The string "4" is not converted to the number 4 that was accepted just before. The error is
    // filed under the name of the attribute at fault.
    auto bad = Send(*client, EventRequest("SkinSetRequest").SetString("skinId", "4"));
    EXPECT_TRUE(bad.HasErrors());
    EXPECT_TRUE(bad.Errors().Contains("skinId"));
}

TEST_F(ServiceClient, AvailabilityDisconnectAndReconnect) {
    auto client = Client();
    ASSERT_FALSE(Register(*client, "gil", "pw").HasErrors());
    client->Disconnect();
    EXPECT_FALSE(client->IsAvailable());
    std::optional<Answer> answer;
    // Sending while disconnected is allowed. The failure is held back until the next poll, like
    // any answer, and counts as an error although nothing was received, so a handler that checks
    // only HasErrors() still notices it.
    client->Send(EventRequest("ServerTimeRequest"), [&](const Answer& a) { answer = a; });
    EXPECT_FALSE(answer.has_value());
    client->Poll();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->Received());
    EXPECT_TRUE(answer->HasErrors());
    EXPECT_EQ(heard[client.get()].Availability, (std::vector<bool>{true, false}));

    client->Reconnect();
    client->Poll();
    EXPECT_TRUE(client->IsAvailable());
    EXPECT_EQ(heard[client.get()].Availability.back(), true);
    // A new connection has no session until it signs in again.
    EXPECT_EQ(Send(*client, EventRequest("ServerTimeRequest")).Errors().GetString("session"), "not signed in");
    EXPECT_FALSE(Authenticate(*client, "gil", "pw").HasErrors());
    EXPECT_FALSE(Send(*client, EventRequest("ServerTimeRequest")).HasErrors());
}

TEST_F(ServiceClient, SecondLoginTerminatesTheFirstSession) {
    auto phone = Client();
    auto tablet = Client();
    Register(*phone, "hal", "pw");
    // Needed for the outcome below: a second login ends an earlier session only if that session
    // has asked to be the only one.
    ASSERT_FALSE(Send(*phone, EventRequest("UniqueConnectionRequest")).HasErrors());
    ASSERT_FALSE(Authenticate(*tablet, "hal", "pw").HasErrors());
    // The notice is raised by the phone's own poll; polling the tablet, as Authenticate() did,
    // does not deliver it.
    phone->Poll();
    ASSERT_EQ(heard[phone.get()].Terminated.size(), 1u);
    EXPECT_FALSE(heard[phone.get()].Terminated[0].JsonText.empty());
    EXPECT_TRUE(heard[tablet.get()].Terminated.empty());
}

TEST_F(ServiceClient, PlayerDataArrivesAsAScriptMessageWithTheRealSender) {
    auto ivy = Client();
    auto jon = Client();
    const auto ivyId = Register(*ivy, "ivy", "pw").UserId();
    const auto jonId = Register(*jon, "jon", "pw").UserId();
    // The data claims a forged sender. The service has to name the real one in fields of its own
    // and pass the data on unchanged, so receivers should go by SenderId and not by the contents.
    auto sent = Send(*ivy, EventRequest("SendDataToPlayer")
                               .SetString("targetId", jonId)
                               .SetString("extCode", "TeamCreateRequest")
                               .SetString("data", R"({"Sender":{"gameSparksId":"forged"}})"));
    ASSERT_FALSE(sent.HasErrors()) << sent.JsonText();
    jon->Poll();
    ASSERT_EQ(heard[jon.get()].Scripts.size(), 1u);
    const auto& message = heard[jon.get()].Scripts[0];
    EXPECT_EQ(message.ExtCode, "TeamCreateRequest");
    EXPECT_EQ(message.SenderId, ivyId);
    EXPECT_EQ(message.SenderDisplayName, "ivy");
    EXPECT_EQ(message.Data["Sender"]["gameSparksId"], "forged");
    EXPECT_EQ(json::parse(message.DataText), message.Data);
    EXPECT_TRUE(heard[ivy.get()].Scripts.empty());
}

TEST_F(ServiceClient, MatchFoundAndNotFoundReachTheirClients) {
    std::vector<std::unique_ptr<BackendClient>> clients;
    std::vector<std::string> ids;
    for (const char* name : {"kai", "lea", "max"}) {
        clients.push_back(Client());
        ids.push_back(Register(*clients.back(), name, "pw").UserId());
        std::optional<Answer> answer;
        clients.back()->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, [&](const Answer& a) { answer = a; });
        clients.back()->Poll();
        ASSERT_TRUE(answer && !answer->HasErrors());
    }
    // Three waiting players are not matched at once; the match is made when the wait has run out,
    // here after 10000 on the clock. Each client then has to poll for its own message.
    clock.Now += 10'000;
    for (auto& client : clients) {
        client->Poll();
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const auto& found = heard[clients[i].get()].Found;
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Port, 27700);
        EXPECT_EQ(found[0].Host, "127.0.0.1");
        ASSERT_EQ(found[0].Participants.size(), 3u);
        for (std::size_t peer = 0; peer < 3; ++peer) {
            // Peer ids start at 1 and follow the order of joining, so kai is 1, lea 2 and max 3,
            // and each client is told the same list.
            EXPECT_EQ(found[0].Participants[peer].Id, ids[peer]);
            EXPECT_EQ(found[0].Participants[peer].PeerId, static_cast<int>(peer) + 1);
        }
        // The token is compared with the one the relay was given for the same participant, because
        // a player could not be recognised there if the two differed.
        EXPECT_EQ(found[0].AccessToken, relay.Opened.at(0).Participants.at(i).AccessToken);
    }
    clients[1]->Disconnect();
    clients[0]->Poll();
    ASSERT_EQ(heard[clients[0].get()].Updated.size(), 1u);
    EXPECT_EQ(heard[clients[0].get()].Updated[0].Participants.size(), 2u);

    auto lone = Client();
    Register(*lone, "ned", "pw");
    lone->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, {});
    lone->Poll();
    // The same wait as before, but with one player it ends in a not-found message. The match that
    // is already running must not take the newcomer in.
    clock.Now += 10'000;
    lone->Poll();
    ASSERT_EQ(heard[lone.get()].NotFound.size(), 1u);
    EXPECT_EQ(heard[lone.get()].NotFound[0].MatchShortCode, "QuorvexClassic");
    EXPECT_TRUE(heard[lone.get()].Found.empty());
}

TEST_F(ServiceClient, AListenerDiesWithItsSubscription) {
    auto client = Client();
    int calls = 0;
    {
        auto subscription = BackendClient::AvailabilityChanged().Subscribe([&](BackendClient&, bool) { ++calls; });
        client->Reconnect();
        client->Poll();
        EXPECT_EQ(calls, 2);  // false, then true
    }
    // Raises the same two changes again, now that the subscription's scope has ended, so the count
    // has to stay at 2.
    client->Reconnect();
    client->Poll();
    EXPECT_EQ(calls, 2);

    // A listener that removes itself while raised does not run again, and the others still do.
    Subscription self;
    int selfCalls = 0;
    // The lambda refers to self, which is why that is declared empty first and assigned here. The
    // reset happens during the false event, so the true that follows no longer reaches it and
    // selfCalls stays at 1.
    self = BackendClient::AvailabilityChanged().Subscribe([&](BackendClient&, bool) {
        ++selfCalls;
        self.Reset();
    });
    const auto before = heard[client.get()].Availability.size();
    client->Reconnect();
    client->Poll();
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(heard[client.get()].Availability.size(), before + 2);
}

TEST_F(ServiceClient, DebugLogsMaskTokensAndPasswords) {
    LogCapture capture;
    auto client = Client(true);
    std::string token;
    client->Register("ora", "ora", "hunter2-secret", [&](const AuthAnswer& answer) { token = answer.SessionToken(); });
    client->Poll();
    ASSERT_EQ(token.size(), 64u);
    client->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, {});
    // A second player is needed for a match, since a lone one would get no access token to look
    // for in the log.
    auto other = Client(true);
    std::string otherToken;
    other->Register("pam", "pam", "pw", [&](const AuthAnswer& answer) { otherToken = answer.SessionToken(); });
    other->Poll();
    other->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, {});
    clock.Now += 10'000;
    client->Poll();
    other->Poll();
    ASSERT_EQ(heard[client.get()].Found.size(), 1u);
    const auto accessToken = heard[client.get()].Found[0].AccessToken;
    ASSERT_FALSE(accessToken.empty());
    // The struct's AccessToken holds the real value for the game to use, while JsonText, which is
    // meant for showing, must have it masked.
    EXPECT_EQ(heard[client.get()].Found[0].JsonText.find(accessToken), std::string::npos);

    const auto lines = capture.Lines();
    // Shows that there is something to search. With debug logging off, the loop below could pass
    // without having seen a single message.
    EXPECT_TRUE(capture.Contains("backend answer")) << "debug logging is on";
    EXPECT_TRUE(capture.Contains("match found"));
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(otherToken), std::string::npos) << line;
        EXPECT_EQ(line.find(accessToken), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2-secret"), std::string::npos) << line;
    }
}

TEST_F(ServiceClient, AFailingHandlerDoesNotStopDelivery) {
    LogCapture capture;
    auto client = Client();
    Register(*client, "quin", "pw");
    bool later = false;
    // Both requests are answered in the one poll below. The exception from the first handler must
    // end up in the log, neither leaving Poll() nor keeping the second answer from its handler.
    client->FindMatch(MatchmakingRequest{"NoSuchMatch", 0, ""}, [](const Answer& answer) {
        if (answer.HasErrors()) {
            throw std::runtime_error("matchmaking failed: " + answer.Errors().JsonText());
        }
    });
    client->Send(EventRequest("ServerTimeRequest"), [&](const Answer&) { later = true; });
    client->Poll();
    EXPECT_TRUE(later);
    EXPECT_TRUE(capture.Contains("matchmaking failed"));
}

TEST_F(ServiceClient, AClientDestroyedByItsOwnCallbackDeliversNothingMore) {
    auto client = Client();
    Register(*client, "rex", "pw");
    int calls = 0;
    // Destroys the client while its own Poll() is still running, so Poll() must not touch the
    // client after a callback without knowing that it still exists. The second callback is
    // dropped, not called with a failure.
    client->Send(EventRequest("ServerTimeRequest"), [&](const Answer&) {
        ++calls;
        client.reset();
    });
    client->Send(EventRequest("ServerTimeRequest"), [&](const Answer&) { ++calls; });
    client->Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client, nullptr);
}

TEST(ServiceMasking, CredentialsAreMaskedByKeyAtAnyDepth) {
    // Places one credential at the top, one in a nested object and one inside a list in it. The
    // last entry uses a masked key's name as a plain value, which has to stay readable.
    const json message = {{"sessionToken", "S1"},
                          {"nested", {{"accessToken", "A1"}, {"list", {{{"password", "P1"}}, {{"keep", "visible"}}}}}},
                          {"note", "sessionToken"}};
    const auto text = MaskedJsonText(message);
    for (const char* secret : {"S1", "A1", "P1"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(text.find("visible"), std::string::npos);
    EXPECT_NE(text.find("\"note\":\"sessionToken\""), std::string::npos) << "values are not keys";
}

}  // namespace
}  // namespace backend::testing
