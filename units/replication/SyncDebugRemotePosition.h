#pragma once
// A debugging echo of a position: every SyncRate seconds the object tells the others where it
// is, and each receiver places its Point there. Only the owner's reports are taken, and an
// unchanged position is not sent again.
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "units/replication/DistanceCompareNetworkBehaviour.h"

namespace Sync {

class DebugRemotePosition : public DistanceCompareNetworkBehaviour {
public:
    engine::Ref<engine::GameObject> Point;
    float SyncRate = 0.05f;

    void OnNetworkPackage(NetworkPackage& package, int index) override;

protected:
    void Awake() override;

private:
    engine::Task SyncPosition();

    engine::TaskHandle _syncPosition;
    std::optional<engine::Vector3> _lastSent;
};

}  // namespace Sync
