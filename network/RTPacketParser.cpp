/*
 * Keeps a table from operation code to a shared operation object and runs that object's receive
 * actions when a packet with its code comes in. Create builds an operation and, if it can receive,
 * enters it in the current manager's table through AddParser. Sending does not use the table:
 * Inject hands the record straight to the operation's own send actions.
 */
#include "network/RTPacketParser.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "network/NetworkManager.h"

namespace GameSparks::NetworkFramework::Parser::RTParserCore {

using Managers::NetworkManager;

SendOrReciveRTPacket::SendOrReciveRTPacket(int opCode, SendAction send, ReceiveAction receive) : OpCode(opCode) {
    if (send) _send.push_back(std::move(send));
    if (receive) OnRecive.push_back(std::move(receive));
}

std::shared_ptr<SendOrReciveRTPacket> SendOrReciveRTPacket::Create(int opCode, SendAction send, ReceiveAction receive) {
    // Noted before receive is moved from on the next line; testing it afterwards would not be
    // reliable.
    const bool registers = static_cast<bool>(receive);
    auto op = std::make_shared<SendOrReciveRTPacket>(opCode, std::move(send), std::move(receive));
    if (registers)
        if (NetworkManager* mgr = NetworkManager::Instance()) mgr->RtParser().AddParser(op);
    return op;
}

void SendOrReciveRTPacket::Inject(const backend::RelayRecord& record) const {
    if (_send.empty()) {
        engine::Log::Error("Not Implemented Send Method!");
        return;
    }
    for (const auto& send : _send) send(record);
}

void RTPacketParserUtility::ExecuteParser(const backend::RelayPacket& packet) const {
    auto it = _parsers.find(packet.OpCode());
    // A code without an entry is ignored silently here, whereas RemoveParser and SubscribeOnParser
    // throw for one.
    if (it == _parsers.end()) return;
    for (const auto& receive : it->second->OnRecive) receive(packet);
}

void RTPacketParserUtility::AddParser(std::shared_ptr<SendOrReciveRTPacket> parserData) {
    const int code = parserData->OpCode;
    // Both checks come before the insertion, so a refused operation leaves the table as it was.
    // Without an owner there is no reserved list to consult.
    if (_owner) {
        const auto& reserved = _owner->IntsReserverdBySystem();
        if (std::find(reserved.begin(), reserved.end(), code) != reserved.end())
            throw std::runtime_error("Ooops, this opCode: " + std::to_string(code) +
                                     " reserverd by system, please yse another :)");
    }
    if (_parsers.count(code))
        throw std::runtime_error("Parser for this opCode: " + std::to_string(code) +
                                 " already exists. Try use Subscribe Method instead.");
    _parsers[code] = std::move(parserData);
    if (_owner)
        for (const auto& [registered, _] : _parsers) _owner->IgnoreIntsMutable().push_back(registered);
}

void RTPacketParserUtility::RemoveParser(int opCode) {
    if (!_parsers.erase(opCode))
        throw std::runtime_error("Parser with opCode: " + std::to_string(opCode) + " not exist");
}

void RTPacketParserUtility::SubscribeOnParser(int opCode, SendOrReciveRTPacket::ReceiveAction action) {
    auto it = _parsers.find(opCode);
    if (it == _parsers.end()) throw std::runtime_error("Parser with opCode: " + std::to_string(opCode) + " not exist");
    // The new action runs after those already present, because ExecuteParser walks the list from
    // the front.
    it->second->OnRecive.push_back(std::move(action));
}

std::vector<int> RTPacketParserUtility::IgnoreInts() const {
    std::vector<int> out;
    for (const auto& [code, _] : _parsers) out.push_back(code);
    return out;
}

const SendOrReciveRTPacket* RTPacketParserUtility::Find(int opCode) const {
    auto it = _parsers.find(opCode);
    return it == _parsers.end() ? nullptr : it->second.get();
}

}  // namespace GameSparks::NetworkFramework::Parser::RTParserCore
