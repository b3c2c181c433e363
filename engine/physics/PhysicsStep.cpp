// Stepping: transform sync both ways, the Bullet step, and contact tracking and delivery.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletBindings.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using detail::Bt;
using detail::ColliderBinding;
using detail::ContactEvent;
using detail::ContactPhase;
using detail::Ev;
using detail::PairKey;
using detail::PairState;

namespace {

// Contacts closer than this count as touching: resting bodies hover around zero separation.
constexpr float kTouchSlop = 0.005f;

// Origins count as equal within 1e-5 units, since the limit of 1e-10 is on the squared distance.
// The quaternion dot product is taken as an absolute value because q and -q describe the same
// rotation.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-6f;
}

bool SameScale(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
}

}  // namespace

// ---------------------------------------------------------------- transform sync

void PhysicsWorld::Impl::SyncBodies() {
    // Pushes into Bullet only the bodies whose transform version has changed since the last sync,
    // so a pose Bullet simulated itself is not fed back to it.
    for (Rigidbody* rb : bodies) {
        detail::BodyBinding& bb = *rb->_binding;
        const std::uint64_t v = rb->transform().worldVersion();
        if (v == bb.syncedVersion) continue;
        bb.syncedVersion = v;
        btRigidBody& body = *bb.body;
        const btTransform pose = detail::ObjectPose(rb->transform());
        body.setWorldTransform(pose);
        // A kinematic body keeps its previous pose as the interpolation start, from which
        // Bullet derives the velocity it pushes with.
        if (!rb->_isKinematic) {
            // A dynamic body that was moved by hand restarts interpolation at its new pose. It is
            // also woken, because a sleeping body would otherwise hang where it was put.
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
        // Bounds are refreshed at once so that queries made between steps find the body at its new
        // place.
        world.updateSingleAabb(&body);
    }
}

void PhysicsWorld::Impl::SyncColliders() {
    // The index loop survives ColliderChanged, which may erase from this vector and append to it;
    // iterators would be invalidated.
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        Collider& c = *colliders[i];
        ColliderBinding& b = *c._binding;
        const int layer = c.gameObject().layer();
        // Layers are checked while pairs form, so a new layer takes effect only after
        // re-insertion. A compound child has no collision object of its own, so its whole body is
        // re-inserted.
        if (layer != b.layer) {
            b.layer = layer;
            if (b.inCompound)
                RebuildBody(*b.body);
            else
                ReinsertObject(c);
        }
        const std::uint64_t v = c.transform().worldVersion();
        if (v == b.syncedVersion) continue;
        b.syncedVersion = v;
        // Scale is built into the shape, so a change needs a new shape and not just a new pose.
        // ColliderChanged attaches the collider again, which also places it, so the rest of the
        // loop is skipped.
        if (!SameScale(c.transform().lossyScale(), b.bakedScale)) {
            owner.ColliderChanged(c);
            continue;
        }
        // Reparenting can put the collider under another body, or under none. Attach works out the
        // pose from scratch.
        Rigidbody* nearest = FindBody(c);
        if (nearest != b.body) {
            Detach(c);
            Attach(c, nearest);
            continue;
        }
        if (b.inCompound) {
            btRigidBody& body = *b.body->_binding->body;
            // The pose relative to the body decides whether the compound must change. With an
            // unrotated body at x=5 and a collider at x=7 the local x is 2; if both move on by 1
            // it is still 2 and the compound is left alone.
            const btTransform local = body.getWorldTransform().inverse() * ColliderPose(c);
            if (!SameTransform(local, b.localInBody)) {
                b.localInBody = local;
                btCompoundShape& compound = *b.body->_binding->compound;
                // Children are found by shape pointer because their index changes whenever the
                // compound is rebuilt. Passing true makes Bullet recompute the compound's local
                // bounds.
                for (int k = 0; k < compound.getNumChildShapes(); ++k)
                    if (compound.getChildShape(k) == b.shape.get()) compound.updateChildTransform(k, local, true);
                world.updateSingleAabb(&body);
            }
        } else {
            b.object->setWorldTransform(ColliderPose(c));
            world.updateSingleAabb(b.object.get());
            // Moving a bodiless collider may take away the support of a sleeping body, which would
            // not notice by itself.
            if (!b.body) WakeTouching(c);
        }
        // Needed even when the local pose is unchanged, since the body itself may have moved.
        UpdateWorldShape(c);
    }
}

