#pragma once
// A reasonable first-time player, as scripted input: each frame it looks only at what the
// player could see (units and loot inside the camera's view, the zone's circles, its own bars and
// weapon on the HUD) and presses keys and moves the mouse as a player on a desktop would: W A S D
// to walk, the pointer on a target and the space bar held to aim and fire. It walks to the
// nearest visible loot until it holds a weapon, keeps inside the safe circle, and fights the
// nearest visible bot at a little less than its weapon's reach; low on health it goes for
// visible health, out of rounds for ammunition or another weapon.
// Header only: the match bench and the window walk-through both play with it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "foundation/GameControllers.h"
#include "match/LootBase.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"
#include "units/visual/VisionState.h"

namespace benchplayer {

using engine::Vector3;

class ReasonablePlayer {
public:
    // What it is doing this frame, for the pictures and the log.
    enum class Doing { Nothing, Looting, Fighting, Fleeing, ToSafety, Exploring };

    Doing doing() const { return _doing; }
    // The bot it fights (or last fought), when any.
    UnitBase* target() const { return _target.Get(); }

    // Called before each frame's step: queues the keys and the pointer for that frame.
    void Play() {
        engine::InputSystem* input = engine::InputSystem::Current();
        GameControllers* hub = GameControllers::Instance();
        UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
        UnitBase* me = registry ? registry->ActiveUnit() : nullptr;
        engine::Camera* camera = engine::Camera::main();
        if (!input || !me || !camera || !dynamic_cast<CharacterUnit*>(me)) {
            Release();
            _doing = Doing::Nothing;
            return;
        }
        const long long frame = engine::Time::frameCount() + 1;
        const Vector3 at = me->transform().position();
        auto* health = me->gameObject().GetComponent<HealthUnitController>();
        auto* slot = dynamic_cast<Modules::Core::ModuleController*>(me->ModuleController.component());
        Modules::Core::Module* weapon = slot ? slot->ActiveModule.Get() : nullptr;
        const float range = weapon && weapon->ModuleConfig ? weapon->ModuleConfig->Range : 1.0f;
        const int rounds = weapon ? weapon->ActionAmount() +
                                        static_cast<int>(slot->AdditiveAmmoCount() *
                                                         static_cast<float>(weapon->ModuleConfig->BigAmmo))
                                  : 0;
        const float hp = health ? health->CurrentHealth() : 100.0f;

        // The nearest bot on screen (not hidden in grass), and the nearest loot of each kind.
        UnitBase* bot = nullptr;
        float botDistance = std::numeric_limits<float>::max();
        for (const auto& ref : registry->EnemyUnits) {
            UnitBase* unit = ref.Get();
            if (!unit || !unit->gameObject().activeInHierarchy() || !OnScreen(*camera, unit->transform().position()))
                continue;
            const auto* h = unit->gameObject().GetComponent<HealthUnitController>();
            if (!h || h->IsDead) continue;
            if (unit->Visual) {
                if (!unit->Visual->activeInHierarchy()) continue;
                const auto* vision = unit->Visual->GetComponent<VisionState>();
                if (vision && vision->CurrentVisibleState() == VisibleState::Invisible) continue;
            }
            const float d = Flat(unit->transform().position() - at).magnitude();
            if (d < botDistance) botDistance = d, bot = unit;
        }
        const float armour = health ? health->CurrentArmor() : 0.0f;
        const bool fullHealth = !health || hp >= health->MaxHealth() - 1.0f;
        const bool fullArmour = !health || armour >= health->MaxArmor() - 1.0f;
        // What it can take: not the vehicles, not health or armour it has in full.
        const LootBase* anyLoot = Nearest(*camera, at, [&](const LootBase& l) {
            switch (l.CurrentPickUpType) {
                case LootBase::PickUpType2::Unit: return false;
                case LootBase::PickUpType2::Health: return !fullHealth;
                case LootBase::PickUpType2::Armour: return !fullArmour;
                default: return true;
            }
        });
        const LootBase* weaponLoot =
            Nearest(*camera, at, [](const LootBase& l) { return l.CurrentPickUpType == LootBase::PickUpType2::Module; });
        const LootBase* healthLoot =
            Nearest(*camera, at, [](const LootBase& l) { return l.CurrentPickUpType == LootBase::PickUpType2::Health; });
        const LootBase* ammoLoot = Nearest(*camera, at, [](const LootBase& l) {
            return l.CurrentPickUpType == LootBase::PickUpType2::Ammo ||
                   l.CurrentPickUpType == LootBase::PickUpType2::Module;
        });

        // The zone: the red circle hurts outside; the white one is where it goes next.
        Vector3 safeCentre = at, redCentre = at;
        float safeRadius = 1e6f, redRadius = 1e6f;
        if (MovingBattleArea* zone = MovingBattleArea::Instance(); zone && zone->HasCircles()) {
            if (Circle* red = zone->RedCircle.Get()) redCentre = red->transform().position(), redRadius = red->Radius;
            if (Circle* white = zone->WhiteCircle.Get())
                safeCentre = white->transform().position(), safeRadius = white->Radius;
        }
        const float outOfRed = Flat(at - redCentre).magnitude() - redRadius;
        const bool outsideSafe = Flat(at - safeCentre).magnitude() > safeRadius * 0.85f;

        Vector3 go = Vector3::zero;  // where to walk
        UnitBase* shoot = nullptr;   // what to aim at
        const auto towards = [&](const Vector3& p) { go = Flat(p - at); };
        const auto lootOk = [&](const LootBase* l) {
            return l && Flat(l->transform().position() - redCentre).magnitude() < redRadius;
        };

        if (outOfRed > -1.0f) {
            // In the red zone, or at its edge: to safety first, firing on the way.
            towards(safeCentre);
            _doing = Doing::ToSafety;
            if (weapon && bot && botDistance <= range) shoot = bot;
        } else if (!weapon) {
            const LootBase* loot = lootOk(weaponLoot) ? weaponLoot : lootOk(anyLoot) ? anyLoot : nullptr;
            const bool threat = bot && botDistance < 10.0f && Armed(*bot);
            const bool lootAtHand = loot && Flat(loot->transform().position() - at).magnitude() < 3.0f;
            if (bot && botDistance < 1.6f) {
                // Too close to run: strike with the bare hand.
                shoot = bot;
                towards(bot->transform().position());
                _doing = Doing::Fighting;
            } else if (threat && !lootAtHand) {
                // An armed bot near and nothing to take at hand: away from it first.
                go = Flat(at - bot->transform().position());
                _doing = Doing::Fleeing;
            } else if (loot) {
                towards(loot->transform().position());
                _doing = Doing::Looting;
            } else if (bot && botDistance < 10.0f && Armed(*bot)) {
                // A bot with a weapon in its hands: away from it.
                go = Flat(at - bot->transform().position());
                _doing = Doing::Fleeing;
            } else {
                towards(outsideSafe ? safeCentre : _wander);
                _doing = Doing::Exploring;
            }
        } else if (hp < 40.0f && lootOk(healthLoot)) {
            towards(healthLoot->transform().position());
            if (bot && botDistance <= range) shoot = bot;
            _doing = Doing::Looting;
        } else if (rounds <= 0) {
            if (lootOk(ammoLoot)) {
                towards(ammoLoot->transform().position());
                _doing = Doing::Looting;
            } else {
                towards(outsideSafe ? safeCentre : _wander);
                _doing = Doing::Exploring;
            }
        } else if (bot) {
            // Hold at about three quarters of the weapon's reach, circling a little.
            const Vector3 away = Flat(at - bot->transform().position()).normalized();
            const Vector3 side = engine::Quaternion::AngleAxis(90.0f, Vector3::up) * away;
            const float want = range * 0.75f;
            go = away * (want - botDistance) + side * (_strafe ? 1.0f : -1.0f) * 0.6f;
            if (botDistance <= range) shoot = bot;
            _doing = Doing::Fighting;
        } else if (lootOk(anyLoot)) {
            towards(anyLoot->transform().position());
            _doing = Doing::Looting;
        } else {
            towards(outsideSafe ? safeCentre : _wander);
            _doing = Doing::Exploring;
        }
        // Change the circling side and the wandering point now and then.
        if (frame % 150 == 0) {
            _strafe = !_strafe;
            const float a = static_cast<float>((frame / 150) * 137 % 360);
            _wander = safeCentre + engine::Quaternion::AngleAxis(a, Vector3::up) * Vector3::forward * safeRadius * 0.6f;
        }
        if (shoot) _target = shoot;
        // A loot it has walked to for 10 s without taking is out of its reach: let it be.
        const LootBase* chased = _doing == Doing::Looting ? Chased(at, go) : nullptr;
        if (chased != _chased) _chased = chased, _chasedSince = frame;
        if (chased && frame - _chasedSince > 600) _given.push_back(chased), _chased = nullptr;

        Walk(*input, go, frame);
        Aim(*input, *camera, shoot, frame);
    }

