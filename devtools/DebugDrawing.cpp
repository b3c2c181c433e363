/*
 * Breaks wire shapes into line segments. The public overloads fill in white or the world up where
 * the caller gave none, make a Pen and pass it to a drawing routine in the anonymous namespace, so
 * the geometry of a shape is written once for both debug lines and gizmos. The routines build on
 * one another: cylinders, cones and capsules use Circle, an arrow is a ray with a Cone, and boxes
 * end in Box. The pen is a temporary that lives until the drawing call has finished, and only then
 * does a gizmo pen put the former colour back.
 */
#include "devtools/DebugDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"
#include "engine/render/Graphics.h"

namespace Extentions {

namespace {

using engine::Color;
using engine::Vector3;

// Where a shape's lines go: debug lines with their duration and depth test, or gizmo lines
// in the gizmo colour the pen set (and puts back when it goes).
class Pen {
public:
    static Pen Debug(const Color& color, float duration, bool depthTest) { return Pen(false, color, duration, depthTest); }
    // The duration and depth test are fillers here, since gizmo lines are drawn without them.
    static Pen Gizmo(const Color& color) { return Pen(true, color, 0.0f, true); }
    // A copy would restore the gizmo colour a second time, and possibly in the middle of a shape.
    // The factories above can still return a pen by value because it is constructed directly in
    // the caller's place.
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    // Debug pens never touched the gizmo colour, so they have nothing to restore.
    ~Pen() {
        if (_gizmo) engine::Gizmos::SetColor(_previous);
    }

    // Draws between two end points, whereas Ray takes a start and an offset from it.
    void Line(const Vector3& a, const Vector3& b) const {
        if (_gizmo)
            engine::Gizmos::DrawLine(a, b);
        else
            engine::Debug::DrawLine(a, b, _color, _duration, _depthTest);
    }
    void Ray(const Vector3& from, const Vector3& direction) const {
        if (_gizmo)
            engine::Gizmos::DrawRay(from, direction);
        else
            engine::Debug::DrawRay(from, direction, _color, _duration, _depthTest);
    }
    const Color& color() const { return _color; }

private:
    Pen(bool gizmo, const Color& color, float duration, bool depthTest)
        : _gizmo(gizmo), _color(color), _duration(duration), _depthTest(depthTest) {
        if (_gizmo) {
            // The old colour has to be read before the new one is set, or the destructor would
            // restore the pen's own colour.
            _previous = engine::Gizmos::color();
            engine::Gizmos::SetColor(color);
        }
    }

