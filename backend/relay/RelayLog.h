#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace backend {

enum class RelayLogLevel { Debug, Info, Warning, Error };

// Where the relay's log lines go. The relay knows nothing of the engine, so the game forwards
// these into its own logger. Without a sink, warnings and errors go to stderr.
// The sink may be called from the relay server's thread; calls are serialized, and a sink must not
// log through the relay itself.
using RelayLogSink = std::function<void(RelayLogLevel, std::string_view)>;

// Replaces the process-wide sink; an empty function restores the stderr default.
void SetRelayLogSink(RelayLogSink sink);

void RelayLog(RelayLogLevel level, std::string_view message);
// For lines a client can make the relay repeat (one per refused connection or bad frame): the
// first few of each `kind` in ten seconds are written, the rest counted and the count told with
// the next one written.
void RelayLogRepeated(RelayLogLevel level, std::string_view kind, std::string_view message);

// A secret in a form fit for logs: at most its first two characters, never its length.
std::string MaskSecret(std::string_view secret);

}  // namespace backend
