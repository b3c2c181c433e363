/*
 * Gives a unit its damage, healing, damage numbers, red zone harm and death. In a network match
 * damage counts on the owner's copy alone: it sends the number to show, and the setters of
 * HealthBase send the new values. When health reaches 0, ApplyDamage calls Dead, which fills the
 * kill feed, drops loot, credits the killer, switches the unit's parts off, reports the end of the
 * game and destroys the object last. Dead is also reached from a network message, a disconnected
 * owner and Exit, and does this work once.
 */
#include "units/combat/HealthUnitController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "backend/relay/RelayRecord.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "foundation/GameControllers.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "network/NetworkPackage.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector3;
using GameSparks::NetworkFramework::Extention::RTDataExtensions;
using GameSparks::NetworkFramework::Managers::NetworkEventManager;

namespace {

UnitsController* Registry() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->UnitsController.Get() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- helpers

HealthUnitController::DamageNumber HealthUnitController::DamageNumberFor(float dmg, bool isCrit, bool isHealing,
                                                                         float armour) {
    DamageNumber n;
    // Healing wins over armour, and armour over a critical hit, so a critical hit on an armoured
    // unit is blue but still gets the larger size of 30.
    if (isHealing)
        n.Color = engine::Color::green;
    else if (armour > 0.0f)
        n.Color = engine::Color(0.15f, 0.25f, 1.0f, 1.0f);
    else
        n.Color = isCrit ? engine::Color::red : engine::Color::white;
    n.Color = n.Color * 2.0f;
    n.FontSize = isCrit ? 30 : 20;
    if (isHealing) {
        n.Text = "+";
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(dmg));
        n.Text = buffer;
    }
    return n;
}

std::string HealthUnitController::KillFeedName(const std::string& name) {
    // Cut by characters: bot names hold multi-byte ones, and half a character is no text.
    constexpr int kShown = 10;
    std::size_t end = 0;
    // Each pass takes one lead byte and the 10xxxxxx bytes that follow it in UTF-8, so a two-byte
    // letter counts once. The dots are added to short names too: Ann gives "Ann..", an empty name
    // gives "..".
    for (int shown = 0; end < name.size() && shown < kShown; ++shown) {
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
    }
    return name.substr(0, end) + "..";
}

Vector3 HealthUnitController::DropPoint(const Vector3& unitPosition) {
    // Each axis gets a random sign and an offset of 0.25 to 0.5, so the loot lies beside the unit
    // and not on it. From (10, 0, 5) with offsets of -0.3 and +0.4 the point is (9.7, 0.1, 5.4).
    const float sx = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
    const float sz = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
    const float x = engine::Random::Range(0.25f, 0.5f);
    const float z = engine::Random::Range(0.25f, 0.5f);
    return unitPosition + Vector3(0.0f, 0.1f, 0.0f) + Vector3(sx * x, 0.0f, sz * z);
}

bool HealthUnitController::IsWinner(const UnitsController& registry) {
    // A driven vehicle sits in its owner's list and in FlyUnits: count each unit once.
    std::vector<const UnitBase*> distinct;
    for (const auto& entry : registry.UnitsToTargets) {
        const UnitBase* unit = entry.Get();
        if (!unit) continue;
        if (std::find(distinct.begin(), distinct.end(), unit) == distinct.end()) distinct.push_back(unit);
    }
    return distinct.size() == 1;
}

int HealthUnitController::Rank(const UnitsController& registry) {
    // With 4 enemies listed the rank is 5, with none it is 1.
    return static_cast<int>(registry.EnemyUnits.size()) + 1;
}

Modules::Core::ModuleController* HealthUnitController::Slot() const {
    UnitBase* unit = _unitBase.Get();
    return unit ? dynamic_cast<Modules::Core::ModuleController*>(unit->ModuleController.component()) : nullptr;
}

UnitOwner HealthUnitController::Owner() const {
    // A vehicle takes its driver's owner class after this component started.
    const UnitBase* unit = _unitBase.Get();
    return unit ? unit->IsPlayer() : IsPlayer();
}

int HealthUnitController::KillCount() const {
    const UnitBase* unit = _unitBase.Get();
    const IWeaponSlot* slot = unit ? unit->ModuleController.Get() : nullptr;
    return slot ? slot->DestroyedEnemiesCount() : 0;
}

// ---------------------------------------------------------------- life-cycle

