#pragma once
// One logger with levels. Rich-text colour tags in messages are kept as they are.
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

enum class LogType { Info, Warning, Error, Exception };

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message);
    static void Write(LogType type, std::string_view message);

    // Raised for every message: text, stack trace (empty here), type.
    static Event<const std::string&, const std::string&, LogType>& MessageReceived();

    // Standard error sink: on by default; tests may quiet it. Its threshold filters by level.
    static void SetStderrEnabled(bool enabled);
    static void SetStderrThreshold(LogType minimum);
    // File sink: appended to; an empty path closes it.
    static void SetFile(const std::string& path);

    static const char* TypeName(LogType type);
};

// "ab••••yz"-style masking of a secret for logs: never the whole value, never its length
// beyond a fixed shape.
std::string MaskSecret(std::string_view secret);

}  // namespace engine
