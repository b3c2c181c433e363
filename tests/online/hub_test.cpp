// The backend hub: the ping estimate, the server clock and the ping watch, registration falling
// back to authentication, the match search, pushed messages and the seams it fills.
#include <algorithm>
#include <numeric>

#include "network/DebugRemotePosition.h"
#include "network/NetworkManager.h"
#include "online/GameSparksRequests.h"
#include "tests/online/OnlineFixture.h"
#include "ui/hooks/OnlineHooks.h"
#include "ui/hud/PopupNotification.h"
#include "units/hooks/UnitHooks.h"
#include "units/hooks/VisualHooks.h"

using namespace onlinetest;
using GameSparks::NetworkFramework::Extention::DebugRemotePosition;

namespace {

// Adds to the fixture a canned registration answer and a helper that returns a signed-in hub. A
// test that uses the helper must first set `respond` on its fake, or the sign-in gets no answer.
class HubTest : public OnlineTest {
protected:
    // Registration answered as a new account.
    static std::optional<Json> RegisterOk(const Json& request) {
        // Other request types stay unanswered on purpose: the tests answer the time requests by
        // hand, so they choose the round trip the hub measures.
        if (request.value("type", "") != "register") return std::nullopt;
        return Json{{"userId", "me"},
                    {"displayName", request.value("displayName", "")},
                    {"newPlayer", true},
                    {"sessionToken", "SECRET123"},
                    {"scriptData", Json::object()}};
    }