// Bodies must go first: SyncColliders measures compound children against the pose Bullet holds for
// their body, and a stale one would give wrong local poses.
void PhysicsWorld::SyncTransforms() {
    _impl->SyncBodies();
    _impl->SyncColliders();
}

// A null position or rotation leaves that part as it is. Without a binding only the transform
// changes, and AddBody reads the pose from there later.
void PhysicsWorld::SetBodyPose(Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
    if (position) rb.transform().SetPosition(*position);
    if (rotation) rb.transform().SetRotation(*rotation);
    if (rb._binding) SyncTransforms();
}

void PhysicsWorld::Impl::WriteBack() {
    for (Rigidbody* rb : bodies) {
        detail::BodyBinding& bb = *rb->_binding;
        if (rb->_isKinematic) continue;
        const btRigidBody& body = *bb.body;
        // A body asleep both before and after the step has not moved. One that fell asleep during
        // the step still has a last movement to copy, which is why wasActive is checked too.
        if (!bb.wasActive && !body.isActive()) continue;
        const btTransform& t = body.getWorldTransform();
        rb->transform().SetPositionAndRotation(Ev(t.getOrigin()), detail::Eq(t.getRotation()));
        // Writing the transform raises its version. Recording the new one keeps the next
        // SyncBodies from taking this for a move by hand and waking the body every step.
        bb.syncedVersion = rb->transform().worldVersion();
        // Bullet computed the bounds before it moved the body; queries need the new ones.
        world.updateSingleAabb(bb.body.get());
    }
    // Colliders below the moved bodies now have new world poses, so triggers carried by a body and
    // the cached world shapes are brought up to date here.
    SyncColliders();
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::OnPhysicsStep(float dt) {
    Impl& m = *_impl;
    if (dt <= 0.0f) return;
    m.lastStep = dt;
    // The step counter advances only once more than 64 bodiless or trigger-free insertions have
    // piled up, and Attach resets it on each one, so the tree is rebuilt on the fourth step after
    // the last insertion.
    if (m.insertionsSinceOptimize > 64 && ++m.stepsSinceInsertion > 3) {
        // A level just loaded: a balanced tree keeps ray casts cheap.
        m.broadphase.optimize();
        m.insertionsSinceOptimize = 0;
    }
    m.SyncBodies();
    m.SyncColliders();
    // Both values must be read before the step: WriteBack needs to know who was awake, and contact
    // events report the velocities from before the solver changed them.
    for (Rigidbody* rb : m.bodies) {
        detail::BodyBinding& bb = *rb->_binding;
        const btRigidBody& body = *bb.body;
        bb.wasActive = body.isActive();
        // SyncBodies leaves the interpolation pose of a kinematic body behind, so the difference
        // is this step's travel. Moving 0.1 units with dt 0.02 gives 5 units per second.
        if (rb->_isKinematic)
            bb.preStepVelocity =
                (body.getWorldTransform().getOrigin() - body.getInterpolationWorldTransform().getOrigin()) / dt;
        else
            bb.preStepVelocity = body.getLinearVelocity();
    }
    // With zero substeps Bullet advances by exactly dt in a single step and does no time keeping
    // of its own. NearCallback runs inside this call and fills triggerTouches.
    m.world.stepSimulation(dt, 0, dt);
    m.WriteBack();
    m.CollectContacts();
}

// Delivers the queued events after the step. The queue is swapped out first, so handlers can't
// disturb the list being walked. Exit events skip the check against current pairs because
// CollectContacts has already dropped their pair.
void PhysicsWorld::OnAfterPhysicsStep() {
    Impl& m = *_impl;
    std::vector<ContactEvent> events;
    events.swap(m.pending);
    for (const ContactEvent& e : events) m.Dispatch(e, e.phase != ContactPhase::Exit);
}

// ---------------------------------------------------------------- contacts

Collider* PhysicsWorld::Impl::ResolveCollider(const btCollisionObject* o, int index) const {
    // The user index tells which type the user pointer has, so it must be checked before each
    // cast.
    if (o->getUserIndex() == detail::kColliderObject) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != detail::kBodyObject) return nullptr;
    const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
    const btCompoundShape& compound = *rb->_binding->compound;
    // For a body the index is a child slot of its compound. A body without solids uses the empty
    // shape and resolves to null, as does an index out of range.
    if (o->getCollisionShape() != &compound || index < 0 || index >= compound.getNumChildShapes()) return nullptr;
    return static_cast<Collider*>(compound.getChildShape(index)->getUserPointer());
}

