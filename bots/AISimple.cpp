/*
 * Swaps a bot between its full object and a simplified one by distance to the nearest human unit,
 * and runs the simplified one. The switch copies position and health across at each change, and
 * the match owner tells the other copies, which repeat the same step. While simplified, the bot
 * walks short random legs, receives a weapon after a delay and resolves fights as timed coin flips
 * against other inactive units. Damage only lowers a stored health value; the health component's
 * own update turns zero into a death. Disabling the object stops its coroutines, so their guard
 * flags are reset there.
 */
#include "bots/AISimple.h"

#include <limits>

#include "bots/AIBrain.h"
#include "bots/BotRandom.h"
#include "bots/BotZone.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "foundation/GameControllers.h"
#include "match/LootManager.h"
#include "network/NetworkManager.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector3;

namespace {

// Turns v about the vertical axis, so its height is unchanged.
Vector3 Rot(float degrees, const Vector3& v) { return engine::Quaternion::AngleAxis(degrees, Vector3::up) * v; }

// An offline game counts as owned. In a network match without a manager the answer is false, so
// that copy decides nothing.
bool IsOwnerOrOffline(const NetworkBehaviour& behaviour) {
    if (!behaviour.IsNetworkMatch()) return true;
    auto* manager = behaviour.NetworkManager();
    return manager && manager->IsMatchOwner();
}

bool FromMatchOwner(const NetworkBehaviour& behaviour, int senderPeerId) {
    auto* manager = behaviour.NetworkManager();
    return manager && senderPeerId == manager->NetworkSessionInfo().MatchOwnerPeerId();
}

UnitsController* Registry() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->UnitsController.Get() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the switch

void AIControlLogicByDistance::Start() {
    _unitsController = Registry();
    if (Physics) _unitBase = Physics->GetComponent<::UnitBase>();
}

bool AIControlLogicByDistance::IsMatchOwner() const { return IsOwnerOrOffline(*this); }

// Runs each frame on the deciding copy. Both switch methods test activeSelf before acting, so
// repeated calls in the same state move nothing and send nothing.
void AIControlLogicByDistance::Update() {
    if (_unitBase && _unitBase->IsPlayer() != UnitOwner::Bot) return;
    if (!IsMatchOwner()) return;
    // The registry may not exist yet when Start runs, so the lookup is repeated until it succeeds.
    if (!_unitsController) _unitsController = Registry();
    UnitsController* registry = _unitsController.Get();
    if (!registry) return;
    // The offline branch below dereferences ActiveUnit, so it must exist before going on.
    if (!IsNetworkMatch() && !registry->ActiveUnit()) return;
    // The distance is measured from whichever body is live, because the inactive one stays where
    // it was left.
    engine::GameObject* reference = Physics && Physics->activeSelf() ? Physics.Get() : SimpleAI.Get();
    if (!reference) return;
    const Vector3 at = reference->transform().position();
    // With no human unit in either list the maximum stays, and the bot becomes simplified.
    float d = std::numeric_limits<float>::max();
    if (IsNetworkMatch()) {
        for (const UnitsController::UnitList* list : {&registry->PlayerUnits, &registry->EnemyUnits})
            for (const auto& unit : *list) {
                if (!unit || unit->IsPlayer() == UnitOwner::Bot) continue;
                d = std::min(d, (unit->transform().position() - at).sqrMagnitude());
            }
    } else {
        d = (registry->ActiveUnit()->transform().position() - at).sqrMagnitude();
    }
    _debugDst = d;
    // d is a squared distance, so CheckingRange is compared as a squared length: a value of 400
    // switches at 20 units.
    if (d < CheckingRange)
        ActiveFullAI();
    else
        ActiveSimpleAI();
}

// Also runs on the other copies when the owner's message arrives. Health is handed over first, and
// only while the simplified object is still active; otherwise each later frame would overwrite the
// unit's health with an old value.
void AIControlLogicByDistance::ActiveFullAI() {
    engine::GameObject* simple = SimpleAI.Get();
    const Vector3 at = simple ? simple->transform().position() : Vector3::zero;
    if (simple)
        if (auto* health = simple->GetComponent<AISimpleHealth>(); health && simple->activeSelf())
            health->GiveHealthToUnit();
    // A visual that rides on the unit's object comes along with it and keeps its offset.
    const bool visualApart = Visual && !(Physics && Visual->transform().IsChildOf(Physics->transform()));
    if (Physics && !Physics->activeSelf()) {
        Physics->transform().SetPosition(at);
        if (visualApart) Visual->transform().SetPosition(at);
        // The agent is warped as well as the transform, so that its own position on the mesh
        // agrees with the new place before the object wakes.
        if (auto* agent = Physics->GetComponent<engine::NavMeshAgent>()) agent->Warp(at);
        Physics->SetActive(true);
    }
    if (Visual && !Visual->activeSelf()) {
        if (visualApart) Visual->transform().SetPosition(at);
        Visual->SetActive(true);
    }
    if (simple && simple->activeSelf()) {
        // This ends the simplified state, so the message below goes out once per change and not
        // once per frame.
        simple->SetActive(false);
        if (IsNetworkMatch() && IsMatchOwner()) {
            NetworkPackage package(backend::DeliveryIntent::Reliable, FullAI);
            SendNetworkPackage(package);
        }
    }
}

// The full object is switched off before the early return, so it is turned off again even when the
// simplified one is already active. Position, next point and health are set before activation, so
// the simplified components wake with current values.
void AIControlLogicByDistance::ActiveSimpleAI() {
    if (Physics && Physics->activeSelf()) Physics->SetActive(false);
    if (Visual && Visual->activeSelf()) Visual->SetActive(false);
    engine::GameObject* simple = SimpleAI.Get();
    if (!simple || simple->activeSelf()) return;
    const Vector3 at = Physics ? Physics->transform().position() : simple->transform().position();
    simple->transform().SetPosition(at);
    if (auto* agent = simple->GetComponent<engine::NavMeshAgent>()) agent->Warp(at);
    if (auto* ai = simple->GetComponent<AISimple>()) ai->SetNextPoint(at);
    if (auto* health = simple->GetComponent<AISimpleHealth>()) health->TakeHealthFromUnit();
    simple->SetActive(true);
    if (IsNetworkMatch() && IsMatchOwner()) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, SimpleAI_);
        SendNetworkPackage(package);
    }
}

