/*
 * Turns raw 32-bit draws from a seeded generator into fractions, ranges, points and rotations. In
 * RandomSource, value() and the integer Range each draw directly, the float Range scales value(),
 * and the shape methods build on these. The static Random methods lock one mutex and forward to a
 * single shared source, so callers on different threads take turns on one sequence.
 */
#include "engine/math/Random.h"

#include <cmath>
#include <mutex>

namespace engine {

float RandomSource::value() {
    // Dividing by 2^32 - 1 makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(NextUInt()) / 4294967295.0);
}

int RandomSource::Range(int min, int max) {
    // Returns without drawing, so an empty range does not advance the sequence, and span below is
    // never zero.
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Reject the top partial block so every value is equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // With span 10, 2^32 % 10 is 6, so limit is 4294967290 and the six highest draws are redrawn.
    // A power-of-two span rejects nothing.
    uint64_t draw;
    do {
        draw = NextUInt();
    } while (draw >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float RandomSource::Range(float min, float max) {
    const float t = value();
    // Weighted form so t = 0 and t = 1 land exactly on the bounds.
    const float r = min * (1.0f - t) + max * t;
    // Rounding can push the weighted sum just past a bound. The clamp needs sorted limits because
    // the bounds may arrive swapped.
    const float lo = Mathf::Min(min, max), hi = Mathf::Max(min, max);
    return Mathf::Clamp(r, lo, hi);
}

Vector2 RandomSource::insideUnitCircle() {
    for (;;) {
        // Points in the corners of the square are redrawn, so about 79% of tries succeed and the
        // number of draws used varies between calls.
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomSource::insideUnitSphere() {
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomSource::onUnitSphere() {
    // Uniform height and longitude give a uniform point on the sphere.
    const float z = Range(-1.0f, 1.0f);
    const float phi = Range(0.0f, 2.0f * Mathf::PI);
    const float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(phi), r * std::sin(phi), z);
}

Quaternion RandomSource::rotation() {
    const float u1 = value();
    const float u2 = value() * 2.0f * Mathf::PI;
    const float u3 = value() * 2.0f * Mathf::PI;
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    // a * a + b * b is 1, so the four parts already have unit length up to rounding.
    return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)).normalized();
}

namespace {

std::mutex& DefaultMutex() {
    static std::mutex m;
    return m;
}

RandomSource& DefaultSource() {
    static RandomSource source(std::random_device{}());
    return source;
}

}  // namespace

void Random::InitState(uint32_t seed) {
    // std::mutex is not recursive, so a Random method must not call another one while it holds
    // this lock.
    std::lock_guard lock(DefaultMutex());
    DefaultSource().InitState(seed);
}
float Random::value() {
    std::lock_guard lock(DefaultMutex());
    return DefaultSource().value();
}
int Random::Range(int min, int max) {
    std::lock_guard lock(DefaultMutex());
    return DefaultSource().Range(min, max);
}
float Random::Range(float min, float max) {
    std::lock_guard lock(DefaultMutex());
    return DefaultSource().Range(min, max);
}
Vector2 Random::insideUnitCircle() {
    std::lock_guard lock(DefaultMutex());
    return DefaultSource().insideUnitCircle();
}
Vector3 Random::insideUnitSphere() {
    std::lock_guard lock(DefaultMutex());
    return DefaultSource().insideUnitSphere();
}
Vector3 Random::onUnitSphere() {
    std::lock_guard lock(DefaultMutex());
    return DefaultSource().onUnitSphere();
}
Quaternion Random::rotation() {
    std::lock_guard lock(DefaultMutex());
    return DefaultSource().rotation();
}

}  // namespace engine