// Stands in for Bullet's contact generation when either object is a trigger: overlaps are noted in
// triggerTouches and produce no response. CollectContacts reads and clears that list after the
// step.
void PhysicsWorld::Impl::TriggerPair(const btCollisionObject& o0, const btCollisionObject& o1, bool active) {
    // Returns null and sets single for an object with one collider; for a body it returns the list
    // of its solid colliders.
    auto leaves = [](const btCollisionObject& o, Collider*& single) -> const std::vector<Collider*>* {
        single = nullptr;
        if (o.getUserIndex() == detail::kColliderObject) {
            single = static_cast<Collider*>(o.getUserPointer());
            return nullptr;
        }
        return &static_cast<Rigidbody*>(o.getUserPointer())->_binding->solids;
    };
    Collider *s0, *s1;
    const std::vector<Collider*>* l0 = leaves(o0, s0);
    const std::vector<Collider*>* l1 = leaves(o1, s1);
    auto test = [&](Collider* a, Collider* b) {
        if (!PairReports(*a, *b)) return;
        // Two sleeping sides are not tested again: they stay as they were.
        const bool touching = active ? detail::ShapesOverlap(*a->_binding, *b->_binding)
                                     : pairs.count(a->_binding->serial < b->_binding->serial
                                                       ? PairKey(a->_binding->serial, b->_binding->serial)
                                                       : PairKey(b->_binding->serial, a->_binding->serial)) != 0;
        if (touching) triggerTouches.emplace_back(a, b);
    };
    auto each = [](Collider* single, const std::vector<Collider*>* list, auto&& f) {
        if (single)
            f(single);
        else
            for (Collider* c : *list) f(c);
    };
    // Tests each collider of one side against each of the other: a trigger against a body with
    // three solids makes three tests.
    each(s0, l0, [&](Collider* a) { each(s1, l1, [&](Collider* b) { test(a, b); }); });
}

namespace {
Ref<Rigidbody> BodyOf(const Collider& c) { return Ref<Rigidbody>(c.attachedRigidbody()); }
}  // namespace

