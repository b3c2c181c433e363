/*
 * Turns a loot kind into a live pickup and keeps lists of the pickups in play. A SpawnLoot point
 * draws its own kind in Start when offline; in a relay session it stays empty until Initialize
 * names a kind and an id. LootManager creates further points at run time and fills them through
 * the same Initialize, also on behalf of CombatHooks. The pickups file themselves with AddLoot and
 * leave with RemoveLoot, so the lists follow the loot and not the points.
 */
#include "match/LootManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "foundation/CustomArray.h"
#include "network/NetworkManager.h"
#include "units/hooks/CombatHooks.h"

using engine::Vector3;
using GameSparks::NetworkFramework::Managers::NetworkManager;
using PickUpType = Loot::PickUpType;

namespace {

// A manager alone is not enough: without a network stream the client counts as offline and its
// points fill themselves.
bool RelaySession() {
    auto* manager = NetworkManager::Instance();
    return manager && manager->NetworkStream() != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- loot point

const engine::Template* SpawnLoot::GetObjectByType(PickUpType lootType) const {
    const engine::Template* t = nullptr;
    switch (lootType) {
        case PickUpType::SmallArmour: t = SmallArmor; break;
        case PickUpType::BigArmour: t = BigArmor; break;
        case PickUpType::SmallHealth: t = SmallHealth; break;
        case PickUpType::BigHealth: t = BigHealth; break;
        case PickUpType::SmallAmmo: t = SmallAmmo; break;
        case PickUpType::BigAmmo: t = BigAmmo; break;
        case PickUpType::Module: t = Module; break;
        // A chest has no template here, so it throws like an unknown value. A known kind whose
        // template is missing returns null instead.
        default: throw ArgumentOutOfRangeException("lootType");
    }
    return t && *t ? t : nullptr;
}

// Splits 0 to 1 into shares: half modules, 20 percent armour, 15 percent health and 15 percent
// ammunition. A draw of 0.6 gives SmallArmour, and one of 0.8 gives SmallHealth.
PickUpType SpawnLoot::KindOfFirstDraw(float v) {
    if (v < 0.5f) return PickUpType::Module;
    // Widened as the rule has it: the single value nearest 0.7 counts as below 0.7.
    const double d = v;
    if (d < 0.7) return PickUpType::SmallArmour;
    if (d < 0.85) return PickUpType::SmallHealth;
    return PickUpType::SmallAmmo;
}

PickUpType SpawnLoot::KindOfSecondDraw(PickUpType type, float w) {
    if (type != PickUpType::Module && static_cast<double>(w) > 0.7)
        return static_cast<PickUpType>(static_cast<int>(type) + 1);
    return type;
}

PickUpType SpawnLoot::CheckProcentOfTypeFirst() { return KindOfFirstDraw(engine::Random::value()); }

PickUpType SpawnLoot::CheckProcentOfTypeSecond(PickUpType type) {
    return KindOfSecondDraw(type, engine::Random::value());
}

engine::GameObject* SpawnLoot::Create(const engine::Template& source) {
    return engine::Instantiate(source, transform().position(), engine::Quaternion::identity);
}

// Makes its refusals before creating anything, so a refused call leaves the scene and the point
// unchanged. The result is null on refusal, but a kind without a template slot throws from
// GetObjectByType.
LootBase* SpawnLoot::Initialize(PickUpType lootType, int instanceId, int moduleIndex) {
    const engine::Template* source = GetObjectByType(lootType);
    if (!source) return nullptr;
    if (_isInitialized) {
        engine::Log::Warning("SpawnLoot: point " + gameObject().name() + " already holds its loot; id " +
                             std::to_string(instanceId) + " refused");
        return nullptr;
    }
    auto* manager = NetworkManager::Instance();
    const bool online = manager && manager->NetworkStream();
    if (online) {
        // Online the id must lie in the relay's loot range and be free in the registry, or
        // messages for this loot could reach another object.
        if (!LootManager::IsRelayLootId(instanceId) || manager->GetBehaviour(instanceId)) {
            engine::Log::Warning("SpawnLoot: loot id " + std::to_string(instanceId) +
                                 " is taken or lies in the range clients draw from; refused");
            return nullptr;
        }
    }
    engine::GameObject* made = Create(*source);
    if (!made) return nullptr;
    auto* loot = made->GetComponentInChildren<LootBase>(true);
    if (!loot) {
        engine::Log::Warning("SpawnLoot: template " + source->path + " carries no loot");
        // Removes the instance just made, as nothing else would keep track of it.
        engine::Object::Destroy(made);
        return nullptr;
    }
    loot->SetInstanceId(instanceId);
    // ModuleLoot reads this when its Start calls SpawnLoot, so it is set right after creation.
    // Other kinds do not use it.
    loot->ModuleIndex = moduleIndex;
    // Filed after the id is set, so the registry can find the loot by that id when messages
    // arrive.
    if (online) manager->SaveBehaviour(loot);
    _loot = loot;
    _isInitialized = true;
    return loot;
}

void SpawnLoot::Start() {
    // Online the kind and id come through Initialize. A point already filled that way must not
    // draw a second loot.
    if (RelaySession() || _isInitialized) return;
    const PickUpType first = CheckProcentOfTypeFirst();
    const PickUpType kind = CheckProcentOfTypeSecond(first);
    const engine::Template* source = GetObjectByType(kind);
    if (!source) return;
    // Offline loot keeps id 0: there is no registry to file it in.
    if (engine::GameObject* made = Create(*source)) _loot = made->GetComponentInChildren<LootBase>(true);
}

// ---------------------------------------------------------------- manager

void LootManager::Awake() {
    SingletonNetworkBehaviour<LootManager>::Awake();
    // Lets combat code drop loot by position and id alone; the kind is then drawn at random.
    CombatHooks::Current().SpawnLoot.Provide(*this, [this](const Vector3& point, int id) { SpawnLoot(point, id); });
}

const LootManager::LootList& LootManager::ListOf(LootBase::PickUpType2 kind) const {
    // The cast lets both accessors share one switch. Nothing is changed, and the list goes out as
    // const.
    return *const_cast<LootManager*>(this)->MutableListOf(kind);
}

LootManager::LootList* LootManager::MutableListOf(LootBase::PickUpType2 kind) {
    switch (kind) {
        case LootBase::PickUpType2::Armour: return &_armor;
        case LootBase::PickUpType2::Health: return &_health;
        case LootBase::PickUpType2::Ammo: return &_ammo;
        case LootBase::PickUpType2::Module: return &_modules;
        case LootBase::PickUpType2::Chest: return &_chests;
        case LootBase::PickUpType2::Unit: return &_units;
    }
    // A value outside the enum falls back to the health list, so callers can use the pointer
    // without a null test.
    return &_health;
}

// Returns a copy, so the caller can walk it while loot is added or removed. Empty references are
// left out because the comparison reads each position; loot at equal distance keeps its filing
// order.
LootManager::LootList LootManager::SortedByDistance(LootBase::PickUpType2 kind, const Vector3& from) const {
    LootList copy;
    for (const auto& loot : ListOf(kind))
        if (loot) copy.push_back(loot);
    std::stable_sort(copy.begin(), copy.end(), [&from](const engine::Ref<LootBase>& a, const engine::Ref<LootBase>& b) {
        return Vector3::Distance(a->transform().position(), from) < Vector3::Distance(b->transform().position(), from);
    });
    return copy;
}

namespace {

void AddOnce(LootManager::LootList& list, LootBase* loot) {
    if (std::none_of(list.begin(), list.end(), [loot](const engine::Ref<LootBase>& l) { return l == loot; }))
        list.emplace_back(loot);
}

void RemoveFrom(LootManager::LootList& list, const LootBase* loot) {
    std::erase_if(list, [loot](const engine::Ref<LootBase>& l) { return l == loot; });
}

}  // namespace

// Files the loot twice, in the overall list and in its kind's list. Adding it again has no effect.
void LootManager::AddLoot(LootBase* loot) {
    if (!loot) return;
    AddOnce(_loots, loot);
    AddOnce(*MutableListOf(loot->CurrentPickUpType), loot);
}

void LootManager::RemoveLoot(LootBase* loot) {
    if (!loot) return;
    RemoveFrom(_loots, loot);
    // Looks up the list by the current kind, so CurrentPickUpType must not change between AddLoot
    // and RemoveLoot, or the entry stays behind.
    RemoveFrom(*MutableListOf(loot->CurrentPickUpType), loot);
}

LootBase* LootManager::SpawnLoot(const Vector3& position, int instanceId, PickUpType type, int moduleType) {
    if (!SpawnLootPrefab || !*SpawnLootPrefab) {
        engine::Log::Warning("LootManager: no loot point template for the drop at id " + std::to_string(instanceId));
        return nullptr;
    }
    engine::GameObject* parent = LootParent.Get();
    engine::GameObject* made = engine::Instantiate(*SpawnLootPrefab, position, engine::Quaternion::identity,
                                                   parent ? &parent->transform() : nullptr);
    // The leading colons are needed because inside this class SpawnLoot names the method, not the
    // point's class.
    auto* point = made ? made->GetComponent<::SpawnLoot>() : nullptr;
    if (!point) {
        if (made) engine::Object::Destroy(made);
        return nullptr;
    }
    LootBase* loot = nullptr;
    try {
        loot = point->Initialize(type, instanceId, moduleType);
    } catch (const ArgumentOutOfRangeException&) {
        // The point is removed before the exception goes on, so a bad kind leaves no empty point
        // in the scene.
        engine::Object::Destroy(made);
        throw;
    }
    // A refused id or a missing template ends here; the point has no use without its loot.
    if (!loot) engine::Object::Destroy(made);
    return loot;
}

LootBase* LootManager::SpawnLoot(const Vector3& position, int instanceId) {
    const PickUpType kind = ::SpawnLoot::CheckProcentOfTypeSecond(::SpawnLoot::CheckProcentOfTypeFirst());
    // The -1 leaves the choice of weapon model to the loot itself when the drawn kind is a module.
    return SpawnLoot(position, instanceId, kind, -1);
}

void LootManager::GetLootPoints() {
    // Cleared before the parent is checked, so a missing parent gives an empty list rather than
    // old points.
    LootSpawnPoints.clear();
    engine::GameObject* parent = LootParent.Get();
    if (!parent) return;
    // Each child gets one entry, so list positions match child positions. A child without the
    // component gives an empty reference, which users of the list must test for.
    for (engine::Transform* child : parent->transform().children())
        LootSpawnPoints.emplace_back(child->gameObject().GetComponent<::SpawnLoot>());
}
