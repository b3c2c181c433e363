#pragma once
// An obstacle for agents. Without carving it is only a marker other code can look for. With
// carving it is cut out of the mesh (grown by the baked agent radius) by rebuilding the tiles
// it covers; with carveOnlyStationary it is cut only after resting for
// carvingTimeToStationary seconds, and the cut is lifted as soon as it moves further than
// carvingMoveThreshold. A box turns with the object about the vertical axis only; a capsule
// is carved as an upright cylinder.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshData.h"

namespace engine {

enum class NavMeshObstacleShape { Capsule, Box };

class NavMeshObstacle : public Component {
public:
    NavMeshObstacleShape shape() const { return _shape; }
    void SetShape(NavMeshObstacleShape shape) { _shape = shape; }
    // Local centre and full size (a capsule: diameter in x and z, height in y).
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center) { _center = center; }
    const Vector3& size() const { return _size; }
    void SetSize(const Vector3& size) { _size = size; }
    float radius() const { return _size.x * 0.5f; }
    void SetRadius(float radius) { _size.x = _size.z = radius * 2.0f; }
    float height() const { return _size.y; }
    void SetHeight(float height) { _size.y = height; }

    bool carving() const { return _carving; }
    void SetCarving(bool carving) { _carving = carving; }
    bool carveOnlyStationary() const { return _carveOnlyStationary; }
    void SetCarveOnlyStationary(bool value) { _carveOnlyStationary = value; }
    float carvingMoveThreshold() const { return _moveThreshold; }
    void SetCarvingMoveThreshold(float metres) { _moveThreshold = metres; }
    float carvingTimeToStationary() const { return _timeToStationary; }
    void SetCarvingTimeToStationary(float seconds) { _timeToStationary = seconds; }

    // Whether the obstacle is cut into the mesh right now.
    bool isCarved() const { return _carvedRef != 0; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavigationSystem;
    struct Pose {
        Vector3 center;
        Vector3 halfExtents;
        float yaw = 0.0f;
        NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    };
    Pose WorldPose() const;
    static bool SameShape(const Pose& a, const Pose& b);
    void Step(NavMeshData& mesh, float deltaTime);
    void Uncarve(NavMeshData& mesh);
    void Carve(NavMeshData& mesh, const Pose& pose);
    // The mesh was rebuilt: earlier cuts are gone with it.
    void ForgetCarve() { _carvedRef = 0; }

    NavMeshObstacleShape _shape = NavMeshObstacleShape::Box;
    Vector3 _center;
    Vector3 _size = Vector3::one;
    bool _carving = false;
    bool _carveOnlyStationary = true;
    float _moveThreshold = 0.1f;
    float _timeToStationary = 0.5f;

    NavMeshObstacleRef _carvedRef = 0;
    Pose _carvedPose;
    Pose _lastPose;
    bool _hasLastPose = false;
    float _stationaryTime = 0.0f;
    bool _registered = false;
};

}  // namespace engine
