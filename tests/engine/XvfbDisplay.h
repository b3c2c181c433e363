#pragma once
// A virtual X display for window tests: Xvfb is started on a display number it picks itself
// (-displayfd), so parallel tests never race for one, and stopped with the object.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

extern char** environ;

class XvfbDisplay {
public:
    ~XvfbDisplay() { Stop(); }

    // Empty on success (DISPLAY and the SDL video driver then point at it), else why not.
    std::string Start(int width = 1024, int height = 768) {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string exe;
        for (const char* c : candidates)
            if (access(c, X_OK) == 0) exe = c;
        if (exe.empty()) return "Xvfb is not installed";
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string args[] = {exe, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-ac", "-noreset"};
        char* argv[11];
        for (int i = 0; i < 10; ++i) argv[i] = args[i].data();
        argv[10] = nullptr;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&_pid, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            _pid = 0;
            return "Xvfb did not start";
        }
        // Xvfb writes its display number once it accepts clients; wait at most 15 s.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return "Xvfb did not report a display";
        }
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return "";
    }

    void Stop() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = 0;
    }

    std::string display;

private:
    pid_t _pid = 0;
};
