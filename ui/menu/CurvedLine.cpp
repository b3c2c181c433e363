/*
 * Turns control points into a smooth polyline for the line renderer. Each frame the renderer
 * collects its child points, derives the positions and compares them with those last drawn. Only a
 * difference leads on to smoothing and a new upload.
 */
#include "ui/menu/CurvedLine.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/render/LineRenderer.h"

namespace MainMenu {

std::vector<engine::Vector3> LineSmoother::SmoothLine(std::span<const engine::Vector3> inputPoints, float segmentSize) {
    engine::AnimationCurve x, y, z;
    for (std::size_t i = 0; i < inputPoints.size(); ++i) {
        const float t = static_cast<float>(i);
        x.AddKey(t, inputPoints[i].x);
        y.AddKey(t, inputPoints[i].y);
        z.AddKey(t, inputPoints[i].z);
    }
    // Tangents depend on neighbouring keys, so they are smoothed once all keys are in.
    for (int i = 0; i < x.length(); ++i) {
        x.SmoothTangents(i, 0.0f);
        y.SmoothTangents(i, 0.0f);
        z.SmoothTangents(i, 0.0f);
    }
    std::vector<engine::Vector3> out;
    for (std::size_t i = 0; i < inputPoints.size(); ++i) {
        out.push_back(inputPoints[i]);
        // The last point has no following segment, and a segment size of zero or less returns the
        // input points alone.
        if (i + 1 >= inputPoints.size() || segmentSize <= 0.0f) continue;
        // Points 1 apart with a segment size of 0.25 give n = 4, so 3 points are added, at i +
        // 0.25, i + 0.5 and i + 0.75.
        const int n = static_cast<int>(engine::Vector3::Distance(inputPoints[i], inputPoints[i + 1]) / segmentSize);
        for (int s = 1; s < n; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(n) + static_cast<float>(i);
            out.emplace_back(x.Evaluate(t), y.Evaluate(t), z.Evaluate(t));
        }
    }
    return out;
}

void CurvedLineRenderer::Update() {
    GetPoints();
    SetPointsToLine();
}

void CurvedLineRenderer::GetPoints() {
    _linePoints.clear();
    for (CurvedLinePoint* p : gameObject().GetComponentsInChildren<CurvedLinePoint>()) _linePoints.emplace_back(p);
    _linePositions.clear();
    if (_linePoints.size() == 2 && curveType == CurveType::two_points) {
        const engine::Vector3 p0 = _linePoints[0]->transform().position();
        const engine::Vector3 p1 = _linePoints[1]->transform().position();
        // The height is measured from the first point: (0, 0, 0) and (4, 2, 0) with height 5 put
        // the middle at (2, 5, 0).
        _linePositions = {p0, engine::Vector3((p0.x + p1.x) / 2.0f, p0.y + height, (p0.z + p1.z) / 2.0f), p1};
        return;
    }
    for (const auto& p : _linePoints) _linePositions.push_back(p->transform().position());
}

void CurvedLineRenderer::SetPointsToLine() {
    if (_linePositionsOld.size() != _linePositions.size())
        _linePositionsOld.assign(_linePositions.size(), engine::Vector3::zero);
    bool moved = false;
    for (std::size_t i = 0; i < _linePositions.size(); ++i)
        if (!(_linePositions[i] == _linePositionsOld[i])) moved = true;
    // Width, segment size and the like take effect at the next redraw, not when they are set.
    if (!moved) return;
    auto* line = GetComponent<engine::LineRenderer>();
    if (!line) return;
    const std::vector<engine::Vector3> smoothed = LineSmoother::SmoothLine(_linePositions, lineSegmentSize);
    line->SetPositionCount(static_cast<int>(smoothed.size()));
    line->SetPositions(smoothed);
    line->startWidth = lineWidth;
    line->endWidth = lineWidth;
    // Stored only after a draw, so without a line renderer the change stays pending and is tried
    // again next frame.
    _linePositionsOld = _linePositions;
}

}  // namespace MainMenu
