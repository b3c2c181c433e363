// Every sign-in path of the login as the "Login" scene runs it: the phone's game services, Game
// Center (its player, or a guest when the status page says so), the desktop's system user and
// its login form; with both login managers the scene can hold.
#include <algorithm>

#include "backend/platform/SignInPath.h"
#include "online/PingControlLogic.h"
#include "tests/online/LoginFixture.h"

using namespace onlinetest;

namespace {

const std::string kLongId = "0123456789abcdef0123456789abcdef@desk-01";  // 40 characters

// A status page of our own, answering `status`.
void ServeStatus(LoginTest& t, const std::string& status) {
    t.ServePages();
    t.pages->SetRoute({"/status", 200, "text/plain; charset=us-ascii", status});
    engine::Settings::SetString(OnlineSettings::StatusUrl,
                                "http://127.0.0.1:" + std::to_string(t.pages->Port()) + "/status");
}

struct PathCase {
    const char* name;
    const char* path;
    std::function<void(LoginTest&)> arrange;
    std::function<std::string()> userName;  // what registration must send as the user name
    std::function<std::string()> displayName;
};

// Every path, what it signs in with: a public user name, and this installation's secret as the
// password, which no name gives away.
TEST_F(LoginTest, EachPathRegistersWithAPublicNameAndTheInstallationsSecret) {
    const PathCase cases[] = {
        {"game services, a 40-character platform id", "games-services",
         [](LoginTest&) { engine::Settings::SetString(OnlineSettings::SignInUserId, kLongId); },
         [] { return kLongId; }, [] { return std::string("Alice"); }},
        {"Game Center's player", "game-center",
         [](LoginTest& t) {
             ServeStatus(t, "ok");
             engine::Settings::SetString(OnlineSettings::SignInUserId, "g123");
         },
         [] { return std::string("g123"); }, [] { return std::string("Alice"); }},
        {"Game Center's guest", "game-center", [](LoginTest& t) { ServeStatus(t, "random"); },
         [] { return std::to_string(backend::StableHash(engine::Settings::GetString(OnlineSettings::GuestName))); },
         [] { return engine::Settings::GetString(OnlineSettings::GuestName); }},
        {"desktop system user", "desktop",
         [](LoginTest&) { engine::Settings::SetString(OnlineSettings::SignInUserName, "Dora"); },
         [] { return std::to_string(backend::StableHash("Dora")); }, [] { return std::string("Dora"); }},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Settings::SetString(OnlineSettings::SignInPath, c.path);
        if (!pages) ServePages();
        auto fake = UseFake();
        fake->respond = Service();
        c.arrange(*this);
        engine.LoadScene("Login");
        RunLogin();
        ASSERT_EQ(Scene(), "MainMenu") << Login()->ErrorMessage();
        const std::vector<Json> registrations = [&] {
            std::vector<Json> out;
            for (const Json& r : fake->sent)
                if (r.value("type", "") == "register") out.push_back(r);
            return out;
        }();
        ASSERT_EQ(registrations.size(), 1u);
        const Json& registration = registrations[0];
        EXPECT_EQ(registration["userName"], c.userName());
        EXPECT_EQ(registration["password"], InstallSecretIn(folder.dir));
        EXPECT_EQ(registration["password"].get<std::string>().size(), 64u);
        const std::string shown = registration["displayName"];
        EXPECT_FALSE(shown.empty());
        EXPECT_LE(shown.size(), 32u) << "a display name the service takes";
        EXPECT_EQ(shown.find('#'), std::string::npos);
        ASSERT_EQ(fake->Events("DisplayNameSetRequest").size(), 1u);
        EXPECT_EQ(fake->Events("DisplayNameSetRequest")[0]["attributes"]["displayName"], c.displayName());
        BackendConnection::LinkOverride() = nullptr;
        pages.reset();
        engine::Settings::DeleteKey(OnlineSettings::StatusUrl);
        engine::Settings::DeleteKey(OnlineSettings::NetworkCheckUrl);
    }
    const std::string guest = engine::Settings::GetString(OnlineSettings::GuestName);
    ASSERT_EQ(guest.rfind("Player_", 0), 0u) << guest;
    const std::string number = guest.substr(7);
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_LE(number.size(), 9u);
}

// The same paths against the backend in this process, each to the menu with its name; a guest
// comes back as the same account.
TEST_F(LoginTest, EachPathReachesTheMenuAgainstTheBackendInThisProcess) {
    const PathCase cases[] = {
        {"game services, a 40-character platform id", "games-services",
         [](LoginTest&) { engine::Settings::SetString(OnlineSettings::SignInUserId, kLongId); }, nullptr,
         [] { return std::string("Alice"); }},
        {"Game Center's player", "game-center",
         [](LoginTest& t) {
             ServeStatus(t, "ok");
             engine::Settings::SetString(OnlineSettings::SignInUserId, "gc-7");
             engine::Settings::SetString(OnlineSettings::SignInUserName, "Gina");
         },
         nullptr, [] { return std::string("Gina"); }},
        {"Game Center's guest", "game-center", [](LoginTest& t) { ServeStatus(t, "random"); }, nullptr,
         [] { return engine::Settings::GetString(OnlineSettings::GuestName); }},
        {"desktop system user", "desktop",
         [](LoginTest&) { engine::Settings::SetString(OnlineSettings::SignInUserName, "Dora"); }, nullptr,
         [] { return std::string("Dora"); }},
    };
    std::string guestId;
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Settings::SetString(OnlineSettings::SignInPath, c.path);
        c.arrange(*this);
        // A guest signs in twice: the second start finds the same account.
        const int starts = std::string(c.name) == "Game Center's guest" ? 2 : 1;
        for (int start = 0; start < starts; ++start) {
            engine.LoadScene("Login");
            RunLogin();
            ASSERT_EQ(Scene(), "MainMenu") << Login()->ErrorMessage();
            GameSparksManager* hub = GameSparksManager::Instance();
            ASSERT_TRUE(hub->FullAccountData->AccountInfo());
            EXPECT_EQ(hub->FullAccountData->AccountInfo()->DisplayName, c.displayName());
            if (starts == 2 && start == 0) guestId = hub->GameSparksId();
            if (starts == 2 && start == 1) {
                EXPECT_EQ(hub->GameSparksId(), guestId) << "the same guest";
            }
        }
        pages.reset();
        engine::Settings::DeleteKey(OnlineSettings::StatusUrl);
        engine::Settings::DeleteKey(OnlineSettings::NetworkCheckUrl);
    }
    EXPECT_TRUE(Popups().empty());
}

