#pragma once
// A smooth line through control points: the CurvedLinePoint children of the renderer's
// object, or with two points and two_points an arc raised between them, fed to the line
// renderer whenever a point has moved.
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace MainMenu {

enum class CurveType : int { auto_ = 0, two_points = 1 };

class CurvedLinePoint : public engine::Component {
public:
    bool showGizmo = true;
    float gizmoSize = 0.1f;
    engine::Color gizmoColor{1.0f, 0.0f, 0.0f, 0.5f};
};

class LineSmoother {
public:
    // The input points with, between each pair, floor(distance / segmentSize) - 1 points of
    // per-axis curves keyed at the point indices with smoothed tangents.
    static std::vector<engine::Vector3> SmoothLine(std::span<const engine::Vector3> inputPoints, float segmentSize);
};

class CurvedLineRenderer : public engine::Component {
public:
    CurveType curveType = CurveType::auto_;
    float height = 5.0f;
    float lineSegmentSize = 0.15f;
    float lineWidth = 0.1f;
    bool showGizmos = true;
    float gizmoSize = 0.1f;
    engine::Color gizmoColor{1.0f, 0.0f, 0.0f, 0.5f};

    const std::vector<engine::Ref<CurvedLinePoint>>& linePoints() const { return _linePoints; }
    const std::vector<engine::Vector3>& linePositions() const { return _linePositions; }

protected:
    void Update() override;

private:
    void GetPoints();
    void SetPointsToLine();

    std::vector<engine::Ref<CurvedLinePoint>> _linePoints;
    std::vector<engine::Vector3> _linePositions;
    std::vector<engine::Vector3> _linePositionsOld;
};

}  // namespace MainMenu
