/*
 * Appends events as JSON lines to a file and groups them into sessions by the pauses between them.
 * LogEvent first updates the session and then writes the line, while Poll writes the delayed
 * session start and answers queued dependency checks. One mutex guards the settings, session
 * state, counters and queue; Now, Touch and Write take no lock themselves and rely on the caller
 * holding it. Poll has to be called regularly, or neither answers nor session starts appear.
 */
#include "backend/platform/AnalyticsClient.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "backend/service/Log.h"
#include "backend/service/Paths.h"

namespace backend {

std::filesystem::path DefaultAnalyticsPath() { return UserDataFolder() / "analytics.jsonl"; }

AnalyticsClient::AnalyticsClient(std::filesystem::path file, std::function<std::int64_t()> clockMs)
    : _file(std::move(file)), _clockMs(std::move(clockMs)) {}

std::int64_t AnalyticsClient::Now() const {
    if (_clockMs) {
        return _clockMs();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AnalyticsClient::CheckAndFixDependencies(std::function<void(AnalyticsStatus)> done) {
    std::lock_guard lock(_mutex);
    _checks.push_back(std::move(done));
}

void AnalyticsClient::Poll() {
    std::vector<std::function<void(AnalyticsStatus)>> checks;
    AnalyticsStatus status = AnalyticsStatus::Available;
    {
        std::lock_guard lock(_mutex);
        checks = std::move(_checks);
        // A moved-from vector has no promised content, so it is emptied explicitly.
        _checks.clear();
        if (!checks.empty()) {
            std::error_code error;
            std::filesystem::create_directories(_file.parent_path(), error);
            // Append mode creates a missing file but keeps existing lines, so the probe costs no
            // data.
            std::ofstream probe(_file, std::ios::app);
            status = probe ? AnalyticsStatus::Available : AnalyticsStatus::Unavailable;
        }
        const auto now = Now();
        // Polling does not count as activity. With the defaults, events at 0 and 5000 ms let a
        // poll at 10000 ms write the start, as long as the last event is at most 30 minutes old.
        if (_collection && _session > 0 && !_sessionStartWritten && now - _lastActivityMs <= _sessionTimeoutMs &&
            now - _sessionStartedMs >= _minimumSessionMs) {
            // Set before writing, so a failed write is not tried again for this session.
            _sessionStartWritten = true;
            Write(now, kSessionStart, {});
        }
    }
    // Runs after the lock is released: a callback may call this client again, which would
    // otherwise deadlock on the mutex.
    for (auto& done : checks) {
        if (done) {
            done(status);
        }
    }
}

void AnalyticsClient::SetCollectionEnabled(bool enabled) {
    std::lock_guard lock(_mutex);
    _collection = enabled;
}

bool AnalyticsClient::CollectionEnabled() const {
    std::lock_guard lock(_mutex);
    return _collection;
}

void AnalyticsClient::SetMinimumSessionDuration(std::chrono::milliseconds duration) {
    std::lock_guard lock(_mutex);
    _minimumSessionMs = duration.count();
}

void AnalyticsClient::SetSessionTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(_mutex);
    _sessionTimeoutMs = timeout.count();
}

void AnalyticsClient::Touch(std::int64_t now) {
    // Session 0 means none yet. A pause of exactly the timeout continues the session; one
    // millisecond more begins the next.
    if (_session == 0 || now - _lastActivityMs > _sessionTimeoutMs) {
        ++_session;
        _sessionStartedMs = now;
        _sessionStartWritten = false;
    }
    _lastActivityMs = now;
}

void AnalyticsClient::LogEvent(std::string_view name, const std::vector<std::pair<std::string, int>>& parameters) {
    std::lock_guard lock(_mutex);
    if (!_collection) {
        return;
    }
    const auto now = Now();
    Touch(now);
    Write(now, name, parameters);
}

void AnalyticsClient::Write(std::int64_t now, std::string_view name,
                            const std::vector<std::pair<std::string, int>>& parameters) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : parameters) {
        params[key] = value;
    }
    const nlohmann::json line = {{"time", now}, {"session", _session}, {"event", name}, {"params", params}};
    std::error_code error;
    std::filesystem::create_directories(_file.parent_path(), error);
    std::ofstream out(_file, std::ios::app);
    // Invalid UTF-8 is replaced, as dump would otherwise throw on it.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        Log(LogLevel::Warning, "analytics: cannot write " + _file.string());
        return;
    }
    // Reached only past the stream check, so reported write failures are not counted. Lookup by
    // string_view builds a string only for a new name.
    auto count = _counts.find(name);
    if (count == _counts.end()) {
        _counts.emplace(std::string(name), 1);
    } else {
        ++count->second;
    }
}

std::size_t AnalyticsClient::EventCount(std::string_view name) const {
    std::lock_guard lock(_mutex);
    auto count = _counts.find(name);
    return count == _counts.end() ? 0 : count->second;
}

}  // namespace backend
