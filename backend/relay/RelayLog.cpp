/*
 * Sends log lines to one process-wide sink, or warnings and errors to stderr when none is set. One
 * mutex covers both setting the sink and writing, so lines from several threads never interleave.
 * Repeated lines pass a filter first.
 */
#include "backend/relay/RelayLog.h"

#include <cstdio>
#include <mutex>

#include "backend/enet/RepeatedLines.h"

namespace backend {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

RelayLogSink& Sink() {
    static RelayLogSink sink;
    return sink;
}

const char* LevelName(RelayLogLevel level) {
    switch (level) {
        case RelayLogLevel::Debug: return "debug";
        case RelayLogLevel::Info: return "info";
        case RelayLogLevel::Warning: return "warning";
        case RelayLogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace

void SetRelayLogSink(RelayLogSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

void RelayLog(RelayLogLevel level, std::string_view message) {
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        // Runs with the mutex held, so a sink must not log or set a sink itself: it would
        // deadlock.
        Sink()(level, message);
        return;
    }
    if (level == RelayLogLevel::Warning || level == RelayLogLevel::Error) {
        std::fprintf(stderr, "[relay %s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
    }
}

void RelayLogRepeated(RelayLogLevel level, std::string_view kind, std::string_view message) {
    // One filter serves all callers and is not told the level.
    static detail::RepeatedLines repeated(10, std::chrono::seconds(10));
    if (auto line = repeated.Admit(kind, message, detail::RepeatedLines::Clock::now())) {
        RelayLog(level, *line);
    }
}

std::string MaskSecret(std::string_view secret) {
    // "abcdefg" gives "***", hiding even its start; "abcdefgh" gives "ab***".
    if (secret.size() < 8) {
        return "***";
    }
    return std::string(secret.substr(0, 2)) + "***";
}

}  // namespace backend
