// The login against quorvex-server on loopback: the game side set to the server's address goes
// from "Login" to "MainMenu" through every sign-in path. Bounded in time: the server must be
// ready within 20 s and each login done within 30 s of wall time.
#include <chrono>
#include <thread>

#include "tests/online/LoginFixture.h"
#include "tests/online/ServerProcess.h"

using namespace onlinetest;

namespace {

class ServerLogin : public LoginFormTest {
protected:
    void SetUp() override {
        server = std::make_unique<ServerProcess>(folder.dir);
        // The port stays at zero or below when the server fails to start. A fatal failure in SetUp
        // makes the test framework skip the test body, so no login runs without a server.
        ASSERT_GT(server->port, 0) << "the server did not get ready";
        engine::Settings::SetString(OnlineSettings::BackendAddress, "127.0.0.1:" + std::to_string(server->port));
        engine::Settings::SetInt(OnlineSettings::BackendPagesPort, server->httpPort);
    }

    // Frames (leaving the server a moment each) until `done` or 30 s of wall time.
    bool WallUntil(const std::function<bool()>& done) {
        // Time is measured by the clock and not in frames because the server is a separate process
        // that does not advance with them. With 2 ms of sleep a turn, 30 s allow at most 15,000
        // frames. `done` is asked once more after the loop, so it must bear repeated calls.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            if (pages) pages->Poll();
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // A popup ends the wait too, so a failed login is reported at once and not after 30 s. Callers
    // then check the scene to tell the two apart.
    bool AtTheMenuOrAPopup() { return Scene() == "MainMenu" || !Popups().empty(); }
    bool FormReady() {
        // Shown comes first and guards the lookup after it. The button must also be interactable,
        // because after a click being visible does not show that the sign-in has been answered.
        return Shown("LoginBtn") && engine::FindGameObject("LoginBtn")->GetComponent<engine::ui::Button>()->interactable();
    }

    // As a member of the derived class it is destroyed before the base fixture's members, among
    // them the folder it was given.
    std::unique_ptr<ServerProcess> server;
};

TEST_F(ServerLogin, EveryPathReachesTheMenuAgainstTheServerOnLoopback) {
    struct Case {
        const char* name;
        const char* path;
        std::function<void(ServerLogin&)> arrange;
        // This is a function because the guest's name is read from the settings only after the
        // login has run.
        std::function<std::string()> displayName;
    } cases[] = {
        {"desktop system user", "desktop",
         [](ServerLogin&) { engine::Settings::SetString(OnlineSettings::SignInUserName, "Looper"); },
         [] { return std::string("Looper"); }},
        {"game services, a 40-character platform id", "games-services",
         [](ServerLogin&) {
             engine::Settings::SetString(OnlineSettings::SignInUserId, "loopback-player-0123456789abcdef@desk-01");
             engine::Settings::SetString(OnlineSettings::SignInUserName, "Gamer");
         },
         [] { return std::string("Gamer"); }},
        // The server's own status page says "ok": the platform's player.
        {"Game Center's player", "game-center",
         [](ServerLogin&) {
             engine::Settings::SetString(OnlineSettings::SignInUserId, "gc-loopback");
             engine::Settings::SetString(OnlineSettings::SignInUserName, "Centre");
         },
         [] { return std::string("Centre"); }},
        {"Game Center's guest", "game-center",
         [](ServerLogin& t) {
             // Only the status answer comes from the test's own page; the account still comes from
             // the server. The id and name of the previous row remain set, so this row also shows
             // that a guest does not take the name "Centre".
             t.ServePages();
             t.pages->SetRoute({"/status", 200, "text/plain; charset=us-ascii", "random"});
             engine::Settings::SetString(OnlineSettings::StatusUrl,
                                         "http://127.0.0.1:" + std::to_string(t.pages->Port()) + "/status");
         },
         [] { return engine::Settings::GetString(OnlineSettings::GuestName); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Settings::SetString(OnlineSettings::SignInPath, c.path);
        c.arrange(*this);
        engine.LoadScene("Login");
        ASSERT_TRUE(WallUntil([&] { return AtTheMenuOrAPopup(); })) << (problems.empty() ? "" : problems.back());
        ASSERT_EQ(Scene(), "MainMenu") << (Popups().empty() ? "" : Popups()[0].Message);
        GameSparksManager* hub = GameSparksManager::Instance();
        ASSERT_TRUE(hub);
        // Without this check the test could pass on the backend in this process and never touch
        // the server.
        EXPECT_FALSE(hub->BackendInProcess());
        ASSERT_TRUE(hub->FullAccountData->AccountInfo());
        EXPECT_EQ(hub->FullAccountData->AccountInfo()->DisplayName, c.displayName());
        pages.reset();
        engine::Settings::DeleteKey(OnlineSettings::StatusUrl);
        engine::Settings::DeleteKey(OnlineSettings::NetworkCheckUrl);
    }
}

// The form against the server: a first account, then a wrong password shown and a right one
// let in to the same account.
TEST_F(ServerLogin, FormLoginFailsThenSucceedsAgainstTheServer) {
    engine::Settings::SetString(OnlineSettings::SignInPath, "desktop-form");
    std::string id;
    // The first turn creates the account and records its id. The second loads the login again and
    // is refused, which leaves the scene at "Login". The third therefore skips the load, types
    // only the password over the name still in the form, and must arrive at the recorded id.
    for (const char* password : {"first-pass", "wrong-pass", "first-pass"}) {
        SCOPED_TRACE(password);
        if (Scene() != "Login") {
            engine.LoadScene("Login");
            ASSERT_TRUE(WallUntil([&] { return FormReady() || AtTheMenuOrAPopup(); }));
            // A form that is ready may still be covered by the loading screen, so typing waits
            // until a press gets through.
            ASSERT_TRUE(WallUntil([&] { return PressReaches("UserName"); }));
            Type("UserName", "Former");
        }
        Type("Password", password);
        Click("LoginBtn");
        ASSERT_TRUE(WallUntil([&] { return FormReady() || AtTheMenuOrAPopup(); }));
        if (std::string(password) == "wrong-pass") {
            EXPECT_EQ(Scene(), "Login");
            EXPECT_EQ(DebugText(), "Authentication failed. Please, check the user name and password.");
            continue;
        }
        ASSERT_EQ(Scene(), "MainMenu") << DebugText();
        GameSparksManager* hub = GameSparksManager::Instance();
        if (id.empty()) id = hub->GameSparksId();
        EXPECT_EQ(hub->GameSparksId(), id);
        EXPECT_EQ(hub->FullAccountData->AccountInfo()->DisplayName, "Former");
    }
}

}  // namespace