void AIControlLogicByDistance::OnNetworkPackage(NetworkPackage&, int index) {
    // The owner has already switched locally before sending.
    if (IsMatchOwner()) return;
    if (index == FullAI) ActiveFullAI();
    if (index == SimpleAI_) ActiveSimpleAI();
}

bool AIControlLogicByDistance::AcceptsPackageFrom(int senderPeerId, int) const {
    return FromMatchOwner(*this, senderPeerId);
}

// ---------------------------------------------------------------- the simplified bot

const std::vector<ObjectType>& AISimple::WeaponTable() {
    // Shotgun is listed twice, so an even draw gives it two chances in five and each other weapon
    // one.
    static const std::vector<ObjectType> table{ObjectType::Rifle, ObjectType::SniperRifle, ObjectType::Shotgun,
                                               ObjectType::Uzi, ObjectType::Shotgun};
    return table;
}

bool AISimple::OwnerOrOffline() const { return IsOwnerOrOffline(*this); }

void AISimple::Start() {
    _agent = gameObject().GetComponent<engine::NavMeshAgent>();
    if (_agent) _agent->SetSpeed(Tuning().Speed);
    _lootManager = LootManager::Instance();
    _unitsController = Registry();
}

// Coroutines are started here and not in Start because each disable stops them. An unarmed bot
// waits for GiveWeapon, which starts the shooting loop itself, so one enabling starts one loop.
void AISimple::OnEnable() {
    if (ModuleController) _needWeapon = !ModuleController->HasActiveModule();
    if (_needWeapon) {
        if (!OwnerOrOffline()) return;
        StartCoroutine(GiveWeapon());
    } else if (OwnerOrOffline()) {
        // Hits change health only where the match is decided.
        StartCoroutine(ShootSomebody());
    }
}

void AISimple::OnDisable() {
    StopAllCoroutines();
    // A stopped coroutine never reaches its own reset; left true, the flag would keep Update from
    // starting another roaming step.
    _doDelay = false;
}

void AISimple::Update() {
    if (UnitBase) UnitBase->UpdateNickName();
    if (!OwnerOrOffline() || IsDestroying()) return;
    if (!_agent) _agent = gameObject().GetComponent<engine::NavMeshAgent>();
    const bool onMesh = _agent && _agent->isOnNavMesh();
    if (_agent && !onMesh) engine::Log::Error("NOT OnNavMesh");
    if (!_doDelay) StartCoroutine(MoveToNextPoint());
    if (ModuleController) _needWeapon = !ModuleController->HasActiveModule();
    // A path is computed only when the destination changes. Off the mesh _lastPoint is left alone,
    // so the pending destination is applied once the agent is back on it.
    if (onMesh && _nextPointMove != _lastPoint) {
        _lastPoint = _nextPointMove;
        _agent->CalculatePath(_lastPoint, _path);
        _agent->SetPath(_path);
    }
}