    bool _gizmo;
    Color _color;
    float _duration;
    bool _depthTest;
    // Holds a meaningful value only in a gizmo pen.
    Color _previous;
};

// A colour left all zero (unset) draws white.
Color OrWhite(const Color& c) { return (c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f) ? Color::white : c; }

// Takes degrees, as the loops below count in whole degrees.
float Cos(float degrees) { return std::cos(degrees * engine::Mathf::Deg2Rad); }
float Sin(float degrees) { return std::sin(degrees * engine::Mathf::Deg2Rad); }

// Up, forward and right of a shape around an axis, each of length `radius`.
struct Frame {
    // Perpendicular to each other, so a point on the rim is a mix of right and forward.
    Vector3 up, forward, right;
};
// Builds the frame from the direction of the axis alone; its length doesn't matter, but it must
// not be zero, as a zero vector gives no direction.
Frame FrameAround(const Vector3& axis, float radius) {
    Frame f;
    f.up = axis.normalized() * radius;
    // Halfway from up to -up is a turn of 90 degrees, which makes forward perpendicular to up.
    f.forward = Vector3::Slerp(f.up, -f.up, 0.5f);
    // The cross product of two vectors of length radius has length radius squared, so it is
    // normalized first: with radius 2 it would be 4 long instead of 2.
    f.right = Vector3::Cross(f.up, f.forward).normalized() * radius;
    return f;
}

// Only the direction of up counts, so callers may pass a vector of any length but zero.
void Circle(const Pen& pen, const Vector3& position, const Vector3& up, float radius) {
    const Frame f = FrameAround(up, radius);
    // 0 degrees lies on right and 90 degrees on forward.
    auto at = [&](float degrees) { return position + f.right * Cos(degrees) + f.forward * Sin(degrees); };
    Vector3 last = position + f.right;
    // The step at 0 lands on the starting point, and the step at 360 returns to it and closes the
    // ring.
    for (int i = 0; i <= 360; i += 4) {
        const Vector3 next = at(static_cast<float>(i));
        pen.Line(last, next);
        last = next;
    }
}

void Box(const Pen& pen, const std::array<Vector3, 8>& c) {
    // Corner bits: x 1, y 2, z 4; an edge joins corners that differ in one bit.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) pen.Line(c[i], c[i | bit]);
}

// Lays out the corners in local space and maps each one through toWorld, so the same code serves
// world bounds, transforms and matrices.
template <class ToWorld>
void LocalBox(const Pen& pen, const Vector3& size, const Vector3& center, ToWorld toWorld) {
    std::array<Vector3, 8> corners;
    const Vector3 half = size * 0.5f;
    // The index bits must keep the meaning Box gives them, or it would join the wrong corners.
    // Index 5 is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const Vector3 local(center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                            center.z + ((i & 4) ? half.z : -half.z));
        corners[i] = toWorld(local);
    }
    Box(pen, corners);
}

void Point(const Pen& pen, const Vector3& p, float scale) {
    // Half to each side of the centre: scale 2 gives lines from -1 to +1.
    const float h = scale * 0.5f;
    pen.Line(p + Vector3::up * h, p - Vector3::up * h);
    pen.Line(p + Vector3::right * h, p - Vector3::right * h);
    pen.Line(p + Vector3::forward * h, p - Vector3::forward * h);
}

// Bounds already lie along the world axes, so the corners pass through unchanged.
void BoxOf(const Pen& pen, const engine::Bounds& b) {
    LocalBox(pen, b.size(), b.center, [](const Vector3& v) { return v; });
}

// Here start and end are the centres of the end circles, and they must differ to give an axis.
void Cylinder(const Pen& pen, const Vector3& start, const Vector3& end, float radius) {
    const Frame f = FrameAround(end - start, radius);
    Circle(pen, start, f.up, radius);
    Circle(pen, end, f.up, radius);
    Circle(pen, (start + end) * 0.5f, f.up, radius);
    // Both ends use the same four offsets, which keeps the side lines parallel to the axis.
    for (const Vector3& side : {f.right, -f.right, f.forward, -f.forward}) pen.Line(start + side, end + side);
    for (const Vector3& at : {start, end}) {
        pen.Line(at - f.right, at + f.right);
        pen.Line(at - f.forward, at + f.forward);
    }
}

// The length of direction is the height of the cone, and angle is measured from the axis to the
// slanted edge.
void Cone(const Pen& pen, const Vector3& position, const Vector3& direction, float angle) {
    const float length = direction.magnitude();
    const Vector3 forward = direction;
    // Perpendicular to the axis and as long as it, like right below, so the Slerps towards them
    // change only the direction.
    const Vector3 up = Vector3::Slerp(forward, -forward, 0.5f);
    const Vector3 right = Vector3::Cross(forward, up).normalized() * length;
    const Vector3 axis = direction.normalized();
    // A full Slerp from forward to up covers 90 degrees, so angle / 90 tilts by exactly angle: 45
    // gives 0.5. This one edge stands for all four when sizes are worked out.
    const Vector3 slerped = Vector3::Slerp(forward, up, angle / 90.0f).normalized();
    // Along the slanted edge to the plane across the cone's base.
    const float along = Vector3::Dot(axis, slerped);
    // The dot product is the cosine of the angle, so this is the length of the slanted edge:
    // height 2 at 60 degrees gives 2 / 0.5 = 4. Near 90 degrees the edge runs parallel to the base
    // and never meets it, and 0 avoids dividing by almost nothing.
    const float t = along > 1e-6f ? length / along : 0.0f;
    for (const Vector3& toward : {up, -up, right, -right})
        pen.Ray(position, Vector3::Slerp(forward, toward, angle / 90.0f).normalized() * t);
    // The radius is the distance from the base centre to the end of the slanted edge: about 3.46
    // for height 2 at 60 degrees. The circle at half height below gets half of it.
    Circle(pen, position + forward, axis, (forward - slerped * t).magnitude());
    Circle(pen, position + forward * 0.5f, axis, (forward * 0.5f - slerped * (t * 0.5f)).magnitude());
}

void Arrow(const Pen& pen, const Vector3& position, const Vector3& direction) {
    pen.Ray(position, direction);
    // The head has its apex at the arrow's tip and opens backwards, over about a third of the
    // shaft. For a length of 3 it is about 1 long with a base radius near 0.27.
    Cone(pen, position + direction, -direction * 0.333f, 15.0f);
}

// Start and end are the outermost tips of the caps, not the centres of the end circles as in
// Cylinder. They must differ to give an axis.
void Capsule(const Pen& pen, const Vector3& start, const Vector3& end, float radius) {
    const Frame f = FrameAround(end - start, radius);
    const float height = (start - end).magnitude();
    // Distance from the middle to each cap centre. Height 4 and radius 1 give 1, so the caps end
    // at 2 from the middle, on start and end. With height 1 and radius 1 the clamp gives 0, both
    // caps share the middle and the sphere reaches past start and end.
    const float side = std::max(0.0f, height * 0.5f - radius);
    const Vector3 middle = (start + end) * 0.5f;
    // Top is on the side of start, although f.up points towards end. The circles look the same
    // either way, but the caps need their own outward direction, worked out below.
    const Vector3 top = middle + (start - middle).normalized() * side;
    const Vector3 bottom = middle + (end - middle).normalized() * side;
    Circle(pen, top, f.up, radius);
    Circle(pen, bottom, f.up, radius);
    for (const Vector3& s : {f.right, -f.right, f.forward, -f.forward}) pen.Line(top + s, bottom + s);
    // Each cap: quarter arcs from the rim over the pole, the pole facing away from the middle.
    const Vector3 outwardTop = (start - end).normalized() * radius;
    for (const auto& [center, pole] : {std::pair{top, outwardTop}, std::pair{bottom, -outwardTop}}) {
        for (const Vector3& rim : {f.right, -f.right, f.forward, -f.forward}) {
            Vector3 last = center + rim;
            for (int i = 1; i <= 25; ++i) {
                // Rim and pole are both radius long and perpendicular, so the Slerp follows a
                // circle in 25 steps of 3.6 degrees and ends on the pole, where the four arcs
                // meet.
                const Vector3 next = center + Vector3::Slerp(rim, pole, static_cast<float>(i) / 25.0f);
                pen.Line(last, next);
                last = next;
            }
        }
    }
}

// Needs no axis or frame: each circle is spanned by a pair of world axes.
void WireSphere(const Pen& pen, const Vector3& position, float radius) {
    const std::array<std::pair<Vector3, Vector3>, 3> planes = {std::pair{Vector3::up, Vector3::forward},
                                                               std::pair{Vector3::right, Vector3::forward},
                                                               std::pair{Vector3::right, Vector3::up}};
    for (const auto& [a, b] : planes) {
        Vector3 last = position + a * radius;
        // Starts at 10 because the point at 0 degrees is already in last; 360 closes the circle.
        for (int i = 10; i <= 360; i += 10) {
            const float d = static_cast<float>(i);
            const Vector3 next = position + (a * Cos(d) + b * Sin(d)) * radius;
            pen.Line(last, next);
            last = next;
        }
    }
}

// The axis for overloads that take no up or direction vector.
const Vector3 kUp = Vector3::up;

}  // namespace