void HealthUnitController::Awake() {
    _unitBase = GetComponent<UnitBase>();
    _agent = GetComponent<engine::NavMeshAgent>();
    _collider = GetComponent<engine::Collider>();
}

void HealthUnitController::Start() {
    SetIsPlayer(Owner());
    SetCurrentHealth(MaxHealth());
    SetCurrentArmor(0.0f);

    _localPositions.clear();
    _localRotations.clear();
    _parents.clear();
    // The three lists run in step with each other: an empty part adds to none of them, and a part
    // without a parent still adds a null one.
    for (const auto& part : PartsToDestroy) {
        engine::GameObject* p = part.Get();
        if (!p) continue;
        _localPositions.push_back(p->transform().localPosition());
        _localRotations.push_back(p->transform().localRotation());
        engine::Transform* parent = p->transform().parent();
        _parents.emplace_back(parent ? &parent->gameObject() : nullptr);
    }
    if (auto* sphere = dynamic_cast<engine::SphereCollider*>(_collider.Get())) _startColliderSize = sphere->radius();

    if (IsPlayer() == UnitOwner::Player) {
        CombatHooks::Current().GameEndedAfter1SecondEvent.Subscribe(*this, [this] {
            CombatHooks& hooks = CombatHooks::Current();
            if (!hooks.EndGameManagerEnd) return;
            const UnitsController* registry = Registry();
            hooks.EndGameManagerEnd(nullptr, KillCount(), registry && IsWinner(*registry),
                                    registry ? Rank(*registry) : 1);
        });
    }
    if (IsNetworkMatch() && IsPlayer() != UnitOwner::Bot) {
        if (NetworkEventManager* events = NetworkEventManager::Instance()) {
            events->OnRuntimePlayerDisconnected.Subscribe(
                *this, [this](int, const NetworkEventManager::NetworkPlayerPtr& player) {
                    const UnitBase* unit = _unitBase.Get();
                    const auto& owner = unit ? unit->NetworkOwner() : NetworkOwner();
                    // The unit hears of other players leaving as well, so the ids decide whether
                    // it was this unit's owner. Such a death has no killer.
                    if (player && owner && player->GamesparksId() == owner->GamesparksId()) Dead(nullptr);
                });
        }
    }
    if (IsNetworkMatch() && IsMine()) {
        // Only the owner's copy forwards the event. The others raise it again from the ArmorHit
        // message and have no such listener, so nothing echoes.
        OnArmorDamage.Subscribe(*this, [this](const Vector3& point) {
            NetworkPackage package(backend::DeliveryIntent::Reliable, ArmorHit);
            package.SetVector3(point);
            SendNetworkPackage(package);
        });
    }
}

void HealthUnitController::Update() {
    // Killed earlier in this frame: no tick starts on a unit on its way out.
    if (IsDestroying()) return;
    // The flag lets one run at a time, and each run waits a second at its end, so the zone strikes
    // about once a second and not once a frame.
    if (!_inDangerAreaCheck) StartCoroutine(InDangerArea());
    if (auto* sphere = dynamic_cast<engine::SphereCollider*>(_collider.Get())) {
        // Computed from the radius saved in Start, so the factor does not pile up: a radius of 2
        // goes to 3 with the shield and back to 2 without it.
        const float radius = _startColliderSize * (_shieldMode ? 1.5f : 1.0f);
        if (sphere->radius() != radius) sphere->SetRadius(radius);
    }
}

void HealthUnitController::OnDisable() {
    StopAllCoroutines();
    // A stopped coroutine does not reach its last line; with the flag left set, Update would start
    // no check after the unit is enabled again.
    _inDangerAreaCheck = false;
}

engine::Task HealthUnitController::InDangerArea() {
    _inDangerAreaCheck = true;
    if (const std::optional<RedZoneState> zone = CombatHooks::Current().CurrentRedZone()) {
        const Vector3 here = transform().position();
        if (Vector3::Distance(here, zone->Center) > zone->Radius) {
            // The step stays between 1 and StepsToEnd, which itself counts as at least 1. CurStep
            // 7 with 5 steps gives 5 and so 10 damage; CurStep 0 gives 1 and so 2 damage.
            const int step = engine::Mathf::Clamp(zone->CurStep, 1, zone->StepsToEnd < 1 ? 1 : zone->StepsToEnd);
            // The hit passes over armour and names no killer.
            ApplyDamage(here, 2.0f * static_cast<float>(step), true, nullptr, false);
        }
    }
    co_await engine::WaitForSeconds{1.0f};
    _inDangerAreaCheck = false;
}

