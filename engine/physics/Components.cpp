// The component side: colliders and bodies register with the engine's PhysicsWorld while
// they are active and enabled, and forward their setters to it.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletBindings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::Bt;
using detail::Ev;

// ---------------------------------------------------------------- Collider

Collider::Collider() = default;

// Covers a collider that dies while still registered. OnDisable makes the same call but leaves the
// second argument at its default.
Collider::~Collider() {
    // Normally gone in OnDisable; without an engine step (a world torn down first) this is quiet.
    if (_world && _binding) _world->RemoveCollider(*this, false);
}

// The binding marks a collider as registered, so one that already has a binding is not added a
// second time.
void Collider::OnEnable() {
    if (!_binding) PhysicsWorld::Of(Engine::Current()).AddCollider(*this);
}

// OnDestroy comes through here too, possibly for a collider that was never enabled, so both
// pointers are tested first.
void Collider::OnDisable() {
    if (_world && _binding) _world->RemoveCollider(*this);
}

void Collider::OnDestroy() { OnDisable(); }

// An unchanged value returns early, so the world hears only of real flips. On an unregistered
// collider the flag is just stored.
void Collider::SetIsTrigger(bool value) {
    if (_isTrigger == value) return;
    _isTrigger = value;
    if (_world && _binding) _world->ColliderChanged(*this);
}

void Collider::ShapeChanged() {
    if (_world && _binding) _world->ColliderChanged(*this);
}

// The answer comes from the binding, so an unregistered collider reports no body even if a
// Rigidbody sits on the same object.
Rigidbody* Collider::attachedRigidbody() const { return _binding ? _binding->body : nullptr; }
const std::string& Collider::tag() const { return gameObject().tag(); }
bool Collider::CompareTag(std::string_view t) const { return gameObject().CompareTag(t); }
int Collider::layer() const { return gameObject().layer(); }

// Fills in only what a box uses; the other fields keep the defaults of ShapeDesc. Center and size
// go out as stored, without the transform applied.
detail::ShapeDesc BoxCollider::shapeDesc() const {
    detail::ShapeDesc s;
    s.kind = ShapeKind::Box;
    s.center = _center;
    s.size = _size;
    return s;
}
void BoxCollider::SetCenter(const Vector3& c) { SetShapeValue(_center, c); }
void BoxCollider::SetSize(const Vector3& s) { SetShapeValue(_size, s); }

detail::ShapeDesc SphereCollider::shapeDesc() const {
    detail::ShapeDesc s;
    s.kind = ShapeKind::Sphere;
    s.center = _center;
    s.radius = _radius;
    return s;
}
void SphereCollider::SetCenter(const Vector3& c) { SetShapeValue(_center, c); }
void SphereCollider::SetRadius(float r) { SetShapeValue(_radius, r); }

detail::ShapeDesc CapsuleCollider::shapeDesc() const {
    detail::ShapeDesc s;
    s.kind = ShapeKind::Capsule;
    s.center = _center;
    s.radius = _radius;
    s.height = _height;
    // An axis number as given to SetDirection, not a vector.
    s.direction = _direction;
    return s;
}
void CapsuleCollider::SetCenter(const Vector3& c) { SetShapeValue(_center, c); }
void CapsuleCollider::SetRadius(float r) { SetShapeValue(_radius, r); }
void CapsuleCollider::SetHeight(float h) { SetShapeValue(_height, h); }
void CapsuleCollider::SetDirection(int axis) { SetShapeValue(_direction, axis); }

// A mesh sets no center, so any offset has to be in its vertices.
detail::ShapeDesc MeshCollider::shapeDesc() const {
    detail::ShapeDesc s;
    s.kind = ShapeKind::Mesh;
    s.mesh = _mesh;
    return s;
}
void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) { SetShapeValue(_mesh, std::move(mesh)); }
// Builds a new CollisionMesh instead of editing the current one, which is shared as const and may
// be in use by other colliders. The vectors are taken by value and moved on, so a caller that
// passes them with std::move avoids copying the geometry.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    auto m = std::make_shared<CollisionMesh>();
    m->vertices = std::move(vertices);
    m->triangles = std::move(triangles);
    SetSharedMesh(std::move(m));
}

// ---------------------------------------------------------------- Rigidbody

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (_world && _binding) _world->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    if (!_binding) PhysicsWorld::Of(Engine::Current()).AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (_world && _binding) _world->RemoveBody(*this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

namespace {
// Last step of the property setters. The new value must be in its field before this call, because
// the world is handed only the body and not the value. An unregistered body has nothing to update.
void Changed(Rigidbody& rb, PhysicsWorld* world) {
    if (world && rb.binding()) world->BodyChanged(rb);
}
}  // namespace

// Mass, the two drags and the constraints report even an equal value to the world; the gravity and
// kinematic setters skip it.
void Rigidbody::SetMass(float mass) {
    _mass = mass;
    Changed(*this, _world);
}
void Rigidbody::SetDrag(float drag) {
    _drag = drag;
    Changed(*this, _world);
}
void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = drag;
    Changed(*this, _world);
}
void Rigidbody::SetUseGravity(bool value) {
    if (_useGravity == value) return;
    _useGravity = value;
    Changed(*this, _world);
}
void Rigidbody::SetIsKinematic(bool value) {
    if (_isKinematic == value) return;
    _isKinematic = value;
    Changed(*this, _world);
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    _constraints = c;
    Changed(*this, _world);
}
// Touches only the bits in FreezeRotation and leaves the other constraints as they are. Going
// through SetConstraints passes the change on to the world.
void Rigidbody::SetFreezeRotation(bool value) {
    SetConstraints(value ? (_constraints | RigidbodyConstraints::FreezeRotation)
                         : (_constraints & ~RigidbodyConstraints::FreezeRotation));
}

