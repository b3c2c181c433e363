#pragma once
// An agent that walks the navigation mesh. The agent keeps its own simulated position
// (nextPosition) on the mesh and moves it along its path every frame at up to `speed`,
// speeding up and slowing down at `acceleration` and braking so it comes to rest within
// `stoppingDistance` of the end. With updatePosition on, the object's transform is placed on
// that position each frame; with it off the transform is left alone and the simulated
// position still advances by itself. The first corner of path() is always that simulated
// position.
//
// Placement: an agent is on the mesh once it has been put on the nearest mesh point within
// a small box around its object (half size: twice its radius across, its height up and down).
// An agent that is off the mesh tries again each frame from its object's position.
//
// Warp on an agent that is not active and enabled (its object inactive, or the agent
// disabled) moves the object's transform to the point and returns false; the agent is placed
// on the mesh point nearest to its transform when it is next enabled.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshPath.h"

namespace engine {

class NavMeshData;
class NavigationSystem;

class NavMeshAgent : public Component {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed() const { return _speed; }
    void SetSpeed(float metresPerSecond) { _speed = Mathf::Max(0.0f, metresPerSecond); }
    float acceleration() const { return _acceleration; }
    void SetAcceleration(float value) { _acceleration = Mathf::Max(0.0f, value); }
    float angularSpeed() const { return _angularSpeed; }  // degrees per second
    void SetAngularSpeed(float value) { _angularSpeed = Mathf::Max(0.0f, value); }
    float stoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float value) { _stoppingDistance = Mathf::Max(0.0f, value); }
    float radius() const { return _radius; }
    void SetRadius(float value) { _radius = Mathf::Max(0.0f, value); }
    float height() const { return _height; }
    void SetHeight(float value) { _height = Mathf::Max(0.0f, value); }
    int areaMask() const { return _areaMask; }
    void SetAreaMask(int mask) { _areaMask = mask; }
    bool updatePosition() const { return _updatePosition; }
    // Turning it back on puts the transform on the simulated position.
    void SetUpdatePosition(bool value);
    bool updateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool value) { _updateRotation = value; }
    bool isStopped() const { return _isStopped; }
    // A stopped agent slows down and stays put but keeps its path.
    void SetIsStopped(bool value) { _isStopped = value; }

    bool isOnNavMesh() const;
    // The simulated position. Setting it moves the agent along the mesh surface towards the
    // point (it does not jump over walls; use Warp for that).
    Vector3 nextPosition() const { return _position; }
    void SetNextPosition(const Vector3& position);
    // Velocity of the simulated position in the last step, and the velocity the agent wants
    // this step (towards the next corner, at the speed it aims for).
    Vector3 velocity() const { return _velocity; }
    Vector3 desiredVelocity() const { return _desiredVelocity; }

    // The point asked for by the last SetDestination (the path's end after SetPath); the
    // agent's position when it has no path.
    Vector3 destination() const;
    // Plans a path to the point at once. False (and the path kept) when the agent is not on
    // the mesh or the point is not near the mesh; a partial path counts as success.
    bool SetDestination(const Vector3& target);
    // A path from the agent's position to the target, without taking it.
    bool CalculatePath(const Vector3& target, NavMeshPath& path) const;
    // Takes a path computed earlier; false and no path when it is invalid.
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    bool hasPath() const { return _hasPath; }
    NavMeshPathStatus pathStatus() const { return _hasPath ? _pathStatus : NavMeshPathStatus::PathInvalid; }
    // Corners from the simulated position to the end; no corners without a path.
    const NavMeshPath& path() const;
    // Length of path(); 0 without a path.
    float remainingDistance() const;
    // Places the agent on the mesh point nearest to `position` (within the placement box),
    // clearing its path and velocity. False, and nothing changes, when no mesh is near.
    bool Warp(const Vector3& position);
    // Warp that keeps the path when it can: when the point's polygon lies on the path, or next
    // to its first polygon, the path runs on from there to the same end instead of being
    // cleared. Otherwise, and without a path, the same as Warp. A copy moved by received
    // positions stays on its way without planning anew each time.
    bool WarpKeepingPath(const Vector3& position);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavigationSystem;
    struct Nav;
    void Step(NavMeshData& mesh, float deltaTime);
    void AttachIfOff(NavMeshData& mesh);
    bool PlaceAt(NavMeshData& mesh, const Vector3& point);
    bool Plan(NavMeshData& mesh, const Vector3& target);
    void ClearMotion();
    Vector3 PlacementExtents(const NavMeshData& mesh) const;
    void WriteTransform();
    NavMeshData* Mesh() const;

    float _speed = 3.5f;
    float _acceleration = 8.0f;
    float _angularSpeed = 120.0f;
    float _stoppingDistance = 0.0f;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _areaMask = NavMesh::AllAreas;
    bool _updatePosition = true;
    bool _updateRotation = true;
    bool _isStopped = false;

    bool _onMesh = false;
    bool _hasPath = false;
    NavMeshPathStatus _pathStatus = NavMeshPathStatus::PathInvalid;
    Vector3 _position;
    Vector3 _velocity;
    Vector3 _desiredVelocity;
    float _currentSpeed = 0.0f;
    Vector3 _requestedTarget;
    Vector3 _writtenPosition;
    std::uint32_t _meshVersion = 0;
    bool _registered = false;

    std::unique_ptr<Nav> _nav;
    mutable NavMeshPath _pathCache;
    mutable bool _pathCacheValid = false;
};

}  // namespace engine
