/*
 * Reacts to colliders entering and staying in the vehicle's trigger. Entry takes the prop's health
 * to zero, leaving the break itself to DestructParent, and frees and shoves a loose piece. Staying
 * contact goes on pushing that piece at half the force. Both handlers get their direction from
 * Push.
 */
#include "match/destruction/DestroyByVehicle.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "match/destruction/Destruct.h"
#include "match/destruction/DestructParent.h"
#include "units/kinds/UnitBase.h"

using engine::Vector3;
using engine::Mathf::Clamp;

// Reads the unit unchecked, so callers must first make sure that the reference is set.
Vector3 DestroyByVehicle::Push(const engine::Collider& other) const {
    const ::UnitBase* unit = UnitBase.Get();
    const Vector3 v = other.transform().position() - transform().position();
    Vector3 j = JitteredDirection(v);
    // The vehicle's own speed, as far as this client knows it; bots' vehicles push whole.
    if (unit->IsPlayer() == UnitOwner::Enemy) {
        const engine::NavMeshAgent* agent = unit->Agent();
        // Speed 0.4 keeps 40% of the jittered part, 1 or more keeps it whole, and no agent leaves
        // plain v.
        j = j * Clamp(agent ? agent->speed() : 0.0f, 0.0f, 1.0f);
    } else if (unit->IsPlayer() == UnitOwner::Player) {
        const engine::Rigidbody* body = unit->Rb();
        j = j * Clamp(body ? body->velocity().magnitude() : 0.0f, 0.0f, 1.0f);
    }
    return v + j;
}

void DestroyByVehicle::OnTriggerEnter(engine::Collider& other) {
    if (!UnitBase) return;
    const Vector3 push = Push(other);
    engine::GameObject& o = other.gameObject();
    // The prop's own trigger breaks it at its next contact.
    if (auto* prop = o.GetComponentInChildren<DestructParent>()) prop->Health = 0.0f;
    if (auto* part = o.GetComponentInChildren<DestructPart>())
        if (engine::Rigidbody* body = part->Physics.Get()) {
            // A kinematic body ignores forces, so this has to come before the push.
            body->SetIsKinematic(false);
            body->AddForce(push * 1200.0f);
        }
}

void DestroyByVehicle::OnTriggerStay(engine::Collider& other) {
    if (!UnitBase) return;
    const Vector3 push = Push(other);
    if (auto* part = other.gameObject().GetComponentInChildren<DestructPart>())
        if (engine::Rigidbody* body = part->Physics.Get()) body->AddForce(push * 600.0f);
}
