/*
 * Keeps one hole in the navigation mesh in line with a moving object. Enabling registers the
 * component with the current NavigationSystem, and Step then compares the world pose with two
 * stored ones: the last step's, to tell whether it is still, and the carved one, to tell whether
 * the hole is out of date. A non-zero _carvedRef means a hole is held, and it is removed before
 * another is added.
 */
#include "engine/navigation/NavMeshObstacle.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

// Leaves the centre out, as callers test it with their own tolerances. DeltaAngle wraps, so yaws
// of 359.995 and 0 count as equal.
bool NavMeshObstacle::SameShape(const Pose& a, const Pose& b) {
    return a.shape == b.shape && (a.halfExtents - b.halfExtents).sqrMagnitude() < 1e-8f &&
           std::fabs(Mathf::DeltaAngle(a.yaw, b.yaw)) < 0.01f;
}

void NavMeshObstacle::OnEnable() {
    _stationaryTime = 0.0f;
    _hasLastPose = false;
    if (NavigationSystem* nav = NavigationSystem::Current()) {
        nav->Register(*this);
        _registered = true;
    }
}

void NavMeshObstacle::OnDisable() {
    if (!_registered) return;
    // Cleared first, so the call from OnDestroy after a normal disable does nothing.
    _registered = false;
    if (NavigationSystem* nav = NavigationSystem::Current()) {
        Uncarve(nav->mesh());
        nav->Unregister(*this);
    }
}

void NavMeshObstacle::OnDestroy() { OnDisable(); }

NavMeshObstacle::Pose NavMeshObstacle::WorldPose() const {
    const Transform& t = transform();
    const Vector3 s = t.lossyScale();
    Pose p;
    p.shape = _shape;
    p.center = t.TransformPoint(_center);
    p.yaw = t.eulerAngles().y;
    if (_shape == NavMeshObstacleShape::Box) {
        p.halfExtents = Vector3(std::fabs(_size.x * s.x), std::fabs(_size.y * s.y), std::fabs(_size.z * s.z)) * 0.5f;
    } else {
        // _size.x is a diameter, and the wider horizontal scale wins to keep the shape round: size
        // 2 with scales 1 and 3 gives radius 3.
        const float r = 0.5f * std::fabs(_size.x) * Mathf::Max(std::fabs(s.x), std::fabs(s.z));
        p.halfExtents = Vector3(r, 0.5f * std::fabs(_size.y * s.y), r);
    }
    return p;
}

void NavMeshObstacle::Carve(NavMeshData& mesh, const Pose& pose) {
    if (pose.shape == NavMeshObstacleShape::Box) {
        _carvedRef = mesh.AddBoxObstacle(pose.center, pose.halfExtents, pose.yaw);
    } else {
        const Vector3 bottom = pose.center - Vector3(0.0f, pose.halfExtents.y, 0.0f);
        _carvedRef = mesh.AddCylinderObstacle(bottom, pose.halfExtents.x, pose.halfExtents.y * 2.0f);
    }
    _carvedPose = pose;
}

void NavMeshObstacle::Uncarve(NavMeshData& mesh) {
    // The mesh itself changes only at its next UpdateObstacles().
    if (_carvedRef) mesh.RemoveObstacle(_carvedRef);
    _carvedRef = 0;
}

void NavMeshObstacle::Step(NavMeshData& mesh, float deltaTime) {
    if (!_carving || !mesh.isBaked()) {
        Uncarve(mesh);
        return;
    }
    const Pose pose = WorldPose();
    const bool moved =
        _hasLastPose && ((pose.center - _lastPose.center).sqrMagnitude() > 1e-8f || !SameShape(pose, _lastPose));
    // With steps of 0.25 and a wait of 0.5, a move gives 0, and the second still step reaches 0.5
    // and carves.
    _stationaryTime = moved ? 0.0f : _stationaryTime + deltaTime;
    _lastPose = pose;
    _hasLastPose = true;

    // Measured from the carved pose, so slow creep adds up: at 0.03 per step, a threshold of 0.1
    // is passed on the fourth.
    const bool driftedFromCut = _carvedRef && (Vector3::Distance(pose.center, _carvedPose.center) > _moveThreshold ||
                                               !SameShape(pose, _carvedPose));
    if (_carveOnlyStationary) {
        if (driftedFromCut) Uncarve(mesh);
        if (!_carvedRef && _stationaryTime >= _timeToStationary) Carve(mesh, pose);
    } else {
        if (driftedFromCut) Uncarve(mesh);
        // A failed add leaves the reference at 0, so it is tried again next step.
        if (!_carvedRef) Carve(mesh, pose);
    }
}

}  // namespace engine
