// Ray casts, sphere casts and overlaps. Bullet's broadphase finds the candidates; primitives
// are then tested exactly here, meshes through their triangle tree.
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/physics/BulletBindings.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using detail::Bt;
using detail::ColliderBinding;
using detail::Ev;
using detail::WorldShape;

namespace {

// Gathers the objects whose broadphase boxes the ray may cross. Bullet leaves it to the derived
// class to fill in the inverse direction, the signs and the length. The boxes are coarse, so what
// is gathered here still needs an exact test.
struct RayCandidates : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*> objects;
    RayCandidates(const btVector3& from, const btVector3& to) {
        btVector3 dir = to - from;
        const btScalar len = dir.length();
        // The two ends must differ, since the length is a divisor.
        dir /= len;
        for (int i = 0; i < 3; ++i) {
            // An axis along which the ray does not move gets a huge inverse in place of a division
            // by zero. Direction (0, 0, -1) gives the inverse (huge, huge, -1) and the signs 0, 0,
            // 1.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // The direction has unit length, so the limit is the plain distance between the ends.
        m_lambda_max = len;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

struct BoxCandidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Turns Bullet's objects back into colliders. The user index says what the user pointer refers to,
// so it must be tested before the cast. A body stands for its whole list of solids, and they are
// passed on even if only one is near, so f has to test each collider itself.
template <class F>
void ForEachCollider(const std::vector<const btCollisionObject*>& objects, F&& f) {
    for (const btCollisionObject* o : objects) {
        if (o->getUserIndex() == detail::kColliderObject) {
            f(*static_cast<Collider*>(o->getUserPointer()));
        } else if (o->getUserIndex() == detail::kBodyObject) {
            const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
            for (Collider* c : rb->binding()->solids) f(*c);
        }
    }
}

// Uses the layer and trigger flag recorded in the binding. Layer 8 passes a mask of 256, and a
// mask of -1 lets through layers 0 to 31. The range test comes first because a shift by a negative
// count or by 32 is undefined.
bool Accepts(const Collider& c, int layerMask, bool hitTriggers) {
    const ColliderBinding& b = *c.binding();
    if (b.layer < 0 || b.layer > 31 || ((static_cast<unsigned>(layerMask) >> b.layer) & 1u) == 0) return false;
    return !b.trigger || hitTriggers;
}

// First t >= 0 where the ray enters the sphere; the origin is outside it.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& center, float r, float& t) {
    // With a unit direction the hit solves t² + 2bt + c = 0, and the nearer root is -b - sqrt(b² -
    // c). Starting 5 in front of the center of a sphere of radius 1, b is -5 and c is 24, so t = 5
    // - 1 = 4.
    const btVector3 m = o - center;
    const float b = m.dot(d);
    const float c = m.length2() - r * r;
    // Outside and heading away, so both roots lie behind the origin.
    if (c > 0.0f && b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    // An origin that rounding puts just inside the surface would give a small negative root, which
    // becomes 0.
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Uses the signs of dot products to find whether p is nearest to a corner, an edge or the face,
// and returns the closest point there. The tests build on each other: the later ones reuse earlier
// products, and the face is what remains when corners and edges are ruled out.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Edge ab. For a = (0, 0), b = (1, 0), c = (0, 1) and p = (0.5, -1), d1 is 0.5, d3 is -0.5 and
    // vc is -1, so the result lies 0.5 / (0.5 + 0.5) of the way along, at (0.5, 0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // The three values are the weights of the corners up to a common factor; dividing by their sum
    // gives the projection of p onto the face.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Keeps the nearest triangle hit. Real fractions run from 0 to 1, so the starting value of 2 lets
// RayCollider read anything above 1 as a miss.
struct MeshRay : btTriangleRaycastCallback {
    float best = 2.0f;
    btVector3 normal{0, 1, 0};
    MeshRay(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_FilterBackfaces) {}
    btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
        if (fraction < best) {
            best = fraction;
            normal = n;
        }
        // Bullet takes the returned value as its new limit, so triangles farther away are no
        // longer reported.
        return fraction;
    }
};

// Bullet gives a triangle callback no way to end the walk, so once hit is set the remaining
// triangles are passed over without the distance test.
struct MeshSphere : btTriangleCallback {
    btVector3 center;
    float radius2;
    bool hit = false;
    MeshSphere(const btVector3& c, float r) : center(c), radius2(r * r) {}
    void processTriangle(btVector3* tri, int, int) override {
        if (!hit && (ClosestOnTriangle(center, tri[0], tri[1], tri[2]) - center).length2() <= radius2) hit = true;
    }
};

// Ray (unit direction) against one collider. A convex collider holding the origin is not hit.
bool RayCollider(const ColliderBinding& b, const btVector3& o, const btVector3& d, float len, float& t,
                 btVector3& normal) {
    const WorldShape& w = b.world;
    // In the collider's own frame the shape sits at the origin and a box is aligned with the axes.
    // The transposed basis is its inverse only for a pure rotation, which the code relies on; the
    // direction then keeps unit length, and t is a world distance.
    const btTransform inv = w.pose.inverse();
    const btVector3 lo = inv(o);
    const btVector3 ld = w.pose.getBasis().transpose() * d;
    btVector3 nLocal(0, 0, 0);
    switch (w.kind) {
        case ShapeKind::Sphere: {
            if (lo.length2() <= w.radius * w.radius) return false;
            if (!RaySphere(lo, ld, btVector3(0, 0, 0), w.radius, t)) return false;
            nLocal = (lo + ld * t) / w.radius;
            break;
        }
        case ShapeKind::Box: {
            const btVector3& h = w.halfExtents;
            if (std::fabs(lo.x()) <= h.x() && std::fabs(lo.y()) <= h.y() && std::fabs(lo.z()) <= h.z()) return false;
            // Between the two faces of an axis the ray runs from t1 to t2, and it is in the box
            // where the three ranges overlap, from the latest entry to the earliest exit. With
            // half extents of 1, a ray from (-5, 0, 0) along +x gives 4 to 6, so it hits at 4 with
            // the normal (-1, 0, 0).
            float tmin = -std::numeric_limits<float>::infinity();
            float tmax = std::numeric_limits<float>::infinity();
            int axis = -1;
            float sign = 0.0f;
            for (int i = 0; i < 3; ++i) {
                // Parallel to this pair of faces: the ray is either between them all along, and
                // the axis sets no limit, or it misses the box.
                if (std::fabs(ld[i]) < 1e-12f) {
                    if (std::fabs(lo[i]) > h[i]) return false;
                    continue;
                }
                float t1 = (-h[i] - lo[i]) / ld[i];
                float t2 = (h[i] - lo[i]) / ld[i];
                // Moving in the positive direction, the ray enters by the negative face; swapped
                // values mean the opposite.
                float s = -1.0f;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    s = 1.0f;
                }
                if (t1 > tmin) {
                    tmin = t1;
                    axis = i;
                    sign = s;
                }
                tmax = std::min(tmax, t2);
            }
            // Ranges that do not overlap are a miss. As an origin inside was turned away above, a
            // negative entry means that the box lies behind.
            if (axis < 0 || tmin > tmax || tmin < 0.0f) return false;
            t = tmin;
            nLocal[axis] = sign;
            break;
        }
        case ShapeKind::Capsule: {
            const int a = w.axis;
            const float r = w.radius, hs = w.halfSegment;
            btVector3 onAxis(0, 0, 0);
            // The nearest point on the middle segment decides whether the origin is inside the
            // capsule.
            onAxis[a] = std::clamp(lo[a], -hs, hs);
            if ((lo - onAxis).length2() <= r * r) return false;
            float best = std::numeric_limits<float>::infinity();
            btVector3 p = lo, dd = ld;
            // Without the axis component the side wall becomes a circle around the axis. The
            // shortened direction is no longer a unit vector, so A stays in the formula, but t
            // keeps its meaning along the full ray.
            p[a] = 0.0f;
            dd[a] = 0.0f;
            const float A = dd.length2(), B = p.dot(dd), C = p.length2() - r * r;
            // A ray along the axis cannot enter through the wall, which leaves only the caps.
            if (A > 1e-12f) {
                const float disc = B * B - A * C;
                if (disc >= 0.0f) {
                    const float tt = (-B - std::sqrt(disc)) / A;
                    // The wall counts only between the cap centers. With hs 1 and r 0.5, a ray
                    // from 5 to the side at height 1.2 meets the endless cylinder at 4.5, which is
                    // refused, and then the upper cap at about 4.54.
                    if (tt >= 0.0f && std::fabs(lo[a] + tt * ld[a]) <= hs) {
                        best = tt;
                        nLocal = (p + dd * tt) / r;
                    }
                }
            }
            // The caps are tested as full spheres. Their inner halves lie inside the capsule, so a
            // ray that reaches one has already entered elsewhere at a smaller t, and that entry
            // wins.
            for (float s : {-1.0f, 1.0f}) {
                btVector3 center(0, 0, 0);
                center[a] = s * hs;
                float tt;
                if (RaySphere(lo, ld, center, r, tt) && tt < best) {
                    best = tt;
                    nLocal = (lo + ld * tt - center) / r;
                }
            }
            if (!std::isfinite(best)) return false;
            t = best;
            break;
        }
        case ShapeKind::Mesh: {
            if (!b.mesh) return false;
            // Bullet casts between two points and reports a fraction, which is turned back into a
            // distance below: 0.25 of a length of 40 is 10.
            const btVector3 to = lo + ld * len;
            MeshRay cb(lo, to);
            static_cast<btBvhTriangleMeshShape*>(b.shape.get())->performRaycast(&cb, lo, to);
            if (cb.best > 1.0f) return false;
            t = cb.best * len;
            nLocal = cb.normal.normalized();
            break;
        }
    }
    // The primitives were solved for an endless ray, so the length limit is applied here.
    if (t > len) return false;
    normal = (w.pose.getBasis() * nLocal).normalized();
    return true;
}

// Keeps the nearest hit of a sweep with its normal in world space. Bullet may hand over the normal
// in the shape's frame, and only the flag tells which it is. hasHit() is true once the fraction
// falls below 1.
struct SweepResult : btCollisionWorld::ConvexResultCallback {
    btMatrix3x3 basis;
    btVector3 normal{0, 1, 0};
    explicit SweepResult(const btMatrix3x3& b) : basis(b) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            normal = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
        }
        return r.m_hitFraction;
    }
};

}  // namespace

