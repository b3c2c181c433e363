/*
 * Registers colliders and bodies with Bullet, decides which pairs may meet, and carries component
 * settings over to the Bullet objects. A solid collider under a body becomes a child of that
 * body's compound shape; triggers and bodiless colliders get a collision object of their own.
 * Adding, removing and changing components all go through Attach and Detach or RebuildBody. Pairs
 * are filtered first per object in ObjectsMayTouch, then per child or collider in ChildPairAllowed
 * and PairReports. Bullet keeps pairs once formed, so a change to what the filter reads must be
 * followed by re-insertion.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletBindings.h"

namespace engine {

using detail::Bt;
using detail::ColliderBinding;
using detail::ContactEvent;
using detail::ContactPhase;
using detail::Ev;
using detail::PairKey;
using detail::PairState;

namespace {

// Solid children of one body may sit on different layers, so the matrix is applied per child
// pair as well as per object pair.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    // Shapes without a collider, or whose collider has no binding, are let through.
    auto* c0 = static_cast<Collider*>(s0->getUserPointer());
    auto* c1 = static_cast<Collider*>(s1->getUserPointer());
    if (!c0 || !c1 || !c0->binding() || !c1->binding()) return true;
    return c0->binding()->owner->LayersCollide(c0->binding()->layer, c1->binding()->layer);
}

// Bullet holds these callbacks in global pointers, so one function serves all worlds and finds the
// right one through the collider's owner. The return value only lets a static initializer run it.
bool InstallChildFilter() {
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    return true;
}

// The user index is checked first, since the cast is valid only for a standalone collider object.
// Bodies are not triggers: their compound holds solids only.
bool IsTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == detail::kColliderObject &&
           static_cast<Collider*>(o->getUserPointer())->binding()->trigger;
}

// Sends pairs without a trigger down Bullet's normal path and the rest to TriggerPair.
// needsCollision is false when both objects are inactive, and TriggerPair then keeps the previous
// result.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!IsTriggerObject(o0) && !IsTriggerObject(o1)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    static_cast<PhysicsWorld::Impl::Dispatcher&>(dispatcher)
        .impl->TriggerPair(*o0, *o1, dispatcher.needsCollision(o0, o1));
}

// Bullet multiplies velocity by (1 - damping) to the power dt, so this conversion yields a decay
// of exp(-drag * dt). Drag 1 gives damping of about 0.632, leaving about 37% of the speed after
// one second.
float DampingFromDrag(float drag) { return drag <= 0.0f ? 0.0f : std::min(1.0f, 1.0f - std::exp(-drag)); }

}  // namespace

// ---------------------------------------------------------------- construction

PhysicsWorld::Impl::Impl(PhysicsWorld& o)
    : owner(o), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    // A static local runs the installation once per process, however many worlds are made.
    static const bool installed = InstallChildFilter();
    (void)installed;
    // The filter and the dispatcher reach the pair rules through these pointers, so they must be
    // set before any object enters the world.
    filter.impl = this;
    dispatcher.impl = this;
    dispatcher.setNearCallback(&NearCallback);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(gravity);
    // Static colliders update their bounds when they move; only active objects every step.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() = default;

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world keep their settings and drop their Bullet state.
    Impl& m = *_impl;
    m.pairs.clear();
    m.pending.clear();
    for (Collider* c : m.colliders) {
        // Compound children have no object of their own; they leave the world with their body
        // below.
        if (c->_binding->object) m.world.removeCollisionObject(c->_binding->object.get());
        c->_binding.reset();
        c->_world = nullptr;
    }
    for (Rigidbody* rb : m.bodies) {
        m.world.removeRigidBody(rb->_binding->body.get());
        // Velocities are saved in the component so that AddBody can restore them if it is
        // registered again.
        rb->_velocity = Ev(rb->_binding->body->getLinearVelocity());
        rb->_angularVelocity = Ev(rb->_binding->body->getAngularVelocity());
        rb->_binding.reset();
        rb->_world = nullptr;
    }
}

// Creates the world on first use, while Current only looks it up and returns null if there is
// none.
PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    if (auto* w = engine.GetSystem<PhysicsWorld>()) return *w;
    return *engine.AddSystem<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<PhysicsWorld>() : nullptr;
}

// ---------------------------------------------------------------- settings

Vector3 PhysicsWorld::gravity() const { return Ev(_impl->gravity); }

void PhysicsWorld::SetGravity(const Vector3& g) {
    Impl& m = *_impl;
    m.gravity = Bt(g);
    m.world.setGravity(m.gravity);
    // Bullet's own setGravity passes the new value only to active bodies, so it is applied here to
    // sleeping ones as well.
    for (Rigidbody* rb : m.bodies) m.ApplyBodySettings(*rb);
}

// Each layer has a 32-bit mask of the layers it ignores. A layer outside 0..31 has no mask and
// collides with everything.
bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (_impl->ignore[a] & (1u << b)) == 0;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !LayersCollide(a, b); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignoreIt) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layers must be in 0..31");
        return;
    }
    Impl& m = *_impl;
    // Returning early when nothing changes avoids re-inserting the whole world.
    if (GetIgnoreLayerCollision(a, b) == ignoreIt) return;
    // Both masks are kept symmetric so a lookup works in either order: ignoring 3 and 5 sets bit 5
    // in ignore[3] and bit 3 in ignore[5].
    if (ignoreIt) {
        m.ignore[a] |= 1u << b;
        m.ignore[b] |= 1u << a;
    } else {
        m.ignore[a] &= ~(1u << b);
        m.ignore[b] &= ~(1u << a);
    }
    // Broadphase pairs are filtered when they form: re-insert everything so they form again.
    for (Rigidbody* rb : m.bodies) m.RebuildBody(*rb);
    // Colliders inside a compound were already re-inserted along with their body.
    for (Collider* c : m.colliders)
        if (!c->_binding->inCompound) m.ReinsertObject(*c);
}

std::size_t PhysicsWorld::colliderCount() const { return _impl->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return _impl->bodies.size(); }
std::size_t PhysicsWorld::contactPairCount() const { return _impl->pairs.size(); }

// ---------------------------------------------------------------- pair rules

bool PhysicsWorld::Impl::PairReports(const Collider& a, const Collider& b) const {
    // Decides whether two single colliders may produce events. Colliders of one body never do, nor
    // do two without a body. A trigger reports even against a kinematic body, but two solids need
    // at least one dynamic body between them.
    const ColliderBinding& x = *a._binding;
    const ColliderBinding& y = *b._binding;
    if (x.body && x.body == y.body) return false;
    if (!x.body && !y.body) return false;
    if (!owner.LayersCollide(x.layer, y.layer)) return false;
    if (x.trigger || y.trigger) return true;
    return (x.body && !x.body->_isKinematic) || (y.body && !y.body->_isKinematic);
}

// Coarser than PairReports, since it judges whole objects before their children are known. It may
// pass a pair that is rejected later, but must not reject one that PairReports would accept.
bool PhysicsWorld::Impl::ObjectsMayTouch(const btCollisionObject& a, const btCollisionObject& b) const {
    struct Side {
        Rigidbody* body = nullptr;
        const ColliderBinding* single = nullptr;
        bool dynamic = false;
        bool empty = false;  // a body whose colliders are all triggers (or none)
    };
    auto describe = [](const btCollisionObject& o) {
        Side s;
        if (o.getUserIndex() == detail::kBodyObject) {
            s.body = static_cast<Rigidbody*>(o.getUserPointer());
            s.dynamic = !s.body->_isKinematic;
            s.empty = s.body->_binding->solids.empty();
        } else if (o.getUserIndex() == detail::kColliderObject) {
            s.single = static_cast<Collider*>(o.getUserPointer())->_binding.get();
            // A trigger carried by a body counts as part of it, so it can't meet that body's own
            // solids.
            s.body = s.single->body;
        }
        return s;
    };
    const Side sa = describe(a), sb = describe(b);
    // Nothing is lost by dropping an empty body, because its triggers are separate objects with
    // pairs of their own.
    if (sa.empty || sb.empty) return false;
    if (sa.body && sa.body == sb.body) return false;
    if (!sa.body && !sb.body) return false;
    const bool triggerA = sa.single && sa.single->trigger;
    const bool triggerB = sb.single && sb.single->trigger;
    if (!triggerA && !triggerB && !sa.dynamic && !sb.dynamic) return false;
    // Layers can be compared here only when both sides are single colliders. A body's solids may
    // be on different layers, so those are checked per child later.
    if (sa.single && sb.single && !owner.LayersCollide(sa.single->layer, sb.single->layer)) return false;
    return true;
}

bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a || !b) return false;
    return impl->ObjectsMayTouch(*a, *b);
}

// ---------------------------------------------------------------- registration

Rigidbody* PhysicsWorld::Impl::FindBody(Collider& c) const {
    // Walks from the collider's own object up to the root and returns the nearest body registered
    // in this world. Bodies without a binding are passed over, which RemoveBody relies on.
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject().GetComponents<Rigidbody>())
            if (rb->_binding && rb->_world == &owner) return rb;
    return nullptr;
}

btTransform PhysicsWorld::Impl::ColliderPose(Collider& c) const {
    btTransform pose = detail::ObjectPose(c.transform());
    // Applying the pose to the offset rotates it and adds the origin. With the origin at (1,0,0),
    // a quarter turn about z and an offset of (0,2,0), the centre lands at (-1,0,0).
    pose.setOrigin(pose(c._binding->centerOffset));
    return pose;
}

// Caches the collider's world pose. It must run after a change to either the body's pose or the
// local one, as both go into the product.
void PhysicsWorld::Impl::UpdateWorldShape(Collider& c) {
    ColliderBinding& b = *c._binding;
    if (b.inCompound)
        b.world.pose = b.body->_binding->body->getWorldTransform() * b.localInBody;
    else
        b.world.pose = b.object->getWorldTransform();
}

// Expects a built shape and a collider that is not attached. Solids under a body join its
// compound; all others become a collision object of their own.
void PhysicsWorld::Impl::Attach(Collider& c, Rigidbody* body) {
    ColliderBinding& b = *c._binding;
    b.body = body;
    if (body && !b.trigger) {
        b.inCompound = true;
        // The compound needs poses relative to the body, so the body's Bullet pose must be current
        // at this point.
        b.localInBody = body->_binding->body->getWorldTransform().inverse() * ColliderPose(c);
        body->_binding->solids.push_back(&c);
        RebuildBody(*body);
    } else {
        b.inCompound = false;
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(b.shape.get());
        b.object->setUserPointer(&c);
        b.object->setUserIndex(detail::kColliderObject);
        b.object->setWorldTransform(ColliderPose(c));
        int flags = b.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (body) {
            // Carried by a body: checked every step like the body itself.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            b.object->setActivationState(DISABLE_DEACTIVATION);
            body->_binding->triggers.push_back(&c);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            // As a static object counts as asleep, its pairs with sleeping bodies are not tested
            // again.
            b.object->setActivationState(ISLAND_SLEEPING);
        }
        b.object->setCollisionFlags(flags);
        // The group masks are left fully open because PairFilter alone decides which pairs form.
        world.addCollisionObject(b.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        world.updateSingleAabb(b.object.get());
        if (!body) {
            // Only colliders without a body count towards the tree rebuild in OnPhysicsStep.
            ++insertionsSinceOptimize;
            stepsSinceInsertion = 0;
        }
    }
    UpdateWorldShape(c);
}

void PhysicsWorld::Impl::Detach(Collider& c) {
    ColliderBinding& b = *c._binding;
    // Done while the binding and its pairs are intact, so that bodies resting on this collider
    // wake up and can fall.
    WakeTouching(c);
    if (b.inCompound) {
        // The collider must leave the list before the rebuild, which would otherwise add its shape
        // again. Its pairs stay recorded here; ending them is up to RemoveCollider.
        std::erase(b.body->_binding->solids, &c);
        b.inCompound = false;
        RebuildBody(*b.body);
    } else if (b.object) {
        world.removeCollisionObject(b.object.get());
        b.object.reset();
        if (b.body) std::erase(b.body->_binding->triggers, &c);
    }
    b.body = nullptr;
}

// Removing the object discards its broadphase pairs, and adding it back makes the filter judge
// them anew. Compound children have no object and must go through RebuildBody.
void PhysicsWorld::Impl::ReinsertObject(Collider& c) {
    ColliderBinding& b = *c._binding;
    if (!b.object) return;
    world.removeCollisionObject(b.object.get());
    world.addCollisionObject(b.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    world.updateSingleAabb(b.object.get());
}

void PhysicsWorld::Impl::RebuildBody(Rigidbody& rb) {
    detail::BodyBinding& bb = *rb._binding;
    btRigidBody& body = *bb.body;
    // The body is out of the world while its shape changes, so no cached pair refers to the old
    // set of children.
    world.removeRigidBody(&body);
    // Removing from the end avoids reordering, since Bullet fills a gap with the last child.
    while (bb.compound->getNumChildShapes() > 0)
        bb.compound->removeChildShapeByIndex(bb.compound->getNumChildShapes() - 1);
    for (Collider* c : bb.solids) bb.compound->addChildShape(c->_binding->localInBody, c->_binding->shape.get());
    // A body without solids gets the empty shape: it still moves but collides with nothing.
    body.setCollisionShape(bb.solids.empty() ? static_cast<btCollisionShape*>(bb.empty.get()) : bb.compound.get());
    // Settings first: Bullet files the body as moving or not when it is added.
    ApplyBodySettings(rb);
    world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    if (!rb._isKinematic) body.activate(true);
    world.updateSingleAabb(&body);
}

// Goes by the pairs recorded at the last step, and wakes only dynamic bodies on the other side.
void PhysicsWorld::Impl::WakeTouching(const Collider& c) {
    for (const auto& [key, ps] : pairs) {
        const Collider* other = ps.a == &c ? ps.b : (ps.b == &c ? ps.a : nullptr);
        if (!other) continue;
        if (Rigidbody* rb = other->_binding->body; rb && !rb->_isKinematic) rb->_binding->body->activate(true);
    }
}

void PhysicsWorld::Impl::ApplyBodySettings(Rigidbody& rb) {
    detail::BodyBinding& bb = *rb._binding;
    btRigidBody& body = *bb.body;
    // The flags are read before setMassProps, which marks a zero-mass body static, and written
    // back after it without that mark.
    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb._isKinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        // Zero mass marks a body static; a kinematic one must stay on the moving list.
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // Kinematic bodies must not fall asleep, as their movement comes from outside the
        // simulation.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Bullet treats zero mass as static, so a dynamic body is given a tiny mass at least.
        const float mass = std::max(rb._mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        // An empty compound gives no usable inertia, and zero inertia would keep the body from
        // turning at all.
        if (bb.solids.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of radius 0.5
        else
            bb.compound->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(flags);
        // Coming back from kinematic, the body has to be able to sleep again. Only the forced call
        // can leave DISABLE_DEACTIVATION.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    body.setDamping(DampingFromDrag(rb._drag), DampingFromDrag(rb._angularDrag));
    // A factor of 0 cancels motion along or about that axis and 1 leaves it free; freezing only
    // position Y gives a linear factor of (1, 0, 1).
    const auto frozen = [&](RigidbodyConstraints f) { return HasAll(rb._constraints, f) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(frozen(RigidbodyConstraints::FreezePositionX),
                                   frozen(RigidbodyConstraints::FreezePositionY),
                                   frozen(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(frozen(RigidbodyConstraints::FreezeRotationX),
                                    frozen(RigidbodyConstraints::FreezeRotationY),
                                    frozen(RigidbodyConstraints::FreezeRotationZ)));
    if (rb._useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(gravity);
    } else {
        // Without this flag Bullet would put the world's gravity back whenever the body is added
        // or the world's gravity changes.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::AddCollider(Collider& c) {
    Impl& m = *_impl;
    if (c._binding) return;
    c._world = this;
    c._binding = std::make_unique<ColliderBinding>();
    ColliderBinding& b = *c._binding;
    b.owner = this;
    // Each registration takes a fresh serial, so a collider that is removed and added again forms
    // new pairs instead of continuing old ones.
    b.serial = m.nextSerial++;
    b.trigger = c._isTrigger;
    b.layer = c.gameObject().layer();
    // Recording the version now keeps the next sync from placing the collider a second time.
    b.syncedVersion = c.transform().worldVersion();
    // The shape has to exist before Attach hands it to a compound or a collision object.
    detail::BuildShape(c, b, c.transform().lossyScale());
    m.colliders.push_back(&c);
    m.Attach(c, m.FindBody(c));
}

// The order matters: exits are collected while the binding still knows its body, and sent only
// once the collider is fully gone, since handlers may change the world.
void PhysicsWorld::RemoveCollider(Collider& c, bool sendExits) {
    Impl& m = *_impl;
    if (!c._binding || c._world != this) return;
    m.WakeTouching(c);
    std::vector<ContactEvent> exits = m.TakePairsOf(c);
    m.Detach(c);
    std::erase(m.colliders, &c);
    c._binding.reset();
    if (sendExits)
        for (const ContactEvent& e : exits) m.Dispatch(e, false);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    Impl& m = *_impl;
    if (!c._binding) return;
    if (c._binding->trigger != c._isTrigger) {
        // A new registration: the old touches end now, the new ones enter on the next step.
        RemoveCollider(c);
        if (c.isActiveAndEnabled()) AddCollider(c);
        return;
    }
    // Only the shape is replaced here. The serial and the recorded pairs survive, so a touch that
    // continues is reported as Stay and not as Exit and Enter.
    Rigidbody* body = c._binding->body;
    m.Detach(c);
    detail::BuildShape(c, *c._binding, c.transform().lossyScale());
    m.Attach(c, body ? body : m.FindBody(c));
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    Impl& m = *_impl;
    if (rb._binding) return;
    rb._world = this;
    rb._binding = std::make_unique<detail::BodyBinding>();
    detail::BodyBinding& bb = *rb._binding;
    bb.serial = m.nextSerial++;
    bb.compound = std::make_unique<btCompoundShape>(true, 0);
    bb.empty = std::make_unique<btEmptyShape>();
    // Mass and inertia are placeholders that ApplyBodySettings replaces below. There is no motion
    // state because SyncBodies and WriteBack carry poses themselves.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, bb.empty.get(), btVector3(0.1f, 0.1f, 0.1f));
    bb.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *bb.body;
    body.setUserPointer(&rb);
    body.setUserIndex(detail::kBodyObject);
    const btTransform pose = detail::ObjectPose(rb.transform());
    body.setWorldTransform(pose);
    // Equal poses mean that a kinematic body starts with no apparent velocity.
    body.setInterpolationWorldTransform(pose);
    bb.syncedVersion = rb.transform().worldVersion();
    m.bodies.push_back(&rb);
    m.ApplyBodySettings(rb);
    m.world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // Restores the velocity held by the component, such as one saved by RemoveBody. Kinematic
    // bodies keep the zero velocity they were just given.
    if (!rb._isKinematic) {
        body.setLinearVelocity(Bt(rb._velocity));
        body.setAngularVelocity(Bt(rb._angularVelocity));
    }
    // Colliders below this body that belonged to a body further up, or to none, move in.
    std::vector<Collider*> moving;
    for (Collider* c : m.colliders)
        if (c->_binding->body != &rb && m.FindBody(*c) == &rb) moving.push_back(c);
    for (Collider* c : moving) {
        m.Detach(*c);
        m.Attach(*c, &rb);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    Impl& m = *_impl;
    if (!rb._binding || rb._world != this) return;
    detail::BodyBinding& bb = *rb._binding;
    // Copied because Detach erases from the original lists.
    std::vector<Collider*> owned = bb.solids;
    owned.insert(owned.end(), bb.triggers.begin(), bb.triggers.end());
    for (Collider* c : owned) m.Detach(*c);
    rb._velocity = Ev(bb.body->getLinearVelocity());
    rb._angularVelocity = Ev(bb.body->getAngularVelocity());
    m.world.removeRigidBody(bb.body.get());
    std::erase(m.bodies, &rb);
    // The binding must be gone before the colliders are attached again, so that FindBody passes
    // this body over and finds one further up, or none.
    rb._binding.reset();
    for (Collider* c : owned) m.Attach(*c, m.FindBody(*c));
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    Impl& m = *_impl;
    if (!rb._binding) return;
    // Re-inserting refreshes the broadphase pairs too (a kinematic body pairs differently).
    m.RebuildBody(rb);
}

}  // namespace engine
