/*
 * Carries loot from its start to its removal. Trigger callbacks keep a list of units inside,
 * filtered by the kind's CheckTriggerEnter; Update starts or stops the timing coroutine from that
 * list and calls GiveLootToPlayer once _alpha passes 0.99. In a network match the timing runs on
 * other clients too, yet just the owner of the first unit applies GiveLoot, and a message brings
 * the others to TakenElsewhere. These endings share _given, which stops a loot from being taken
 * twice.
 */
#include "match/LootBase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "match/LootManager.h"
#include "match/LootUnits.h"
#include "network/NetworkManager.h"
#include "units/combat/ModuleLootHelper.h"

using engine::Vector3;
using GameSparks::NetworkFramework::Managers::NetworkManager;

// ---------------------------------------------------------------- base

void LootBase::Start() {
    SpawnLoot();
    if (LootManager* manager = LootManager::Instance()) {
        manager->AddLoot(this);
        transform().SetParent(&manager->transform(), true);
    }
}

// Drops the progress as well as the coroutine, so a loot that is enabled again starts its wait
// from zero.
void LootBase::OnDisable() { StopPickUp(); }

// The list keeps the order of entry, and its front unit is the one that receives the loot. The
// check stops a unit with several colliders from being listed twice.
void LootBase::AddUnit(UnitBase& unit) {
    const bool listed = std::any_of(_unitsEntered.begin(), _unitsEntered.end(),
                                    [&unit](const engine::Ref<UnitBase>& u) { return u == &unit; });
    if (!listed) _unitsEntered.emplace_back(&unit);
}

void LootBase::CheckTriggerEnter(UnitBase& unitBase) { AddUnit(unitBase); }

// Tests what holds for all loot before the virtual CheckTriggerEnter applies the kind's own
// filter: a solid collider, an active unit and a health component.
void LootBase::OnTriggerEnter(engine::Collider& other) {
    if (other.isTrigger()) return;
    UnitBase* unit = LootUnits::UnitOf(other);
    if (unit && unit->gameObject().activeInHierarchy() && LootUnits::HealthOf(*unit)) CheckTriggerEnter(*unit);
    std::erase_if(_unitsEntered, [](const engine::Ref<UnitBase>& u) { return !u; });
}

void LootBase::OnTriggerExit(engine::Collider& other) {
    if (UnitBase* unit = LootUnits::UnitOf(other))
        std::erase_if(_unitsEntered, [unit](const engine::Ref<UnitBase>& u) { return u == unit; });
    std::erase_if(_unitsEntered, [](const engine::Ref<UnitBase>& u) { return LootUnits::IsGone(u.Get()); });
}

// Setting _alpha back to zero is what lets Update start a new run; without it a finished wait
// would stay finished.
void LootBase::StopPickUp() {
    if (_pickUpRunning) StopCoroutine(_pickUpCor);
    _pickUpRunning = false;
    _pickUpCor = {};
    _alpha = 0.0f;
}

// Measures against a fixed end time, so frame length adds no drift. With a PickUpTime of 2, half a
// second in leaves 1.5 and gives an _alpha of 0.25.
engine::Task LootBase::PickUp() {
    _pickUpRunning = true;
    // A negative time counts as zero. Then _alpha is 1 at once and the loop is skipped, which also
    // avoids the division by duration.
    const float duration = PickUpTime > 0.0f ? PickUpTime : 0.0f;
    const float end = engine::Time::time() + duration;
    float last = engine::Time::time();
    _alpha = duration > 0.0f ? 0.0f : 1.0f;
    while (last < end) {
        co_await engine::NextFrame{};
        last = engine::Time::time();
        // The last frame usually overshoots the end, so _alpha can finish slightly above 1; the
        // ring clamps it.
        _alpha = 1.0f - (end - last) / duration;
    }
    _pickUpRunning = false;
}

void LootBase::Update() {
    // The object may outlive its Destroy call for a while; this keeps it from being given again.
    if (_given) return;
    // A unit destroyed inside the trigger sends no exit; it must not block the others.
    std::erase_if(_unitsEntered, [](const engine::Ref<UnitBase>& u) { return !u; });
    // Progress belongs to the loot, not to a unit. If the front unit leaves while another stands
    // inside, the wait runs on and the next in line receives the loot.
    _nowIsDoPickUp = !_unitsEntered.empty();
    // The 0.99 bound stops a finished wait from restarting, as on a client that does not own the
    // front unit and still waits for the message.
    if (_nowIsDoPickUp && !_pickUpRunning && _alpha <= 0.99f) {
        _pickUpCor = StartCoroutine(PickUp());
    } else if (!_nowIsDoPickUp && (_pickUpRunning || _alpha > 0.0f)) {
        StopPickUp();
    }
    const engine::Renderer* seen = VisibleRenderer.Get();
    engine::ui::Image* ring = FillAmout.Get();
    if (seen && seen->isVisible() && ring) {
        UnitBase* first = _unitsEntered.empty() ? nullptr : _unitsEntered.front().Get();
        if (first && first->IsPlayer() == UnitOwner::Player)
            ring->SetFillAmount(engine::Mathf::Clamp01(_alpha));
        else if (!first && ring->fillAmount() > 0.0f)
            ring->SetFillAmount(0.0f);
    }
    if (_alpha > 0.99f) GiveLootToPlayer();
}

