#pragma once
// A bullet, shell or rocket of a weapon module. Each module keeps its own projectiles and
// reuses an idle (disabled) one for every fire point of every shot. A projectile flies
// straight or on a ballistic arc, hits by trigger contact or ends at the end of its flight,
// deals direct or area damage, pushes bodies, plays its hit effect and turns idle again.
// Every client flies its own copy of each shot; only the owner of a damaged unit applies the
// damage.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "units/combat/ProjectileConfig.h"

class UnitBase;
namespace engine {
class Collider;
class TrailRenderer;
}  // namespace engine

namespace Modules::Core {

struct TagObjectPair {
    std::string Tag;
    engine::Ref<engine::GameObject> Object;
};

class Projectile : public engine::Component {
public:
    std::shared_ptr<const ProjectileConfig> Config;
    // The hit effect: an object with a particle system.
    engine::Ref<engine::GameObject> OnHitVFX;
    // Nothing reads it.
    std::vector<TagObjectPair> OnHitParticles;
    engine::Ref<engine::TrailRenderer> Trail;
    engine::EventList<> OnScriptEnable;
    engine::EventList<> OnScriptDisable;

    // Called by the module before it enables the projectile.
    virtual void SetupProjectile(const engine::Vector3& hit, float dmg, UnitBase* owner, float maxDistance, bool isCrit,
                                 bool ControlByDst);
    // Resolves a hit on an object, or the end of the flight (nullptr).
    virtual void DoDamage(engine::GameObject* hittedObject);

    float Damage() const { return _damage; }
    UnitBase* Owner() const { return _owner.Get(); }
    engine::Vector3 TargetPosition() const { return _targetPosition; }
    bool IsCrit() const { return _isCrit; }
    // The visible body: the first child object.
    engine::GameObject* Body() const;

    // The damage factor of a unit at `distance` from the centre of an area of `radius`: full
    // at the centre, none at the edge.
    static float AreaFalloff(float distance, float radius);
    // Launch speed of the arc to a point `distance` away; 0 when the angle cannot reach it.
    static float ParabolaSpeed(float distance, float firingAngleDegrees, float gravity);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Task ParabolaMove();
    void RangeDamage();
    void Finish();

    engine::Vector3 _targetPosition;
    float _damage = 5.0f;
    float _maxDistance = 8.0f;
    engine::Vector3 _velocity;
    engine::Vector3 _newPos;
    engine::Vector3 _oldPos;
    engine::Vector3 _direction;
    engine::Vector3 _startPos;
    engine::Ref<UnitBase> _owner;
    bool _isCrit = false;
    bool _controlByDst = false;
    engine::TaskHandle _arcTask;
};

}  // namespace Modules::Core
