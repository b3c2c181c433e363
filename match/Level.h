#pragma once
// A box area relative to a scene object, and the level: its own box and, above all, its
// ground height, from which messages that carry only x and z rebuild y.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

class InAreaField : public engine::Component {
public:
    // Editor-set; its extents are taken as the box's full size, centred on
    // Bounds.center + the object's position.
    engine::Bounds Bounds;

    // True when every coordinate lies strictly inside the box.
    bool CheckArea(const engine::Vector3& point) const;
    // The point with each coordinate clamped into the box.
    engine::Vector3 ClampedArea(const engine::Vector3& point) const;

private:
    engine::Vector3 Centre() const;
};

class Level : public InAreaField {
public:
    // The object whose height is the ground height.
    engine::Ref<engine::GameObject> LevelHeight;

    // The y of LevelHeight's position (0 for a level without one).
    float GetLevelHeight() const;
};