TEST_F(LoginTest, GameCenterRefusedAsksToEnableItAndQuits) {
    engine::Settings::SetString(OnlineSettings::SignInPath, "game-center");
    ServeStatus(*this, "ok");
    engine.LoadScene("Login");
    Login()->SignIn.RefuseSignIn = true;
    RunLogin();
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0].Message, "Cannot login, please enable game center in phone settings.");
    EXPECT_EQ(Popups()[0].ButtonText, "Quit");
    EXPECT_EQ(Scene(), "Login");
}

// The form as the player meets it: shown over the login screen, the password masked, an empty
// field refused, a wrong password shown as such and a second try let in.
TEST_F(LoginFormTest, FailedFormLoginThenAGoodOne) {
    engine::Settings::SetString(OnlineSettings::SignInPath, "desktop-form");
    engine.LoadScene("Login");
    Frames(1);
    EXPECT_FALSE(Shown("LoginBtn")) << "hidden until the sign-in step";
    RunUntilTheForm();
    ASSERT_EQ(Scene(), "Login");
    for (const char* widget : {"LoginBtn", "UserName", "Password", "DebugPanel"}) {
        EXPECT_TRUE(Shown(widget)) << widget;
        EXPECT_TRUE(PressReaches(widget)) << widget << " is covered";
    }
    LoadingManager* loader = LoadingManager::Instance();
    ASSERT_TRUE(loader && loader->LoadingBg);
    EXPECT_FALSE(loader->LoadingBg->activeInHierarchy());

    Click("LoginBtn");
    EXPECT_EQ(DebugText(), "Username or Password cannot be empty.");
    Type("UserName", "Eve");
    Click("LoginBtn");
    EXPECT_EQ(DebugText(), "Username or Password cannot be empty.");
    Type("Password", "right-pass");
    auto* password = engine::FindGameObject("Password")->GetComponent<engine::ui::InputField>();
    EXPECT_EQ(password->text(), "right-pass");
    EXPECT_EQ(password->textComponent()->text(), "**********") << "the password is masked";
    Click("LoginBtn");
    RunLogin();
    ASSERT_EQ(Scene(), "MainMenu") << DebugText();
    const std::string id = GameSparksManager::Instance()->GameSparksId();
    EXPECT_EQ(GameSparksManager::Instance()->FullAccountData->AccountInfo()->DisplayName, "Eve");

    // The next start: a wrong password is shown, and the player tries again.
    engine.LoadScene("Login");
    RunUntilTheForm();
    // Once the loading screen of the menu's load has gone from over it.
    ASSERT_TRUE(RunUntil([] { return PressReaches("UserName"); }, 120));
    Type("UserName", "Eve");
    Type("Password", "wrong-pass");
    Click("LoginBtn");
    RunUntilTheForm();
    EXPECT_EQ(Scene(), "Login");
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(DebugText(), "Authentication failed. Please, check the user name and password.");
    Type("Password", "right-pass");
    Click("LoginBtn");
    RunLogin();
    ASSERT_EQ(Scene(), "MainMenu") << DebugText();
    EXPECT_EQ(GameSparksManager::Instance()->GameSparksId(), id);
    for (const std::string& line : problems) {
        EXPECT_EQ(line.find("right-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong-pass"), std::string::npos) << line;
    }
}