using engine::Bounds;
using engine::Matrix4x4;
using engine::Transform;

void DebugDrawing::DebugPoint(const Vector3& position, const Color& color, float scale, float duration, bool depthTest) {
    // An all-zero colour is taken as unset and becomes white.
    Point(Pen::Debug(OrWhite(color), duration, depthTest), position, scale);
}
// The overloads without a colour pass white to the full form, so a change to the drawing belongs
// there.
void DebugDrawing::DebugPoint(const Vector3& position, float scale, float duration, bool depthTest) {
    DebugPoint(position, Color::white, scale, duration, depthTest);
}
void DebugDrawing::DrawPoint(const Vector3& position, const Color& color, float scale) {
    Point(Pen::Gizmo(color), position, scale);
}
void DebugDrawing::DrawPoint(const Vector3& position, float scale) { DrawPoint(position, Color::white, scale); }

void DebugDrawing::DebugBounds(const Bounds& bounds, const Color& color, float duration, bool depthTest) {
    // The box follows the world axes; for a rotated one use the local cube forms.
    BoxOf(Pen::Debug(color, duration, depthTest), bounds);
}
void DebugDrawing::DebugBounds(const Bounds& bounds, float duration, bool depthTest) {
    DebugBounds(bounds, Color::white, duration, depthTest);
}
void DebugDrawing::DrawBounds(const Bounds& bounds, const Color& color) {
    BoxOf(Pen::Gizmo(color), bounds);
}
void DebugDrawing::DrawBounds(const Bounds& bounds) { DrawBounds(bounds, Color::white); }

