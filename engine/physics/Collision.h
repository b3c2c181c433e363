#pragma once
// What a contact callback receives. Pointers are valid for the callback; keep a Ref to hold on.
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points from the other collider towards this one.
    Vector3 normal;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    // Negative while the shapes overlap.
    float separation = 0.0f;
};

// Seen from one side of a contact: everything is about the other side.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other collider's body, null for a static collider
    GameObject* gameObject = nullptr;
    // Velocity of the other side relative to this one, taken before the step resolved the contact.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;

    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

}  // namespace engine
