/*
 * Stores a box as its centre and half size and works out the corners on demand. The tests compare
 * those corners, and Encapsulate merges them and writes the result back through SetMinMax. SetSize
 * and Expand change only the extents, so the centre stays in place.
 */
#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// Axis-aligned box. Contains and Intersects count the surface as inside.
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size

    constexpr Bounds() = default;
    Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void SetSize(const Vector3& s) { extents = s * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& lo, const Vector3& hi) {
        // Extents come first because the centre is derived from them: corners 0 and 4 on an axis
        // give extent 2 and centre 2.
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }

    bool Contains(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vector3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
        // Boxes meet only if their ranges meet on all three axes; [0, 1] and [1, 2] do.
        return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
    }
    // Grows to include p.
    void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& o) { SetMinMax(Vector3::Min(min(), o.min()), Vector3::Max(max(), o.max())); }
    // Grows the size (not the extents) by amount on every axis.
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    // An amount of 2 on an axis moves each of its two faces out by 1.
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }
    // p itself when inside.
    Vector3 ClosestPoint(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        return Vector3(Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z));
    }
};

inline bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
inline bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace engine
