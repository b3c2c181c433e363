#pragma once
// Sends the local player's two stick axes to the peers whose units are near, and on the
// copies rebuilds the unit's input directions exactly as the local input controller does, so
// that the copy's own movement, turning and attack logic reproduce the owner's. Nothing is
// sent while no remotely owned unit is near, nor while the sticks stay where they were
// last sent (within 0.001) to the same peers.
#include <optional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "units/kinds/UnitTypes.h"
#include "units/replication/DistanceCompareNetworkBehaviour.h"

class UnitBase;

class SyncInput : public DistanceCompareNetworkBehaviour {
public:
    enum Message : int { Sticks = 0 };

    // Seconds between input messages: x with near peers, y otherwise.
    engine::Vector2 DefaultAndFastSyncRateInput{0.05f, 10.0f};

    float UserInputSyncRate() const { return _userInputSyncRate; }
    bool IsSending() const;

    // The input a copy takes from a received pair of sticks.
    struct RebuiltInput {
        engine::Vector3 InputDir;
        engine::Vector3 InputMoveDir;
        engine::Vector3 InputRotationDir;
    };
    // `base` is the unit's position when it walks the navigation mesh, else the origin.
    static RebuiltInput Rebuild(engine::Vector2 move, engine::Vector2 aim, const engine::Vector3& base);

    void Update() override;
    void OnNetworkPackage(NetworkPackage& package, int index) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    struct SentSticks {
        engine::Vector2 move, aim;
        std::vector<int> targets;
    };

    bool Sends() const;
    engine::Task UserInputSync();
    void SendSticks();

    float _userInputSyncRate = 0.0f;
    engine::TaskHandle _userInputSync;
    engine::Ref<UnitBase> _unitBase;
    NetworkOwnerType _networkOwnerCheck = NetworkOwnerType::Mine;
    UnitOwner _localOwnerCheck = UnitOwner::Player;
    std::optional<SentSticks> _lastSent;
};