// Picks a destination, then holds _doDelay during the pause so that Update starts one step at a
// time. Without a zone the old destination stays.
engine::Task AISimple::MoveToNextPoint() {
    _doDelay = true;
    if (std::optional<BotZone> zone = BotZone::Read()) {
        const BotZone::Circle circle = zone->RoamingCircle(BotRandom::Current().value());
        _nextPointMove = RandomNavmeshLocationWithParameters(circle.Radius * 0.9f, circle.Center);
    }
    const float d = Vector3::Distance(transform().position(), _nextPoint);
    // The pause grows with d: a distance of 50 gives 7.5 to 10 seconds.
    co_await engine::WaitForSeconds(BotRandom::Current().Range(0.75f, 1.0f) * (d * 0.2f));
    _doDelay = false;
}

Vector3 AISimple::RandomNavmeshLocationWithParameters(float radius, const Vector3& center) {
    IBotRandom& random = BotRandom::Current();
    const int a = random.Range(0, 360);
    const float s = random.Range(radius * 0.75f, 1.0f);
    const Vector3 p1 = center + Rot(static_cast<float>(a), Vector3::forward) * s;
    const engine::Vector2 u = random.insideUnitCircle().normalized();
    const Vector3 p2 = center + Vector3(u.x, 0.0f, u.y) * radius;
    // The blend lies three quarters of the way from p1 to p2, and serves only as a heading.
    const Vector3 target = Vector3::Lerp(p1, p2, 0.75f);
    const int b = random.Range(-45, 45);
    const Vector3 own = transform().position();
    // The leg is 15 units long however far the target is, turned by up to 45 degrees to either
    // side. From the origin with a target at (0, 0, 80) and b = 0, q is (0, 0, 15).
    const Vector3 q = own + Rot(static_cast<float>(b), (target - own).normalized()) * 15.0f;
    return CheckValidNavMeshPoint(q, 2.0f);
}

Vector3 AISimple::CheckValidNavMeshPoint(const Vector3& point, float radius) {
    return AIBrain::CheckValidNavMeshPoint(point, radius);
}

// Being disabled during the wait cancels the delivery; the next enabling starts a new wait if the
// bot is still unarmed.
engine::Task AISimple::GiveWeapon() {
    if (!_needWeapon) co_return;
    co_await engine::WaitForSeconds(static_cast<float>(BotRandom::Current().Range(5, 20)));
    if (UnitBase && ModuleController) {
        _needWeapon = false;
        UnitBase->gameObject().SetActive(true);
        const auto& table = WeaponTable();
        ModuleController->SpawnModule(
            table[static_cast<std::size_t>(BotRandom::Current().Range(0, static_cast<int>(table.size())))]);
        StartCoroutine(ShootSomebody());
    }
}

// Accepts only units whose own object is inactive and that hang under a different parent, so the
// bot cannot pick itself or a unit in its full state.
bool AISimple::Acceptable(const ::UnitBase* unit) const {
    if (!unit || unit == UnitBase.Get()) return false;
    const engine::Transform* parent = unit->transform().parent();
    return parent != transform().parent() && !unit->gameObject().activeSelf();
}

::UnitBase* AISimple::ChooseVictim(const std::vector<engine::Ref<::UnitBase>>& targets, int firstPick) const {
    const int count = static_cast<int>(targets.size());
    // An empty list also ends here, which keeps the modulo below from dividing by zero.
    if (count == 0 || firstPick < 0 || firstPick >= count) return nullptr;
    // Every other entry once, from the first pick on, wrapping at the end.
    for (int step = 0; step < count; ++step) {
        ::UnitBase* unit = targets[static_cast<std::size_t>((firstPick + step) % count)].Get();
        // With 4 entries and firstPick 2 the order tried is 2, 3, 0, 1.
        if (Acceptable(unit)) return unit;
    }
    return nullptr;
}

