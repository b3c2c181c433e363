#pragma once
// Seams between the units and the parts of the match that are built on top of them (health,
// weapon slot, bot brain, session and end-of-match managers, camera shake, bot
// names, account, emotes, spawner). A unit works without any of them; each one plugs
// in by implementing an interface below on its component, or by filling a service of
// UnitHooks in its own creation step.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "foundation/Service.h"

class UnitBase;

// The unit's health component, as units and the registry read it.
class IUnitHealth {
public:
    virtual ~IUnitHealth() = default;
    virtual float CurrentHealth() const = 0;
    virtual float MaxHealth() const = 0;
    virtual void ApplyDamage(const engine::Vector3& hitPoint, float damage, bool ignoreShield, UnitBase* killer,
                             bool isCrit) = 0;
};

// The unit's weapon slot and its active module.
class IWeaponSlot {
public:
    virtual ~IWeaponSlot() = default;
    virtual bool IsAttacking() const = 0;
    virtual bool HasActiveModule() const = 0;
    // Of the active module; only asked while HasActiveModule().
    virtual bool ActiveModuleOnAttackNow() const = 0;
    virtual engine::Vector3 ActiveModuleTargeted() const = 0;
    virtual int DestroyedEnemiesCount() const = 0;
    virtual void SetDestroyedEnemiesCount(int count) = 0;
    virtual void SetControllable(bool controllable) = 0;
};

// The bot brain of a unit.
class IUnitBrain {
public:
    virtual ~IUnitBrain() = default;
    virtual void SetControllable(bool controllable) = 0;
    virtual void SetNextPoint(const engine::Vector3& point) = 0;
};

// A weak handle to a component known by one of the interfaces above: reads absent once the
// component is destroyed.
template <class I>
class HookRef {
public:
    HookRef() = default;
    HookRef(std::nullptr_t) {}
    template <class C, class = std::enable_if_t<std::is_base_of_v<engine::Component, C> && std::is_base_of_v<I, C>>>
    HookRef(C* component) : _component(component), _hook(component) {}

    // The first component of the object that implements I.
    static HookRef Find(const engine::GameObject& object) {
        HookRef r;
        if (I* hook = object.GetComponent<I>()) {
            r._component = dynamic_cast<engine::Component*>(hook);
            r._hook = r._component ? hook : nullptr;
        }
        return r;
    }

    I* Get() const { return _component ? _hook : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    I* operator->() const {
        _component.operator->();  // throws for a destroyed component
        return _hook;
    }
    engine::Component* component() const { return _component.Get(); }

private:
    engine::Ref<engine::Component> _component;
    I* _hook = nullptr;
};

// Services of the match scene, one set per engine. A provider fills its service in its own
// creation step, bound to its life (Service::Provide); an empty service reads as "not there".
struct UnitHooks {
    template <class S>
    using Service = Extentions::Patterns::Service<S>;

    // The session manager's tutorial flag: agents stand still while it is set.
    Service<bool()> WatchTutorials{"WatchTutorials"};
    // The end-of-match manager's IsFinish; nullopt while there is no such manager.
    Service<std::optional<bool>()> EndGameIsFinish{"EndGameIsFinish"};
    // Camera shake (magnitude, roughness, fade-in, fade-out).
    Service<void(float, float, float, float)> ShakeOnce{"ShakeOnce"};
    // A random entry of the bot spawner's name list, taken out of it; nullopt when none is left.
    Service<std::optional<std::string>()> TakeBotName{"TakeBotName"};
    // The display name of the cached account; nullopt without a backend hub.
    Service<std::optional<std::string>()> AccountDisplayName{"AccountDisplayName"};
    // Shows an emote ("Peace", "HaHa") through the emote component under a unit's root.
    Service<void(engine::GameObject& unitRoot, const std::string& emote)> ShowEmotion{"ShowEmotion"};
    // Network-spawns the player's character at a point.
    Service<void(const engine::Vector3&)> SpawnPlayerUnit{"SpawnPlayerUnit"};
    // Raised by the session manager when the game has ended.
    engine::Event<> GameEndedEvent;

    static UnitHooks& Current() { return engine::Engine::Current().SingletonSlot<UnitHooks>(); }

    bool IsWatchingTutorials() const { return WatchTutorials && WatchTutorials(); }
    std::optional<bool> EndGameFinished() const { return EndGameIsFinish ? EndGameIsFinish() : std::optional<bool>(); }
    void Shake(float magnitude, float roughness, float fadeIn, float fadeOut) const {
        if (ShakeOnce) ShakeOnce(magnitude, roughness, fadeIn, fadeOut);
    }
};
