#pragma once
// Wire shapes drawn as lines, for developers. The Debug... forms draw debug lines (shown for
// `duration` seconds, optionally hidden behind geometry); the Draw... forms draw gizmo lines
// in the shape's colour and leave the gizmo colour as they found it. Without a colour a shape
// is white; without an up or direction vector it uses the world up.
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace Extentions {

class DebugDrawing {
public:
    using Vector3 = engine::Vector3;
    using Color = engine::Color;

    // Three segments of length `scale` centred on `position`, along the world axes.
    static void DebugPoint(const Vector3& position, const Color& color, float scale = 1.0f, float duration = 0.0f,
                           bool depthTest = true);
    static void DebugPoint(const Vector3& position, float scale = 1.0f, float duration = 0.0f, bool depthTest = true);
    static void DrawPoint(const Vector3& position, const Color& color, float scale = 1.0f);
    static void DrawPoint(const Vector3& position, float scale = 1.0f);

    // The 12 edges of the box.
    static void DebugBounds(const engine::Bounds& bounds, const Color& color, float duration = 0.0f,
                            bool depthTest = true);
    static void DebugBounds(const engine::Bounds& bounds, float duration = 0.0f, bool depthTest = true);
    static void DrawBounds(const engine::Bounds& bounds, const Color& color);
    static void DrawBounds(const engine::Bounds& bounds);

    // A box of `size` around `center` in the space of the transform (or the 4x4 matrix).
    static void DebugLocalCube(const engine::Transform& transform, const Vector3& size, const Color& color,
                               const Vector3& center = Vector3::zero, float duration = 0.0f, bool depthTest = true);
    static void DebugLocalCube(const engine::Transform& transform, const Vector3& size,
                               const Vector3& center = Vector3::zero, float duration = 0.0f, bool depthTest = true);
    static void DebugLocalCube(const engine::Matrix4x4& space, const Vector3& size, const Color& color,
                               const Vector3& center = Vector3::zero, float duration = 0.0f, bool depthTest = true);
    static void DebugLocalCube(const engine::Matrix4x4& space, const Vector3& size,
                               const Vector3& center = Vector3::zero, float duration = 0.0f, bool depthTest = true);
    static void DrawLocalCube(const engine::Transform& transform, const Vector3& size, const Color& color,
                              const Vector3& center = Vector3::zero);
    static void DrawLocalCube(const engine::Transform& transform, const Vector3& size,
                              const Vector3& center = Vector3::zero);
    static void DrawLocalCube(const engine::Matrix4x4& space, const Vector3& size, const Color& color,
                              const Vector3& center = Vector3::zero);
    static void DrawLocalCube(const engine::Matrix4x4& space, const Vector3& size,
                              const Vector3& center = Vector3::zero);

    // A circle in the plane perpendicular to `up`: 91 segments of 4 degrees, the first of
    // length 0.
    static void DebugCircle(const Vector3& position, const Vector3& up, const Color& color, float radius = 1.0f,
                            float duration = 0.0f, bool depthTest = true);
    static void DebugCircle(const Vector3& position, const Color& color, float radius = 1.0f, float duration = 0.0f,
                            bool depthTest = true);
    static void DebugCircle(const Vector3& position, const Vector3& up, float radius = 1.0f, float duration = 0.0f,
                            bool depthTest = true);
    static void DebugCircle(const Vector3& position, float radius = 1.0f, float duration = 0.0f,
                            bool depthTest = true);
    static void DrawCircle(const Vector3& position, const Vector3& up, const Color& color, float radius = 1.0f);
    static void DrawCircle(const Vector3& position, const Color& color, float radius = 1.0f);
    static void DrawCircle(const Vector3& position, const Vector3& up, float radius = 1.0f);
    static void DrawCircle(const Vector3& position, float radius = 1.0f);

    // Three circles of 36 segments in the planes across the world axes.
    static void DebugWireSphere(const Vector3& position, const Color& color, float radius = 1.0f,
                                float duration = 0.0f, bool depthTest = true);
    static void DebugWireSphere(const Vector3& position, float radius = 1.0f, float duration = 0.0f,
                                bool depthTest = true);

    // End and middle circles, four side lines and crossing diameters at both ends.
    static void DebugCylinder(const Vector3& start, const Vector3& end, const Color& color, float radius = 1.0f,
                              float duration = 0.0f, bool depthTest = true);
    static void DebugCylinder(const Vector3& start, const Vector3& end, float radius = 1.0f, float duration = 0.0f,
                              bool depthTest = true);
    static void DrawCylinder(const Vector3& start, const Vector3& end, const Color& color, float radius = 1.0f);
    static void DrawCylinder(const Vector3& start, const Vector3& end, float radius = 1.0f);

    // Apex `position`, axis `direction` (its length the cone's), half-angle in degrees.
    static void DebugCone(const Vector3& position, const Vector3& direction, const Color& color, float angle = 45.0f,
                          float duration = 0.0f, bool depthTest = true);
    static void DebugCone(const Vector3& position, const Vector3& direction, float angle = 45.0f,
                          float duration = 0.0f, bool depthTest = true);
    static void DebugCone(const Vector3& position, const Color& color, float angle = 45.0f, float duration = 0.0f,
                          bool depthTest = true);
    static void DebugCone(const Vector3& position, float angle = 45.0f, float duration = 0.0f, bool depthTest = true);
    static void DrawCone(const Vector3& position, const Vector3& direction, const Color& color, float angle = 45.0f);
    static void DrawCone(const Vector3& position, const Vector3& direction, float angle = 45.0f);
    static void DrawCone(const Vector3& position, const Color& color, float angle = 45.0f);
    static void DrawCone(const Vector3& position, float angle = 45.0f);

    // A ray with a cone of 15 degrees for its head.
    static void DebugArrow(const Vector3& position, const Vector3& direction, const Color& color,
                           float duration = 0.0f, bool depthTest = true);
    static void DebugArrow(const Vector3& position, const Vector3& direction, float duration = 0.0f,
                           bool depthTest = true);
    static void DrawArrow(const Vector3& position, const Vector3& direction, const Color& color);
    static void DrawArrow(const Vector3& position, const Vector3& direction);

    // Two end circles, four side lines and a hemisphere of quarter arcs at each end; shorter
    // than twice its radius it is one sphere.
    static void DebugCapsule(const Vector3& start, const Vector3& end, const Color& color, float radius = 1.0f,
                             float duration = 0.0f, bool depthTest = true);
    static void DebugCapsule(const Vector3& start, const Vector3& end, float radius = 1.0f, float duration = 0.0f,
                             bool depthTest = true);
    static void DrawCapsule(const Vector3& start, const Vector3& end, const Color& color, float radius = 1.0f);
    static void DrawCapsule(const Vector3& start, const Vector3& end, float radius = 1.0f);
};

}  // namespace Extentions