namespace detail {

// Takes the nearest point of the shape, in its own frame, and compares squared distances; touching
// counts. For a box of half extents 1 and a sphere of radius 2 at (3, 0, 0), the nearest point is
// (1, 0, 0), and 4 <= 4 is a touch. Spheres and capsules add their own radius to the reach.
bool SphereTouches(const ColliderBinding& b, const btVector3& p, float radius) {
    const WorldShape& w = b.world;
    const btVector3 lp = w.pose.inverse()(p);
    switch (w.kind) {
        case ShapeKind::Sphere: return lp.length2() <= (radius + w.radius) * (radius + w.radius);
        case ShapeKind::Box: {
            const btVector3& h = w.halfExtents;
            const btVector3 q(std::clamp(lp.x(), -h.x(), h.x()), std::clamp(lp.y(), -h.y(), h.y()),
                              std::clamp(lp.z(), -h.z(), h.z()));
            return (lp - q).length2() <= radius * radius;
        }
        case ShapeKind::Capsule: {
            btVector3 q(0, 0, 0);
            q[w.axis] = std::clamp(lp[w.axis], -w.halfSegment, w.halfSegment);
            return (lp - q).length2() <= (radius + w.radius) * (radius + w.radius);
        }
        case ShapeKind::Mesh: {
            if (!b.mesh) return false;
            MeshSphere cb(lp, radius);
            const btVector3 ext(radius, radius, radius);
            // The box around the sphere only narrows down the triangles to visit; MeshSphere makes
            // the real test.
            static_cast<btBvhTriangleMeshShape*>(b.shape.get())->processAllTriangles(&cb, lp - ext, lp + ext);
            return cb.hit;
        }
    }
    return false;
}

namespace {

bool Gjk(const btConvexShape* a, const btTransform& pa, const btConvexShape* b, const btTransform& pb) {
    // Distance works on the shapes without their margins; the margins are the rest of the way.
    btGjkEpaSolver2::sResults r;
    btVector3 guess = pb.getOrigin() - pa.getOrigin();
    // The guess is a starting direction for the search, so it must not be zero when both origins
    // coincide.
    if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
    const bool separated = btGjkEpaSolver2::Distance(a, pa, b, pb, guess, r);
    // A false result means that no gap was found between the cores, and it counts as overlap.
    // Otherwise the gap has to fit into the two margins.
    return !separated || r.distance <= a->getMargin() + b->getMargin();
}

// The convex shape to test a collider with. Boxes get a copy without margin, whose corners are
// sharp; spheres and capsules are exact already (their margin is their radius).
struct ExactConvex {
    const btConvexShape* shape;
    std::optional<btBoxShape> box;
    explicit ExactConvex(const ColliderBinding& b) : shape(static_cast<const btConvexShape*>(b.shape.get())) {
        if (b.world.kind == ShapeKind::Box) {
            box.emplace(b.world.halfExtents);
            // btBoxShape keeps its outer size when the margin changes, so the corners reach the
            // full half extents.
            box->setMargin(0.0f);
            shape = &*box;
        }
    }
};

struct MeshConvex : btTriangleCallback {
    const btConvexShape* convex;
    btTransform pose;  // in the mesh's frame
    bool hit = false;
    MeshConvex(const btConvexShape* c, const btTransform& p) : convex(c), pose(p) {}
    void processTriangle(btVector3* tri, int, int) override {
        if (hit) return;
        btTriangleShape t(tri[0], tri[1], tri[2]);
        // A margin here would add to the reach in Gjk and report triangles that are only near.
        t.setMargin(0.0f);
        hit = Gjk(convex, pose, &t, btTransform::getIdentity());
    }
};

bool ConvexTouchesMesh(const ColliderBinding& convex, const ColliderBinding& mesh) {
    if (!mesh.mesh) return false;
    // Leads from the convex shape's frame through the world into the mesh's frame, where the
    // triangles are given. The bounds taken below are in that frame too.
    const btTransform local = mesh.world.pose.inverse() * convex.world.pose;
    btVector3 lo, hi;
    convex.shape->getAabb(local, lo, hi);
    ExactConvex exact(convex);
    MeshConvex cb(exact.shape, local);
    static_cast<btBvhTriangleMeshShape*>(mesh.shape.get())->processAllTriangles(&cb, lo, hi);
    return cb.hit;
}

}  // namespace

// The order of the cases matters. Spheres go first because SphereTouches handles each kind, meshes
// included. Two meshes never count as overlapping, and that pair must be caught before the single
// mesh cases, which treat the other shape as convex. Only boxes and capsules are left for the last
// step.
bool ShapesOverlap(const ColliderBinding& a, const ColliderBinding& b) {
    const WorldShape &A = a.world, &B = b.world;
    if (A.kind == ShapeKind::Sphere) return SphereTouches(b, A.pose.getOrigin(), A.radius);
    if (B.kind == ShapeKind::Sphere) return SphereTouches(a, B.pose.getOrigin(), B.radius);
    if (A.kind == ShapeKind::Mesh && B.kind == ShapeKind::Mesh) return false;
    if (A.kind == ShapeKind::Mesh) return ConvexTouchesMesh(b, a);
    if (B.kind == ShapeKind::Mesh) return ConvexTouchesMesh(a, b);
    ExactConvex ea(a), eb(b);
    return Gjk(ea.shape, A.pose, eb.shape, B.pose);
}

}  // namespace detail

