// The login flow end to end: against the backend in this process, and against a stand-in
// service for the answers the real one does not give.
#include <fstream>

#include "online/FireBaseInstance.h"
#include "tests/online/LoginFixture.h"

using namespace onlinetest;

namespace {

// Both logins run on one installation, so the first registers an account and the second has to
// find that account again instead of making another. The closing checks pin down what may change
// between them: the hub is new, while the account id and the analytics wrapper stay.
TEST_F(LoginTest, NewAccountThenReturningAccountReachTheMenu) {
    engine.LoadScene("Login");
    RunLogin();
    ASSERT_EQ(Scene(), "MainMenu");
    GameSparksManager* hub = GameSparksManager::Instance();
    ASSERT_TRUE(hub);
    // The id is copied out as a string because the second load replaces the hub. From then on
    // `hub` serves only as an address to compare with and must not be dereferenced.
    const std::string id = hub->GameSparksId();
    EXPECT_FALSE(id.empty());
    const auto& account = hub->FullAccountData->AccountInfo();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->DisplayName, "Alice") << "the platform name, set after registration";
    EXPECT_EQ(account->GoogleId, "g123");
    EXPECT_TRUE(hub->FullAccountData->StatisticsInfo());
    ASSERT_TRUE(FireBaseInstance::Instance());
    EXPECT_EQ(FireBaseInstance::Instance()->Client()->EventCount(backend::AnalyticsClient::kLogin), 1u);

    FireBaseInstance* analytics = FireBaseInstance::Instance();
    engine.LoadScene("Login");
    RunLogin();
    ASSERT_EQ(Scene(), "MainMenu");
    EXPECT_NE(GameSparksManager::Instance(), hub) << "each login scene replaces the hub";
    EXPECT_EQ(GameSparksManager::Instance()->GameSparksId(), id) << "the same account, authenticated";
    EXPECT_EQ(FireBaseInstance::Instance(), analytics) << "one analytics wrapper for the run";
    EXPECT_EQ(engine::FindObjectsOfType<GameSparksManager>().size(), 1u);
}

