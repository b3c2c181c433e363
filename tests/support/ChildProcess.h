#pragma once
// A program started by a test or bench: its output to a file, killed with the object and with
// the process that started it (a crashed test leaves no child behind), waited for with a limit.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // Starts `args` (the program's path first) with stdout and stderr into `outputPath`.
    ChildProcess(std::vector<std::string> args, std::string outputPath) : _output(std::move(outputPath)) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        _pid = fork();
        if (_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            const int fd = open(_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
                close(fd);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ChildProcess() {
        if (Running()) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return _pid; }
    bool Started() const { return _pid > 0; }
    bool Running() const { return _pid > 0 && !_code.has_value(); }

    // The exit code once it exited (128 + the signal when killed), or nothing while it runs.
    std::optional<int> Poll() {
        if (Running()) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid)
                _code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return _code;
    }
    // Waits up to `limit`; nothing when it still runs then.
    std::optional<int> Wait(std::chrono::duration<double> limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!Poll() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return _code;
    }
    void Signal(int signal) {
        if (Running()) kill(_pid, signal);
    }

    std::string Output() const {
        std::ifstream file(_output);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // CPU seconds used so far (user and system), read while it runs.
    double CpuSeconds() const {
        std::ifstream file("/proc/" + std::to_string(_pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The fields after the command's name (in parentheses, which may hold spaces).
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) return 0.0;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Peak resident memory so far in kB (VmHWM), read while it runs.
    long long PeakKb() const {
        std::ifstream file("/proc/" + std::to_string(_pid) + "/status");
        std::string line;
        while (std::getline(file, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
        return 0;
    }

private:
    std::string _output;
    pid_t _pid = -1;
    std::optional<int> _code;
};

// The value of the first "key: value" line of `output`, or nothing.
inline std::optional<std::string> OutputValue(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    std::string line;
    const std::string head = key + ": ";
    while (std::getline(lines, line))
        if (line.rfind(head, 0) == 0) return line.substr(head.size());
    return std::nullopt;
}

}  // namespace testsupport