void DebugDrawing::DebugLocalCube(const Transform& transform, const Vector3& size, const Color& color,
                                  const Vector3& center, float duration, bool depthTest) {
    // Size and center are in the transform's local space, so the drawn box moves, turns and scales
    // with it.
    LocalBox(Pen::Debug(color, duration, depthTest), size, center,
             [&](const Vector3& v) { return transform.TransformPoint(v); });
}
void DebugDrawing::DebugLocalCube(const Transform& transform, const Vector3& size, const Vector3& center,
                                  float duration, bool depthTest) {
    DebugLocalCube(transform, size, Color::white, center, duration, depthTest);
}
void DebugDrawing::DebugLocalCube(const Matrix4x4& space, const Vector3& size, const Color& color,
                                  const Vector3& center, float duration, bool depthTest) {
    // MultiplyPoint3x4 ignores the bottom row of the matrix, so space should be an affine
    // transform and not a projection.
    LocalBox(Pen::Debug(OrWhite(color), duration, depthTest), size, center,
             [&](const Vector3& v) { return space.MultiplyPoint3x4(v); });
}
void DebugDrawing::DebugLocalCube(const Matrix4x4& space, const Vector3& size, const Vector3& center,
                                  float duration, bool depthTest) {
    DebugLocalCube(space, size, Color::white, center, duration, depthTest);
}
void DebugDrawing::DrawLocalCube(const Transform& transform, const Vector3& size, const Color& color,
                                 const Vector3& center) {
    // The lambda refers to the transform only while the box is drawn; nothing is kept after the
    // call.
    LocalBox(Pen::Gizmo(color), size, center, [&](const Vector3& v) { return transform.TransformPoint(v); });
}
void DebugDrawing::DrawLocalCube(const Transform& transform, const Vector3& size, const Vector3& center) {
    DrawLocalCube(transform, size, Color::white, center);
}
void DebugDrawing::DrawLocalCube(const Matrix4x4& space, const Vector3& size, const Color& color,
                                 const Vector3& center) {
    LocalBox(Pen::Gizmo(color), size, center, [&](const Vector3& v) { return space.MultiplyPoint3x4(v); });
}
void DebugDrawing::DrawLocalCube(const Matrix4x4& space, const Vector3& size, const Vector3& center) {
    DrawLocalCube(space, size, Color::white, center);
}

void DebugDrawing::DebugCircle(const Vector3& position, const Vector3& up, const Color& color, float radius,
                               float duration, bool depthTest) {
    // Up is passed on as given and must not be zero.
    Circle(Pen::Debug(OrWhite(color), duration, depthTest), position, up, radius);
}
void DebugDrawing::DebugCircle(const Vector3& position, const Color& color, float radius, float duration,
                               bool depthTest) {
    // With the world up as its axis, the circle lies flat.
    DebugCircle(position, kUp, color, radius, duration, depthTest);
}
void DebugDrawing::DebugCircle(const Vector3& position, const Vector3& up, float radius, float duration,
                               bool depthTest) {
    DebugCircle(position, up, Color::white, radius, duration, depthTest);
}
void DebugDrawing::DebugCircle(const Vector3& position, float radius, float duration, bool depthTest) {
    DebugCircle(position, kUp, Color::white, radius, duration, depthTest);
}
void DebugDrawing::DrawCircle(const Vector3& position, const Vector3& up, const Color& color, float radius) {
    // A zero up has no direction to build a frame from, so the world up takes its place.
    Circle(Pen::Gizmo(OrWhite(color)), position, up == Vector3::zero ? kUp : up, radius);
}
void DebugDrawing::DrawCircle(const Vector3& position, const Color& color, float radius) {
    DrawCircle(position, kUp, color, radius);
}
void DebugDrawing::DrawCircle(const Vector3& position, const Vector3& up, float radius) {
    DrawCircle(position, up, Color::white, radius);
}
void DebugDrawing::DrawCircle(const Vector3& position, float radius) {
    DrawCircle(position, kUp, Color::white, radius);
}

void DebugDrawing::DebugWireSphere(const Vector3& position, const Color& color, float radius, float duration,
                                   bool depthTest) {
    WireSphere(Pen::Debug(color, duration, depthTest), position, radius);
}
void DebugDrawing::DebugWireSphere(const Vector3& position, float radius, float duration, bool depthTest) {
    DebugWireSphere(position, Color::white, radius, duration, depthTest);
}

