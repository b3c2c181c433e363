#pragma once
// The match's loot: the level's loot points (rolled here offline, set by the relay server
// online), the points made for death drops, the lists of the loot lying about and the local
// player's pick-up counters for the after-match screen.
//
// Loot ids keep three ranges apart so that no two loots of a match share one: ids a client
// draws lie in 1..999 999 999, ids the relay server chooses for the level's points from
// 1 000 000 000 up, and death drops are negative (the dying unit's object id mixed with its
// owner's peer id, see DeathDropLootId).
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Vector3.h"
#include "match/Loot.h"
#include "match/LootBase.h"
#include "network/NetworkBehaviour.h"

// A loot point: the templates of the kinds it can hold, and the loot it made.
class SpawnLoot : public engine::Component {
public:
    const engine::Template* Module = nullptr;
    const engine::Template* SmallArmor = nullptr;
    const engine::Template* BigArmor = nullptr;
    const engine::Template* SmallHealth = nullptr;
    const engine::Template* BigHealth = nullptr;
    const engine::Template* SmallAmmo = nullptr;
    const engine::Template* BigAmmo = nullptr;

    // Creates the kind's loot at the point under `instanceId` (registered when a relay session
    // exists). Nothing happens without the kind's template, for a point that already holds its
    // loot, or online for an id that is taken or lies in the range clients draw from. A kind
    // outside 0..6 throws ArgumentOutOfRangeException("lootType").
    LootBase* Initialize(Loot::PickUpType lootType, int instanceId, int moduleIndex);
    // The template of a kind, or none; Chest and other values throw.
    const engine::Template* GetObjectByType(Loot::PickUpType lootType) const;

    // The kind draw: a first value picks module / armour / health / ammunition, a second one
    // makes a non-module kind Big with 30 %. The forms with values are the draw's rule.
    static Loot::PickUpType CheckProcentOfTypeFirst();
    static Loot::PickUpType CheckProcentOfTypeSecond(Loot::PickUpType type);
    static Loot::PickUpType KindOfFirstDraw(float v);
    static Loot::PickUpType KindOfSecondDraw(Loot::PickUpType type, float w);

    bool IsInitialized() const { return _isInitialized; }
    // The loot this point created (absent once taken).
    LootBase* SpawnedLoot() const { return _loot.Get(); }

protected:
    // Offline, rolls and creates the point's loot.
    void Start() override;

private:
    engine::GameObject* Create(const engine::Template& source);

    bool _isInitialized = false;
    engine::Ref<LootBase> _loot;
};

class LootManager : public GameSparks::Network::Core::SingletonNetworkBehaviour<LootManager> {
public:
    using LootList = std::vector<engine::Ref<LootBase>>;

    // Lowest id the relay server gives the level's loot points.
    static constexpr int FirstRelayLootId = 1'000'000'000;
    // Whether an id may name relay-chosen loot (a level point or a death drop) rather than a
    // component a client created.
    static bool IsRelayLootId(int id) { return id >= FirstRelayLootId || id < 0; }

    // Parent of the points made for death drops, and their template.
    engine::Ref<engine::GameObject> LootParent;
    const engine::Template* SpawnLootPrefab = nullptr;
    std::vector<engine::Ref<engine::GameObject>> LootPoints;
    engine::Ref<engine::GameObject> Chest;
    engine::Ref<LootBase> Vehicle;
    int PlayerPickUpLoot = 0;
    int PlayerPickUpGuns = 0;
    int PlayerPickUpVehicle = 0;
    // The level's loot points; the order is the index of relay operation 151.
    std::vector<engine::Ref<::SpawnLoot>> LootSpawnPoints;

    // The lists, read-only: a reader that orders them (nearest first) takes SortedByDistance.
    const LootList& Loots() const { return _loots; }
    const LootList& Modules() const { return _modules; }
    const LootList& Armor() const { return _armor; }
    const LootList& Ammo() const { return _ammo; }
    const LootList& Health() const { return _health; }
    const LootList& Chests() const { return _chests; }
    const LootList& Units() const { return _units; }
    const LootList& ListOf(LootBase::PickUpType2 kind) const;
    // A copy of a list, the live entries nearest `from` first.
    LootList SortedByDistance(LootBase::PickUpType2 kind, const engine::Vector3& from) const;

    // Each without duplicates; a missing loot is ignored.
    void AddLoot(LootBase* loot);
    void RemoveLoot(LootBase* loot);

    // A death drop: a point from SpawnLootPrefab at `position` under LootParent, holding the
    // kind's loot under `instanceId` with `moduleType` as its module index.
    LootBase* SpawnLoot(const engine::Vector3& position, int instanceId, Loot::PickUpType type, int moduleType);
    // The offline death drop: draws the kind.
    LootBase* SpawnLoot(const engine::Vector3& position, int instanceId);
    // Fills LootSpawnPoints from the children of LootParent, in order.
    void GetLootPoints();

protected:
    void Awake() override;

private:
    LootList* MutableListOf(LootBase::PickUpType2 kind);

    LootList _loots;
    LootList _modules;
    LootList _armor;
    LootList _ammo;
    LootList _health;
    LootList _chests;
    LootList _units;
};
