#pragma once
// Lines and trails, drawn as bands whose width (world units) and colour run from the start
// of the line to its end.
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    int positionCount() const { return static_cast<int>(_positions.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    // Out-of-range indices are logged and ignored (or read as zero).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    // Sets the first min(size, positionCount) points; the count stays as it is.
    void SetPositions(std::span<const Vector3> positions);
    // Copies up to positions.size() points; returns how many.
    int GetPositions(std::span<Vector3> positions) const;

    bool useWorldSpace = true;  // else the points are in the object's local space
    bool loop = false;          // joins the last point to the first
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white;
    Color endColor = Color::white;

    Vector3 WorldPoint(int index) const;
    Bounds bounds() const override;
    void Draw(WorldDraw& draw) const override;

private:
    std::vector<Vector3> _positions;
};

// A band behind a moving object: a point is added whenever the object has moved
// minVertexDistance from the last one, and points older than `time` seconds drop off.
class TrailRenderer : public Renderer {
public:
    float time = 5.0f;
    float minVertexDistance = 0.1f;
    bool emitting = true;
    float startWidth = 1.0f;  // at the object
    float endWidth = 1.0f;    // at the oldest point
    float widthMultiplier = 1.0f;
    Color startColor = Color::white;
    Color endColor = Color::white;

    void Clear() { _points.clear(); }
    int positionCount() const { return static_cast<int>(_points.size()); }
    Vector3 GetPosition(int index) const;

    // Once per frame after LateUpdate (the rendering system calls it).
    void Sample(double now);

    Bounds bounds() const override;
    void Draw(WorldDraw& draw) const override;

private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::vector<Point> _points;
};

}  // namespace engine