// Builds this step's touching pairs from Bullet's manifolds and the noted trigger overlaps, then
// compares them with the previous step's pairs to queue Enter, Stay and Exit events.
void PhysicsWorld::Impl::CollectContacts() {
    std::map<PairKey, PairState> current;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(i);
        const int n = pm->getNumContacts();
        // Bullet keeps manifolds for pairs that are near each other without touching.
        if (n == 0) continue;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = pm->getContactPoint(j);
            Collider* c0 = ResolveCollider(pm->getBody0(), pt.m_index0);
            Collider* c1 = ResolveCollider(pm->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->_binding->trigger || c1->_binding->trigger;
            // Distance is negative when shapes penetrate. A gap of 0.004 still counts as touching,
            // one of 0.006 does not.
            if (trigger || pt.getDistance() > kTouchSlop) continue;
            if (!PairReports(*c0, *c1)) continue;
            // The lower serial becomes a, so a pair has one key whichever way round Bullet reports
            // it. Serials 7 and 3 are stored as 3 and 7, and the normal is negated to match.
            const bool swapped = c0->_binding->serial > c1->_binding->serial;
            Collider* a = swapped ? c1 : c0;
            Collider* b = swapped ? c0 : c1;
            // Points from several manifolds of the same two colliders gather in one entry, giving
            // one event per pair.
            PairState& ps = current[PairKey(a->_binding->serial, b->_binding->serial)];
            ps.a = a;
            ps.b = b;
            ps.trigger = trigger;
            if (!trigger) {
                ContactPoint cp;
                cp.point = Ev((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from body 1 towards body 0.
                cp.normal = Ev(swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
                cp.thisCollider = a;
                cp.otherCollider = b;
                cp.separation = pt.getDistance();
                ps.contacts.push_back(cp);
            }
        }
    }

    for (auto [c0, c1] : triggerTouches) {
        if (c0->_binding->serial > c1->_binding->serial) std::swap(c0, c1);
        PairState& ps = current[PairKey(c0->_binding->serial, c1->_binding->serial)];
        ps.a = c0;
        ps.b = c1;
        ps.trigger = true;
    }
    triggerTouches.clear();

    // A collider without a body counts as standing still.
    auto velocityOf = [](const Collider* c) {
        const Rigidbody* rb = c->_binding->body;
        return rb ? Ev(rb->_binding->preStepVelocity) : Vector3::zero;
    };
    // The stored velocity is that of b relative to a: with a moving at 2 along x and b at rest it
    // is -2. Exit events carry no points, since the old ones no longer hold.
    auto makeEvent = [&](ContactPhase phase, const PairKey& key, const PairState& ps) {
        ContactEvent e{phase,
                       ps.trigger,
                       key,
                       Ref<Collider>(ps.a),
                       Ref<Collider>(ps.b),
                       BodyOf(*ps.a),
                       BodyOf(*ps.b),
                       velocityOf(ps.b) - velocityOf(ps.a),
                       {}};
        if (phase != ContactPhase::Exit) e.contactsA = ps.contacts;
        pending.push_back(std::move(e));
    };
    // One pass in key order, so the events of a step come out the same on every run.
    auto prev = pairs.begin();
    // Walks both sorted maps side by side. If the old pairs are K1 and K2 and the new ones K2 and
    // K3, the result is Exit K1, Stay K2, Enter K3.
    auto cur = current.begin();
    while (prev != pairs.end() || cur != current.end()) {
        if (cur == current.end() || (prev != pairs.end() && prev->first < cur->first)) {
            makeEvent(ContactPhase::Exit, prev->first, prev->second);
            ++prev;
        } else if (prev == pairs.end() || cur->first < prev->first) {
            makeEvent(ContactPhase::Enter, cur->first, cur->second);
            ++cur;
        } else {
            makeEvent(ContactPhase::Stay, cur->first, cur->second);
            ++prev;
            ++cur;
        }
    }
    pairs.swap(current);
}

// Removes the collider's pairs and returns them as Exit events. It must run while the collider is
// still attached, because each event records the bodies of both sides.
std::vector<ContactEvent> PhysicsWorld::Impl::TakePairsOf(const Collider& c) {
    std::vector<ContactEvent> out;
    for (auto it = pairs.begin(); it != pairs.end();) {
        const PairState& ps = it->second;
        if (ps.a == &c || ps.b == &c) {
            out.push_back(ContactEvent{ContactPhase::Exit,
                                       ps.trigger,
                                       it->first,
                                       Ref<Collider>(ps.a),
                                       Ref<Collider>(ps.b),
                                       BodyOf(*ps.a),
                                       BodyOf(*ps.b),
                                       Vector3::zero,
                                       {}});
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

namespace {

// Sends one event to one object, as seen from self. The flipped view is the b side: relative
// velocity and normals change sign and the two colliders trade places.
void Deliver(const ContactEvent& e, Collider& self, Collider& other, GameObject& target,
             const Ref<Rigidbody>& otherBody, bool flipped) {
    // An earlier handler may have destroyed the target.
    if (!target.IsAlive()) return;
    if (e.trigger) {
        switch (e.phase) {
            case ContactPhase::Enter: DispatchTriggerEnter(target, other); break;
            case ContactPhase::Stay: DispatchTriggerStay(target, other); break;
            case ContactPhase::Exit: DispatchTriggerExit(target, other); break;
        }
        return;
    }
    Collision col;
    col.collider = &other;
    col.rigidbody = otherBody.Get();
    col.gameObject = &other.gameObject();
    col.relativeVelocity = flipped ? -e.relativeVelocityA : e.relativeVelocityA;
    // The points are copied, so turning them round for one side leaves the event intact for the
    // next delivery.
    col.contacts = e.contactsA;
    if (flipped)
        for (ContactPoint& cp : col.contacts) {
            cp.normal = -cp.normal;
            cp.thisCollider = &self;
            cp.otherCollider = &other;
        }
    switch (e.phase) {
        case ContactPhase::Enter: DispatchCollisionEnter(target, col); break;
        case ContactPhase::Stay: DispatchCollisionStay(target, col); break;
        case ContactPhase::Exit: DispatchCollisionExit(target, col); break;
    }
}

}  // namespace

void PhysicsWorld::Impl::Dispatch(const ContactEvent& e, bool checkCurrent) {
    // A handler may disable or remove either collider; its exits are then sent at once and
    // the rest of this event is dropped.
    auto live = [&] { return e.a.Get() && e.b.Get() && (!checkCurrent || pairs.count(e.key) != 0); };
    // Each side is told on the collider's own object and then on its body's object, so one event
    // makes up to four deliveries. The live check is repeated before each, because any handler may
    // have changed the world.
    for (int side = 0; side < 2; ++side) {
        const bool flipped = side == 1;
        const Ref<Rigidbody>& ownBody = flipped ? e.bodyB : e.bodyA;
        const Ref<Rigidbody>& otherBody = flipped ? e.bodyA : e.bodyB;
        if (!live()) return;
        Collider& self = flipped ? *e.b.Get() : *e.a.Get();
        Collider& other = flipped ? *e.a.Get() : *e.b.Get();
        GameObject& own = self.gameObject();
        Deliver(e, self, other, own, otherBody, flipped);
        // A body on the same object as the collider is skipped, or that object would get the event
        // twice.
        if (Rigidbody* rb = ownBody.Get(); rb && &rb->gameObject() != &own) {
            if (!live()) return;
            Deliver(e, self, other, rb->gameObject(), otherBody, flipped);
        }
    }
}

// ---------------------------------------------------------------- forces

void PhysicsWorld::ApplyForce(Rigidbody& rb, const Vector3& force, const Vector3* atPosition, ForceMode mode) {
    // Forces have no effect on a kinematic body or on one that is not registered.
    if (!rb._binding || rb._isKinematic) return;
    btRigidBody& body = *rb._binding->body;
    const float mass = std::max(rb._mass, 1e-7f);
    btVector3 f = Bt(force);
    // Multiplying by mass cancels Bullet's later division: an acceleration of 3 on mass 4 becomes
    // a force of 12, which gives 3 again. The mass floor matches the one in ApplyBodySettings.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= mass;
    // Impulses change velocity immediately, while forces accumulate until the next step applies
    // them over its duration.
    const bool atOnce = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    if (atPosition) {
        // Bullet expects the offset from the centre of mass in world axes; a force off the centre
        // also turns the body.
        const btVector3 rel = Bt(*atPosition) - body.getCenterOfMassPosition();
        if (atOnce)
            body.applyImpulse(f, rel);
        else
            body.applyForce(f, rel);
    } else {
        if (atOnce)
            body.applyCentralImpulse(f);
        else
            body.applyCentralForce(f);
    }
    // Without this a sleeping body would not respond to the force.
    body.activate(true);
}

}  // namespace engine
