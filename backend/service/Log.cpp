/*
 * Passes each log line to one process-wide sink while holding one mutex, so lines from several
 * threads are written one after another and a sink is not replaced while it runs. A sink must not
 * log or set a sink itself, because the mutex is not recursive.
 */
#include "backend/service/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "backend/enet/RepeatedLines.h"

namespace backend {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

void DefaultSink(LogLevel level, std::string_view text) {
    if (level == LogLevel::Debug) {
        return;
    }
    // A string_view need not end in a null byte, so each length goes in as the precision.
    std::fprintf(stderr, "[backend %.*s] %.*s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                 static_cast<int>(text.size()), text.data());
}

LogSink& Sink() {
    static LogSink sink = DefaultSink;
    return sink;
}

}  // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    // An empty function selects the default sink, which is how ResetLogSink works and why Log can
    // call Sink() unchecked.
    Sink() = sink ? std::move(sink) : LogSink(DefaultSink);
}

void ResetLogSink() { SetLogSink({}); }

void Log(LogLevel level, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    Sink()(level, text);
}

void LogRepeated(LogLevel level, std::string_view kind, std::string_view text) {
    static detail::RepeatedLines repeated(10, std::chrono::seconds(10));
    if (auto line = repeated.Admit(kind, text, detail::RepeatedLines::Clock::now())) {
        Log(level, *line);
    }
}

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace backend