    // Signs in over the fake link: the login is answered as soon as it is sent, and the answer is
    // delivered by the poll in the following frame. The caller gets a hub whose player id is "me".
    GameSparksManager* SignedInHub(const std::shared_ptr<FakeService>& fake) {
        GameSparksManager* hub = MakeHub();
        // Set before the first frame so that the hub's times follow the stepped engine time. With
        // the machine's clock, the ping values the tests expect to within 1 ms could not be relied
        // on.
        hub->ClockMs = SteppedClock();
        Frames(1);
        hub->LoginUser("player", "secret", {}, {});
        Frames(1);
        EXPECT_EQ(hub->GameSparksId(), "me");
        // Forgets the sign-in traffic, so the tests count only what the hub sends from here on.
        fake->sent.clear();
        return hub;
    }
};

// Feeds samples straight into the estimate. Division truncates: 40 to 49 add up to 445, and 445 /
// 10 gives 44, not 45.
TEST_F(HubTest, PingIsTheIntegerMeanOfTheLastFiftySamples) {
    struct Case {
        std::vector<int> samples;
        int estimate;
        std::size_t kept;
    } cases[] = {
        {{7}, 7, 1},
        {{40, 41, 42, 43, 44, 45, 46, 47, 48, 49}, 44, 10},
        {[] {
             // 51 samples, one more than the window holds. The 1 drops out, leaving 2 to 51 with a
             // sum of 1325 and a mean of 26. Keeping all 51 would give 1326 / 51, also 26, so only
             // the checks on size and front show that the window is limited.
             std::vector<int> v(51);
             std::iota(v.begin(), v.end(), 1);
             return v;
         }(),
         1325 / 50, 50},
    };
    UseFake();
    for (const Case& c : cases) {
        GameSparksManager* hub = MakeHub();
        int estimate = -1;
        for (int s : c.samples) estimate = hub->CalcPing(s);
        EXPECT_EQ(estimate, c.estimate);
        ASSERT_EQ(hub->Pings().size(), c.kept);
        // The front is the oldest sample kept. With 51 samples and 50 kept the index is 1, which
        // is the value 2; where nothing was dropped the index is 0.
        EXPECT_EQ(hub->Pings().front(), c.samples[c.samples.size() - c.kept]);
        // The next case gets its own hub, so no samples carry over into its mean.
        engine::Object::Destroy(&hub->gameObject());
        Frames(1);
    }
}

// Follows one time request through its whole cycle in stepped time: sent, answered, turned into a
// ping sample and a clock value, then sent again.
TEST_F(HubTest, ClockAnswerSetsPingAndServerTimeAndTheNextRequestFollowsARateLater) {
    auto fake = UseFake();
    fake->respond = RegisterOk;
    GameSparksManager* hub = SignedInHub(fake);
    // The request leaves 0.1 s of real time after sign-in.
    Frames(6, 0.02f);
    ASSERT_EQ(fake->Events("ServerTimeRequest").size(), 1u);
    const Json request = fake->Events("ServerTimeRequest").front();
    // Kept exactly as the client wrote it, because the answer below has to echo it.
    const std::string clientTime = request["attributes"]["client_time"];
    // Answered 0.2 s later: half of that is the sample.
    Frames(10, 0.02f);
    fake->Answer(request, {{"server_time", 1'700'000'000'300LL}, {"client_time", clientTime}});
    // A frame of zero length delivers the answer without moving the clock, so the round trip stays
    // at the 200 ms stepped above and the sample comes out near 100.
    Frames(1, 0.0f);
    EXPECT_EQ(hub->Ping(), hub->Pings().back());
    EXPECT_NEAR(hub->Pings().back(), 100, 1);
    // The ping is added to the service's time to allow for the answer's way back: a ping of 100
    // gives 1'700'000'000'400.
    EXPECT_EQ(hub->ServerClockMillisecond(), 1'700'000'000'300LL + hub->Ping());
    // One request in flight at a time: the next leaves a rate after the answer.
    Frames(4, 0.02f);
    // Four frames are 0.08 s, still short of the 0.1 s rate; the two that follow bring it to 0.12
    // s, and the second request is out.
    EXPECT_EQ(fake->Events("ServerTimeRequest").size(), 1u);
    Frames(2, 0.02f);
    EXPECT_EQ(fake->Events("ServerTimeRequest").size(), 2u);
}

// Covers answers the hub can use only in part. Whatever is missing, the round trip still yields a
// sample, the ping watch ends and the next request leaves.
TEST_F(HubTest, ClockAnswerWithoutTheEchoOrWithErrorsKeepsTheLoopGoing) {
    struct Case {
        const char* name;
        Json scriptData;
        Json errors;
        std::optional<std::int64_t> serverBase;  // nothing: the clock stays unset
    } cases[] = {
        {"no client_time", {{"server_time", 5000}}, nullptr, 5000},
        {"errors, no server_time", Json::object(), {{"server", "busy"}}, std::nullopt},
        {"client_time not a number", {{"server_time", 7}, {"client_time", "soon"}}, nullptr, 7},
    };
    // Each case signs in a new hub on a new fake, so the clock starts unset and the request counts
    // start at zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = UseFake();
        fake->respond = RegisterOk;
        GameSparksManager* hub = SignedInHub(fake);
        Frames(6, 0.02f);
        ASSERT_EQ(fake->Events("ServerTimeRequest").size(), 1u);
        // Five frames make a round trip of 100 ms. With no usable echo the hub falls back on its
        // own record of when the request left.
        Frames(5, 0.02f);
        fake->Answer(fake->Events("ServerTimeRequest").front(), c.scriptData, c.errors);
        Frames(1, 0.0f);
        // Measured from when the request left: 0.1 s out, half of it.
        EXPECT_NEAR(hub->Ping(), 50, 1);
        // The first case reads 5000 plus a ping near 50. Without a server time the clock reads
        // exactly 0: the ping is not added to a clock that was never set.
        EXPECT_EQ(hub->ServerClockMillisecond(), c.serverBase ? *c.serverBase + hub->Ping() : 0);
        // The watch runs only while a request is waiting, so even an answer with errors has to end
        // it.
        EXPECT_FALSE(hub->PingControlLoop());
        Frames(6, 0.02f);
        EXPECT_EQ(fake->Events("ServerTimeRequest").size(), 2u);
        engine::Object::Destroy(&hub->gameObject());
        Frames(1);
    }
}