    // Lets go of every key.
    void Release() {
        engine::InputSystem* input = engine::InputSystem::Current();
        if (!input) return;
        const long long frame = engine::Time::frameCount() + 1;
        for (int i = 0; i < 4; ++i) SetKey(*input, i, false, frame);
        if (_aiming) input->script().ReleaseKey(engine::KeyCode::Space, frame), _aiming = false;
    }

private:
    static Vector3 Flat(Vector3 v) { return Vector3(v.x, 0.0f, v.z); }

    // Whether a weapon shows in the unit's hands.
    static bool Armed(const UnitBase& unit) {
        const IWeaponSlot* slot = unit.ModuleController.Get();
        return slot && slot->HasActiveModule();
    }

    static bool OnScreen(const engine::Camera& camera, const Vector3& p) {
        const Vector3 v = camera.WorldToViewportPoint(p);
        return v.z > 0.0f && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f;
    }

    template <class Filter>
    const LootBase* Nearest(const engine::Camera& camera, const Vector3& at, Filter filter) const {
        LootManager* loot = LootManager::Instance();
        if (!loot) return nullptr;
        const LootBase* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (const auto& ref : loot->Loots()) {
            const LootBase* l = ref.Get();
            if (!l || !l->gameObject().activeInHierarchy() || !filter(*l)) continue;
            if (std::find(_given.begin(), _given.end(), l) != _given.end()) continue;
            const Vector3 p = l->transform().position();
            if (!OnScreen(camera, p)) continue;
            const float d = Flat(p - at).magnitude();
            if (d < bestDistance) bestDistance = d, best = l;
        }
        return best;
    }

