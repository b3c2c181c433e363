#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

enum class AnalyticsStatus { Available = 0, Unavailable = 1 };

// The analytics client: events appended as JSON lines ({"time","session","event","params"}) to a
// file in the user's data folder. Callable from any thread; callbacks run inside Poll().
class AnalyticsClient {
public:
    static constexpr std::string_view kLogin = "login";
    static constexpr std::string_view kLevelStart = "level_start";
    static constexpr std::string_view kLevelEnd = "level_end";
    static constexpr std::string_view kShare = "share";
    static constexpr std::string_view kSessionStart = "session_start";

    // `clockMs`: milliseconds since 1970 UTC; empty means the system clock.
    explicit AnalyticsClient(std::filesystem::path file, std::function<std::int64_t()> clockMs = {});

    // Available when the file can be written; answered in the next Poll().
    void CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done);
    // Completes dependency checks and writes "session_start" once a session has lasted the
    // minimum duration.
    void Poll();

    void SetCollectionEnabled(bool enabled);
    bool CollectionEnabled() const;
    void SetMinimumSessionDuration(std::chrono::milliseconds duration);
    // A pause longer than this begins a new session.
    void SetSessionTimeout(std::chrono::milliseconds timeout);

    // Dropped while collection is off.
    void LogEvent(std::string_view name, const std::vector<std::pair<std::string, int>>& parameters = {});

    // Events written by this client, by name.
    std::size_t EventCount(std::string_view name) const;
    const std::filesystem::path& File() const { return _file; }

private:
    std::int64_t Now() const;
    void Touch(std::int64_t now);
    void Write(std::int64_t now, std::string_view name, const std::vector<std::pair<std::string, int>>& parameters);

    const std::filesystem::path _file;
    const std::function<std::int64_t()> _clockMs;
    mutable std::mutex _mutex;
    bool _collection = true;
    std::int64_t _minimumSessionMs = 10'000;
    std::int64_t _sessionTimeoutMs = 30 * 60 * 1000;
    int _session = 0;
    std::int64_t _sessionStartedMs = 0;
    std::int64_t _lastActivityMs = 0;
    bool _sessionStartWritten = false;
    std::map<std::string, std::size_t, std::less<>> _counts;
    std::vector<std::function<void(AnalyticsStatus)>> _checks;
};

// UserDataFolder()/"analytics.jsonl".
std::filesystem::path DefaultAnalyticsPath();

}  // namespace backend