// Each row breaks one step of the login and names the single popup that must follow. `arrange`
// runs before the scene loads, so the login meets the fault from its start. A new row that changes
// another setting also needs that setting put back at the end of the loop, or it leaks into the
// rows after it.
TEST_F(LoginTest, FailuresShowTheirPopupWithItsButtonAndActions) {
    struct Case {
        const char* name;
        std::function<void(LoginTest&)> arrange;
        const char* message;
        const char* button;
    } cases[] = {
        {"page missing",
         [](LoginTest&) { engine::Settings::SetString(OnlineSettings::NetworkCheckUrl, "http://127.0.0.1:1/"); },
         "Bad network connection.", "RECONNECT"},
        {"no web address",
         [](LoginTest&) { engine::Settings::SetString(OnlineSettings::NetworkCheckUrl, "file:///etc/passwd"); },
         "Bad network connection.", "RECONNECT"},
        {"version refused", [](LoginTest&) { InProcessBackend::Settings().ApplicationVersions = {"0.1"}; },
         "New update available. Please update your game.", "Update"},
        // A failed request is not a refusal.
        {"version answer with errors",
         [](LoginTest& t) {
             t.ServePages();
             t.UseFake()->respond = Service([](const Json& r) -> std::optional<Json> {
                 if (r.value("eventKey", "") != "ApplicationVersionRequest") return std::nullopt;
                 return Json{{"errors", {{"service", "busy"}}}, {"scriptData", Json::object()}};
             });
         },
         "Game server is offline or bad network connection.", "RECONNECT"},
        {"backend unreachable",
         [](LoginTest& t) {
             t.ServePages();
             t.UseFake()->refuseConnect = true;
         },
         "Game server is offline or bad network connection.", "RECONNECT"},
        {"registration refused",
         [](LoginTest& t) {
             t.ServePages();
             t.UseFake()->respond = Service([](const Json& r) -> std::optional<Json> {
                 if (r.value("type", "") != "register") return std::nullopt;
                 // `newPlayer` decides what an error on registration means. With true the login
                 // ends here with the registration popup; with false, as in the next row, it goes
                 // on to authenticate an existing account, and only a second error there ends it.
                 return Json{{"errors", {{"userName", "bad"}}}, {"newPlayer", true}, {"scriptData", Json::object()}};
             });
         },
         "Registration Failed. Please, contact with support.", "Quit"},
        {"authentication refused",
         [](LoginTest& t) {
             t.ServePages();
             t.UseFake()->respond = Service([](const Json& r) -> std::optional<Json> {
                 const std::string type = r.value("type", "");
                 if (type == "register")
                     return Json{
                         {"errors", {{"userName", "taken"}}}, {"newPlayer", false}, {"scriptData", Json::object()}};
                 if (type == "authenticate")
                     return Json{{"errors", {{"password", "wrong"}}}, {"scriptData", Json::object()}};
                 return std::nullopt;
             });
         },
         "Authentication Failed. Please, contact with support.", "Quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend in this process goes with the last hub, so each case gets its own.
        if (GameSparksManager* hub = GameSparksManager::Instance()) engine::Object::Destroy(&hub->gameObject());
        Frames(1);
        // This is a copy, taken before `arrange` can change the live settings, and it is assigned
        // back after the checks. It undoes the version list {"0.1"} of the "version refused" row.
        const backend::ServiceSettings saved = InProcessBackend::Settings();
        c.arrange(*this);
        engine.LoadScene("Login");
        RunLogin();
        EXPECT_EQ(Scene(), "Login");
        ASSERT_EQ(Popups().size(), 1u) << Login()->ErrorMessage();
        EXPECT_EQ(Popups()[0].Message, c.message);
        EXPECT_EQ(Popups()[0].ButtonText, c.button);
        EXPECT_TRUE(Popups()[0].OnClick);
        EXPECT_EQ(Login()->LoginState(), LoginSystem::State::Await) << "the login rests after a failure";
        // The loop expects exactly one popup per row, so the list is emptied before the next one.
        Popups().clear();
        InProcessBackend::Settings() = saved;
        BackendConnection::LinkOverride() = nullptr;
        pages.reset();
        // If the key stayed, the file address of the second row would still be set for "version
        // refused", which would then stop at the network check and show "Bad network connection."
        // instead.
        engine::Settings::DeleteKey(OnlineSettings::NetworkCheckUrl);
    }
}

TEST_F(LoginTest, PlatformSignInFailures) {
    // Refused: the popup comes up over "Empty".
    engine.LoadScene("Login");
    // The flag is set after the load because it sits on the login manager of the loaded scene. The
    // second half loads the scene again and reaches the menu without resetting it, so a refusal
    // does not carry over.
    Login()->SignIn.RefuseSignIn = true;
    RunLogin();
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0].Message, "Cannot login, google play games authentication failed.");
    EXPECT_EQ(Popups()[0].ButtonText, "RECONNECT");
    // The test runs the show callback itself. The change to "Empty" happens inside that callback,
    // so no frames are needed before the check.
    Popups()[0].OnShow();
    EXPECT_EQ(Scene(), "Empty");
    Popups().clear();

    // Services missing but the sign-in works: the popup is queued and the login goes on.
    engine.LoadScene("Login");
    Login()->SignIn.ServicesMissing = true;
    // The wait is for the menu itself, because here a popup in the list does not mean that the
    // login has ended.
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainMenu"; }));
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0].Message, "Cannot login, google play games not available.");
    EXPECT_EQ(Popups()[0].ButtonText, "RECONNECT");
}

TEST_F(LoginTest, ReconnectButtonsReconnectThenLoadTheLoginAgainAndTheStoreButtonOpensTheStore) {
    ServePages();
    auto fake = UseFake();
    fake->refuseConnect = true;
    engine.LoadScene("Login");
    RunLogin();
    ASSERT_EQ(Popups().size(), 1u);
    GameSparksManager* first = GameSparksManager::Instance();
    // The service is back: the button's reconnect and reload log in.
    fake->refuseConnect = false;
    fake->respond = Service();
    // The action is copied out first, because clearing the list destroys the popup that holds it.
    // The test loads no scene after this: the action alone has to bring the login back.
    auto onClick = Popups()[0].OnClick;
    Popups().clear();
    onClick();
    RunLogin();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_NE(GameSparksManager::Instance(), first);

    // The opened store link is observed through the log, so the subscription is in place before
    // the login that leads to the button.
    std::vector<std::string> lines;
    engine::Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    fake->respond = Service([](const Json& r) -> std::optional<Json> {
        if (r.value("eventKey", "") == "ApplicationVersionRequest") return Json{{"scriptData", {{"version", {"0.1"}}}}};
        return std::nullopt;
    });
    engine.LoadScene("Login");
    RunLogin();
    ASSERT_EQ(Popups().size(), 1u);
    Popups()[0].OnClick();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "open link: http://127.0.0.1:3000/store"), lines.end());
}

