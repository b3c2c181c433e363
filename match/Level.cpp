/*
 * Tests and clamps points against an axis-aligned box that follows its object's position but not
 * its rotation or scale.
 */
#include "match/Level.h"

#include "engine/math/Mathf.h"

using engine::Vector3;

Vector3 InAreaField::Centre() const { return Bounds.center + transform().position(); }

bool InAreaField::CheckArea(const Vector3& point) const {
    const Vector3 c = Centre();
    // Centre 10 and extents 4 give 8 to 12; a point clamped to 8 lies on the border, so CheckArea
    // rejects it.
    const Vector3 half = Bounds.extents * 0.5f;
    for (int i = 0; i < 3; ++i)
        if (!(point[i] > c[i] - half[i] && point[i] < c[i] + half[i])) return false;
    return true;
}

Vector3 InAreaField::ClampedArea(const Vector3& point) const {
    const Vector3 c = Centre();
    const Vector3 half = Bounds.extents * 0.5f;
    Vector3 out;
    for (int i = 0; i < 3; ++i) out[i] = engine::Mathf::Clamp(point[i], c[i] - half[i], c[i] + half[i]);
    return out;
}

float Level::GetLevelHeight() const {
    const engine::GameObject* height = LevelHeight.Get();
    return height ? height->transform().position().y : 0.0f;
}
