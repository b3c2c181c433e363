/*
 * Builds the match's four relay operations and holds the handlers that run when one arrives.
 * PostAwake pairs each operation code with a send action, a receive handler or both, then hands
 * the set to NetworkManager. Incoming loot data is checked here before it reaches LootManager or a
 * loot point, and bad data is logged and dropped. The handlers keep no state of their own and look
 * up the manager or hook they need on each call.
 */
#include "match/RTPacketParsers.h"

#include <string>

#include "backend/relay/RelayRecord.h"
#include "engine/core/Log.h"
#include "match/Loot.h"
#include "match/LootManager.h"
#include "match/MatchHooks.h"
#include "network/NetworkManager.h"
#include "network/NetworkPackage.h"

using backend::RelayPacket;
using backend::RelayRecord;
using GameSparks::NetworkFramework::Extention::RTDataExtensions;
using GameSparks::NetworkFramework::Managers::NetworkManager;

// A rebuild in PostAwake replaces both pointers, so read them afresh at each use instead of
// keeping a copy.
std::shared_ptr<RTPacketParsers::SendOrReciveRTPacket> RTPacketParsers::ImReady;
std::shared_ptr<RTPacketParsers::SendOrReciveRTPacket> RTPacketParsers::SpawnLootOnDead;

namespace {

// A client sends these only to the relay server, reliably.
RTPacketParsers::SendOrReciveRTPacket::SendAction SendToServer(int opCode) {
    // The manager is looked up at each send, so the same action works with a manager created
    // later; with none present the record is not sent.
    return [opCode](const RelayRecord& record) {
        if (NetworkManager* manager = NetworkManager::Instance())
            manager->SendRecord(opCode, record, {backend::RelayServerPeerId});
    };
}

// A packet without data reads as an empty record, so the handlers fall back to their defaults. The
// empty record is static because a reference to it is returned.
const RelayRecord& DataOf(const RelayPacket& packet) {
    static const RelayRecord empty;
    return packet.Data() ? *packet.Data() : empty;
}

// The arrival alone is the signal; the packet's content is not read.
void ReceiveImReady(const RelayPacket&) {
    engine::Log::Info("ImReady: Get");
    if (NetworkManager* manager = NetworkManager::Instance()) manager->AllPlayersIsLoaded = true;
}

// The kinds a relay server may hand out; Chest and beyond have no template on a loot point.
bool IsSpawnableKind(int kind) {
    return kind >= static_cast<int>(Loot::PickUpType::SmallArmour) &&
           kind <= static_cast<int>(Loot::PickUpType::Module);
}

void ReceiveLootSpawnPoint(const RelayPacket& packet) {
    const RelayRecord& data = DataOf(packet);
    const int index = data.GetInt(1).value_or(0);
    const int instanceId = data.GetInt(2).value_or(0);
    const int lootType = data.GetInt(3).value_or(0);
    const int moduleIndex = data.GetInt(4).value_or(0);
    const std::string what = "Loot point " + std::to_string(index) + " (id " + std::to_string(instanceId) + ", kind " +
                             std::to_string(lootType) + ")";
    LootManager* manager = LootManager::Instance();
    if (!manager) {
        engine::Log::Warning(what + " dropped: no loot manager in this scene");
        return;
    }
    const auto& points = manager->LootSpawnPoints;
    // The sign is tested before the cast, which would turn -1 into a huge index, and the entry is
    // read only once the index is in range. With 3 points, index 2 passes and 3 is dropped.
    if (index < 0 || static_cast<std::size_t>(index) >= points.size() || !points[static_cast<std::size_t>(index)]) {
        engine::Log::Warning(what + " dropped: the level has " + std::to_string(points.size()) + " loot points");
        return;
    }
    // The kind is checked as a plain number before it is cast to the enum.
    if (!IsSpawnableKind(lootType)) {
        engine::Log::Warning(what + " dropped: no loot of that kind");
        return;
    }
    points[static_cast<std::size_t>(index)]->Initialize(static_cast<Loot::PickUpType>(lootType), instanceId,
                                                        moduleIndex);
}

void ReceiveTimeOfDay(const RelayPacket& packet) {
    const float currentTime = DataOf(packet).GetFloat(1).value_or(0.0f);
    auto& initialize = MatchHooks::Current().InitializeTimeOfDay;
    if (initialize) initialize(currentTime);
}

void ReceiveDeathDrop(const RelayPacket& packet) {
    const RelayRecord& data = DataOf(packet);
    // Slot 1 holds a nested record with the position in its slot 1 and the id in its slot 2. The
    // outer slots 2 and 3 carry the kind and module, so slot 2 means different things at the two
    // levels.
    const RelayRecord* drop = data.GetRecord(1);
    const engine::Vector3 point =
        drop ? RTDataExtensions::GetVector3(*drop, 1).value_or(engine::Vector3::zero) : engine::Vector3::zero;
    const int instanceId = drop ? drop->GetInt(2).value_or(0) : 0;
    const int lootType = data.GetInt(2).value_or(0);
    const int moduleIndex = data.GetInt(3).value_or(0);
    const std::string what = "Death drop " + std::to_string(instanceId) + " (kind " + std::to_string(lootType) + ")";
    LootManager* manager = LootManager::Instance();
    if (!manager) {
        engine::Log::Warning(what + " dropped: no loot manager in this scene");
        return;
    }
    if (!IsSpawnableKind(lootType)) {
        engine::Log::Warning(what + " dropped: no loot of that kind");
        return;
    }
    manager->SpawnLoot(point, instanceId, static_cast<Loot::PickUpType>(lootType), moduleIndex);
}

}  // namespace

void RTPacketParsers::PostAwake() {
    // Once the operations stand, every manager gets them; after they were cleared (a match torn
    // down) the next match registers them again.
    bool standing = true;
    for (int code : {ImReadyOpCode, LootSpawnPointOpCode, TimeOfDayOpCode, SpawnLootOnDeadOpCode})
        standing = standing && NetworkManager::HasStandingOperation(code);
    // One missing operation is enough to rebuild all four.
    if (standing && ImReady && SpawnLootOnDead) return;
    using Op = SendOrReciveRTPacket;
    auto sendImReady = [send = SendToServer(ImReadyOpCode)](const RelayRecord& record) {
        send(record);
        engine::Log::Info("ImReady: Send");
    };
    ImReady = std::make_shared<Op>(ImReadyOpCode, sendImReady, ReceiveImReady);
    // A null send action marks an operation this client only receives.
    auto lootPoint = std::make_shared<Op>(LootSpawnPointOpCode, nullptr, ReceiveLootSpawnPoint);
    auto timeOfDay = std::make_shared<Op>(TimeOfDayOpCode, nullptr, ReceiveTimeOfDay);
    SpawnLootOnDead =
        std::make_shared<Op>(SpawnLootOnDeadOpCode, SendToServer(SpawnLootOnDeadOpCode), ReceiveDeathDrop);
    for (const auto& op : {ImReady, lootPoint, timeOfDay, SpawnLootOnDead}) {
        // Catching inside the loop lets the remaining operations register when one throws.
        try {
            NetworkManager::AddStandingOperation(op);
        } catch (const std::exception& e) {
            engine::Log::Exception(e.what());
        }
    }
}
