#pragma once
// quorvex-server started by a test on free loopback ports (QUORVEX_SERVER_PATH names the built
// binary), stopped with the object; as a child process it also dies with the test, so a test
// that crashes leaves none behind. Its output goes to "server.log" in the test's folder.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"

class ServerProcess {
public:
    // `dir` holds the server's database, its ready file and its log; `extra` are more options.
    explicit ServerProcess(const std::filesystem::path& dir, std::vector<std::string> extra = {})
        : _process(Arguments(dir, std::move(extra)), (dir / "server.log").string()) {
        const std::string ready = (dir / "ready.json").string();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!_process.Poll() && std::chrono::steady_clock::now() < until) {
            std::ifstream file(ready);
            nlohmann::json ports = nlohmann::json::parse(file, nullptr, false);
            if (!ports.is_discarded() && ports.contains("port")) {
                port = ports["port"];
                httpPort = ports["httpPort"];
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Stopped as it is meant to be, killed when it does not stop.
    ~ServerProcess() {
        _process.Signal(SIGTERM);
        _process.Wait(std::chrono::seconds(10));
    }

    // Its CPU time and memory, for a bench.
    const testsupport::ChildProcess& Process() const { return _process; }

    int port = 0;
    int httpPort = 0;

private:
    // The server as the README starts it (its version gate lets this game in by default).
    static std::vector<std::string> Arguments(const std::filesystem::path& dir, std::vector<std::string> extra) {
        std::vector<std::string> args = {QUORVEX_SERVER_PATH,
                                         "--port",
                                         "0",
                                         "--http-port",
                                         "0",
                                         "--relay-port",
                                         "0",
                                         "--database",
                                         (dir / "accounts.sqlite").string(),
                                         "--ready-file",
                                         (dir / "ready.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    testsupport::ChildProcess _process;
};
