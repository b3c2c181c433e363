/*
 * Holds process-wide settings in file-local variables and answers questions about the user's
 * environment: data folder, language and opening links. The setters only store a value, and Quit
 * only raises a flag, so whoever runs the loop has to poll quitRequested. Nothing here locks.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {
std::string g_dataPath;
bool g_headless = false;
bool g_quit = false;
int g_targetFrameRate = -1;
ThreadPriority g_backgroundLoadingPriority = ThreadPriority::BelowNormal;

// An unset variable and an empty one both come back as an empty string, so the fallbacks treat
// them alike.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
}  // namespace

std::string Application::persistentDataPath() {
    // The environment is consulted only while no path is stored; the result is then kept, and
    // later changes to the variables have no effect. Setting an empty path makes the next call
    // resolve it again.
    if (g_dataPath.empty()) {
        std::string dir = Env("QUORVEX_DATA_DIR");
        if (dir.empty()) {
            std::string xdg = Env("XDG_DATA_HOME");
            if (!xdg.empty())
                dir = xdg + "/quorvex";
            else if (!Env("HOME").empty())
                dir = Env("HOME") + "/.local/share/quorvex";
            else
                dir = (std::filesystem::temp_directory_path() / "quorvex").string();
        }
        g_dataPath = dir;
    }
    // Runs on each call, so a folder deleted meanwhile is made again. With the error code a
    // failure does not throw, and the path is returned regardless.
    std::error_code ec;
    std::filesystem::create_directories(g_dataPath, ec);
    return g_dataPath;
}

void Application::SetPersistentDataPath(const std::string& path) { g_dataPath = path; }

SystemLanguage Application::systemLanguage() {
    std::string lang = Env("LC_ALL");
    if (lang.empty()) lang = Env("LANG");
    // rfind with position 0 is a prefix test, so "ru_RU.UTF-8" matches, while "de_DE.UTF-8" falls
    // through to Other.
    if (lang.rfind("ru", 0) == 0) return SystemLanguage::Russian;
    if (lang.rfind("uk", 0) == 0) return SystemLanguage::Ukrainian;
    if (lang.empty() || lang.rfind("en", 0) == 0 || lang == "C" || lang.rfind("C.", 0) == 0 || lang == "POSIX")
        return SystemLanguage::English;
    return SystemLanguage::Other;
}

std::string Application::version() { return "1.0.0"; }

bool Application::isHeadless() { return g_headless; }
void Application::SetHeadless(bool headless) { g_headless = headless; }

void Application::OpenURL(const std::string& url) {
    // Only web links are handed on; anything else could make the opener run a local file.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("refused to open a link that is not http(s): " + url);
        return;
    }
    if (g_headless) {
        Log::Info("open link: " + url);
        return;
    }
    pid_t pid = 0;
    char arg0[] = "xdg-open";
    std::string arg1 = url;
    // argv needs writable strings and a closing null, hence the local copies.
    char* argv[] = {arg0, arg1.data(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("could not open link: " + url);
        return;
    }
    int status = 0;
    waitpid(pid, &status, WNOHANG);
}

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }

int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
ThreadPriority Application::backgroundLoadingPriority() { return g_backgroundLoadingPriority; }
void Application::SetBackgroundLoadingPriority(ThreadPriority priority) { g_backgroundLoadingPriority = priority; }

}  // namespace engine