// ---------------------------------------------------------------- damage and healing

void HealthUnitController::ApplyDamage(const Vector3& hitPoint, float dmg, bool ignoreShield, UnitBase* killer,
                                       bool isCrit) {
    OnApplyDamageNoNetwork.Invoke();
    if (IsNetworkMatch()) {
        if (!IsMine()) return;
        NetworkPackage package(backend::DeliveryIntent::Reliable, DamageShown);
        package.SetVector3(hitPoint).SetFloat(dmg).SetInt(isCrit ? 1 : 0);
        SendNetworkPackage(package);
    }
    // Armour takes the whole hit; what it cannot hold is not carried over to health.
    if (CurrentArmor() > 0.0f && !ignoreShield) {
        // With 10 armour a hit of 25 leaves 0, as the setter clamps, and health stays untouched.
        SetCurrentArmor(CurrentArmor() - dmg);
        OnArmorDamage.Invoke(hitPoint);
        ShowDamageNumber(dmg, isCrit, false);
        return;
    }
    SetCurrentHealth(CurrentHealth() - dmg);
    ShowDamageNumber(dmg, isCrit, false);
    OnHealthDamage.Invoke(hitPoint);
    // Read now, because after Dead the component may be gone and its members with it.
    const bool localPlayer = Owner() == UnitOwner::Player;
    if (CurrentHealth() <= 0.0f) {
        if (!IsDead) {
            // Between frames the death destroys this component at once.
            const std::shared_ptr<engine::LifeState> life = lifeState();
            Dead(killer);
            // The shared life state outlives the component, so it can still be asked; on this path
            // no member may be touched.
            if (life->destroyed) {
                if (localPlayer) UnitHooks::Current().Shake(0.4f, 0.2f, 0.1f, 0.6f);
                return;
            }
        }
        SetCurrentHealth(0.0f);
    }
    SetCurrentHealth(engine::Mathf::Clamp(CurrentHealth(), -1.0f, MaxHealth()));
    if (localPlayer) UnitHooks::Current().Shake(0.4f, 0.2f, 0.1f, 0.6f);
}

void HealthUnitController::ApplyHealing(float heal) {
    // As damage: the owner heals and its setter tells the other copies.
    if (IsNetworkMatch() && !IsMine()) return;
    // The setter clamps to the maximum: 90 plus 25 with a maximum of 100 stores 100. No
    // DamageShown message goes out for healing, so the plus sign appears on the owner's copy only.
    SetCurrentHealth(CurrentHealth() + heal);
    SetCurrentHealth(engine::Mathf::Clamp(CurrentHealth(), -1.0f, MaxHealth()));
    ShowDamageNumber(heal, false, true);
}

void HealthUnitController::ShowDamageNumber(float dmg, bool isCrit, bool isHealing) {
    UnitBase* unit = _unitBase.Get();
    if (!DamageText || !unit) return;
    engine::GameObject* number =
        engine::Instantiate(*DamageText, unit->transform().position(), engine::Quaternion::identity);
    if (!number) return;
    engine::Object::Destroy(number, 1.0f);
    IDamageText* text = number->GetComponentInChildren<IDamageText>(true);
    if (!text) return;
    const DamageNumber n = DamageNumberFor(dmg, isCrit, isHealing, CurrentArmor());
    text->SetTextColor(n.Color);
    text->SetFontSize(static_cast<float>(n.FontSize));
    text->SetDamageText(n.Text);
}

