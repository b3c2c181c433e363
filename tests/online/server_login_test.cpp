// The login against quorvex-server on loopback: the game side set to the server's address goes
// from "Login" to "MainMenu". Bounded in time: the server must be ready within 20 s and the
// login done within 30 s of wall time.
#include <chrono>
#include <thread>

#include "content/Content.h"
#include "engine/core/Settings.h"
#include "tests/online/OnlineFixture.h"
#include "tests/online/ServerProcess.h"

using namespace onlinetest;

namespace {

class ServerLogin : public OnlineTest {};

TEST_F(ServerLogin, LoginReachesTheMenuAgainstTheServerOnLoopback) {
    ServerProcess server(folder.dir);
    ASSERT_GT(server.port, 0) << "the server did not get ready";
    engine::Application::SetHeadless(true);
    content::RegisterAll();
    engine::Settings::SetString(OnlineSettings::BackendAddress, "127.0.0.1:" + std::to_string(server.port));
    engine::Settings::SetInt(OnlineSettings::BackendPagesPort, server.httpPort);
    engine::Settings::SetString(OnlineSettings::SignInUserId, "loopback-player");
    engine::Settings::SetString(OnlineSettings::SignInUserName, "Looper");

    engine.LoadScene("Login");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (engine.activeScene().name() != "MainMenu" && std::chrono::steady_clock::now() < until) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(engine.activeScene().name(), "MainMenu") << (problems.empty() ? "" : problems.back());
    GameSparksManager* hub = GameSparksManager::Instance();
    ASSERT_TRUE(hub);
    EXPECT_FALSE(hub->BackendInProcess());
    ASSERT_TRUE(hub->FullAccountData->AccountInfo());
    EXPECT_EQ(hub->FullAccountData->AccountInfo()->DisplayName, "Looper");
}

}  // namespace