// The system user's sign-in refused (another installation holds the name): the form comes up
// with why, and the player signs in by hand.
TEST_F(LoginFormTest, RefusedSystemUserFallsBackToTheForm) {
    engine::Settings::SetString(OnlineSettings::SignInPath, "desktop");
    engine::Settings::SetString(OnlineSettings::SignInUserName, "Dora");
    ServePages();
    auto fake = UseFake();
    fake->respond = Service([](const Json& r) -> std::optional<Json> {
        const std::string type = r.value("type", "");
        if (type == "register" && r.value("userName", "") != "Dora")
            return Json{{"errors", {{"userName", "taken"}}}, {"newPlayer", false}, {"scriptData", Json::object()}};
        if (type == "authenticate") return Json{{"errors", {{"credentials", "wrong"}}}, {"scriptData", Json::object()}};
        return std::nullopt;
    });
    engine.LoadScene("Login");
    RunUntilTheForm();
    ASSERT_TRUE(Shown("LoginBtn"));
    EXPECT_EQ(DebugText(), "Authentication failed. Please, check the user name and password.");
    EXPECT_TRUE(Popups().empty());
    Type("UserName", "Dora");
    Type("Password", "typed");
    Click("LoginBtn");
    RunLogin();
    EXPECT_EQ(Scene(), "MainMenu");
    const bool typedSent = std::any_of(fake->sent.begin(), fake->sent.end(), [](const Json& r) {
        return r.value("type", "") == "register" && r.value("userName", "") == "Dora" && r.value("password", "") == "typed";
    });
    EXPECT_TRUE(typedSent) << "the typed name and password";
}