void HealthUnitController::OnNetworkPackage(NetworkPackage& package, int index) {
    // The base runs first and reads nothing for the two kinds below, so their values are still
    // waiting in the package. After a Death message this component may be gone, and then the
    // switch touches only the local index.
    HealthBase::OnNetworkPackage(package, index);
    switch (index) {
        case ArmorHit: OnArmorDamage.Invoke(package.GetVector3()); return;
        // Values are read in the order ApplyDamage wrote them; the point must be taken off first
        // although it is not used.
        case DamageShown: {
            package.GetVector3();
            const float dmg = package.GetFloat();
            const bool isCrit = package.GetInt() == 1;
            if (std::isfinite(dmg)) ShowDamageNumber(dmg, isCrit, false);
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------- death

void HealthUnitController::Exit() {
    const UnitBase* unit = _unitBase.Get();
    if (unit && unit->Driver) Dead(nullptr);
}

void HealthUnitController::DropLoot() {
    UnitBase* unit = _unitBase.Get();
    engine::GameObject& unitObject = unit ? unit->gameObject() : gameObject();
    const Vector3 point = DropPoint(unitObject.transform().position());
    if (IsNetworkMatch()) {
        // Dead runs on the other copies too, so the owner's alone asks for the loot; otherwise one
        // death would ask for it several times.
        if (!IsMine()) return;
        auto* manager = NetworkManager();
        const auto* operation = manager ? manager->RtParser().Find(SpawnLootOnDeadOperation) : nullptr;
        if (!operation) {
            engine::Log::Error("Death drop: relay operation 153 is not registered");
            return;
        }
        backend::RelayRecord record;
        RTDataExtensions::SetVector3(record, 1, point);
        const auto& me = manager->NetworkSessionInfo().Player();
        record.SetInt(2, DeathDropLootId(unitObject.GetInstanceID(), me ? me->PeerId() : 0));
        operation->Inject(record);
        return;
    }
    CombatHooks& hooks = CombatHooks::Current();
    if (hooks.SpawnLoot) hooks.SpawnLoot(point, DeathDropLootId(unitObject.GetInstanceID(), 0));
}

void HealthUnitController::Dead(UnitBase* killer) {
    HealthBase::Dead(killer);
    // Later calls end here, so the loot, the kill count and the end report are not repeated for
    // the same unit.
    if (_isDestroyed) return;
    _isDestroyed = true;

    CombatHooks& hooks = CombatHooks::Current();
    UnitBase* unit = _unitBase.Get();
    const bool drivenVehicle = unit && unit->Driver;
    const Vector3 here = unit ? unit->transform().position() : transform().position();

    if (hooks.AddKillstreak) {
        const std::string victim = KillFeedName(unit ? unit->PlayerName : std::string());
        if (killer) {
            // A CharacterUnit is listed as killing by weapon, any other unit as a flying one.
            const KillstreakType kind =
                dynamic_cast<const CharacterUnit*>(killer) ? KillstreakType::Weapon : KillstreakType::FlyingUnit;
            hooks.AddKillstreak(KillFeedName(killer->PlayerName), victim, kind);
        } else {
            hooks.AddKillstreak("Red Zone", victim, KillstreakType::Area);
        }
    }

    // A driven vehicle drops nothing.
    if (!drivenVehicle) DropLoot();

    OnUnitDestroyed.Invoke();

    // Adds to the count that KillCount reads for the killer's own end report.
    if (killer)
        if (IWeaponSlot* slot = killer->ModuleController.Get())
            slot->SetDestroyedEnemiesCount(slot->DestroyedEnemiesCount() + 1);

    if (drivenVehicle && hooks.PlayDestroy) hooks.PlayDestroy(here);

    // Inside a frame the object can live on after Destroy, so its weapon module, collider and
    // agent are switched off right away, and IsDead keeps further hits from calling Dead.
    IsDead = true;
    if (Modules::Core::ModuleController* slot = Slot())
        if (Modules::Core::Module* module = slot->ActiveModule.Get()) module->IsEnable = false;
    if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
    if (engine::GameObject* shadow = Shadow.Get()) shadow->SetActive(false);
    if (engine::GameObject* dust = DustParticles.Get()) dust->SetActive(false);
    if (Explosion) engine::Instantiate(*Explosion, here, engine::Quaternion::AngleAxis(135.0f, Vector3::up));
    if (engine::NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(false);

    UnitsController* registry = Registry();
    if (registry && unit && hooks.EndGameMenuEnd) {
        const UnitOwner owner = Owner();
        // Removal comes before IsWinner and Rank, so both look at the registry as this death left
        // it. The loss of a driven vehicle reports no end of the game.
        const bool noEnemyLeft = registry->RemoveDead(*unit, owner);
        if (owner == UnitOwner::Player) {
            if (!drivenVehicle && hooks.EndGameManagerEnd)
                hooks.EndGameManagerEnd(killer, KillCount(), IsWinner(*registry), Rank(*registry));
        } else if (noEnemyLeft && !drivenVehicle) {
            hooks.EndGameMenuEnd(true);
        }
    }

    if (drivenVehicle) unit->RemoveDriver();

    // Stands last because between frames this destroys the component at once. When there is a
    // parent, it is the one destroyed, and its other children go with it.
    engine::Transform* parent = transform().parent();
    engine::Object::Destroy(parent ? &parent->gameObject() : &gameObject());
}