// An answer that fails keeps the clock of the last good one, and an invitation made then is
// dated from it, not from 1970.
TEST_F(HubTest, FailedClockAnswerKeepsTheLastGoodClock) {
    auto fake = UseFake();
    fake->respond = RegisterOk;
    GameSparksManager* hub = SignedInHub(fake);
    const std::int64_t good = 1'700'000'000'000LL;
    // The limit of 30 frames is half a second of stepped time, well above the 0.1 s between
    // requests.
    ASSERT_TRUE(RunUntil([&] { return fake->Events("ServerTimeRequest").size() == 1; }, 30));
    fake->Answer(fake->Events("ServerTimeRequest").back(), {{"server_time", good}});
    Frames(1);
    // This value does not run on by itself. It changes when a good answer arrives, which is why it
    // can be compared for equality many frames later.
    const std::int64_t clock = hub->ServerClockMillisecond();
    ASSERT_GE(clock, good);
    const std::chrono::system_clock::time_point at = hub->ServerClock();
    struct Case {
        const char* name;
        Json scriptData;
        Json errors;
    } cases[] = {
        {"errors, no server_time", Json::object(), {{"server", "busy"}}},
        {"no server_time", {{"client_time", "1"}}, nullptr},
        {"server_time 0", {{"server_time", 0}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting first and waiting for exactly one more request makes sure that the answer goes
        // to a new request, and shows that the loop survived the failure before it.
        const std::size_t asked = fake->Events("ServerTimeRequest").size();
        ASSERT_TRUE(RunUntil([&] { return fake->Events("ServerTimeRequest").size() == asked + 1; }, 30));
        fake->Answer(fake->Events("ServerTimeRequest").back(), c.scriptData, c.errors);
        Frames(1);
        // The failed answer still ends a round trip, yet neither the stored milliseconds nor the
        // time point may move, not even by a changed ping.
        EXPECT_EQ(hub->ServerClockMillisecond(), clock);
        EXPECT_TRUE(hub->ServerClock() == at);
    }
    // An outgoing team request lives for ten seconds from the server clock.
    AccountInfo target;
    target.GameSparksId = "other";
    hub->TeamCreateLogic.CreateRequest(target);
    ASSERT_EQ(hub->TeamCreateLogic.OutRequests.size(), 1u);
    EXPECT_EQ(hub->TeamCreateLogic.OutRequests[0].PacketTimeLeftSeconds(*hub), 10);
    // Ten seconds left only relates the deadline to the hub's present clock. This check ties the
    // deadline to the last good date itself.
    EXPECT_TRUE(hub->TeamCreateLogic.OutRequests[0].PacketDeadTime == at + std::chrono::seconds(10));
}

// With the time request left unanswered, the watch has to raise the ping by itself until it passes
// the limit and the disconnect event fires.
TEST_F(HubTest, SilentLinkDrivesThePingOverTheLimit) {
    auto fake = UseFake();
    fake->respond = RegisterOk;
    GameSparksManager* hub = SignedInHub(fake);
    std::vector<int> raised;
    Events().OnRuntimeDisconnectByPing.Subscribe([&](int ping) { raised.push_back(ping); });
    // Nothing ever answers the time request.
    ASSERT_TRUE(RunUntil([&] { return !raised.empty(); }, 20 * 60));
    EXPECT_GE(raised.front(), hub->PingMaxValue);
    // The silence must not lead to more requests: the loop waits for the first answer, however
    // long that takes.
    EXPECT_EQ(fake->Events("ServerTimeRequest").size(), 1u);
    EXPECT_GT(engine.time().realtime, 2.0);
    // Once the answer comes, the watch stops.
    fake->Answer(fake->Events("ServerTimeRequest").front(), {{"server_time", 1}});
    Frames(1);
    const std::size_t count = raised.size();
    Frames(30);
    // Half a second without the watch may bring one last event, but no steady stream of them.
    EXPECT_LE(raised.size(), count + 1);
}

// A failed registration leads to authentication unless the answer says `newPlayer` is true; an
// absent flag counts as an existing account. Exactly one of the two callbacks is called, and a "!"
// after its name marks an answer with errors.
TEST_F(HubTest, RegistrationFallsBackToAuthenticationAndEveryOutcomeReachesTheCaller) {
    struct Case {
        const char* name;
        Json registration;  // extra fields of the registration answer
        Json authentication;
        bool expectAuthRequest;
        const char* heardBy;  // "reg" or "auth"
        bool signedIn;
    } cases[] = {
        {"new account", {{"userId", "u1"}, {"displayName", "p"}, {"newPlayer", true}}, nullptr, false, "reg", true},
        {"existing account",
         {{"errors", {{"userName", "taken"}}}, {"newPlayer", false}},
         {{"userId", "u1"}, {"displayName", "p"}},
         true,
         "auth",
         true},
        {"existing account, flag absent",
         {{"errors", {{"userName", "taken"}}}},
         {{"userId", "u1"}, {"displayName", "p"}},
         true,
         "auth",
         true},
        {"wrong password",
         {{"errors", {{"userName", "taken"}}}, {"newPlayer", false}},
         {{"errors", {{"password", "wrong"}}}},
         true,
         "auth",
         false},
        {"refused new account", {{"errors", {{"userName", "bad"}}}, {"newPlayer", true}}, nullptr, false, "reg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = UseFake();
        // A null entry in the table means that no such request is expected. If one were sent it
        // would get no answer, and the check on `authSent` would fail.
        fake->respond = [&c](const Json& request) -> std::optional<Json> {
            Json a = request.value("type", "") == "register" ? c.registration : c.authentication;
            if (a.is_null()) return std::nullopt;
            a["scriptData"] = Json::object();
            return a;
        };
        GameSparksManager* hub = MakeHub();
        Frames(1);
        std::vector<std::string> heard;
        int registeredEvents = 0;
        Events().OnRegistered.Subscribe(hub->gameObject(), [&](const backend::AuthAnswer&) { ++registeredEvents; });
        hub->LoginUser(
            "name", "pw",
            [&](const backend::AuthAnswer& a) { heard.push_back(std::string("reg") + (a.HasErrors() ? "!" : "")); },
            [&](const backend::AuthAnswer& a) { heard.push_back(std::string("auth") + (a.HasErrors() ? "!" : "")); });
        // The fallback needs two round trips: one poll delivers the failed registration, and a
        // later one the answer to the authentication sent in response.
        Frames(3);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], std::string(c.heardBy) + (c.signedIn ? "" : "!"));
        bool authSent = false;
        for (const Json& r : fake->sent) {
            if (r["type"] == "register") {
                EXPECT_EQ(r["displayName"], "name");
                EXPECT_EQ(r["userName"], "name");
                EXPECT_EQ(r["password"], "pw");
            }
            if (r["type"] == "authenticate") {
                authSent = true;
                EXPECT_EQ(r["userName"], "name");
                EXPECT_EQ(r["password"], "pw");
            }
        }
        EXPECT_EQ(authSent, c.expectAuthRequest);
        EXPECT_EQ(hub->GameSparksId(), c.signedIn ? "u1" : "");
        // The clock loop exists only after a successful sign-in, by either route.
        EXPECT_EQ(static_cast<bool>(hub->SyncClockLoop()), c.signedIn);
        // The registered event belongs to new accounts; signing in to an existing one does not
        // raise it.
        EXPECT_EQ(registeredEvents, std::string(c.name) == "new account" ? 1 : 0);
        engine::Object::Destroy(&hub->gameObject());
        Frames(1);
    }
}

// The caller must hear about a login that never reached a service, or it would wait forever. The
// optional tells a callback that was not called from one called with an answer that was not
// received.
TEST_F(HubTest, LoginWithoutAServiceIsHeardAsNotReceived) {
    auto fake = UseFake();
    fake->refuseConnect = true;
    GameSparksManager* hub = MakeHub();
    Frames(1);
    std::optional<bool> received;
    hub->LoginUser("a", "b", [&](const backend::AuthAnswer& a) { received = a.Received(); }, {});
    Frames(2);
    ASSERT_TRUE(received);
    EXPECT_FALSE(*received);
    EXPECT_TRUE(hub->GameSparksId().empty());
}

TEST_F(HubTest, SearchThenCancelRaisesStartThenCancelBeforeEachRequestLeaves) {
    auto fake = UseFake();
    GameSparksManager* hub = MakeHub();
    Frames(1);
    std::vector<std::string> order;
    // The number is how many requests had been sent when the event fired. "start:0" means nothing
    // had left yet, and "cancel:1" that only the search had.
    Events().OnStartSearchMatch.Subscribe([&] { order.push_back("start:" + std::to_string(fake->sent.size())); });
    Events().OnCancelSearchMatch.Subscribe([&] { order.push_back("cancel:" + std::to_string(fake->sent.size())); });
    hub->FindMatch("QuorvexClassic", false);
    // The flag changes inside the call itself; no frame has run since.
    EXPECT_TRUE(hub->IsSearchingBattle());
    hub->FindMatch("QuorvexClassic", true);
    EXPECT_FALSE(hub->IsSearchingBattle());
    EXPECT_EQ(order, (std::vector<std::string>{"start:0", "cancel:1"}));
    ASSERT_EQ(fake->sent.size(), 2u);
    for (const Json& r : fake->sent) {
        EXPECT_EQ(r["type"], "matchmaking");
        EXPECT_EQ(r["matchShortCode"], "QuorvexClassic");
        EXPECT_EQ(r["skill"], 0);
    }
    // `contains` has to come first: reading a missing key from a const Json with `[]` is not
    // allowed.
    EXPECT_FALSE(fake->sent[0].contains("action") && fake->sent[0]["action"] == "cancel");
    EXPECT_EQ(fake->sent[1]["action"], "cancel");
}

// A refused search ends like a cancelled one: the flag is cleared and the cancel event fires once.
// The player gets a popup, and the service's reason goes to the log.
TEST_F(HubTest, RefusedSearchLeavesSearchingWithAnErrorInsteadOfThrowing) {
    auto fake = UseFake();
    fake->respond = [](const Json&) -> std::optional<Json> {
        return Json{{"errors", {{"matchShortCode", "unknown"}}}, {"scriptData", Json::object()}};
    };
    GameSparksManager* hub = MakeHub();
    auto* popups = engine::GameObject::Create("PopupNotification")->AddComponent<PopupNotification>();
    Frames(1);
    int cancelled = 0;
    Events().OnCancelSearchMatch.Subscribe([&] { ++cancelled; });
    hub->FindMatch("Nope", false);
    Frames(1);
    EXPECT_FALSE(hub->IsSearchingBattle());
    EXPECT_EQ(cancelled, 1);
    ASSERT_EQ(popups->PopupQuery.size(), 1u);
    EXPECT_EQ(popups->PopupQuery[0].Message, "Match search failed. Please, try again.");
    // The start of the line identifies the hub's own report; finding "unknown" in it shows that
    // the service's reason was passed on.
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.rfind("GSM| MatchMaking Error \n", 0) == 0 && p.find("unknown") != std::string::npos;
    }));
}

