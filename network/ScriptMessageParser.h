#pragma once
// Script-message parsers: messages the backend service pushes to the client, keyed by their
// extension code. The backend hub keeps one table and hands each pushed message whose code is
// registered to its parser; a parser can also send its own kind of message to another player
// through the backend as an event request.
//
// Sender rule: a pushed message that another player caused (it names a sender) is parsed only
// by a parser that accepts players' messages; by default only the service's own are. Data that
// does not read as the parser's type is logged and dropped.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/service/BackendTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "foundation/Service.h"

namespace GameSparks::NetworkFramework::Parser {

// A parser that acts on a pushed message itself; only the second removal of the table
// accepts one.
class AScriptMessageExecute {
public:
    explicit AScriptMessageExecute(std::string executeCode) : ExecuteCode(std::move(executeCode)) {}
    virtual ~AScriptMessageExecute() = default;
    const std::string& GetExecuteCode() const { return ExecuteCode; }
    virtual void Execute(const backend::ScriptMessage& message) = 0;

    std::string ExecuteCode;
};

namespace ScriptMessageParserCore {

// How a parser reaches the backend; the backend hub provides it.
struct ScriptMessageHooks {
    using AnswerCallback = std::function<void(const backend::Answer&)>;
    Extentions::Patterns::Service<void(const backend::EventRequest&, AnswerCallback)> SendEventRequest{
        "SendEventRequest"};

    static ScriptMessageHooks& Current() { return engine::Engine::Current().SingletonSlot<ScriptMessageHooks>(); }
};

class AScriptMessage {
public:
    virtual ~AScriptMessage() = default;
    virtual void Inject(const std::string& targetId) = 0;
    virtual void Parse(const backend::ScriptMessage& message) = 0;
    virtual std::string GetExecuteCode() const = 0;
};

template <class TSend, class TGet>
class SendOrReciveScriptMessage : public AScriptMessage {
public:
    using SendFunction = std::function<std::optional<TSend>()>;
    using GetAction = std::function<void(const TGet&)>;

    SendOrReciveScriptMessage(std::string extCode, SendFunction send, GetAction get)
        : ExtCode(std::move(extCode)), _sendAction(std::move(send)), _getAction(std::move(get)) {}

    // Sends the send function's value to `targetId` as the event ExtCode with "targetId" and
    // "data" (the value as JSON text). Throws when there is nothing to send.
    void Inject(const std::string& targetId) override {
        std::optional<TSend> value = _sendAction ? _sendAction() : std::nullopt;
        if (!value) throw std::invalid_argument("Inejected data cannot be null!");
        backend::EventRequest request(ExtCode);
        request.SetString("targetId", targetId);
        request.SetString("data", nlohmann::json(*value).dump());
        auto& send = ScriptMessageHooks::Current().SendEventRequest;
        if (!send) {
            engine::Log::Error("Script message " + ExtCode + ": no backend to send it through");
            return;
        }
        send(request, [](const backend::Answer& answer) {
            if (answer.HasErrors()) engine::Log::Error(answer.Errors().JsonText());
        });
    }

    void Parse(const backend::ScriptMessage& message) override {
        if (message.ExtCode != ExtCode) return;
        if (!message.SenderId.empty() && !AcceptFromPlayers) {
            engine::Log::Warning("Script message " + ExtCode + " from player " + message.SenderId + " dropped");
            return;
        }
        std::optional<TGet> value;
        try {
            value = nlohmann::json::parse(message.DataText).template get<TGet>();
        } catch (const std::exception& e) {
            engine::Log::Error("Script message " + ExtCode + " dropped: " + e.what());
            return;
        }
        if (_getAction) _getAction(*value);
    }

    std::string GetExecuteCode() const override { return ExtCode; }

    std::string ExtCode;
    // Whether messages that another player caused are parsed too.
    bool AcceptFromPlayers = false;

private:
    SendFunction _sendAction;
    GetAction _getAction;
};

class ScriptMessageParserUtility {
public:
    bool Contains(const std::string& key) const { return _parsers.count(key) != 0; }
    // Throws for a code nobody registered (callers test Contains first).
    void Parse(const backend::ScriptMessage& message);
    // A code registered already keeps its first parser; the second is refused with an error.
    void AddParser(std::shared_ptr<AScriptMessage> scriptMessageParser);
    void DeleteParser(const std::string& executeCode);
    void DeleteParser(const AScriptMessageExecute& parser);

private:
    std::map<std::string, std::shared_ptr<AScriptMessage>> _parsers;
};

}  // namespace ScriptMessageParserCore

// The start-up hook of the script-message parsers; none is registered yet.
class ScriptMessageParsers {
public:
    static void PostAwake() {}
};

}  // namespace GameSparks::NetworkFramework::Parser
