#pragma once
// Team invitations: the lists of invitations sent and received, each gone ten seconds after it
// was made (on the backend hub's server clock). They travel as player-to-player data; the
// sender of a received one is the player the backend stamped on it, never one named inside.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service/BackendTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "online/AccountRecords.h"

class GameSparksManager;

struct TeamCreateRequest {
    static constexpr const char* ExtCode = "TeamCreateRequest";
    static constexpr int LifetimeSeconds = 10;

    AccountInfo Sender;
    AccountInfo Target;
    std::chrono::system_clock::time_point PacketDeadTime;
    // Which invitation of its list this is, for its own expiry; not sent.
    std::uint64_t Serial = 0;

    TeamCreateRequest() = default;
    // Dead LifetimeSeconds after the hub's server clock.
    TeamCreateRequest(AccountInfo sender, AccountInfo target, const GameSparksManager& hub);

    // Whole seconds from the hub's server clock to the dead time (negative once past).
    int PacketTimeLeftSeconds(const GameSparksManager& hub) const;

    // Requests are the same when their senders are.
    bool operator==(const TeamCreateRequest& other) const { return Sender.GameSparksId == other.Sender.GameSparksId; }
};

struct TeamCreateResponse {
    static constexpr const char* ExtCode = "TeamCreateResponse";

    AccountInfo Sender;
    AccountInfo Target;
};

void to_json(nlohmann::json& j, const TeamCreateRequest& v);
void from_json(const nlohmann::json& j, TeamCreateRequest& v);
void to_json(nlohmann::json& j, const TeamCreateResponse& v);
void from_json(const nlohmann::json& j, TeamCreateResponse& v);

// ISO 8601 in UTC with milliseconds ("2026-12-27T21:04:05.250Z"); reading also takes an offset
// ("+02:00") or none (read as UTC).
std::string FormatIsoTime(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point ParseIsoTime(const std::string& text);

class TeamCreateLogic {
public:
    static constexpr int MaxTeamSize = 2;

    explicit TeamCreateLogic(GameSparksManager& hub) : _hub(&hub) {}

    std::vector<TeamCreateRequest> OutRequests;
    std::vector<TeamCreateRequest> InRequests;

    // Invites `target`: the signed-in player's account as the sender.
    void CreateRequest(const AccountInfo& target);
    // A received invitation; one with less than two whole seconds left is dropped.
    void OnGetRequest(const TeamCreateRequest& request);
    // Accepts a received invitation: the answer goes back to its sender. Taken by value: the
    // caller may hand in an entry of InRequests, which this removes.
    void AcceptRequest(TeamCreateRequest request);

    // Player-to-player data pushed by the backend: "TeamCreateRequest" and "TeamCreateResponse".
    // The sender the backend stamped replaces the one inside; data from nobody is dropped.
    void OnRequestMessage(const backend::ScriptMessage& message);
    void OnResponseMessage(const backend::ScriptMessage& message);

private:
    engine::Task DelayRemove(TeamCreateRequest request, bool outgoing);

    GameSparksManager* _hub;
    std::uint64_t _lastSerial = 0;
};
