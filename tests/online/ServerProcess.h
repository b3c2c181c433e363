#pragma once
// quorvex-server started by a test on free loopback ports (QUORVEX_SERVER_PATH names the built
// binary), stopped with the object. The server dies with the test process too, so a test that
// crashes leaves none behind.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

class ServerProcess {
public:
    // `dir` holds the server's database and its ready file; `extra` are more options.
    explicit ServerProcess(const std::filesystem::path& dir, std::vector<std::string> extra = {}) {
        const std::string ready = (dir / "ready.json").string();
        const std::string database = (dir / "accounts.sqlite").string();
        // The server as the README starts it: its version gate lets this game in by default.
        std::vector<std::string> args = {QUORVEX_SERVER_PATH, "--port",     "0",      "--http-port",  "0",
                                         "--relay-port",      "0",          "--database", database, "--ready-file",
                                         ready};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        _pid = fork();
        if (_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            execv(QUORVEX_SERVER_PATH, argv.data());
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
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
    ~ServerProcess() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port = 0;
    int httpPort = 0;

private:
    pid_t _pid = -1;
};