TEST_F(HubTest, PushedMessagesRaiseTheirEventsWithCredentialsMaskedInTheLog) {
    auto fake = UseFake();
    fake->respond = RegisterOk;
    std::vector<std::string> lines;
    // Subscribed before the sign-in, so that the lines logged while the password and session token
    // pass through are checked too.
    engine::Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    GameSparksManager* hub = SignedInHub(fake);
    int parsed = 0;
    // Claims script messages by their code, "Known". A claimed message goes to the parser and does
    // not raise the general message event, so only "Other" appears in `raised`.
    struct Parser : GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::AScriptMessage {
        int* count;
        explicit Parser(int* c) : count(c) {}
        void Inject(const std::string&) override {}
        void Parse(const backend::ScriptMessage&) override { ++*count; }
        std::string GetExecuteCode() const override { return "Known"; }
    };
    hub->ScriptMessageParserUtility.AddParser(std::make_shared<Parser>(&parsed));
    std::vector<std::string> raised;
    Events().OnHttpMessageRecived.Subscribe(
        [&](const backend::ScriptMessage& m) { raised.push_back("msg:" + m.ExtCode); });
    auto* manager = hub->gameObject().GetComponent<GameSparks::NetworkFramework::Managers::NetworkManager>();
    Events().OnMatchFound.Subscribe([&](const backend::MatchFoundMessage& m) {
        // The relay connection is asked for before the event.
        raised.push_back("found:" + m.MatchId +
                         (manager->NetworkSessionInfo().MatchId() == m.MatchId ? "+connect" : ""));
    });
    Events().OnMatchNotFound.Subscribe([&](const backend::MatchNotFoundMessage&) { raised.push_back("notfound"); });
    Events().OnHttpServerDisconnect.Subscribe(
        [&](const backend::SessionTerminatedMessage&) { raised.push_back("closed"); });

    fake->Push({{"type", "scriptMessage"}, {"extCode", "Known"}, {"data", Json::object()}});
    fake->Push({{"type", "scriptMessage"}, {"extCode", "Other"}, {"data", Json::object()}});
    fake->Push({{"type", "matchFound"},
                {"matchId", "m1"},
                {"matchShortCode", "QuorvexClassic"},
                {"host", "127.0.0.1"},
                {"port", 7790},
                {"accessToken", "TOK456"},
                {"participants", Json::array({{{"id", "me"}, {"displayName", "Me"}, {"peerId", 1}}})}});
    fake->Push({{"type", "matchNotFound"}, {"matchShortCode", "QuorvexClassic"}});
    fake->Push({{"type", "sessionTerminated"}, {"reason", "signed in elsewhere"}});
    // One poll hands over all five messages, and their events fire in the order they were pushed.
    Frames(1);
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(raised, (std::vector<std::string>{"msg:Other", "found:m1+connect", "notfound", "closed"}));
    // The hub closes its link when told that the session has ended.
    EXPECT_FALSE(fake->connected);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Ops, session is closed =)") != lines.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("SECRET123"), std::string::npos) << line;
        EXPECT_EQ(line.find("TOK456"), std::string::npos) << line;
        // The search is case-sensitive, so the password "secret" and the token "SECRET123" need
        // separate checks.
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

