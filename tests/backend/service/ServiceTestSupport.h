/*
 * Lets a test drive a GameService inside its own process, in place of a network client, a real
 * relay and the system clock. TestSettings builds the settings, with time read from a ManualClock
 * when one is given. A RawConnection then opens a connection on the service, sends it JSON
 * requests and stores what the service pushes back. The helpers hand out callbacks bound to their
 * own address, so the clock and the service must outlive whatever still uses them, which in
 * practice means declaring them first.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "backend/service/BackendClient.h"
#include "backend/service/GameService.h"
#include "backend/service/Log.h"

namespace backend::testing {

using nlohmann::json;

// A clock the test moves by hand.
struct ManualClock {
    // Milliseconds, as the settings' ClockMs takes them; adding 11'000 moves time on by eleven
    // seconds.
    std::int64_t Now = 1'700'000'000'000;
    std::function<std::int64_t()> Fn() {
        // Captures the address and not the value, so a later change to Now is seen by a service
        // already running. The clock must stay where it is for as long as the function can be
        // called.
        return [this] { return Now; };
    }
};

// Records every match it is asked to open; can be told to refuse.
class FakeRelay : public IMatchRelayRegistry {
public:
    std::optional<RelayEndpoint> OpenMatch(const RelayMatch& match) override {
        std::lock_guard lock(Mutex);
        // Recorded before Refuse is looked at, so a test can also see the matches that were turned
        // down.
        Opened.push_back(match);
        if (Refuse) {
            return std::nullopt;
        }
        return RelayEndpoint{"127.0.0.1", 27700};
    }
    void CloseMatch(const std::string& matchId) override {
        std::lock_guard lock(Mutex);
        Closed.push_back(matchId);
    }
    void RevokeParticipant(const std::string& matchId, int peerId) override {
        std::lock_guard lock(Mutex);
        Revoked.emplace_back(matchId, peerId);
    }
    // Opened and not closed.
    std::size_t OpenCount() {
        std::lock_guard lock(Mutex);
        return Opened.size() - Closed.size();
    }

    std::mutex Mutex;
    bool Refuse = false;
    std::vector<RelayMatch> Opened;
    std::vector<std::string> Closed;
    std::vector<std::pair<std::string, int>> Revoked;
};

// Captures backend log lines for the life of the object.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, which is why the destructor takes it down before
        // the lines and their mutex go.
        SetLogSink([this](LogLevel level, std::string_view text) {
            std::lock_guard lock(_mutex);
            _lines.emplace_back(std::string(ToString(level)) + ": " + std::string(text));
        });
    }
    ~LogCapture() { ResetLogSink(); }
    std::vector<std::string> Lines() {
        // Hands back a copy made under the lock, so Contains can search it while other lines are
        // still being logged.
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool Contains(const std::string& fragment) {
        for (const auto& line : Lines()) {
            if (line.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

// With a null clock the ClockMs that ServiceSettings starts with is kept. The default path is
// SQLite's in-memory database, so a test that needs its data to outlive the service must pass a
// file path.
inline ServiceSettings TestSettings(ManualClock* clock, const std::string& databasePath = ":memory:") {
    ServiceSettings settings;
    settings.DatabasePath = databasePath;
    settings.HashCost = PasswordHashCost::Minimum;
    settings.ApplicationVersions = {"0.9", "1.2"};
    settings.MatchRules = {MatchRule{"QuorvexClassic", 2, 4, 10.0}};
    if (clock != nullptr) {
        settings.ClockMs = clock->Fn();
    }
    return settings;
}

// One connection to the service, talked to in raw protocol JSON; pushes are kept.
class RawConnection {
public:
    explicit RawConnection(GameService& service) : _service(service) {
        // The callback writes to this object's Pushes, so the object must not change address while
        // connected. Tests that keep many of them in a vector hold them by pointer for this
        // reason.
        _id = _service.OpenConnection([this](const json& message) { Pushes.push_back(message); });
    }
    ~RawConnection() { Close(); }
    void Close() {
        // Zero marks a closed connection, so the destructor does nothing more after an explicit
        // Close.
        if (_id != 0) {
            _service.CloseConnection(_id);
            _id = 0;
        }
    }

    json Request(json request) {
        // Replaces any requestId the caller set; a test that needs one of its own has to call the
        // service directly.
        request["requestId"] = _nextId++;
        return _service.HandleRequest(_id, request);
    }
    json Register(const std::string& userName, const std::string& password, const std::string& displayName = "") {
        auto answer = Request({{"type", "register"},
                               {"displayName", displayName.empty() ? userName : displayName},
                               {"userName", userName},
                               {"password", password}});
        // A refused request carries no userId and leaves the Id of an earlier success in place.
        if (answer.contains("userId")) {
            Id = answer["userId"];
        }
        return answer;
    }
    json Authenticate(const std::string& userName, const std::string& password) {
        auto answer = Request({{"type", "authenticate"}, {"userName", userName}, {"password", password}});
        if (answer.contains("userId")) {
            Id = answer["userId"];
        }
        return answer;
    }
    json Event(const std::string& eventKey, json attributes = json::object()) {
        return Request({{"type", "event"}, {"eventKey", eventKey}, {"attributes", std::move(attributes)}});
    }
    json Matchmaking(const std::string& shortCode, bool cancel = false) {
        json request = {{"type", "matchmaking"}, {"matchShortCode", shortCode}, {"skill", 0}};
        if (cancel) {
            request["action"] = "cancel";
        }
        return Request(request);
    }
    ConnectionId Connection() const { return _id; }
    std::vector<json> PushesOfType(const std::string& type) const {
        std::vector<json> found;
        for (const auto& push : Pushes) {
            if (push.value("type", "") == type) {
                found.push_back(push);
            }
        }
        return found;
    }

    std::string Id;
    std::vector<json> Pushes;

private:
    GameService& _service;
    ConnectionId _id = 0;
    std::int64_t _nextId = 1;
};

// An absent errors member and an empty one both count as success. The presence check comes first
// because indexing a const object with a missing key is undefined.
inline bool HasErrors(const json& answer) { return answer.contains("errors") && !answer["errors"].empty(); }

// A temporary folder removed at the end of the test.
class TempFolder {
public:
    TempFolder() {
        auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            auto candidate = base / ("quorvex-test-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
            // False means that the folder already exists, so the next number is tried: a second
            // TempFolder in the same process finds 0 taken and gets 1. Other failures throw, which
            // ends the loop.
            if (std::filesystem::create_directory(candidate)) {
                _path = candidate;
                break;
            }
        }
    }
    ~TempFolder() {
        std::error_code error;
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::filesystem::remove_all(_path, error);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace backend::testing