void DebugDrawing::DebugCylinder(const Vector3& start, const Vector3& end, const Color& color, float radius,
                                 float duration, bool depthTest) {
    // The height comes from the distance between start and end, and radius affects only the width.
    Cylinder(Pen::Debug(color, duration, depthTest), start, end, radius);
}
void DebugDrawing::DebugCylinder(const Vector3& start, const Vector3& end, float radius, float duration,
                                 bool depthTest) {
    DebugCylinder(start, end, Color::white, radius, duration, depthTest);
}
void DebugDrawing::DrawCylinder(const Vector3& start, const Vector3& end, const Color& color, float radius) {
    Cylinder(Pen::Gizmo(color), start, end, radius);
}
void DebugDrawing::DrawCylinder(const Vector3& start, const Vector3& end, float radius) {
    DrawCylinder(start, end, Color::white, radius);
}

void DebugDrawing::DebugCone(const Vector3& position, const Vector3& direction, const Color& color, float angle,
                             float duration, bool depthTest) {
    // Scale direction to size the cone: its length sets the height, and with the angle also the
    // base radius.
    Cone(Pen::Debug(color, duration, depthTest), position, direction, angle);
}
void DebugDrawing::DebugCone(const Vector3& position, const Vector3& direction, float angle, float duration,
                             bool depthTest) {
    DebugCone(position, direction, Color::white, angle, duration, depthTest);
}
void DebugDrawing::DebugCone(const Vector3& position, const Color& color, float angle, float duration,
                             bool depthTest) {
    // The world up has length 1, so without a direction the cone is 1 high, stands on its apex and
    // opens upwards.
    DebugCone(position, kUp, color, angle, duration, depthTest);
}
void DebugDrawing::DebugCone(const Vector3& position, float angle, float duration, bool depthTest) {
    DebugCone(position, kUp, Color::white, angle, duration, depthTest);
}
void DebugDrawing::DrawCone(const Vector3& position, const Vector3& direction, const Color& color, float angle) {
    Cone(Pen::Gizmo(color), position, direction, angle);
}
void DebugDrawing::DrawCone(const Vector3& position, const Vector3& direction, float angle) {
    DrawCone(position, direction, Color::white, angle);
}
void DebugDrawing::DrawCone(const Vector3& position, const Color& color, float angle) {
    DrawCone(position, kUp, color, angle);
}
void DebugDrawing::DrawCone(const Vector3& position, float angle) { DrawCone(position, kUp, Color::white, angle); }

void DebugDrawing::DebugArrow(const Vector3& position, const Vector3& direction, const Color& color, float duration,
                              bool depthTest) {
    // The tip lies at position + direction, and the head grows in proportion to the shaft.
    Arrow(Pen::Debug(color, duration, depthTest), position, direction);
}
void DebugDrawing::DebugArrow(const Vector3& position, const Vector3& direction, float duration, bool depthTest) {
    DebugArrow(position, direction, Color::white, duration, depthTest);
}
void DebugDrawing::DrawArrow(const Vector3& position, const Vector3& direction, const Color& color) {
    Arrow(Pen::Gizmo(color), position, direction);
}
void DebugDrawing::DrawArrow(const Vector3& position, const Vector3& direction) {
    DrawArrow(position, direction, Color::white);
}

void DebugDrawing::DebugCapsule(const Vector3& start, const Vector3& end, const Color& color, float radius,
                                float duration, bool depthTest) {
    // The distance from start to end is the whole length including both caps, as long as it is at
    // least twice the radius.
    Capsule(Pen::Debug(color, duration, depthTest), start, end, radius);
}
void DebugDrawing::DebugCapsule(const Vector3& start, const Vector3& end, float radius, float duration,
                                bool depthTest) {
    DebugCapsule(start, end, Color::white, radius, duration, depthTest);
}
void DebugDrawing::DrawCapsule(const Vector3& start, const Vector3& end, const Color& color, float radius) {
    // The gizmo form runs the same geometry and differs only in the pen, so the two forms can't
    // drift apart.
    Capsule(Pen::Gizmo(color), start, end, radius);
}
void DebugDrawing::DrawCapsule(const Vector3& start, const Vector3& end, float radius) {
    DrawCapsule(start, end, Color::white, radius);
}

}  // namespace Extentions