void LootBase::GiveLootToPlayer() {
    UnitBase* unit = _unitsEntered.empty() ? nullptr : _unitsEntered.front().Get();
    if (!unit) return;
    const bool online = IsNetworkMatch();
    // The client that owns this unit reaches the same point by its own timing and sends the
    // message.
    if (online && !unit->IsMine()) return;
    _given = true;
    // A vehicle loot is left out because its GiveLoot sends VehicleTaken, the one message its
    // handler accepts.
    if (online && dynamic_cast<VehicleLoot*>(this) == nullptr) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, PickedUp);
        SendNetworkPackage(package);
    }
    GiveLoot(*unit);
    LootManager* manager = LootManager::Instance();
    // Unfiled before the event, so listeners find manager lists that no longer hold this loot.
    if (manager) manager->RemoveLoot(this);
    OnLootPickUp.Invoke();
    if (PickUpParticles && *PickUpParticles)
        engine::Instantiate(*PickUpParticles, transform().position(), engine::Quaternion::identity);
    if (manager && unit->IsPlayer() == UnitOwner::Player) {
        if (dynamic_cast<VehicleLoot*>(this))
            ++manager->PlayerPickUpVehicle;
        else if (dynamic_cast<ModuleLoot*>(this))
            ++manager->PlayerPickUpGuns;
        else
            ++manager->PlayerPickUpLoot;
    }
    engine::Object::Destroy(&gameObject());
}

// Applies no effect, since the unit's owner has done so. A message that arrives after the loot was
// given here changes nothing.
void LootBase::TakenElsewhere() {
    if (_given) return;
    _given = true;
    if (LootManager* manager = LootManager::Instance()) manager->RemoveLoot(this);
    OnLootPickUp.Invoke();
    engine::Object::Destroy(&gameObject());
}

bool LootBase::AcceptsPackageFrom(int senderPeerId, int) const {
    auto* manager = NetworkManager();
    return manager && manager->IsSessionParticipant(senderPeerId);
}

void LootBase::OnNetworkPackage(NetworkPackage&, int index) {
    if (index == PickedUp) TakenElsewhere();
}

// ---------------------------------------------------------------- kinds

namespace {

// Characters whose gauge is not within 1 of its maximum.
bool Wants(UnitBase& unit, const LootUnits::Gauge& gauge) {
    // The cast keeps out units that are not characters. With a maximum of 100, a gauge at 99.5
    // misses 0.5 and is refused, while one at 99 misses 1 and is accepted.
    const HealthBase* health = dynamic_cast<CharacterUnit*>(&unit) ? LootUnits::HealthOf(unit) : nullptr;
    return health && std::fabs(gauge.Missing(*health)) >= 1.0f;
}

// Tests the gauge again because it may have filled up during the wait since entry.
void Fill(UnitBase& unit, const LootUnits::Gauge& gauge, float amount) {
    HealthBase* health = LootUnits::HealthOf(unit);
    if (health && std::fabs(gauge.Missing(*health)) >= 1.0f) gauge.Add(*health, amount);
}

}  // namespace

void ArmorLoot::CheckTriggerEnter(UnitBase& unitBase) {
    if (Wants(unitBase, LootUnits::Armour)) AddUnit(unitBase);
}

void ArmorLoot::GiveLoot(UnitBase& unit) { Fill(unit, LootUnits::Armour, AdditiveArmor); }

void HealthLoot::CheckTriggerEnter(UnitBase& unitBase) {
    if (Wants(unitBase, LootUnits::Health)) AddUnit(unitBase);
}

void HealthLoot::GiveLoot(UnitBase& unit) { Fill(unit, LootUnits::Health, AdditiveHealth); }

void AmmoLoot::CheckTriggerEnter(UnitBase& unitBase) {
    if (dynamic_cast<CharacterUnit*>(&unitBase) && LootUnits::SlotOf(unitBase)) AddUnit(unitBase);
}

