/*
 * Keeps one parser per extension code and routes a message to the parser stored under its code.
 * Adding ignores an empty pointer and refuses a duplicate code, parsing throws for an unknown
 * code, and both ways of deleting end in the same removal by code.
 */
#include "network/ScriptMessageParser.h"

namespace GameSparks::NetworkFramework::Parser::ScriptMessageParserCore {

void ScriptMessageParserUtility::Parse(const backend::ScriptMessage& message) {
    auto it = _parsers.find(message.ExtCode);
    if (it == _parsers.end())
        throw std::runtime_error("Unhandle Script Message, cannot parse this >_< ExtCode: " + message.ExtCode);
    it->second->Parse(message);
}

void ScriptMessageParserUtility::AddParser(std::shared_ptr<AScriptMessage> scriptMessageParser) {
    if (!scriptMessageParser) return;
    const std::string code = scriptMessageParser->GetExecuteCode();
    if (Contains(code)) {
        engine::Log::Error("Parser.ExecuteCode : [" + code + "] already exists.");
        return;
    }
    // The code was copied out earlier, so it is still usable as the key once the pointer is moved
    // away.
    _parsers[code] = std::move(scriptMessageParser);
}

void ScriptMessageParserUtility::DeleteParser(const std::string& executeCode) {
    if (!_parsers.erase(executeCode)) engine::Log::Error("ExecudeCode: [" + executeCode + "] not exists.");
}

void ScriptMessageParserUtility::DeleteParser(const AScriptMessageExecute& parser) { DeleteParser(parser.ExecuteCode); }

}  // namespace GameSparks::NetworkFramework::Parser::ScriptMessageParserCore
