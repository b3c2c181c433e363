#pragma once
// Custom relay operations: messages with a fixed operation code that are not addressed to a
// networked component. The replication manager hands every message with a registered code to
// its receive actions before any other dispatch.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "backend/relay/RelayPacket.h"
#include "backend/relay/RelayRecord.h"

namespace GameSparks::NetworkFramework::Managers {
class NetworkManager;
}

namespace GameSparks::NetworkFramework::Parser::RTParserCore {

class SendOrReciveRTPacket {
public:
    using SendAction = std::function<void(const backend::RelayRecord&)>;
    using ReceiveAction = std::function<void(const backend::RelayPacket&)>;

    SendOrReciveRTPacket(int opCode, SendAction send, ReceiveAction receive);
    // The usual way to make one: with a receive action and a manager present, it is registered
    // with that manager's table (its exceptions propagate to the caller).
    static std::shared_ptr<SendOrReciveRTPacket> Create(int opCode, SendAction send, ReceiveAction receive);

    // Runs the send actions with the record; without one logs "Not Implemented Send Method!".
    void Inject(const backend::RelayRecord& record) const;
    void AddSendAction(SendAction action) { _send.push_back(std::move(action)); }

    int OpCode;
    std::vector<ReceiveAction> OnRecive;
    // The relay server answers these operations; a copy from any other peer is refused.
    bool OnlyFromServer = true;

private:
    std::vector<SendAction> _send;
};

class RTPacketParserUtility {
public:
    explicit RTPacketParserUtility(Managers::NetworkManager* owner) : _owner(owner) {}

    bool Contains(int opCode) const { return _parsers.count(opCode) != 0; }
    // Runs the receive actions of the packet's operation code.
    void ExecuteParser(const backend::RelayPacket& packet) const;
    void AddParser(std::shared_ptr<SendOrReciveRTPacket> parserData);
    void RemoveParser(int opCode);
    void SubscribeOnParser(int opCode, SendOrReciveRTPacket::ReceiveAction action);
    std::vector<int> IgnoreInts() const;
    const SendOrReciveRTPacket* Find(int opCode) const;

private:
    Managers::NetworkManager* _owner;
    std::map<int, std::shared_ptr<SendOrReciveRTPacket>> _parsers;
};

}  // namespace GameSparks::NetworkFramework::Parser::RTParserCore