void AmmoLoot::GiveLoot(UnitBase& unit) {
    // Adds to what the slot already holds, so two loots of 1 on a count of 0 give 2.
    if (auto* slot = LootUnits::SlotOf(unit)) slot->SetAdditiveAmmoCount(slot->AdditiveAmmoCount() + AdditiveAmmoAlpha);
}

void ModuleLoot::CheckTriggerEnter(UnitBase& unitBase) {
    if (dynamic_cast<CharacterUnit*>(&unitBase)) AddUnit(unitBase);
}

void ModuleLoot::SpawnLoot() {
    if (Modules.empty()) return;
    const int count = static_cast<int>(Modules.size());
    // With five models, an index of 7 becomes 4, and -1 draws one from 0 to 4. The clamp keeps the
    // vector access in range.
    int index = ModuleIndex == -1 ? engine::Random::Range(0, count) : engine::Mathf::Clamp(ModuleIndex, 0, count - 1);
    if (UseDebug) index = engine::Mathf::Clamp(DebugModuleIndex, 0, count - 1);
    const engine::Template* model = Modules[static_cast<std::size_t>(index)];
    if (!model || !*model) return;
    engine::Transform* base = transform().Find("ObjectLoot/Base");
    engine::GameObject* shown =
        engine::Instantiate(*model, transform().position(), engine::Quaternion::identity, base ? base : &transform());
    if (!shown) return;
    // The instance was created at the loot's own position; this moves it onto the base it hangs
    // from.
    shown->transform().SetLocalPosition(Vector3::zero);
    _model = shown;
}

void ModuleLoot::GiveLoot(UnitBase& unit) {
    auto* slot = LootUnits::SlotOf(unit);
    // Finds the helper on the model SpawnLoot hung below this object, so the weapon given is the
    // one shown. With no model there is nothing to give.
    const auto* helper = gameObject().GetComponentInChildren<ModuleLootHelper>(true);
    if (slot && helper && helper->Type != ObjectType::Null) slot->SpawnModule(helper->Type);
}

// Takes the unit from the caller instead of the trigger list, and leaves out the particles and the
// player's pick-up counters.
void ModuleLoot::GiveLootToAI(UnitBase& unit) {
    if (_given) return;
    _given = true;
    GiveLoot(unit);
    if (LootManager* manager = LootManager::Instance()) manager->RemoveLoot(this);
    OnLootPickUp.Invoke();
    engine::Object::Destroy(&gameObject());
}

void VehicleLoot::CheckTriggerEnter(UnitBase& unitBase) {
    if (dynamic_cast<CharacterUnit*>(&unitBase)) AddUnit(unitBase);
}

void VehicleLoot::GiveLoot(UnitBase& unit) {
    // The vehicle must exist first, since the message names it by its instance id.
    engine::GameObject* vehicle =
        NetworkManager::NetworkInstantiate(VehiclePath, transform().position(), engine::Quaternion::identity, true);
    UnitBase* vehicleUnit = vehicle ? vehicle->GetComponentInChildren<UnitBase>(true) : nullptr;
    if (!vehicleUnit) return;
    vehicleUnit->SetDriver(&unit);
    if (IsNetworkMatch()) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, VehicleTaken);
        package.SetInt(vehicleUnit->InstanceId()).SetInt(unit.InstanceId());
        SendNetworkPackage(package);
    }
}

void VehicleLoot::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index != VehicleTaken) return;  // the vehicle loot goes by message 1 only
    const int vehicleId = package.GetInt();
    const int driverId = package.GetInt();
    auto* manager = NetworkManager();
    const int sender = manager ? manager->CurrentPacketSender() : -1;
    const auto ownedBySender = [sender](const NetworkBehaviour* b) {
        return b && b->NetworkOwner() && b->NetworkOwner()->PeerId() == sender;
    };
    auto* vehicle = manager ? dynamic_cast<UnitBase*>(manager->GetBehaviour(vehicleId)) : nullptr;
    // Also refuses an unknown vehicle and a null manager, which is why both can be used without a
    // test below.
    if (!ownedBySender(vehicle)) {
        engine::Log::Warning("VehicleLoot: peer " + std::to_string(sender) + " names vehicle " +
                             std::to_string(vehicleId) + ", which it does not own; dropped");
        return;
    }
    // A driver this client does not know (a unit its owner never announced) is not seated,
    // but the loot is gone all the same.
    auto* driver = dynamic_cast<CharacterUnit*>(manager->GetBehaviour(driverId));
    if (ownedBySender(driver)) vehicle->SetDriver(driver);
    TakenElsewhere();
}