// While registered, the value is read from Bullet, where the simulation changes it. The field
// answers only when there is no binding.
Vector3 Rigidbody::velocity() const { return _binding ? Ev(_binding->body->getLinearVelocity()) : _velocity; }

// Without a binding the value waits in the field; with one it goes straight to Bullet and the
// field is left alone.
void Rigidbody::SetVelocity(const Vector3& v) {
    if (!_binding) {
        _velocity = v;
        return;
    }
    // A registered kinematic body drops the value. The test comes after the unbound case, so a
    // velocity set before registration is stored for kinematic bodies too.
    if (_isKinematic) return;
    _binding->body->setLinearVelocity(Bt(v));
    // Setting a velocity does not wake a body in Bullet, so a sleeper would stay where it is. A
    // zero velocity is no reason to wake it.
    if (v.sqrMagnitude() > 0.0f) _binding->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return _binding ? Ev(_binding->body->getAngularVelocity()) : _angularVelocity;
}

// Follows the same three cases as SetVelocity: stored when unbound, dropped when kinematic,
// otherwise written to Bullet with a wake-up if not zero.
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!_binding) {
        _angularVelocity = w;
        return;
    }
    if (_isKinematic) return;
    _binding->body->setAngularVelocity(Bt(w));
    if (w.sqrMagnitude() > 0.0f) _binding->body->activate(true);
}

// A registered body reports the pose Bullet holds, which need not equal the transform at that
// moment.
Vector3 Rigidbody::position() const {
    return _binding ? Ev(_binding->body->getWorldTransform().getOrigin()) : transform().position();
}

// The null pointer stands for the part of the pose that is not given, here the rotation;
// SetRotation leaves out the position in the same way.
void Rigidbody::SetPosition(const Vector3& p) {
    if (_world && _binding)
        _world->SetBodyPose(*this, &p, nullptr);
    else
        transform().SetPosition(p);
}

Quaternion Rigidbody::rotation() const {
    return _binding ? detail::Eq(_binding->body->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::SetRotation(const Quaternion& q) {
    if (_world && _binding)
        _world->SetBodyPose(*this, nullptr, &q);
    else
        transform().SetRotation(q);
}

void Rigidbody::Sleep() {
    if (!_binding || _isKinematic) return;
    btRigidBody& body = *_binding->body;
    // The velocities are cleared before the state changes; otherwise the body would carry on with
    // its old motion once woken.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_binding && !_isKinematic) _binding->body->activate(true);
}

// Unregistered and kinematic bodies are never reported as asleep, nor is a body that Bullet has
// only marked as wanting to sleep.
bool Rigidbody::IsSleeping() const {
    return _binding && !_isKinematic && _binding->body->getActivationState() == ISLAND_SLEEPING;
}

// Without a registration the force is dropped, not kept for later. The null pointer says that no
// point of application is given.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (_world && _binding) _world->ApplyForce(*this, force, nullptr, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& at, ForceMode mode) {
    if (_world && _binding) _world->ApplyForce(*this, force, &at, mode);
}

// Pushes the body away from a point, weaker with distance. With force 500, radius 10 and the body
// 4 away, the falloff is 1 - 4/10 = 0.6 and the push is 300. Distance is measured to the body's
// position, not to its surface.
void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (!_world || !_binding || _isKinematic) return;
    const Vector3 p = position();
    const float distance = Vector3::Distance(p, explosionPosition);
    // A radius of zero or less means no limit, and the force then acts at full strength at any
    // distance.
    if (explosionRadius > 0.0f && distance > explosionRadius) return;
    const float falloff = explosionRadius > 0.0f ? 1.0f - distance / explosionRadius : 1.0f;
    // The source is lowered for the direction only; distance and falloff use the real one. A body
    // 3 to the side with a modifier of 4 gets (3, 4, 0) normalised, which is (0.6, 0.8, 0).
    Vector3 dir = (p - (explosionPosition - Vector3::up * upwardsModifier)).normalized();
    // A body exactly at the lowered source has no direction of its own, so it is pushed up.
    if (dir.sqrMagnitude() == 0.0f) dir = Vector3::up;
    AddForce(dir * (explosionForce * falloff), mode);
}

// ---------------------------------------------------------------- results

Transform* Collision::transform() const {
    // The body comes first, so with a collider on a child object the caller gets the transform of
    // the body and not that of the child.
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

// The body is looked up through the collider at the time of the call, so the collider must still
// exist, and the result turns null once it has no binding.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return &rb->transform();
    return collider ? &collider->transform() : nullptr;
}

// ---------------------------------------------------------------- Physics

namespace {
// Nothing is cached, so a call reaches the world of the engine that is current at that moment.
PhysicsWorld& World() { return PhysicsWorld::Of(Engine::Current()); }
}  // namespace

Vector3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(const Vector3& g) { World().SetGravity(g); }
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool value) { World().SetQueriesHitTriggers(value); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { World().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return World().GetIgnoreLayerCollision(a, b); }
void Physics::SyncTransforms() { World().SyncTransforms(); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // The null hit means that the caller wants only a yes or no.
    return World().Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    return World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return World().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    return World().OverlapSphere(center, radius, layerMask, triggers);
}
bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    return World().CheckSphere(center, radius, layerMask, triggers);
}

}  // namespace engine
