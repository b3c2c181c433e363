#pragma once
// Seams between combat (health, weapon slot, modules, projectiles) and the parts of the match
// that are built on top of it: kill feed, loot, sounds, end of match, safe zone, damage
// numbers, aim lines and destructible props. Combat runs without any of them; each one plugs
// in by filling a service below in its own creation step, or by implementing an interface on
// its component.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "foundation/Service.h"

class UnitBase;
namespace engine {
class GameObject;
}
namespace Modules::Core {
class Projectile;
}

// Kind of a kill-feed row.
enum class KillstreakType : int { FlyingUnit = 0, Weapon = 1, Hand = 2, Area = 3 };

// The safe zone as the red-zone damage reads it.
struct RedZoneState {
    engine::Vector3 Center;
    float Radius = 0.0f;
    int CurStep = 0;
    int StepsToEnd = 0;
};

// The floating number of a damage-text template.
class IDamageText {
public:
    virtual ~IDamageText() = default;
    virtual void SetTextColor(const engine::Color& color) = 0;
    virtual void SetDamageText(const std::string& text) = 0;
    virtual void SetFontSize(float size) = 0;
};

// A destructible prop, as the weapons damage it.
class IDestructParent {
public:
    virtual ~IDestructParent() = default;
    virtual void ApplyDamage(float damage, Modules::Core::Projectile& projectile) = 0;
    virtual void ApplyDamage(float damage, engine::GameObject& hitter) = 0;
};

// A weapon's aim line.
class IAimLine {
public:
    virtual ~IAimLine() = default;
    virtual bool IsFiring() const = 0;
    virtual void SetIsFiring(bool firing) = 0;
};

// Services of the match scene, one set per engine. A provider fills its service in its own
// creation step, bound to its life (Service::Provide); an empty service reads as "not there".
struct CombatHooks {
    template <class S>
    using Service = Extentions::Patterns::Service<S>;

    // A kill-feed row: killer name, victim name, kind.
    Service<void(const std::string& killer, const std::string& killed, KillstreakType)> AddKillstreak{"AddKillstreak"};
    // The offline death drop: loot at a point under an instance id.
    Service<void(const engine::Vector3& point, int instanceId)> SpawnLoot{"SpawnLoot"};
    // The destruction sound of a vehicle.
    Service<void(const engine::Vector3& point)> PlayDestroy{"PlayDestroy"};
    // The end-of-match manager's End(killer, kills, isWinner, rank).
    Service<void(UnitBase* killer, int kills, bool isWinner, int rank)> EndGameManagerEnd{"EndGameManagerEnd"};
    // The end-of-match menu's End(win); empty while the scene has no such menu.
    Service<void(bool win)> EndGameMenuEnd{"EndGameMenuEnd"};
    // The safe zone's red circle and steps; nullopt while there is no zone.
    Service<std::optional<RedZoneState>()> RedZone{"RedZone"};
    // The session manager's GameEnded flag.
    Service<bool()> GameEnded{"GameEnded"};
    // Raised by the session manager some time after the game has ended.
    engine::Event<> GameEndedAfter1SecondEvent;

    static CombatHooks& Current() { return engine::Engine::Current().SingletonSlot<CombatHooks>(); }

    bool IsGameEnded() const { return GameEnded && GameEnded(); }
    std::optional<RedZoneState> CurrentRedZone() const { return RedZone ? RedZone() : std::nullopt; }
};

// Relay operation of a death drop: the dying unit's owner sends [1] drop point [2] object id.
inline constexpr int SpawnLootOnDeadOperation = 153;

// The loot id of a death drop. Object ids are engine-local and negative, so two clients can
// drop under one id: the dying unit's owner mixes its peer id (0 offline) into the high bits
// of a negative id, which also keeps death drops apart from the ids clients draw (1 and up)
// and from those the relay server chooses. Object serials wrap after 2^24 objects per client.
inline int DeathDropLootId(int objectId, int peerId) {
    const std::int64_t serial = (objectId < 0 ? -static_cast<std::int64_t>(objectId) - 1 : objectId) & 0xFFFFFF;
    const std::int64_t peer = peerId < 0 ? 0 : (peerId > 127 ? 127 : peerId);
    return static_cast<int>(-(peer << 24) - serial - 1);
}
