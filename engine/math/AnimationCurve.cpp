/*
 * Keeps a sorted list of keys and interpolates between them. SetKeys, AddKey and MoveKey maintain
 * the order and refuse or drop duplicate times, and Evaluate depends on that: it finds the segment
 * by binary search and divides by its length. The factories shape their curves through the
 * tangents they give the keys.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <utility>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) { SetKeys(std::vector<Keyframe>(keys)); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // The sort must be stable: std::unique keeps the first of each run of equal times, and that
    // has to be the first one passed in.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // One key per time: the first given wins.
    keys.erase(
        std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
        keys.end());
    keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // The two tangents facing the segment equal the chord's slope, which makes the cubic a
    // straight line.
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // Zero tangents give s * s * (3 - 2 * s): rising from 0 to 1 over times 0 to 1, time 0.25
    // yields 0.15625.
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, value)});
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN fails the comparisons below and would send the search to end(), so it is caught here.
    if (std::isnan(time)) return keys_.front().value;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    const auto it =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    // time now lies strictly between the first and last keys, so both neighbours exist. At an
    // inner key's exact time that key is k0, so a step already shows its new value.
    const Keyframe& k0 = *(it - 1);
    const Keyframe& k1 = *it;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights. Tangents are slopes per unit of time while s runs from 0 to 1, hence the
    // factor dt on both tangent terms.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    const auto it =
        std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) return -1;
    const auto index = it - keys_.begin();  // before insert, which may reallocate
    keys_.insert(it, key);
    return static_cast<int>(index);
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    for (int i = 0; i < length(); ++i)
        if (i != index && keys_[static_cast<size_t>(i)].time == key.time) return -1;
    keys_.erase(keys_.begin() + index);
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    if (index < 0 || index >= length()) return;
    const size_t i = static_cast<size_t>(index);
    const Keyframe& prev = keys_[i > 0 ? i - 1 : i];
    const Keyframe& next = keys_[i + 1 < keys_.size() ? i + 1 : i];
    const float span = next.time - prev.time;
    // With neighbours (0, 0) and (2, 4) the slope is 2, and weight 0.5 makes it 1. A lone key is
    // its own neighbour on both sides, so span is 0.
    const float slope = span > 0.0f ? (next.value - prev.value) / span * (1.0f - weight) : 0.0f;
    keys_[i].inTangent = slope;
    keys_[i].outTangent = slope;
}

}  // namespace engine
