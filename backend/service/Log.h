#pragma once

#include <functional>
#include <string_view>

namespace backend {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel level, std::string_view text)>;

// Where backend log lines go. The default sink writes Info and above to standard error;
// the game installs its own so backend lines join the engine's log. Thread-safe.
void SetLogSink(LogSink sink);
void ResetLogSink();

void Log(LogLevel level, std::string_view text);
// For lines a client can make the service repeat: the first few of each `kind` in ten seconds are
// written, the rest counted and the count told with the next one written.
void LogRepeated(LogLevel level, std::string_view kind, std::string_view text);

std::string_view ToString(LogLevel level);

}  // namespace backend
