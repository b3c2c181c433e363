/*
 * Evaluates colour and alpha as two independent key tracks that share one sampling routine.
 * SetKeys sorts both tracks by time, and Evaluate depends on that order because the lookup is a
 * binary search. The alpha track decides the alpha of the result, whatever the colour keys hold.
 */
#include "engine/math/Gradient.h"

#include <algorithm>

namespace engine {
namespace {

// Index of the first key later than t, with keys sorted by time.
template <class Key>
size_t UpperKey(const std::vector<Key>& keys, float t) {
    return static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; }) - keys.begin());
}

template <class Key, class Value, class Mix>
Value Sample(const std::vector<Key>& keys, float t, Value none, Value (*get)(const Key&), Mix mix) {
    if (keys.empty()) return none;
    const size_t hi = UpperKey(keys, t);
    if (hi == 0) return get(keys.front());
    if (hi == keys.size()) return get(keys.back());
    const Key& a = keys[hi - 1];
    const Key& b = keys[hi];
    // The lookup gives a.time <= t < b.time here. With keys at 0.2 and 0.6, t = 0.3 gives f = 0.1
    // / 0.4 = 0.25.
    const float span = b.time - a.time;
    const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
    return mix(get(a), get(b), f);
}

Color KeyColor(const GradientColorKey& k) { return k.color; }
float KeyAlpha(const GradientAlphaKey& k) { return k.alpha; }

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    // Stable, so keys with equal times keep their argument order. At that exact time the last of
    // them wins, which makes a hard step.
    std::stable_sort(colorKeys_.begin(), colorKeys_.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float time) const {
    Color c = Sample(colorKeys_, time, Color::white, &KeyColor,
                     [](const Color& a, const Color& b, float f) { return Color::LerpUnclamped(a, b, f); });
    c.a = Sample(alphaKeys_, time, 1.0f, &KeyAlpha, [](float a, float b, float f) { return a + (b - a) * f; });
    return c;
}

}  // namespace engine
