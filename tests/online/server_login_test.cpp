// The login against quorvex-server on loopback: the game side set to the server's address goes
// from "Login" to "MainMenu". Bounded in time: the server must be ready within 20 s and the
// login done within 30 s of wall time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "content/Content.h"
#include "engine/core/Settings.h"
#include "tests/online/OnlineFixture.h"

using namespace onlinetest;

namespace {

class ServerProcess {
public:
    explicit ServerProcess(const std::filesystem::path& dir) {
        const std::string ready = (dir / "ready.json").string();
        const std::string database = (dir / "accounts.sqlite").string();
        // The server as the README starts it: its version gate lets this game in by default.
        _pid = fork();
        if (_pid == 0) {
            execl(QUORVEX_SERVER_PATH, QUORVEX_SERVER_PATH, "--port", "0", "--http-port", "0", "--relay-port", "0",
                  "--database", database.c_str(), "--ready-file", ready.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream file(ready);
            Json ports = Json::parse(file, nullptr, false);
            if (!ports.is_discarded() && ports.contains("port")) {
                port = ports["port"];
                httpPort = ports["httpPort"];
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ServerProcess() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }

    int port = 0;
    int httpPort = 0;

private:
    pid_t _pid = -1;
};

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
