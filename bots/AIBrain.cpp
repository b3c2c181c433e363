/*
 * Drives a bot: each Update decides whether to roam, fetch loot or attack, and ends by turning the
 * chosen _nextPoint into an agent path. Trigger events fill the in-range lists, timed tasks sort
 * them by distance, and the decision step reads the sorted results. Each timed task raises a flag
 * while it waits, and callers check that flag before starting another. In network matches the
 * owner alone decides and sends its path and aim, which the other clients apply in
 * OnNetworkPackage.
 */
#include "bots/AIBrain.h"

#include <algorithm>

#include "bots/BotRandom.h"
#include "bots/BotZone.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/GameControllers.h"
#include "match/Level.h"
#include "match/LootBase.h"
#include "match/LootManager.h"
#include "units/combat/HealthBase.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/FlyingUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"
#include "units/visual/VisionState.h"

using engine::Vector3;

namespace {

// Turns v about the vertical axis, so its height is kept and a horizontal vector stays horizontal.
Vector3 Rot(float degrees, const Vector3& v) { return engine::Quaternion::AngleAxis(degrees, Vector3::up) * v; }

template <class T>
void AddOnce(std::vector<engine::Ref<T>>& list, T* item) {
    // An item can be reported again while it is still listed, for instance after OwnerChanged
    // switches the trigger off and on, so duplicates are dropped here.
    for (const auto& e : list)
        if (e.Get() == item) return;
    list.emplace_back(item);
}

template <class T>
void RemoveItem(std::vector<engine::Ref<T>>& list, const T* item) {
    list.erase(std::remove_if(list.begin(), list.end(), [item](const engine::Ref<T>& e) { return e.Get() == item; }),
               list.end());
}

// Live entries nearest `from` first; ties keep list order.
template <class T>
std::vector<engine::Ref<T>> SortedNearest(std::vector<engine::Ref<T>>& inRange, const Vector3& from) {
    // Prunes the caller's own list and not just the returned copy, so destroyed objects leave the
    // in-range lists with each sort. The comparison below dereferences the entries and needs them
    // live.
    inRange.erase(std::remove_if(inRange.begin(), inRange.end(), [](const engine::Ref<T>& e) { return !e; }),
                  inRange.end());
    std::vector<engine::Ref<T>> sorted = inRange;
    std::stable_sort(sorted.begin(), sorted.end(), [&from](const engine::Ref<T>& a, const engine::Ref<T>& b) {
        return Vector3::Distance(from, a->transform().position()) < Vector3::Distance(from, b->transform().position());
    });
    return sorted;
}

template <class T>
T* FirstLive(const std::vector<engine::Ref<T>>& list) {
    // Looks at the front entry alone. If that object was destroyed since the last sort the result
    // is null, even when live entries follow, until the list is sorted again.
    return list.empty() ? nullptr : list.front().Get();
}

float WeaponRange(const Modules::Core::Module& module) {
    // A module without a configuration gets the range of a default-constructed one, so callers
    // need no null check.
    return module.ModuleConfig ? module.ModuleConfig->Range : Modules::Core::ModuleConfig{}.Range;
}

float LevelHeight() {
    // Path and aim packages carry x and z only; the receiver takes the height from here, or 0
    // while there is no level.
    GameControllers* hub = GameControllers::Instance();
    return hub && hub->Level ? hub->Level->GetLevelHeight() : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

void AIBrain::Start() {
    if (!UnitBase) UnitBase = gameObject().GetComponent<::UnitBase>();
    // Units of a player or an enemy keep the component but never decide: FakePlayer returns at
    // once when TurnOn is false.
    if (UnitBase && (UnitBase->IsPlayer() == UnitOwner::Player || UnitBase->IsPlayer() == UnitOwner::Enemy))
        TurnOn = false;
    // Picks one asset at random when none was assigned. The index is valid because the integer
    // Range leaves out its upper bound.
    if (!Behaviour && !Behaviours.empty())
        Behaviour =
            Behaviours[static_cast<std::size_t>(BotRandom::Current().Range(0, static_cast<int>(Behaviours.size())))];
    // The navigation agent moves a bot, so its body is made kinematic to keep physics from moving
    // it as well.
    if (UnitBase && UnitBase->IsPlayer() == UnitOwner::Bot) {
        if (engine::NavMeshAgent* agent = UnitBase->Agent()) agent->SetEnabled(true);
        if (engine::Rigidbody* rb = UnitBase->Rb()) rb->SetIsKinematic(true);
        UnitBase->UseStickForRotation = false;
    }
    _agent = gameObject().GetComponent<engine::NavMeshAgent>();
    // Comes after the choice of Behaviour above, so the speed can follow the chosen asset.
    if (_agent) _agent->SetSpeed(Tuning().Speed);
    if (GameControllers* hub = GameControllers::Instance()) _unitsController = hub->UnitsController;
    if (!ModuleController && UnitBase)
        ModuleController = dynamic_cast<Modules::Core::ModuleController*>(UnitBase->ModuleController.Get());
    // Remembers the first trigger collider on the object, the one OwnerChanged later switches off
    // and on.
    for (auto* collider : gameObject().GetComponents<engine::Collider>())
        if (collider->isTrigger()) {
            _trigger = collider;
            break;
        }
    // Keeps a repeated Start from subscribing twice, which would run OwnerChanged twice per
    // change.
    if (!_ownerHandlerAdded) {
        _ownerHandlerAdded = true;
        OnNetworkOwnerChanged.Subscribe(*this, [this](const std::shared_ptr<NetworkPlayer>&) { OwnerChanged(); });
    }
}

void AIBrain::Update() {
    DistanceCompareNetworkBehaviour::Update();
    // Killed earlier in this frame: a dead bot decides nothing more.
    if (IsDestroying()) return;
    if (_agent && _agent->isActiveAndEnabled() && !_agent->isOnNavMesh()) engine::Log::Error("NOT OnNavMesh");
    if (UnitBase && UnitBase->IsPlayer() == UnitOwner::Bot) FakePlayer();
}

void AIBrain::OnDisable() { ResetTasks(); }

void AIBrain::ResetTasks() {
    // A stopped task never reaches the line after its wait that lowers its flag. Each flag is
    // therefore lowered here; one left up would keep its task from being started again.
    StopAllCoroutines();
    _doDelay = false;
    _doChangeDistanceAndAngle = false;
    _doSortTargets = false;
    _doSortLoots = false;
    _updateTargetPos = false;
    _checkingWall = false;
    _firingCor = false;
    _showPeace = false;
    _firingTask = {};
}

void AIBrain::OwnerChanged() {
    // The tasks go first, so none started under the former owner writes _nextPoint or the sorted
    // lists after the change.
    ResetTasks();
    // The trigger is switched off and on so the physics reports every overlap anew and the new
    // owner's lists fill.
    if (engine::Collider* trigger = _trigger.Get()) {
        trigger->SetEnabled(false);
        trigger->SetEnabled(true);
    }
}

// ---------------------------------------------------------------- decision

void AIBrain::FakePlayer() {
    // Copies on other clients stop here and follow the Path, Aim and ClearAim packages instead.
    if (IsNetworkMatch() && !IsMine()) return;
    if (!TurnOn) return;
    ::UnitBase& unit = *UnitBase;
    // The first half acts on the flags left by the previous Update, and the second half computes
    // them anew for the next one. A bot that fires its last round now starts seeking bullets one
    // Update later.
    if (dynamic_cast<CharacterUnit*>(&unit)) {
        if ((!_inAttack || !_currentTarget) && !_doDelay) StartCoroutine(MoveToNextPoint());
        if (_inAttack) InAttack();
        // The three seek steps all write _nextPoint, so the last one that finds loot wins: health
        // over bullets over a weapon.
        if (_needWeapon) SeekWeapon();
        if (_needBullets) SeekBullets();
        if (_needHealth) SeekHealth();
        Modules::Core::Module* module = ActiveModule();
        if (!_needWeapon && !_inAttack && module) {
            // Remembered before the aim is cleared, so that ClearAim is sent once when the bot
            // stops aiming and not on each idle frame.
            const bool wasAimed = module->Targeted() != Vector3::zero;
            module->SetTargeted(Vector3::zero);
            if (IsNetworkMatch() && wasAimed) {
                NetworkPackage package(backend::DeliveryIntent::Reliable, ClearAim);
                SendNetworkPackage(package);
            }
        }
        ::UnitBase* target = _currentTarget.Get();
        const bool nearFlyer = target && dynamic_cast<FlyingUnit*>(target) &&
                               Vector3::Distance(target->transform().position(), transform().position()) < 2.0f;
        module = ActiveModule();
        _needWeapon = module == nullptr;
        _needBullets = module && module->ActionAmount() == 0;
        // Being out of bullets ends the attack even with targets in range: the bot then goes for
        // ammunition, and InAttack is not called until it has some.
        _inAttack = !_needWeapon && !_targetsInRange.empty() && !nearFlyer && !_needBullets;
        if (nearFlyer && !_showPeace) StartCoroutine(ShowPeace("Peace", 0.1f, 2.0f));
        ::UnitBase* first = FirstLive(_targetsInRange);
        _runAway = nearFlyer || ((_needWeapon || _needBullets) && first && HasActiveWeapon(*first));
        auto* health = dynamic_cast<HealthBase*>(unit.Health());
        _needArmor = health && health->CurrentArmor() < 10.0f;
        // With a maximum of 90, health is sought below 30.
        _needHealth = unit.Health() && unit.Health()->CurrentHealth() < unit.Health()->MaxHealth() / 3.0f;
    } else {
        // Units other than characters need neither weapon nor bullets here; a target in range is
        // enough to attack.
        _inAttack = !_targetsInRange.empty();
        if (!_doDelay) StartCoroutine(MoveToNextPoint());
        if (_inAttack) InAttackFly();
    }
    // Runs last, so the agent gets the point left by whichever step above wrote it last.
    PathStep();
}

void AIBrain::PathStep() {
    // A path is computed only when the point has changed. While the agent is off the mesh
    // _lastPoint stays as it was, so the same point is tried again once the agent is back on it.
    if (_agent && _agent->isOnNavMesh() && _nextPoint != _lastPoint) {
        _lastPoint = _nextPoint;
        _agent->CalculatePath(_lastPoint, _path);
        _agent->SetPath(_path);
        if (IsNetworkMatch() && IsMine() && _haveTargetPeers()) {
            NetworkPackage package(backend::DeliveryIntent::Reliable, Path);
            package.SetFloat(_lastPoint.x).SetFloat(_lastPoint.z);
            SendNetworkPackage(package, TargetPeers);
        }
    }
}

// Picks a roaming point, then keeps _doDelay up for about as long as the walk should take: for 10
// units the wait is 6 s times 0.75 to 1, so 4.5 to 6 s. Without a zone the current _nextPoint is
// kept.
engine::Task AIBrain::MoveToNextPoint() {
    _doDelay = true;
    if (std::optional<BotZone> zone = BotZone::Read()) {
        const BotZone::Circle circle = zone->RoamingCircle(BotRandom::Current().value());
        _nextPoint = RandomNavmeshLocationWithParameters(circle.Radius * 0.9f, circle.Center);
    }
    const float d = Vector3::Distance(transform().position(), _nextPoint);
    co_await engine::WaitForSeconds(BotRandom::Current().Range(0.75f, 1.0f) * (d * 0.6f));
    _doDelay = false;
}

Vector3 AIBrain::RandomNavmeshLocationWithParameters(float radius, const Vector3& center) {
    IBotRandom& random = BotRandom::Current();
    const int a = random.Range(0, 360);
    const float s = random.Range(radius * 0.75f, 1.0f);
    const Vector3 p = center + Rot(static_cast<float>(a), Vector3::forward) * s;
    // The point in the circle serves only as a direction. The result lies 15 units from the bot,
    // turned by up to 45 degrees to either side, however near or far that point is.
    const Vector3 dir = (p - transform().position()).normalized();
    const int b = random.Range(-45, 45);
    const Vector3 q = transform().position() + Rot(static_cast<float>(b), dir) * 15.0f;
    return CheckValidNavMeshPoint(q, 2.0f);
}

// Moves the point onto the mesh if there is any within radius. Otherwise the point comes back
// unchanged, so callers can receive one that is off the mesh.
Vector3 AIBrain::CheckValidNavMeshPoint(const Vector3& point, float radius) {
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(point, hit, radius, engine::NavMesh::AllAreas)) return hit.position;
    return point;
}

// ---------------------------------------------------------------- sensing

void AIBrain::OnTriggerEnter(engine::Collider& other) { Sense(other, true); }
void AIBrain::OnTriggerExit(engine::Collider& other) { Sense(other, false); }

void AIBrain::Sense(engine::Collider& other, bool entered) {
    // A player's unit keeps no lists, and neither does a copy on a client that does not own the
    // unit.
    if (UnitBase && UnitBase->IsPlayer() == UnitOwner::Player) return;
    if (IsNetworkMatch() && !IsMine()) return;
    engine::GameObject& object = other.gameObject();
    // Adds on entering and removes on leaving. A null item means the object has no such component,
    // so one collider can be offered to all the lists in turn.
    auto file = [entered](auto& list, auto* item) {
        if (!item) return;
        if (entered)
            AddOnce(list, item);
        else
            RemoveItem(list, item);
    };
    file(_modulesInRange, object.GetComponent<ModuleLoot>());
    file(_ammoInRange, object.GetComponent<AmmoLoot>());
    file(_healthInRange, object.GetComponent<HealthLoot>());
    file(_armorInRange, object.GetComponent<ArmorLoot>());
    // The physics reports the exits of a brain whose object is being switched off or destroyed;
    // its lists follow, and the sorting waits until the decision step runs again.
    const bool running = isActiveAndEnabled() && !IsDestroying();
    if (!_doSortLoots && running) StartCoroutine(SortLoots());
    // Loot is filed above whatever its collider; units count by their solid colliders alone.
    // Otherwise the wide trigger of another bot would put it in range long before its body is.
    if (other.isTrigger()) return;
    ::UnitBase* unit = object.GetComponent<::UnitBase>();
    // The brain's own unit is left out, or the bot would target itself.
    if (unit && unit != UnitBase.Get()) {
        file(_targetsInRange, unit);
        if (!_doSortTargets && running) StartCoroutine(SortTargets());
    }
}

// Sorts once and then holds _doSortLoots through the delay, so the seek steps may ask on each
// frame and still cause one sort per delay, 1.5 s with the default tuning.
engine::Task AIBrain::SortLoots() {
    _doSortLoots = true;
    const Vector3 from = transform().position();
    _modulesSorted = SortedNearest(_modulesInRange, from);
    _ammoSorted = SortedNearest(_ammoInRange, from);
    _healthSorted = SortedNearest(_healthInRange, from);
    _armorSorted = SortedNearest(_armorInRange, from);
    if (LootManager* loot = LootManager::Instance()) {
        // A copy, because SortedNearest removes dead entries from the list it is given and the
        // manager's own list must not change.
        std::vector<engine::Ref<LootBase>> units = loot->Units();
        _flyingUnitLoots = SortedNearest(units, from);
    }
    co_await engine::WaitForSeconds(BotRandom::Draw(Tuning().NextSearchLootsDelayRange));
    _doSortLoots = false;
}

engine::Task AIBrain::SortTargets() {
    _doSortTargets = true;
    // Dead, inactive and destroyed units leave the in-range list itself; a unit without a health
    // component stays. The loop below can then dereference each entry.
    _targetsInRange.erase(std::remove_if(_targetsInRange.begin(), _targetsInRange.end(),
                                         [](const engine::Ref<::UnitBase>& u) {
                                             return !u || !u->gameObject().activeInHierarchy() ||
                                                    (u->Health() && u->Health()->CurrentHealth() <= 0.0f);
                                         }),
                          _targetsInRange.end());
    // Hidden units are left out of the sorted list but stay in _targetsInRange, so they can be
    // chosen at a later sort once they are visible.
    std::vector<engine::Ref<::UnitBase>> visible;
    for (const auto& u : _targetsInRange)
        if (IsVisible(*u)) visible.push_back(u);
    _targetsSorted = SortedNearest(visible, transform().position());
    _closestTarget = _targetsSorted.empty() ? nullptr : _targetsSorted.front().Get();
    co_await engine::WaitForSeconds(BotRandom::Draw(Tuning().NextSearchTargetsDelayRange));
    _doSortTargets = false;
}

bool AIBrain::IsVisible(const ::UnitBase& unit) {
    engine::GameObject* visual = unit.Visual.Get();
    VisionState* vision = visual ? visual->GetComponent<VisionState>() : nullptr;
    // A unit without a visual or without a VisionState counts as visible.
    return !vision || vision->CurrentVisibleState() == VisibleState::Visible;
}

// ---------------------------------------------------------------- pickups

void AIBrain::SeekWeapon() {
    if (!_doSortLoots) StartCoroutine(SortLoots());
    // With no weapon in reach _nextPoint is left alone, so the bot keeps to its roaming point.
    if (ModuleLoot* loot = FirstLive(_modulesSorted)) _nextPoint = loot->transform().position();
}

void AIBrain::SeekHealth() {
    if (!_doSortLoots) StartCoroutine(SortLoots());
    if (HealthLoot* loot = FirstLive(_healthSorted)) _nextPoint = loot->transform().position();
}

void AIBrain::SeekBullets() {
    if (!_doSortLoots) StartCoroutine(SortLoots());
    ModuleLoot* weapon = FirstLive(_modulesSorted);
    if (AmmoLoot* ammo = FirstLive(_ammoSorted)) {
        const Vector3 at = transform().position();
        // A weapon on the ground is an alternative to ammunition, so the nearer of the two is
        // taken; at equal distance the ammunition wins.
        if (weapon &&
            Vector3::Distance(at, weapon->transform().position()) < Vector3::Distance(at, ammo->transform().position()))
            _nextPoint = weapon->transform().position();
        else
            _nextPoint = ammo->transform().position();
    } else if (weapon) {
        _nextPoint = weapon->transform().position();
    }
}

void AIBrain::RunAway() {
    ::UnitBase* nearest = FirstLive(_targetsSorted);
    if (!nearest) return;
    const Vector3 t = nearest->transform().position();
    // Five times the offset from the target to the bot, measured from the target. With the target
    // at x = 10 and the bot at x = 8 the point is x = 0, on the bot's far side.
    const Vector3 flee = t - (t - transform().position()) * 5.0f;
    ModuleLoot* weapon = FirstLive(_modulesSorted);
    const Vector3 at = transform().position();
    // A weapon nearer than the target is worth the detour and replaces the flight point.
    if (weapon && Vector3::Distance(at, weapon->transform().position()) < Vector3::Distance(at, t) &&
        weapon->transform().position() != Vector3::zero)
        _nextPoint = weapon->transform().position();
    else
        _nextPoint = flee;
    if (!_showPeace) StartCoroutine(ShowPeace("Peace", 0.3f, 2.0f));
}

void AIBrain::PickUpLootWhileWalking() {
    if (!_doSortLoots) StartCoroutine(SortLoots());
    IBotRandom& random = BotRandom::Current();
    const AIBehaviour& tuning = Tuning();
    auto maybe = [&](engine::Component* loot, const engine::Vector2& chance) {
        // The drawn chance is a percentage: 40 gives a threshold of 0.6, which value() passes
        // about 40 times in 100.
        if (loot && random.value() > 1.0f - BotRandom::Draw(chance) / 100.0f) _nextPoint = loot->transform().position();
    };
    // Each success overwrites _nextPoint, so the later kinds win over the earlier ones and a
    // vehicle, checked last, wins over all.
    maybe(FirstLive(_modulesSorted), tuning.ChancePickUpModules);
    maybe(FirstLive(_armorSorted), tuning.ChancePickUpArmor);
    maybe(FirstLive(_ammoSorted), tuning.ChancePickUpBullets);
    if (LootBase* vehicle = FirstLive(_flyingUnitLoots))
        if (random.value() > 1.0f - random.Range(0.3f, 0.6f)) _nextPoint = vehicle->transform().position();
}

// ---------------------------------------------------------------- attack

Modules::Core::Module* AIBrain::ActiveModule() const {
    Modules::Core::ModuleController* slot = ModuleController.Get();
    // Null without a controller and also with an empty one, so callers have to check the result.
    return slot ? slot->ActiveModule.Get() : nullptr;
}

bool AIBrain::HasActiveWeapon(const ::UnitBase& unit) {
    IWeaponSlot* slot = unit.ModuleController.Get();
    return slot && slot->HasActiveModule();
}

bool AIBrain::IsDeadOrDying(const ::UnitBase& unit) {
    IUnitHealth* health = unit.Health();
    if (!health) return false;
    // Either sign is enough: the IsDead flag, or health at zero while the flag is not yet set. A
    // unit without health is never dead.
    if (auto* base = dynamic_cast<HealthBase*>(health); base && base->IsDead) return true;
    return health->CurrentHealth() <= 0.0f;
}

void AIBrain::SetTarget(float pursuitRange) {
    if (!_doSortTargets) StartCoroutine(SortTargets());
    ::UnitBase* before = _currentTarget.Get();
    // The nearest target is taken when there is none yet. After that it replaces the current one
    // only if it is armed, so an unarmed unit stepping closer does not distract the bot.
    if (::UnitBase* first = FirstLive(_targetsSorted)) {
        if (!_currentTarget)
            _currentTarget = first;
        else if (HasActiveWeapon(*first))
            _currentTarget = first;
    }
    ::UnitBase* target = _currentTarget.Get();
    if (target && (!target->gameObject().activeInHierarchy() || IsDeadOrDying(*target))) {
        _currentTarget = nullptr;
        target = nullptr;
    }
    // The time out of range is counted per target.
    if (target && target != before) _timeInRunning = 0.0f;
    // Adds up the time the target spends beyond pursuitRange and gives up after 5 s if it is
    // armed, 10 s if not. Coming back into range does not reset the sum; a change of target does.
    if (target && Vector3::Distance(target->transform().position(), transform().position()) > pursuitRange) {
        _timeInRunning += engine::Time::deltaTime();
        if (_timeInRunning > (HasActiveWeapon(*target) ? 5.0f : 10.0f)) _currentTarget = nullptr;
    }
}

void AIBrain::InAttack() {
    Modules::Core::Module* module = ActiveModule();
    if (!module) return;
    SetTarget(WeaponRange(*module));
    if (::UnitBase* target = _currentTarget.Get()) {
        // Zero means that no position has been remembered yet; the first one is taken at once, and
        // later ones come from UpdateTargetPos.
        if (_curTargetAimPos == Vector3::zero) _curTargetAimPos = target->transform().position();
        if (_curTargetAimFwd == Vector3::zero) _curTargetAimFwd = target->transform().forward();
        if (!_updateTargetPos) StartCoroutine(UpdateTargetPos());
        if (!_doChangeDistanceAndAngle) StartCoroutine(ChangeAngleAndDistance());
        // Fire rhythm is kept for armed characters, the targets that can shoot back.
        if (!dynamic_cast<CharacterUnit*>(target) || !HasActiveWeapon(*target)) {
            // Continuous fire: a fire-rhythm task still waiting is stopped, so only one runs.
            if (_firingCor) StopCoroutine(_firingTask);
            _firingTask = {};
            _firingCor = false;
            _fire = true;
        } else if (!_firingCor) {
            _firingTask = StartCoroutine(FireRhythm());
        }
        if (!_checkingWall) StartCoroutine(CheckWalls());
        // A zero Targeted means no aim, so a firing pause or a wall drops the aim. Otherwise it
        // closes in on the remembered position: at 60 frames a second by 15 / 60, a quarter of the
        // remaining way per frame. Clamp01 keeps a long frame from overshooting.
        if (!_fire || _wallDetected)
            module->SetTargeted(Vector3::zero);
        else
            module->SetTargeted(Vector3::Lerp(module->Targeted(), _curTargetAimPos,
                                              engine::Mathf::Clamp01(engine::Time::deltaTime() * 15.0f)));
        if (module->Targeted() == Vector3::zero) _doDelay = false;
    } else {
        module->SetTargeted(Vector3::zero);
        _timeInRunning = 0.0f;
    }
    // Sent on each attacking frame, also after the aim was cleared, so the copies stop aiming as
    // well.
    SendAim();
}

void AIBrain::SendAim() {
    if (!IsNetworkMatch() || !IsMine() || !_haveTargetPeers()) return;
    Modules::Core::Module* module = ActiveModule();
    if (!module) return;
    NetworkPackage package(backend::DeliveryIntent::Reliable, Aim);
    package.SetFloat(module->Targeted().x).SetFloat(module->Targeted().z);
    SendNetworkPackage(package, TargetPeers);
}

void AIBrain::InAttackFly() {
    if (::UnitBase* target = _currentTarget.Get()) {
        if (_curTargetAimPos == Vector3::zero) _curTargetAimPos = target->transform().position();
        if (_curTargetAimFwd == Vector3::zero) _curTargetAimFwd = target->transform().forward();
        if (!_updateTargetPos) StartCoroutine(UpdateTargetPos());
    }
    // The flying attack has no weapon range to go by, so a fixed 4 units serves as pursuit range.
    SetTarget(4.0f);
    if (!_currentTarget) {
        _timeInRunning = 0.0f;
        return;
    }
    Vector3 center = _curTargetAimPos;
    // Keeps the attack centred inside the white circle, so a target outside it does not draw the
    // bot out.
    if (std::optional<BotZone> zone = BotZone::Read())
        center = ClampTargetPosInCircle(_curTargetAimPos, zone->White.Center, zone->White.Radius);
    _nextPoint = RandomNavmeshLocationWithParameters(1.0f, center);
    _doDelay = false;
}

Vector3 AIBrain::InAttackCalculatePosition(const Vector3& curTrPos) const {
    Modules::Core::Module* module = ActiveModule();
    const float range = module ? WeaponRange(*module) : 0.0f;
    // Starts from the line between target and bot, turned by _angle around the target. With range
    // 10 and _dst 0.8 the point lies 10 * 0.75 * 0.8 = 6 units from the target. Without a module
    // the range is 0 and the target position itself comes back.
    const Vector3 v = Rot(_angle, transform().position() - curTrPos).normalized();
    return curTrPos + v * range * 0.75f * _dst;
}

Vector3 AIBrain::ClampTargetPosInCircle(const Vector3& newLocation, const Vector3& areaCenter, float areaRadius) {
    const float d = Vector3::Distance(newLocation, areaCenter);
    // Pulls an outside point back to the rim along its own direction: at distance 30 with radius
    // 20 the offset shrinks by 20 / 30.
    if (d > areaRadius) return areaCenter + (newLocation - areaCenter) * (areaRadius / d);
    return newLocation;
}

int AIBrain::AttackAngle() {
    // An asset saved with no angles falls back to a new asset's choices.
    const std::vector<int>& angles = Tuning().AnglesRangeInAttack.empty() ? AIBehaviour::Defaults()->AnglesRangeInAttack
                                                                          : Tuning().AnglesRangeInAttack;
    return angles[static_cast<std::size_t>(BotRandom::Current().Range(0, static_cast<int>(angles.size())))];
}

engine::Task AIBrain::UpdateTargetPos() {
    _updateTargetPos = true;
    IBotRandom& random = BotRandom::Current();
    const float u = random.value();
    // The aim follows a remembered position that is refreshed by chance, which makes the bot lag
    // behind a moving target. A draw of 0.6 refreshes about 60 times in 100; a draw above 1 always
    // does.
    if (u > 1.0f - BotRandom::Draw(Tuning().AimChance)) {
        if (::UnitBase* target = _currentTarget.Get()) {
            _curTargetAimPos = target->transform().position();
            _curTargetAimFwd = target->transform().forward();
        }
    }
    // Computed even when the refresh did not happen, since the bot itself has moved and the point
    // depends on its position.
    _nextPoint = CheckValidNavMeshPoint(InAttackCalculatePosition(_curTargetAimPos), 5.0f);
    co_await engine::WaitForSeconds(BotRandom::Current().Range(0.1f, 0.2f));
    _updateTargetPos = false;
}

engine::Task AIBrain::ChangeAngleAndDistance() {
    _doChangeDistanceAndAngle = true;
    _angle = static_cast<float>(AttackAngle());
    _dst = BotRandom::Draw(Tuning().ClosetsDistanceRangeInAttack);
    _aim = BotRandom::Draw(Tuning().AimSpeed);
    // Uses the angle and distance drawn just above, so a new stance takes effect now and not at
    // the next UpdateTargetPos.
    _nextPoint = CheckValidNavMeshPoint(InAttackCalculatePosition(_curTargetAimPos), 5.0f);
    co_await engine::WaitForSeconds(BotRandom::Draw(Tuning().NextChangeAngleAndDistanceDelayRange));
    _doChangeDistanceAndAngle = false;
}

engine::Task AIBrain::FireRhythm() {
    _firingCor = true;
    // Each run flips between firing and holding. When it ends InAttack starts the next one, which
    // flips back: 3 to 5 s of fire, then 1 to 3 s of pause, as the integer Range leaves out its
    // upper bound.
    _fire = !_fire;
    IBotRandom& random = BotRandom::Current();
    const int f = random.Range(3, 6);
    const int h = random.Range(1, 4);
    if (_fire) {
        co_await engine::WaitForSeconds(static_cast<float>(f));
    } else {
        if (!_showPeace) StartCoroutine(ShowPeace("HaHa", 0.1f, 4.0f));
        co_await engine::WaitForSeconds(static_cast<float>(h));
    }
    _firingCor = false;
    // Emptied with the flag, so InAttack holds no handle to a task that has finished.
    _firingTask = {};
}

engine::Task AIBrain::CheckWalls() {
    _checkingWall = true;
    if (::UnitBase* target = _currentTarget.Get(); target && UnitBase) {
        const Vector3 from = UnitBase->transform().position();
        const Vector3 to = target->transform().position();
        engine::RaycastHit hit;
        // The ray is cut at the target's distance, so things behind the target do not count. The
        // first collider hit decides, and it blocks fire when tagged NotShoot.
        if (engine::Physics::Raycast(from, (to - from).normalized(), hit, Vector3::Distance(from, to)) && hit.collider)
            _wallDetected = hit.collider->CompareTag("NotShoot");
    }
    co_await engine::WaitForSeconds(0.5f);
    _checkingWall = false;
}

// The text is taken by value because the task outlives the call that passed it. The wait follows
// even when no emotion is shown, so a failed chance is not retried on the next frame; a timeDelay
// of 2 waits 1 to 2 s.
engine::Task AIBrain::ShowPeace(std::string type, float chance, float timeDelay) {
    _showPeace = true;
    if (BotRandom::Current().value() > 1.0f - chance) {
        engine::Transform* parent = transform().parent();
        if (parent && UnitHooks::Current().ShowEmotion) UnitHooks::Current().ShowEmotion(parent->gameObject(), type);
    }
    co_await engine::WaitForSeconds(BotRandom::Current().Range(0.5f, 1.0f) * timeDelay);
    _showPeace = false;
}

// ---------------------------------------------------------------- copies

void AIBrain::OnNetworkPackage(NetworkPackage& package, int index) {
    switch (index) {
        case Aim: {
            // The floats are read in the order SendAim wrote them. They go into variables first
            // because C++ leaves the evaluation order of function arguments open, and x and z
            // could change places.
            const float x = package.GetFloat();
            const float z = package.GetFloat();
            if (Modules::Core::Module* module = ActiveModule()) module->SetTargeted(Vector3(x, LevelHeight(), z));
            break;
        }
        case Path: {
            const float x = package.GetFloat();
            const float z = package.GetFloat();
            // A package may arrive before Start has looked the agent up.
            if (!_agent) _agent = gameObject().GetComponent<engine::NavMeshAgent>();
            engine::NavMeshAgent* agent = _agent.Get();
            if (!agent || !agent->isActiveAndEnabled() || !agent->isOnNavMesh()) {
                engine::Log::Error("Agent not on NavMesh or disabled!");
                break;
            }
            // Remembered as on the owner, so if this client takes over, PathStep compares new
            // points with the path already being walked.
            _lastPoint = Vector3(x, LevelHeight(), z);
            agent->CalculatePath(_lastPoint, _path);
            agent->SetPath(_path);
            break;
        }
        case ClearAim:
            if (Modules::Core::Module* module = ActiveModule()) module->SetTargeted(Vector3::zero);
            break;
        default: break;
    }
}
