#pragma once
// A networked component with an interest set: the relay peers that own remote units near it,
// refilled each frame during a network match. Sends meant for near peers go to TargetPeers.
// The networked components of one object share one computation a frame: the first to ask
// scans the enemy list, the others with the same radius take its result.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "network/NetworkBehaviour.h"

class DistanceCompareNetworkBehaviour : public NetworkBehaviour {
public:
    DistanceCompareNetworkBehaviour();

    // Radius of interest, in metres.
    float MaxDistance = 15.0f;
    // Peer ids of the owners of near, remotely owned units; a peer with several near units is
    // listed once per unit.
    std::vector<int> TargetPeers;

    // The interest-set step; derived frames call it at their place in the frame.
    void Update() override;

protected:
    bool _haveTargetPeers() const { return !TargetPeers.empty(); }
    void RefreshTargetPeers();

private:
    struct SharedInterest {
        long long frame = -1;
        float radius = 0.0f;
        engine::Vector3 from;
        std::vector<int> peers;
    };
    SharedInterest& Shared();
    std::shared_ptr<SharedInterest> _shared;
};