using detail::SphereTouches;

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Impl::HitsTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && owner.queriesHitTriggers());
}

float PhysicsWorld::Impl::QueryLength(const btVector3& origin, float maxDistance) const {
    // Nothing lies beyond the bounds of everything there is; stopping there keeps float precision.
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    float far = 0.0f;
    // The three bits of i choose the low or high side per axis, which gives the eight corners.
    for (int i = 0; i < 8; ++i) {
        const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        far = std::max(far, (corner - origin).length());
    }
    // The extra 1 keeps the farthest surface from being cut off by rounding. If the farthest
    // corner is 50 away, an unlimited query gets 51 and one limited to 20 stays at 20.
    return std::min({far + 1.0f, 1e6f, maxDistance});
}

std::vector<RaycastHit> PhysicsWorld::Impl::Ray(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                int layerMask, QueryTriggerInteraction triggers, bool all) {
    std::vector<RaycastHit> hits;
    const Vector3 dir = direction.normalized();
    // The negated comparison also turns away a NaN distance, and a NaN in one coordinate carries
    // over into the sum.
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || std::isnan(origin.x + origin.y + origin.z)) return hits;
    const btVector3 o = Bt(origin), d = Bt(dir);
    const float len = QueryLength(o, maxDistance);
    RayCandidates cb(o, o + d * len);
    broadphase.rayTest(o, o + d * len, cb);
    const bool hitTriggers = HitsTriggers(triggers);
    std::vector<std::pair<std::uint64_t, RaycastHit>> found;
    ForEachCollider(cb.objects, [&](Collider& c) {
        if (!Accepts(c, layerMask, hitTriggers)) return;
        float t = 0.0f;
        btVector3 n;
        if (!RayCollider(*c.binding(), o, d, len, t, n)) return;
        RaycastHit h;
        h.point = Ev(o + d * t);
        h.normal = Ev(n);
        h.distance = t;
        h.collider = &c;
        // The serial travels with the hit because the sort needs it and RaycastHit has no place
        // for it.
        found.emplace_back(c.binding()->serial, h);
    });
    // Equal distances are settled by serial, so the result does not depend on the order in which
    // the broadphase delivers its candidates.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
    });
    // Candidates arrive unsorted, so even a single hit needs them tested in full before the
    // nearest can be picked.
    if (!all && found.size() > 1) found.resize(1);
    for (auto& f : found) hits.push_back(f.second);
    return hits;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits = _impl->Ray(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return false;
    // The caller's hit is written only on success and keeps its old content after a miss.
    if (hit) *hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
    return _impl->Ray(origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    // Refuses negative and NaN radii. Zero is allowed and asks which shapes the point itself
    // touches.
    if (!(radius >= 0.0f)) return out;
    Impl& m = *_impl;
    const btVector3 p = Bt(center), ext(radius, radius, radius);
    BoxCandidates cb;
    m.broadphase.aabbTest(p - ext, p + ext, cb);
    const bool hitTriggers = m.HitsTriggers(triggers);
    ForEachCollider(cb.objects, [&](Collider& c) {
        if (Accepts(c, layerMask, hitTriggers) && SphereTouches(*c.binding(), p, radius)) out.push_back(&c);
    });
    std::sort(out.begin(), out.end(),
              [](Collider* a, Collider* b) { return a->binding()->serial < b->binding()->serial; });
    return out;
}

// Runs the whole overlap query, so it costs as much as OverlapSphere.
bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    Impl& m = *_impl;
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    const btVector3 o = Bt(origin), d = Bt(dir);
    // Infinity goes in so that the radius is added to the reach of the world alone; the caller's
    // limit is applied afterwards and stays exact.
    const float len = std::min(maxDistance, m.QueryLength(o, Mathf::Infinity) + radius);
    const btVector3 end = o + d * len;
    const btVector3 ext(radius, radius, radius);
    BoxCandidates cb;
    // One box around the start and end positions, widened by the radius, holds the whole sweep. On
    // a slanted path it also takes in colliders far from the line, which the sweep itself rules
    // out.
    btVector3 lo = o, hi = o;
    lo.setMin(end);
    hi.setMax(end);
    m.broadphase.aabbTest(lo - ext, hi + ext, cb);
    const bool hitTriggers = m.HitsTriggers(triggers);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), o), to(btQuaternion::getIdentity(), end);
    bool any = false;
    float bestFraction = 1.0f;
    std::uint64_t bestSerial = 0;
    RaycastHit best;
    ForEachCollider(cb.objects, [&](Collider& c) {
        if (!Accepts(c, layerMask, hitTriggers)) return;
        ColliderBinding& b = *c.binding();
        // Skipping a collider touched at the start, instead of ending the query, lets the cast go
        // on and hit one behind it.
        if (SphereTouches(b, o, radius)) return;
        // A collider in a compound borrows the body's collision object. Shape and pose are still
        // its own, so the sweep tests this collider and not the whole body.
        btCollisionObject* owner =
            b.inCompound ? static_cast<btCollisionObject*>(b.body->binding()->body.get()) : b.object.get();
        SweepResult r(b.world.pose.getBasis());
        btCollisionWorld::objectQuerySingle(&sphere, from, to, owner, b.shape.get(), b.world.pose, r, 0.0f);
        if (!r.hasHit()) return;
        const float f = r.m_closestHitFraction;
        // Nearest first, then the lower serial, the same rule as in Ray.
        if (any && (f > bestFraction || (f == bestFraction && b.serial > bestSerial))) return;
        any = true;
        bestFraction = f;
        bestSerial = b.serial;
        const btVector3 n = r.normal.normalized();
        best.distance = f * len;
        best.normal = Ev(n);
        // From the sphere's center at the moment of contact, one radius against the normal. A
        // sphere of radius 1 moving from 0 along +x to a wall at 5 stops at 4 with the normal -1,
        // so the point is 4 + 1 = 5.
        best.point = Ev(o + d * best.distance - n * radius);
        best.collider = &c;
    });
    if (any && hit) *hit = best;
    return any;
}

}  // namespace engine
