/*
 * Every level goes through Write, which sends the message to standard error, then to the optional
 * file, then to the event's subscribers. They share one LogState. Nothing here locks, so calls
 * must not overlap across threads.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace engine {

namespace {
struct LogState {
    bool stderrEnabled = true;
    LogType threshold = LogType::Info;
    std::unique_ptr<std::ofstream> file;
    Event<const std::string&, const std::string&, LogType> received;
    int depth = 0;
};
LogState& State() {
    // Made on first use, so logging also works from static initialisers elsewhere.
    static LogState state;
    return state;
}
}  // namespace

const char* Log::TypeName(LogType type) {
    switch (type) {
        case LogType::Info: return "info";
        case LogType::Warning: return "warning";
        case LogType::Error: return "error";
        case LogType::Exception: return "exception";
    }
    return "info";
}

void Log::Write(LogType type, std::string_view message) {
    LogState& s = State();
    std::string text(message);
    // Relies on LogType being declared in rising severity. The threshold affects this sink alone:
    // at Warning, an Info message still reaches the file and the handlers.
    if (s.stderrEnabled && static_cast<int>(type) >= static_cast<int>(s.threshold))
        std::cerr << "[" << TypeName(type) << "] " << text << '\n';
    if (s.file && *s.file) {
        *s.file << "[" << TypeName(type) << "] " << text << '\n';
        s.file->flush();
    }
    // A handler that logs must not recurse without end.
    if (s.depth > 0) return;
    ++s.depth;
    try {
        s.received.Invoke(text, std::string(), type);
    } catch (...) {
        // If depth stayed raised, the event would be silent from then on.
        --s.depth;
        throw;
    }
    --s.depth;
}

void Log::Info(std::string_view m) { Write(LogType::Info, m); }
void Log::Warning(std::string_view m) { Write(LogType::Warning, m); }
void Log::Error(std::string_view m) { Write(LogType::Error, m); }
void Log::Exception(std::string_view m) { Write(LogType::Exception, m); }

Event<const std::string&, const std::string&, LogType>& Log::MessageReceived() { return State().received; }

void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }
void Log::SetStderrThreshold(LogType minimum) { State().threshold = minimum; }

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    s.file.reset();
    if (path.empty()) return;
    s.file = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*s.file) {
        // Dropped before the warning is written, so Write finds no file and uses the other
        // outputs.
        s.file.reset();
        Write(LogType::Warning, "log file could not be opened: " + path);
    }
}

std::string MaskSecret(std::string_view secret) {
    if (secret.empty()) return "";
    // Showing four of six or fewer characters would give most of them away. Seven are enough:
    // "abcdefg" becomes "ab****fg".
    if (secret.size() <= 6) return "****";
    return std::string(secret.substr(0, 2)) + "****" + std::string(secret.substr(secret.size() - 2));
}

}  // namespace engine
