#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float in, float out)
        : time(time_), value(value_), inTangent(in), outTangent(out) {}
};

// Keys sorted by time, at most one per time. Between two keys the value follows the cubic Hermite
// curve given by their values and the leaving / arriving tangents; before the first key and after
// the last it holds that key's value. An infinite tangent makes the segment a step (holds the
// left key's value). An empty curve evaluates to 0.
class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    // Index of the inserted key, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces key index with key and re-sorts; returns its new index. Returns -1 and changes
    // nothing when index is out of range or another key already sits at key.time.
    int MoveKey(int index, const Keyframe& key);
    // Out-of-range indices are ignored.
    void RemoveKey(int index);
    // Sets both tangents of key index to the chord slope between its neighbours (one-sided at the
    // ends, 0 for a lone key) scaled by (1 - weight): weight 0 is smooth, 1 is flat.
    void SmoothTangents(int index, float weight);

    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }
    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
