#pragma once

#include <cstdint>
#include <random>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// A seedable random source. Built on std::mt19937, whose output sequence the standard fixes, with
// the mapping to ranges done here, so a seed gives the same values on every platform.
class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 5489u) : engine_(seed) {}

    void InitState(uint32_t seed) { engine_.seed(seed); }

    uint32_t NextUInt() { return static_cast<uint32_t>(engine_()); }
    // [0, 1], both ends included.
    float value();
    // [min, max): max is excluded; returns min when max <= min.
    int Range(int min, int max);
    // Between the two bounds, both included; the bounds may come in either order.
    float Range(float min, float max);

    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    // Uniformly distributed rotation.
    Quaternion rotation();

private:
    std::mt19937 engine_;
};

// The process-wide source (seeded from the system at start-up) behind static calls.
// Safe to call from several threads; the sequence is then shared between them.
struct Random {
    static void InitState(uint32_t seed);
    static float value();
    static int Range(int min, int max);
    static float Range(float min, float max);
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
};

}  // namespace engine
