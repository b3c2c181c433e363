/*
 * Builds the attributes of event requests and turns incoming JSON into typed answers and messages.
 * Reading is lenient: a missing or wrongly typed text becomes empty, and a missing number or flag
 * stays absent. A pushed message is refused only when its type does not match or, for script
 * messages, when the code is missing. Values are copied out, so the results do not depend on the
 * JSON they came from, and their JsonText goes through the credential masking.
 */
#include "backend/service/BackendTypes.h"

#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

// A missing or non-text type reads as an empty optional, which equals no text, so the message is
// refused.
bool IsOfType(const nlohmann::json& message, const char* type) {
    return message.is_object() && DataObject(message).GetString(p::kType) == type;
}

// One entry that is not an object makes GetObjectList give nothing, so the result is then empty
// rather than partial. An entry with missing fields is kept.
std::vector<MatchParticipant> ReadParticipants(const DataObject& message) {
    std::vector<MatchParticipant> participants;
    for (const auto& entry : message.GetObjectList(p::kParticipants).value_or(std::vector<DataObject>{})) {
        participants.push_back(MatchParticipant{entry.GetString(p::kId).value_or(""),
                                                entry.GetString(p::kDisplayName).value_or(""),
                                                entry.GetInt(p::kPeerId)});
    }
    return participants;
}

}  // namespace

EventRequest::EventRequest(std::string eventKey) : _eventKey(std::move(eventKey)) {}

// Returns the request itself so that setters can be chained.
EventRequest& EventRequest::SetString(const std::string& key, std::string value) {
    _attributes[key] = std::move(value);
    return *this;
}

EventRequest& EventRequest::SetInt(const std::string& key, std::int32_t value) {
    _attributes[key] = value;
    return *this;
}

// The list becomes a JSON array; an empty list travels as an empty array, not as null.
EventRequest& EventRequest::SetStringList(const std::string& key, std::vector<std::string> values) {
    _attributes[key] = std::move(values);
    return *this;
}

// HasErrors() is true here as well, so a caller checking only for errors still notices. The reason
// is stored twice: for Errors() and for JsonText().
Answer Answer::NotReceived(const std::string& reason) {
    Answer answer;
    answer._received = false;
    answer._errors = DataObject(nlohmann::json{{"connection", reason}});
    answer._json = {{p::kErrors, {{"connection", reason}}}};
    return answer;
}

// Received() is true even when the service reported errors. Absent errors or script data become
// empty objects, so HasErrors() is then false.
Answer Answer::FromJson(const nlohmann::json& message) {
    Answer answer;
    const DataObject fields(message);
    answer._received = true;
    answer._errors = fields.GetObject(p::kErrors).value_or(DataObject());
    answer._scriptData = fields.GetObject(p::kScriptData).value_or(DataObject());
    // Kept unmasked; masking happens on each JsonText() call.
    answer._json = message;
    return answer;
}

std::string Answer::JsonText() const { return MaskedJsonText(_json); }

AuthAnswer AuthAnswer::NotReceived(const std::string& reason) {
    AuthAnswer answer;
    // Assigns only the base part; the account fields keep their defaults, with an empty user id
    // and NewPlayer() absent.
    static_cast<Answer&>(answer) = Answer::NotReceived(reason);
    return answer;
}

AuthAnswer AuthAnswer::FromJson(const nlohmann::json& message) {
    AuthAnswer answer;
    static_cast<Answer&>(answer) = Answer::FromJson(message);
    const DataObject fields(message);
    answer._userId = fields.GetString(p::kUserId).value_or("");
    answer._displayName = fields.GetString(p::kDisplayName).value_or("");
    // Left optional so that callers can tell false from absent.
    answer._newPlayer = fields.GetBool(p::kNewPlayer);
    answer._sessionToken = fields.GetString(p::kSessionToken).value_or("");
    return answer;
}

std::optional<SessionTerminatedMessage> ReadSessionTerminated(const nlohmann::json& message) {
    if (!IsOfType(message, p::kSessionTerminated)) {
        return std::nullopt;
    }
    return SessionTerminatedMessage{DataObject(message).GetString(p::kReason).value_or(""), MaskedJsonText(message)};
}

std::optional<ScriptMessage> ReadScriptMessage(const nlohmann::json& message) {
    if (!IsOfType(message, p::kScriptMessage)) {
        return std::nullopt;
    }
    const DataObject fields(message);
    auto extCode = fields.GetString(p::kExtCode);
    if (!extCode) {
        return std::nullopt;
    }
    ScriptMessage script;
    script.ExtCode = *extCode;
    // Looked up directly because the data may be any JSON value, while the DataObject getters each
    // accept one kind. Absent data becomes null, with "null" as its text.
    auto data = message.find(p::kData);
    script.Data = data == message.end() ? nlohmann::json() : *data;
    // Compact, on one line. Invalid UTF-8 is replaced instead of making dump throw. Unlike
    // JsonText, this text is not masked.
    script.DataText = script.Data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    script.SenderId = fields.GetString(p::kSenderId).value_or("");
    script.SenderDisplayName = fields.GetString(p::kSenderDisplayName).value_or("");
    script.JsonText = MaskedJsonText(message);
    return script;
}

// Missing fields do not refuse the message: the texts come out empty, and a port sent as text is
// absent. Callers must check what they need.
std::optional<MatchFoundMessage> ReadMatchFound(const nlohmann::json& message) {
    if (!IsOfType(message, p::kMatchFound)) {
        return std::nullopt;
    }
    const DataObject fields(message);
    MatchFoundMessage found;
    found.MatchId = fields.GetString(p::kMatchId).value_or("");
    found.MatchShortCode = fields.GetString(p::kMatchShortCode).value_or("");
    found.Host = fields.GetString(p::kHost).value_or("");
    found.Port = fields.GetInt(p::kPort);
    found.AccessToken = fields.GetString(p::kAccessToken).value_or("");
    found.Participants = ReadParticipants(fields);
    found.JsonText = MaskedJsonText(message);
    return found;
}

std::optional<MatchUpdatedMessage> ReadMatchUpdated(const nlohmann::json& message) {
    if (!IsOfType(message, p::kMatchUpdated)) {
        return std::nullopt;
    }
    const DataObject fields(message);
    // Filled by position, so the order must follow the struct's fields; two swapped texts would
    // still compile.
    return MatchUpdatedMessage{fields.GetString(p::kMatchId).value_or(""),
                               fields.GetString(p::kMatchShortCode).value_or(""), ReadParticipants(fields),
                               MaskedJsonText(message)};
}

std::optional<MatchNotFoundMessage> ReadMatchNotFound(const nlohmann::json& message) {
    if (!IsOfType(message, p::kMatchNotFound)) {
        return std::nullopt;
    }
    return MatchNotFoundMessage{DataObject(message).GetString(p::kMatchShortCode).value_or(""),
                                MaskedJsonText(message)};
}

}  // namespace backend