// Loops until the object is disabled. Each round waits, picks a victim, waits again and then
// decides the hit.
engine::Task AISimple::ShootSomebody() {
    while (true) {
        co_await engine::WaitForSeconds(static_cast<float>(BotRandom::Current().Range(10, 20)));
        UnitsController* registry = _unitsController ? _unitsController.Get() : Registry();
        if (!registry) continue;
        // Works on a copy, so the pick index and the search refer to the same list.
        _targets = registry->UnitsToTargets;
        const int pick = BotRandom::Current().Range(0, static_cast<int>(_targets.size()));
        engine::Ref<::UnitBase> victim = ChooseVictim(_targets, pick);
        if (!victim) continue;
        // The delay in seconds equals the distance, so a victim 30 units away is resolved 30
        // seconds later.
        co_await engine::WaitForSeconds(Vector3::Distance(transform().position(), victim->transform().position()));
        const bool hit = BotRandom::Current().Range(0, 2) == 1;
        // The victim may have been destroyed or ownership may have moved during the wait, so both
        // are checked again.
        if (!hit || !victim || !OwnerOrOffline()) continue;
        engine::Transform* parent = victim->transform().parent();
        if (!parent) continue;
        AISimpleHealth* health = nullptr;
        // The victim's simplified health sits under the same parent as its unit. Requiring it to
        // be active spares a victim that turned full during the wait.
        for (AISimpleHealth* h : parent->gameObject().GetComponentsInChildren<AISimpleHealth>())
            if (h->isActiveAndEnabled()) {
                health = h;
                break;
            }
        if (health) health->ApplyDamage(100.0f, UnitBase.Get());
    }
}

// ---------------------------------------------------------------- simplified health

bool AISimpleHealth::OwnerOrOffline() const { return IsOwnerOrOffline(*this); }

// Only records the loss and who caused it; Update notices zero health and reports the death.
void AISimpleHealth::ApplyDamage(float dmg, ::UnitBase* killer) {
    Health -= dmg;
    _lastKiller = killer;
}

void AISimpleHealth::TakeHealthFromUnit() {
    if (HealthUnitController) Health = HealthUnitController->CurrentHealth();
}

void AISimpleHealth::GiveHealthToUnit() {
    // After a death the stored value is no longer written back, so a dead unit does not get its
    // health set again.
    if (HealthUnitController && !_dead) HealthUnitController->SetCurrentHealth(Health);
}

void AISimpleHealth::OnDisable() {
    StopAllCoroutines();
    // The stopped tick cannot clear this itself, and a leftover true would end zone damage after
    // the next enabling.
    _inDangerAreaCheck = false;
}

void AISimpleHealth::Update() {
    if (!OwnerOrOffline() || IsDestroying()) return;
    if (!_inDangerAreaCheck) StartCoroutine(InDangerArea());
    if (Health <= 0.0f && HealthUnitController && !_dead) {
        // Set before the report so that the death is announced once, although Health stays at or
        // below zero.
        _dead = true;
        HealthUnitController->Dead(_lastKiller.Get());
        if (IsNetworkMatch()) {
            NetworkPackage package(backend::DeliveryIntent::Reliable, Dead);
            SendNetworkPackage(package);
        }
    }
}

engine::Task AISimpleHealth::InDangerArea() {
    if (!OwnerOrOffline()) co_return;
    _inDangerAreaCheck = true;
    if (std::optional<BotZone> zone = BotZone::Read()) {
        if (Vector3::Distance(transform().position(), zone->Red.Center) > zone->Red.Radius) {
            if (IsNetworkMatch()) {
                NetworkPackage package(backend::DeliveryIntent::Reliable, HealthValue);
                package.SetFloat(Health);
                SendNetworkPackage(package);
            }
            // Clears an earlier shooter, so a death from this tick is credited to nobody.
            _lastKiller = nullptr;
            // The loss per tick is twice the step, kept between 1 and StepsToEnd: with 5 steps,
            // step 0 costs 2, step 3 costs 6 and step 9 costs 10. The inner max keeps the upper
            // bound from falling below 1, which std::clamp requires.
            Health -= 2.0f * static_cast<float>(std::clamp(zone->CurStep, 1, std::max(1, zone->StepsToEnd)));
        }
        // Runs inside the circle too, so damage from shots reaches the unit's controller at the
        // next tick.
        if (HealthUnitController) HealthUnitController->SetCurrentHealth(Health);
    }
    // Without a zone the tick is tried again a second later, so it starts once a zone exists.
    co_await engine::WaitForSeconds(1.0f);
    _inDangerAreaCheck = false;
}

// Mirrors the owner's health and death on the receiving copy; the sender is checked by
// AcceptsPackageFrom.
void AISimpleHealth::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index == HealthValue) {
        Health = package.GetFloat();
        if (HealthUnitController) HealthUnitController->SetCurrentHealth(Health);
    } else if (index == Dead) {
        if (HealthUnitController) HealthUnitController->Dead(_lastKiller.Get());
    }
}

bool AISimpleHealth::AcceptsPackageFrom(int senderPeerId, int) const { return FromMatchOwner(*this, senderPeerId); }
