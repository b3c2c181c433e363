#pragma once
// Level-design helpers kept with the sounds: a box round an object (SoundArea) and the settings
// of an on-screen-aware positional sound (Custom3DSound). Nothing plays through either yet.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

class SoundArea : public engine::Component {
public:
    // Centred on Bounds' centre + the object's position; its full size is Bounds' extents.
    engine::Bounds Bounds;

    // Strictly inside on all three axes.
    bool CheckArea(const engine::Vector3& point) const;
    // The point clamped into the box, axis by axis.
    engine::Vector3 ClampedArea(const engine::Vector3& point) const;

private:
    engine::Vector3 Min() const;
    engine::Vector3 Max() const;
};

class Custom3DSound : public engine::Component {
public:
    float VolumeDivide = 3.0f;
    engine::Ref<engine::AudioSource> _source;
    engine::Ref<engine::Camera> camera;
    float _defaultVolume = 0.0f;
    bool _onScreen = true;
};