// Swaps hubs without a frame in between. The new one must be the instance at once, and a pushed
// message must raise its event once, not once per hub.
TEST_F(HubTest, AReplacedHubNoLongerActsOnWhatComesThroughTheNewOne) {
    auto fake = UseFake();
    GameSparksManager* first = MakeHub();
    Frames(1);
    engine::Object::Destroy(&first->gameObject());
    GameSparksManager* second = MakeHub();
    EXPECT_EQ(GameSparksManager::Instance(), second);
    Frames(1);
    int notFound = 0;
    Events().OnMatchNotFound.Subscribe([&](const backend::MatchNotFoundMessage&) { ++notFound; });
    fake->Push({{"type", "matchNotFound"}, {"matchShortCode", "QuorvexClassic"}});
    Frames(1);
    EXPECT_EQ(notFound, 1);
    // The network manager sits on the hub's object, so its instance has to change along with the
    // hub.
    EXPECT_EQ(GameSparks::NetworkFramework::Managers::NetworkManager::Instance(),
              second->gameObject().GetComponent<GameSparks::NetworkFramework::Managers::NetworkManager>());
}

// The hooks have three states: filled but without an account, which gives nullopt; filled with a
// cached account; and unavailable once the hub is destroyed.
TEST_F(HubTest, SeamsReadTheCachedAccountAndThePingOfTheHub) {
    UseFake();
    GameSparksManager* hub = MakeHub();
    UnitHooks& units = UnitHooks::Current();
    VisualHooks& visuals = VisualHooks::Current();
    ASSERT_TRUE(units.AccountDisplayName);
    EXPECT_EQ(units.AccountDisplayName(), std::nullopt);
    EXPECT_EQ(visuals.AccountSkinIndex(), std::nullopt);
    AccountInfo account;
    account.DisplayName = "Alice";
    account.CurrentSkinIndex = 3;
    // The hooks read the cache on every call, so the new record shows without another frame.
    hub->FullAccountData->SetAccountInfo(account);
    EXPECT_EQ(units.AccountDisplayName(), "Alice");
    EXPECT_EQ(visuals.AccountSkinIndex(), 3);
    EXPECT_EQ(DebugRemotePosition::CurrentPing(), std::optional<int>(hub->Ping()));
    engine::Object::Destroy(&hub->gameObject());
    Frames(1);
    EXPECT_FALSE(units.AccountDisplayName.Available());
    EXPECT_EQ(DebugRemotePosition::CurrentPing(), std::nullopt);
}

}  // namespace

