/*
 * Plays out the debris of a broken prop. Destruct throws the pieces once and, five seconds later,
 * turns them into bodies without physics; each DestructPart runs its own clock from activation,
 * sinks its piece and finally removes the whole prop. In between, pieces react to flying units and
 * shots, and shake the view when they collide. The two clocks are separate but share the freeze
 * time, so sinking is meant for pieces that physics no longer moves.
 */
#include "match/destruction/Destruct.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "units/combat/Projectile.h"
#include "units/hooks/UnitHooks.h"
#include "units/kinds/FlyingUnit.h"

using engine::Vector3;

namespace {
constexpr float kFreezeAfter = 5.0f;
constexpr float kRemoveAfter = 10.0f;
constexpr float kSinkSpeed = 0.5f;
}  // namespace

// Height gets only the last factor, so y ends at 0.8 to 1.2 of its value, while x and z can reach
// 0.64 to 1.44.
Vector3 JitteredDirection(const Vector3& v) {
    Vector3 j(v.x * engine::Random::Range(0.8f, 1.2f), v.y, v.z * engine::Random::Range(0.8f, 1.2f));
    return j * engine::Random::Range(0.8f, 1.2f);
}

// ---------------------------------------------------------------- Destruct

void Destruct::AddForceToPart(float dmg, const Vector3& force, const Vector3& pos) {
    s = true;
    _force = force;
    // Damage 5 gives force * 40 and damage 50 is capped at force * 80. Damage within 0.1 of zero,
    // as from a ramming vehicle, takes the fixed 3000 instead.
    const Vector3 impulse =
        engine::Mathf::Abs(dmg) > 0.1f ? force * 8.0f * engine::Mathf::Clamp(dmg, 0.0f, 10.0f) : force * 3000.0f;
    for (const auto& ref : Objects) {
        engine::Rigidbody* body = ref.Get();
        if (!body) continue;
        body->gameObject().SetLayer(engine::Layers::Debris);
        const Vector3 at = body->transform().position();
        // Made kinematic before the impulse, which then does not move it. For a hit at y = 2, a
        // piece 3 away at y = 2.5 stays put, while one at y = 3.5 flies.
        if (Vector3::Distance(at, pos) > 1.0f && at.y < pos.y + 1.0f) body->SetIsKinematic(true);
        body->AddForceAtPosition(impulse, pos, engine::ForceMode::Impulse);
    }
}

void Destruct::Update() {
    if (!s) return;
    t += engine::Time::deltaTime();
    if (t < kFreezeAfter) return;
    // Cleared so that the freeze runs once.
    s = false;
    for (const auto& ref : Objects) {
        engine::Rigidbody* body = ref.Get();
        if (!body) continue;
        body->SetIsKinematic(true);
        body->Sleep();
        for (engine::Collider* c : body->gameObject().GetComponents<engine::Collider>()) c->SetEnabled(false);
    }
}

void Destruct::PreparePhysicsUnders() {
    for (const auto& ref : Objects)
        if (engine::Rigidbody* body = ref.Get())
            if (auto* part = body->gameObject().GetComponent<DestructPart>()) part->PreparePhysicsUnder();
}

// ---------------------------------------------------------------- DestructPart

void DestructPart::Update() {
    if (!s) return;
    const float dt = engine::Time::deltaTime();
    t += dt;
    // Moves the transform directly, since the body is kinematic by now; 0.5 a second over five
    // seconds lowers the piece by about 2.5.
    if (t >= kFreezeAfter) transform().SetPosition(transform().position() - Vector3::up * (dt * kSinkSpeed));
    if (t < kRemoveAfter) return;
    // Every piece has its own clock, and whichever gets here first takes the whole prop with it.
    s = false;
    // The prop's root holds the intact model and the fractured one.
    if (Destruct* owner = gameObject().GetComponentInParent<Destruct>(true))
        if (engine::Transform* root = owner->transform().parent()) engine::Object::Destroy(&root->gameObject());
}

void DestructPart::OnCollisionEnter(const engine::Collision& collision) {
    engine::Rigidbody* body = Physics.Get();
    engine::GameObject* other = collision.gameObject;
    const float m = body ? body->velocity().normalized().magnitude() : 0.0f;
    const float mass = body ? body->mass() : 0.0f;
    float f = 1.0f;
    FlyingUnit* flying = other ? other->GetComponent<FlyingUnit>() : nullptr;
    if (flying && body) {
        const Vector3 here = transform().position();
        const float d = engine::Mathf::Clamp(Vector3::Distance(flying->transform().position(), here), 0.0f, 5.0f);
        body->SetIsKinematic(false);
        const Vector3 v = here - other->transform().position();
        body->AddForce((v + JitteredDirection(v)) * 2000.0f);
        // The shake fades with distance from the unit's centre: 2 away leaves 0.6, and 5 or more
        // leaves none.
        f = 1.0f - d / 5.0f;
    }
    auto* projectile = other ? other->GetComponent<Modules::Core::Projectile>() : nullptr;
    if (projectile && body) {
        const Vector3 v = transform().position() - other->transform().position();
        body->AddForce((v + JitteredDirection(v)) * mass * projectile->Damage());
    }
    const float weight = mass / 1000.0f;
    UnitHooks::Current().Shake(f * m * weight * 0.5f, f * m * weight, 0.1f, 0.35f);
    if (flying) flying->OnBuildingPartsDamage(mass);
}

void DestructPart::PreparePhysicsUnder() {
    // Starting empty lets authoring run again without piling up duplicates.
    PhysicsUnders.clear();
    Destruct* owner = gameObject().GetComponentInParent<Destruct>(true);
    if (!owner) return;
    const Vector3 here = transform().position();
    std::vector<engine::Rigidbody*> lower;
    // The strict comparison also keeps this piece itself out of the list.
    for (const auto& ref : owner->Objects)
        if (engine::Rigidbody* body = ref.Get(); body && body->transform().position().y < here.y) lower.push_back(body);
    std::stable_sort(lower.begin(), lower.end(), [&](engine::Rigidbody* a, engine::Rigidbody* b) {
        return Vector3::Distance(a->transform().position(), here) < Vector3::Distance(b->transform().position(), here);
    });
    for (std::size_t i = 0; i < lower.size() && i < 3; ++i) PhysicsUnders.emplace_back(lower[i]);
}

void DestructPart::GetRB() { Physics = gameObject().GetComponent<engine::Rigidbody>(); }