    // The loot under the walk's end.
    const LootBase* Chased(const Vector3& at, const Vector3& go) const {
        LootManager* loot = LootManager::Instance();
        if (!loot) return nullptr;
        for (const auto& ref : loot->Loots())
            if (const LootBase* l = ref.Get(); l && (Flat(l->transform().position() - at) - go).magnitude() < 0.01f)
                return l;
        return nullptr;
    }

    // The keys for a world direction: the keyboard's axes are the stick's, which the game turns
    // by -45 degrees into the world, so the world direction is turned back by 45.
    void Walk(engine::InputSystem& input, const Vector3& world, long long frame) {
        bool keys[4] = {false, false, false, false};  // W A S D
        if (world.magnitude() > 0.3f) {
            const Vector3 s = engine::Quaternion::AngleAxis(45.0f, Vector3::up) * world.normalized();
            keys[0] = s.z > 0.38f;
            keys[2] = s.z < -0.38f;
            keys[3] = s.x > 0.38f;
            keys[1] = s.x < -0.38f;
        }
        for (int i = 0; i < 4; ++i) SetKey(input, i, keys[i], frame);
    }

    void SetKey(engine::InputSystem& input, int i, bool down, long long frame) {
        static constexpr engine::KeyCode kKeys[4] = {engine::KeyCode::W, engine::KeyCode::A, engine::KeyCode::S,
                                                    engine::KeyCode::D};
        if (_keys[i] == down) return;
        _keys[i] = down;
        if (down)
            input.script().PressKey(kKeys[i], frame);
        else
            input.script().ReleaseKey(kKeys[i], frame);
    }

    // The pointer on the target and the space bar held; let go without one.
    void Aim(engine::InputSystem& input, const engine::Camera& camera, UnitBase* target, long long frame) {
        if (!target) {
            if (_aiming) input.script().ReleaseKey(engine::KeyCode::Space, frame);
            _aiming = false;
            return;
        }
        const Vector3 screen = camera.WorldToScreenPoint(target->transform().position());
        input.script().MoveMouse(engine::Vector2(screen.x, screen.y), frame);
        if (!_aiming) input.script().PressKey(engine::KeyCode::Space, frame);
        _aiming = true;
    }

    Doing _doing = Doing::Nothing;
    engine::Ref<UnitBase> _target;
    bool _keys[4] = {false, false, false, false};
    bool _aiming = false;
    bool _strafe = false;
    Vector3 _wander;
    const LootBase* _chased = nullptr;
    long long _chasedSince = 0;
    // Compared by address only, never read.
    std::vector<const LootBase*> _given;
};

}  // namespace benchplayer
