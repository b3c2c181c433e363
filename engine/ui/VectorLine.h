#pragma once
// A line drawn on a canvas: a list of points in the rect's local units joined by segments of
// a width. It can lay its points on a circle; Draw() takes up the points set since.
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class VectorLine : public Graphic {
public:
    std::vector<Vector2>& points() { return _points; }
    const std::vector<Vector2>& points() const { return _points; }
    // n points, all zero.
    void Resize(int n);
    float lineWidth() const { return _lineWidth; }
    void SetLineWidth(float w) { _lineWidth = w; }
    // Whether the last point joins the first.
    bool closed() const { return _closed; }
    void SetClosed(bool v) { _closed = v; }

    // Lays the points evenly on a circle of `radius` around `origin`, the first one at the top.
    void MakeCircle(Vector2 origin, float radius);
    // The points as they were at the last Draw().
    const std::vector<Vector2>& drawnPoints() const { return _drawn; }
    void Draw() { _drawn = _points; }

    void OnPopulateMesh(std::vector<UIVertex>& vertices) const override;
    bool Raycast(Vector2) const override { return false; }

protected:
    bool keepsMesh() const override { return false; }  // points() is edited in place

private:
    std::vector<Vector2> _points;
    std::vector<Vector2> _drawn;
    float _lineWidth = 3.0f;
    bool _closed = true;
};

}  // namespace engine::ui
