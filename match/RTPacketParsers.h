#pragma once
// The match's custom relay operations, 150 to 153: the all-players-loaded handshake, the
// level's loot points, the time of day and the death drop. They are created at the first start
// (and again by a match that finds them cleared) and handed to every replication manager,
// including ones created after a return to the login scene. Only the relay server (peer 0) may send them to a client.
#include <memory>

#include "network/RTPacketParser.h"

class RTPacketParsers {
public:
    using SendOrReciveRTPacket = GameSparks::NetworkFramework::Parser::RTParserCore::SendOrReciveRTPacket;

    static constexpr int ImReadyOpCode = 150;
    static constexpr int LootSpawnPointOpCode = 151;
    static constexpr int TimeOfDayOpCode = 152;
    static constexpr int SpawnLootOnDeadOpCode = 153;

    // The start-up hook, run again by each match scene: creates the four operations in the order
    // 150, 151, 152, 153 unless they stand already.
    static void PostAwake();

    // The two operations this client sends (null before PostAwake).
    static std::shared_ptr<SendOrReciveRTPacket> ImReady;
    static std::shared_ptr<SendOrReciveRTPacket> SpawnLootOnDead;
};
