#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service/DataObject.h"

namespace backend {

// An event request: an event key and its attributes (text, 32-bit integer, list of texts;
// booleans travel as 1 and 0). Setting a key again replaces its value.
class EventRequest {
public:
    explicit EventRequest(std::string eventKey);

    EventRequest& SetString(const std::string& key, std::string value);
    EventRequest& SetInt(const std::string& key, std::int32_t value);
    EventRequest& SetStringList(const std::string& key, std::vector<std::string> values);

    const std::string& EventKey() const { return _eventKey; }
    const nlohmann::json& Attributes() const { return _attributes; }

private:
    std::string _eventKey;
    nlohmann::json _attributes = nlohmann::json::object();
};

struct MatchmakingRequest {
    std::string MatchShortCode;
    int Skill = 0;
    std::string Action;  // empty to search, "cancel" to stop searching
};

// The service's answer to one request.
class Answer {
public:
    // An answer that never came (not connected, connection lost, timed out); it also carries
    // an error under "connection".
    static Answer NotReceived(const std::string& reason);
    static Answer FromJson(const nlohmann::json& message);

    bool Received() const { return _received; }
    bool HasErrors() const { return !_errors.Empty(); }
    // Keyed by error name, e.g. "UserIsBlockedException".
    const DataObject& Errors() const { return _errors; }
    const DataObject& ScriptData() const { return _scriptData; }
    // The whole answer as JSON text with passwords and tokens masked: safe to log.
    std::string JsonText() const;

protected:
    bool _received = false;
    DataObject _errors;
    DataObject _scriptData;
    nlohmann::json _json;
};

// Answer to a registration or an authentication.
class AuthAnswer : public Answer {
public:
    static AuthAnswer NotReceived(const std::string& reason);
    static AuthAnswer FromJson(const nlohmann::json& message);

    const std::string& UserId() const { return _userId; }
    const std::string& DisplayName() const { return _displayName; }
    // Registration: true for a new account; false or absent when the user name exists.
    std::optional<bool> NewPlayer() const { return _newPlayer; }
    // Never log this; JsonText() masks it.
    const std::string& SessionToken() const { return _sessionToken; }

private:
    std::string _userId;
    std::string _displayName;
    std::optional<bool> _newPlayer;
    std::string _sessionToken;
};

// ---- pushed messages; every JsonText has tokens masked ----

struct SessionTerminatedMessage {
    std::string Reason;
    std::string JsonText;
};

// Data from the service ("FriendTableUpdate", empty sender) or from another player, whose
// sender the service stamps: trust SenderId, not any sender written inside Data.
struct ScriptMessage {
    std::string ExtCode;
    nlohmann::json Data;   // the JSON value sent
    std::string DataText;  // the same as JSON text
    std::string SenderId;  // empty for the service's own messages
    std::string SenderDisplayName;
    std::string JsonText;
};

struct MatchParticipant {
    std::string Id;
    std::string DisplayName;
    std::optional<int> PeerId;  // from 1; absent in a malformed message
};

struct MatchFoundMessage {
    std::string MatchId;
    std::string MatchShortCode;
    std::string Host;
    std::optional<int> Port;
    std::string AccessToken;                     // this player's relay credential; goes to the relay client only
    std::vector<MatchParticipant> Participants;  // in peer order; the match owner is peer 1
    std::string JsonText;
};

struct MatchUpdatedMessage {
    std::string MatchId;
    std::string MatchShortCode;
    std::vector<MatchParticipant> Participants;  // those still in the match
    std::string JsonText;
};

struct MatchNotFoundMessage {
    std::string MatchShortCode;
    std::string JsonText;
};

// Readers of pushed JSON; nothing when the message is not of that kind or unusable.
std::optional<SessionTerminatedMessage> ReadSessionTerminated(const nlohmann::json& message);
std::optional<ScriptMessage> ReadScriptMessage(const nlohmann::json& message);
std::optional<MatchFoundMessage> ReadMatchFound(const nlohmann::json& message);
std::optional<MatchUpdatedMessage> ReadMatchUpdated(const nlohmann::json& message);
std::optional<MatchNotFoundMessage> ReadMatchNotFound(const nlohmann::json& message);

}  // namespace backend