namespace {

// Does not call UseFake, so its requests go to the in-process backend with the in-memory database
// that the fixture sets up.
class MenuSeams : public OnlineTest {};

TEST_F(MenuSeams, ReachTheBackendAndTheAccountCache) {
    GameSparksManager* hub = MakeHub();
    Frames(1);
    hub->LoginUser("menu-player", "pw", {}, {});
    ASSERT_TRUE(RunUntil([&] { return !hub->GameSparksId().empty(); }));
    OnlineHooks& online = OnlineHooks::Current();
    OnlineHooksData::IAccountData* account = online.AccountData();
    ASSERT_TRUE(account);
    int updates = 0;
    // Counts the updates a menu would hear. Caching the record gives the first and the accepted
    // skin the second.
    account->OnDataUpdated().Subscribe([&] { ++updates; });
    GameSparksProfiles::AccountInfoGetRequest(
        *hub, "", [&](const std::optional<AccountInfo>& a) { hub->FullAccountData->SetAccountInfo(a); });
    ASSERT_TRUE(RunUntil([&] { return hub->FullAccountData->AccountInfo().has_value(); }));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(account->Snapshot().DisplayName, "menu-player");

    // A skin chosen in the menu goes to the backend and back into the record the unit wears.
    std::vector<std::pair<int, bool>> skins;
    // The hook only reports the outcome; the caller writes the skin into the account record and
    // then announces it. The two calls together count as one update.
    online.SkinSetRequest(3, [&](int id, bool failed) {
        skins.emplace_back(id, failed);
        if (!failed) {
            account->SetCurrentSkinIndex(id);
            account->ForceUpdate();
        }
    });
    // An id the backend refuses still reaches the callback, with `failed` set, and leaves the
    // record alone.
    online.SkinSetRequest(999, [&](int id, bool failed) { skins.emplace_back(id, failed); });
    Frames(2);
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[0], (std::pair<int, bool>{3, false}));
    EXPECT_TRUE(skins[1].second);
    EXPECT_EQ(VisualHooks::Current().AccountSkinIndex(), 3);
    EXPECT_EQ(updates, 2);

