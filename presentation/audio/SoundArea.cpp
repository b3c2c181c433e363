/*
 * Min and Max rebuild the box from the object's current position on each call, so both queries
 * follow a moving object.
 */
#include "presentation/audio/SoundArea.h"

#include <algorithm>

#include "engine/core/Transform.h"

// With centre 0, position 10 and extents 4 on x, the box runs from 8 to 12.
engine::Vector3 SoundArea::Min() const { return Bounds.center + transform().position() - Bounds.extents * 0.5f; }
engine::Vector3 SoundArea::Max() const { return Bounds.center + transform().position() + Bounds.extents * 0.5f; }

bool SoundArea::CheckArea(const engine::Vector3& point) const {
    const engine::Vector3 lo = Min(), hi = Max();
    return point.x > lo.x && point.x < hi.x && point.y > lo.y && point.y < hi.y && point.z > lo.z && point.z < hi.z;
}

// Extents must not be negative: std::clamp is undefined when lo exceeds hi.
engine::Vector3 SoundArea::ClampedArea(const engine::Vector3& point) const {
    const engine::Vector3 lo = Min(), hi = Max();
    return engine::Vector3(std::clamp(point.x, lo.x, hi.x), std::clamp(point.y, lo.y, hi.y),
                           std::clamp(point.z, lo.z, hi.z));
}