// A second sign-in of the same account ends the first session; the popup's RECONNECT takes the
// player through "Empty" and, once the backend answers again, back through the login.
TEST_F(LoginFormTest, ASessionEndedElsewhereReconnectsThroughTheLogin) {
    engine::Settings::SetString(OnlineSettings::SignInPath, "desktop");
    engine::Settings::SetString(OnlineSettings::SignInUserName, "Sam");
    engine.LoadScene("Login");
    PingControlLogic::PostAwake();
    RunLogin();
    ASSERT_EQ(Scene(), "MainMenu");
    const std::string id = GameSparksManager::Instance()->GameSparksId();
    Frames(30);  // the unique-connection notice is in

    backend::BackendClient elsewhere(backend::MakeInProcessLink(InProcessBackend::Acquire()->Service()), {});
    ASSERT_TRUE(RunUntil([&] {
        elsewhere.Poll();
        return elsewhere.IsAvailable();
    }));
    bool signedIn = false;
    elsewhere.Authenticate(std::to_string(backend::StableHash("Sam")), InstallSecretIn(folder.dir),
                           [&](const backend::AuthAnswer& a) { signedIn = a.Received() && !a.HasErrors(); });
    ASSERT_TRUE(RunUntil([&] {
        elsewhere.Poll();
        return Shown("PopupParent");
    }));
    EXPECT_TRUE(signedIn);
    ASSERT_FALSE(Popups().empty());
    EXPECT_EQ(Popups()[0].Message, "Session closed by server.");
    Frames(90);  // once it has scaled up
    Click("PopupButton");
    ASSERT_TRUE(RunUntil([&] {
        elsewhere.Poll();
        return Scene() == "Empty";
    }));
    ASSERT_TRUE(RunUntil([&] {
        elsewhere.Poll();
        return Scene() == "MainMenu";
    })) << "stuck in " << Scene();
    EXPECT_EQ(GameSparksManager::Instance()->GameSparksId(), id);
}

// Either login manager fits the "Login" scene; they differ in the network check (any answer
// counts for the twin) and in the version gate's button.
TEST_F(LoginTest, BothLoginManagersFitTheSceneWithTheirDifferences) {
    struct Case {
        const char* manager;
        bool windows;
        const char* notFoundPage;  // popup over a network page that is not found; nullptr: menu
        const char* refusedButton;
    } cases[] = {
        {"LoginSystem", false, "Bad network connection.", "Update"},
        {"WindowsLoginManager", true, nullptr, "Quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manager);
        engine::Settings::SetString(OnlineSettings::LoginManager, c.manager);
        engine.LoadScene("Login");
        ASSERT_TRUE(Login());
        EXPECT_EQ(dynamic_cast<WindowsLoginManager*>(Login()) != nullptr, c.windows);
        RunLogin();
        ASSERT_EQ(Scene(), "MainMenu") << Login()->ErrorMessage();

        ServePages();
        engine::Settings::SetString(OnlineSettings::NetworkCheckUrl,
                                    "http://127.0.0.1:" + std::to_string(pages->Port()) + "/nothing-here");
        engine.LoadScene("Login");
        RunLogin();
        if (c.notFoundPage) {
            ASSERT_EQ(Popups().size(), 1u);
            EXPECT_EQ(Popups()[0].Message, c.notFoundPage);
        } else {
            EXPECT_EQ(Scene(), "MainMenu");
            EXPECT_TRUE(Popups().empty());
        }
        Popups().clear();
        pages.reset();
        engine::Settings::DeleteKey(OnlineSettings::NetworkCheckUrl);

        if (GameSparksManager* hub = GameSparksManager::Instance()) engine::Object::Destroy(&hub->gameObject());
        Frames(1);
        const backend::ServiceSettings saved = InProcessBackend::Settings();
        InProcessBackend::Settings().ApplicationVersions = {"0.1"};
        engine.LoadScene("Login");
        RunLogin();
        ASSERT_EQ(Popups().size(), 1u);
        EXPECT_EQ(Popups()[0].Message, "New update available. Please update your game.");
        EXPECT_EQ(Popups()[0].ButtonText, c.refusedButton);
        Popups().clear();
        InProcessBackend::Settings() = saved;
        if (GameSparksManager* hub = GameSparksManager::Instance()) engine::Object::Destroy(&hub->gameObject());
        Frames(1);
    }
}

}  // namespace
