/*
 * Samples the object's position in an endless task started by Awake, sends it when it has changed,
 * and moves Point when such a message arrives.
 */
#include "units/replication/SyncDebugRemotePosition.h"

#include <cmath>

#include "engine/core/Log.h"
#include "units/replication/ReplicationUtility.h"

namespace Sync {

void DebugRemotePosition::Awake() { _syncPosition = StartCoroutine(SyncPosition()); }

engine::Task DebugRemotePosition::SyncPosition() {
    while (true) {
        const engine::Vector3 p = transform().position();
        // The comparison is with the last position sent, so slow drift adds up: steps of 0.0004 go
        // out at the third, 0.0012.
        const bool changed = !_lastSent || replication::Differs(p.x, _lastSent->x) ||
                             replication::Differs(p.y, _lastSent->y) || replication::Differs(p.z, _lastSent->z);
        if (changed && IsNetworkMatch() && InstanceId() != 0) {
            NetworkPackage package(backend::DeliveryIntent::Reliable, 0);
            package.SetVector3(p);
            SendNetworkPackage(package);
            // Recorded only on a send, so a change made outside a match stays pending.
            _lastSent = p;
        }
        co_await engine::WaitForSeconds(SyncRate);
    }
}

void DebugRemotePosition::OnNetworkPackage(NetworkPackage& package, int index) {
    if (index != 0) return;
    const engine::Vector3 p = package.GetVector3();
    if (!p.isFinite()) {
        engine::Log::Warning("DebugRemotePosition: dropped a position that is not a number");
        return;
    }
    if (engine::GameObject* point = Point.Get()) point->transform().SetPosition(p);
}

}  // namespace Sync