TEST_F(LoginTest, StepsGoInOrderAndTheMenuWaitsForBothRecords) {
    ServePages();
    auto fake = UseFake();
    std::optional<Json> heldStatistics;
    fake->respond = Service([&](const Json& r) -> std::optional<Json> {
        if (r.value("eventKey", "") == "StatisticsInfoGetRequest") {
            // The request is kept so that it can be answered later by hand. A JSON null withholds
            // the answer, unlike nullopt, which would let the ordinary one through.
            heldStatistics = r;
            return Json(nullptr);  // no answer yet
        }
        return std::nullopt;
    });
    std::vector<bool> cleared;
    // Each entry tells whether both records were absent at one update. Subscribing before the load
    // makes entry 0 the first update of this login and entry 1 the second, which is the one
    // checked at the end.
    FullAccountData::Asset()->OnDataUpdated.Subscribe(
        [&](FullAccountData& d) { cleared.push_back(!d.AccountInfo() && !d.StatisticsInfo()); });
    engine.LoadScene("Login");
    ASSERT_TRUE(RunUntil([&] {
        // The page server is polled between frames so that the login's network check gets its
        // answer. The later wait for the menu needs no polling, as that check is long past.
        pages->Poll();
        return heldStatistics.has_value();
    }));
    Frames(30);
    EXPECT_EQ(Scene(), "Login") << "the statistics have not come";
    fake->Answer(*heldStatistics, {{"statisticsInfo", {{"wins", 2}}}});
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainMenu"; }, 60));

    std::vector<std::string> order;
    for (const Json& r : fake->sent) {
        const std::string step = r["type"] == "event" ? r["eventKey"].get<std::string>() : r["type"].get<std::string>();
        // Events are listed by their key and other requests by their type. The server time request
        // is left out, so the expected order does not depend on when or how often it is sent.
        if (step != "ServerTimeRequest") order.push_back(step);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"register", "ApplicationVersionRequest", "DisplayNameSetRequest",
                                               "UniqueConnectionRequest", "AccountInfoGetRequest",
                                               "StatisticsInfoGetRequest", "FriendsInfoGetRequest"}))
        << "the friend table is asked for too, but not waited for";
    EXPECT_EQ(fake->Events("DisplayNameSetRequest")[0]["attributes"]["displayName"], "Alice");
    const Json& registration = fake->sent[0];
    EXPECT_EQ(registration["userName"], "g123") << "the public platform id";
    EXPECT_NE(registration["password"], "g123") << "the password is this installation's secret";
    EXPECT_EQ(registration["password"].get<std::string>().size(), 64u);
    EXPECT_EQ(fake->Events("AccountInfoGetRequest")[0]["attributes"]["gameSparksId"], "gs1");
    ASSERT_GE(cleared.size(), 2u);
    EXPECT_TRUE(cleared[1]) << "both records are cleared before they are asked for";
}

// Holding back the version answer parks the login just after sign-in, where a change of
// availability must no longer matter.
TEST_F(LoginTest, AvailabilityChangesAfterTheBackendStepLeaveTheLoginAlone) {
    ServePages();
    auto fake = UseFake();
    std::optional<Json> heldVersion;
    fake->respond = Service([&](const Json& r) -> std::optional<Json> {
        if (r.value("eventKey", "") == "ApplicationVersionRequest") {
            heldVersion = r;
            return Json(nullptr);
        }
        return std::nullopt;
    });
    engine.LoadScene("Login");
    ASSERT_TRUE(RunUntil([&] {
        pages->Poll();
        return heldVersion.has_value();
    }));
    // The backend is reported gone and back while the version check waits.
    backend::BackendClient& client = GameSparksManager::Instance()->GS();
    // The event is raised directly and the connection itself is untouched. A login still listening
    // could show the offline popup on false or register again on true, hence the checks for no
    // popup and exactly one registration.
    backend::BackendClient::AvailabilityChanged().Raise(client, false);
    backend::BackendClient::AvailabilityChanged().Raise(client, true);
    Frames(5);
    EXPECT_TRUE(Popups().empty());
    int registrations = 0;
    for (const Json& r : fake->sent) registrations += r["type"] == "register" ? 1 : 0;
    EXPECT_EQ(registrations, 1) << "no second sign-in";
    EXPECT_EQ(Login()->LoginState(), LoginSystem::State::Await);
}

}  // namespace