    // Goes straight into the cached record: the values can be read on the next line, before a
    // frame runs. The key "tripleKills" fills the field `TrippleKills`.
    online.StoreStatistics(backend::DataObject(Json{{"kills", 5}, {"tripleKills", 1}}));
    EXPECT_EQ(account->Snapshot().Kills, 5);
    EXPECT_EQ(account->Snapshot().TrippleKills, 1);

    // Stays empty until the callback runs, so a lost answer and an answer without errors fail
    // different checks.
    std::optional<bool> posted;
    backend::EventRequest post = GameSparksManager::CreateRequest("MatchPostDataRequest");
    post.SetInt("kills", 1).SetInt("usersLeft", 1).SetInt("lootPickUps", 0).SetInt("gunsPickUps", 0);
    post.SetInt("vehiclePickUps", 0).SetInt("isWinner", 1);
    online.SendEventRequest(post, [&](const backend::Answer& answer) { posted = answer.HasErrors(); });
    Frames(1);
    ASSERT_TRUE(posted);
    EXPECT_TRUE(*posted) << "no match was played: the backend refuses the result and the caller still hears";

    // The menu's search takes the same path as a direct call, and the hub's flag is set at once.
    online.FindMatch("QuorvexClassic", false);
    EXPECT_TRUE(hub->IsSearchingBattle());
}

}  // namespace
