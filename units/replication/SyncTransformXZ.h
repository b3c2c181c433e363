#pragma once
// Keeps the other clients' copies of a unit on its owner's ground position and heading. The
// owner sends x and z (optionally with velocity and ping, so receivers move the copy ahead by
// both pings) and the heading, fast while a remotely owned unit is near and slowly otherwise;
// a value goes out only when it has moved by more than 0.001 since the last one sent.
// A copy that walks the navigation mesh is warped there and keeps its path; any other copy
// hands the point to the template's listeners.
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "units/replication/DistanceCompareNetworkBehaviour.h"

namespace engine {
class NavMeshAgent;
}

class SyncTransformXZ : public DistanceCompareNetworkBehaviour {
public:
    enum Message : int { Position = 0, Heading = 1 };

    class Vector3Event : public engine::EventList<engine::Vector3> {};
    class QuaternionEvent : public engine::EventList<engine::Quaternion> {};

    // Seconds between messages: x while the interest set is not empty, y otherwise.
    engine::Vector2 DefaultAndFastSyncRatePosition{0.05f, 1.0f};
    engine::Vector2 DefaultAndFastSyncRateRotation{0.3f, 10.0f};
    // Position messages carry velocity and ping; must match on every client.
    bool UsePredictionByPing = false;
    bool UseSyncRotation = false;
    // Raised on receivers whose copy is not moved by its agent.
    Vector3Event OnPositionUpdate;
    QuaternionEvent OnRotationUpdate;

    // A sender ping above this is taken as this (a ping of a second ends the match anyway).
    static constexpr int MaxTrustedPingMs = 1000;
    // A copy's skin model further than this from a received point jumps there.
    static constexpr float VisualSnapDistance = 3.0f;

    float PositionSyncRate() const { return _positionSyncRate; }
    float RotationSyncRate() const { return _rotationSyncRate; }
    engine::Vector3 Velocity() const { return _velocity; }
    engine::Vector3 LastRecivePosition() const { return _lastRecivePosition; }
    engine::Quaternion LastReciveRotation() const { return _lastReciveRotation; }
    bool IsSendingPosition() const;
    bool IsSendingRotation() const;

    // Where a received message puts the copy: (x, ground, z), moved ahead by the velocity over
    // both pings.
    static engine::Vector3 PredictedPosition(float x, float z, float groundHeight, engine::Vector2 velocity,
                                             int ownPingMs, int senderPingMs);

    void Update() override;
    void OnNetworkPackage(NetworkPackage& package, int index) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    struct SentPosition {
        float x, z, vx, vz;
        std::vector<int> targets;
    };

    engine::Task WaitForVisual();
    engine::Task PositionSync();
    engine::Task RotationSync();
    bool Sends() const;
    void SendPosition();
    void SendRotation();
    void ReceivePosition(NetworkPackage& package);
    void ReceiveHeading(NetworkPackage& package);

    float _positionSyncRate = 0.1f;
    float _rotationSyncRate = 0.1f;
    NetworkOwnerType _networkOwnerCheck = NetworkOwnerType::Mine;
    engine::Vector3 _previouslyPosition;
    engine::Vector3 _velocity;
    engine::TaskHandle _positionSync;
    engine::TaskHandle _rotationSync;
    engine::Vector3 _lastRecivePosition;
    engine::Quaternion _lastReciveRotation = engine::Quaternion::identity;
    engine::Ref<engine::NavMeshAgent> _hasAgent;
    engine::Ref<engine::GameObject> _visualPart;
    std::optional<SentPosition> _lastSentPosition;
    std::optional<float> _lastSentHeading;
};
