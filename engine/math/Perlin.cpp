#include <array>
#include <cmath>
#include <cstdint>

#include "engine/math/Mathf.h"

namespace engine::Mathf {
namespace {

// Fixed permutation of 0..255, shuffled once at compile time from a constant seed so the noise is
// the same on every machine and build; doubled to avoid wrapping the second lookup.
constexpr std::array<uint8_t, 512> MakePermutation() {
    std::array<uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
    uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int j = static_cast<int>(state % static_cast<uint32_t>(i + 1));
        const uint8_t tmp = p[i];
        p[i] = p[j];
        p[j] = tmp;
    }
    std::array<uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i) doubled[i] = p[i & 255];
    return doubled;
}

constexpr std::array<uint8_t, 512> kPerm = MakePermutation();

double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// One of eight gradient directions (axes and diagonals).
double Grad(int hash, double x, double y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

}  // namespace

float PerlinNoise(float xf, float yf) {
    if (!std::isfinite(xf) || !std::isfinite(yf)) return 0.5f;
    const double fx = std::floor(static_cast<double>(xf));
    const double fy = std::floor(static_cast<double>(yf));
    const double x = xf - fx;
    const double y = yf - fy;
    const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    const int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const double u = Fade(x);
    const double v = Fade(y);
    const int a = kPerm[xi] + yi;
    const int b = kPerm[xi + 1] + yi;
    const double n00 = Grad(kPerm[a], x, y);
    const double n10 = Grad(kPerm[b], x - 1.0, y);
    const double n01 = Grad(kPerm[a + 1], x, y - 1.0);
    const double n11 = Grad(kPerm[b + 1], x - 1.0, y - 1.0);
    const double nx0 = n00 + u * (n10 - n00);
    const double nx1 = n01 + u * (n11 - n01);
    const double n = nx0 + v * (nx1 - nx0);
    // n lies within [-1, 1]; the clamp only guards against rounding.
    return Clamp01(static_cast<float>(0.5 + 0.5 * n));
}

}  // namespace engine::Mathf
