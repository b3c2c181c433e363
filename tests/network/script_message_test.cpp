/*
 * Checks how script messages are routed by code, turned into typed values and sent. A table picks
 * the parser registered for a message's code; the parser reads the JSON text into an Invite and
 * hands it to a callback, which adds it to received. In the other direction, Inject asks the
 * parser's producer for a value and passes it to a replaceable send hook as an event request.
 * Problems show up either as exceptions or as log lines gathered in errors, and the tests fix
 * which of the two applies.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "network/ScriptMessageParser.h"

namespace {

using GameSparks::NetworkFramework::Parser::AScriptMessageExecute;
using GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::ScriptMessageHooks;
using GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::ScriptMessageParserUtility;
using GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::SendOrReciveScriptMessage;

struct Invite {
    std::string team;
    int size = 0;
};
// The JSON library finds this function and from_json by argument-dependent lookup, so both must
// stay in the same namespace as Invite.
void to_json(nlohmann::json& j, const Invite& i) { j = nlohmann::json{{"team", i.team}, {"size", i.size}}; }
void from_json(const nlohmann::json& j, Invite& i) {
    // at throws on a missing key and get_to on a wrong type, which is how {"size":"many"} fails to
    // read: it has no team.
    j.at("team").get_to(i.team);
    j.at("size").get_to(i.size);
}

using InviteParser = SendOrReciveScriptMessage<Invite, Invite>;

// The sender is left empty for a message from the service; a player's id makes it a message from
// that player.
backend::ScriptMessage Pushed(const std::string& code, const std::string& data, const std::string& sender = "") {
    backend::ScriptMessage m;
    m.ExtCode = code;
    m.DataText = data;
    m.SenderId = sender;
    return m;
}

class ScriptMessages : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                // Warnings are collected along with errors, so the counts in the tests cover both.
                if (type == engine::LogType::Error || type == engine::LogType::Warning) errors.push_back(text);
            });
    }
    void TearDown() override {
        // The subscribed lambda holds a pointer to this fixture, so it must be gone before the
        // fixture is destroyed.
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }

    engine::Engine eng;
    std::vector<std::string> errors;
    std::vector<Invite> received;
    // The parser produces red/3 when sending and records into received when reading. Its callback
    // captures the fixture, so it must not be run after the test ends.
    std::shared_ptr<InviteParser> Parser(const std::string& code) {
        return std::make_shared<InviteParser>(
            code,
            [] {
                return std::optional<Invite>(Invite{"red", 3});
            },
            [this](const Invite& i) { received.push_back(i); });
    }
};

TEST_F(ScriptMessages, TheTableKeepsTheFirstParserOfACodeAndRefusesUnknownCodes) {
    ScriptMessageParserUtility table;
    auto first = Parser("TeamCreateRequest");
    table.AddParser(first);
    table.AddParser(Parser("TeamCreateRequest"));
    ASSERT_EQ(errors, std::vector<std::string>{"Parser.ExecuteCode : [TeamCreateRequest] already exists."});
    EXPECT_TRUE(table.Contains("TeamCreateRequest"));

    table.Parse(Pushed("TeamCreateRequest", R"({"team":"blue","size":2})"));
    // Both parsers would write to received, so a single entry shows that one of them ran.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].team, "blue");

    try {
        table.Parse(Pushed("Other", "{}"));
        ADD_FAILURE() << "an unknown code was parsed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unhandle Script Message, cannot parse this >_< ExtCode: Other");
    }

    // A new object that shares nothing but the code removes the first parser, so removal goes by
    // code and not by identity.
    struct ByCode : AScriptMessageExecute {
        ByCode() : AScriptMessageExecute("TeamCreateRequest") {}
        void Execute(const backend::ScriptMessage&) override {}
    } execute;
    table.DeleteParser(execute);
    EXPECT_FALSE(table.Contains("TeamCreateRequest"));
    // Removing a code that is already gone is logged, not thrown.
    table.DeleteParser("TeamCreateRequest");
    EXPECT_EQ(errors.back(), "ExecudeCode: [TeamCreateRequest] not exists.");
}

TEST_F(ScriptMessages, AParserReadsOnlyItsOwnCodeFromTheServiceAndDropsWhatDoesNotRead) {
    auto parser = Parser("TeamCreateResponse");
    parser->Parse(Pushed("SomethingElse", R"({"team":"x","size":1})"));
    parser->Parse(Pushed("TeamCreateResponse", R"({"team":"x","size":1})", "player-2"));
    // Cut off after the key, so this one fails as JSON; the next is valid JSON with the wrong
    // fields.
    parser->Parse(Pushed("TeamCreateResponse", R"({"team":)"));
    parser->Parse(Pushed("TeamCreateResponse", R"({"size":"many"})"));
    EXPECT_TRUE(received.empty()) << "another code, another player's message, broken JSON, wrong fields";
    // Four messages were dropped but three lines logged, so one of the drops is silent.
    EXPECT_EQ(errors.size(), 3u);

    // The message below was refused above, so its sender was the sole reason.
    parser->AcceptFromPlayers = true;
    parser->Parse(Pushed("TeamCreateResponse", R"({"team":"x","size":1})", "player-2"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].size, 1);
}

TEST_F(ScriptMessages, InjectSendsTheValueAsAnEventRequestAndRefusesNothingToSend) {
    // Provide wants a component to go with the handler, and an empty one is enough.
    struct Provider : engine::Component {};
    Provider* provider = engine::GameObject::Create("Hub")->AddComponent<Provider>();
    std::vector<nlohmann::json> sent;
    ScriptMessageHooks::Current().SendEventRequest.Provide(
        *provider, [&](const backend::EventRequest& request, ScriptMessageHooks::AnswerCallback) {
            nlohmann::json j = request.Attributes();
            // The event key is held apart from the attributes, so it is added here to let one JSON
            // value carry both.
            j["@key"] = request.EventKey();
            sent.push_back(j);
        });
    Parser("TeamCreateRequest")->Inject("player-9");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["@key"], "TeamCreateRequest");
    EXPECT_EQ(sent[0]["targetId"], "player-9");
    // The value travels as JSON text inside a string attribute. Parsing it first keeps the order
    // of keys from mattering.
    EXPECT_EQ(nlohmann::json::parse(sent[0]["data"].get<std::string>()),
              nlohmann::json::parse(R"({"team":"red","size":3})"));

    InviteParser empty(
        "TeamCreateRequest", [] { return std::optional<Invite>(); }, nullptr);
    try {
        empty.Inject("player-9");
        ADD_FAILURE() << "nothing was injected";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Inejected data cannot be null!");
    }
    // Still one request: the exception came before anything reached the hook.
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
