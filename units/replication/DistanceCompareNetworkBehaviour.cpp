/*
 * Keeps TargetPeers filled with the owners of units in the enemy list that lie within MaxDistance.
 * Update runs the refresh, which first consults a record held jointly by the sibling components
 * and scans the registry only when that record does not fit. A fresh scan is written back for
 * siblings that ask later in the frame.
 */
#include "units/replication/DistanceCompareNetworkBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "foundation/GameControllers.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

DistanceCompareNetworkBehaviour::DistanceCompareNetworkBehaviour() { SetReciveNetworkMessage(true); }

void DistanceCompareNetworkBehaviour::Update() { RefreshTargetPeers(); }

// The first component to ask creates the record and later siblings adopt it; each then keeps its
// pointer.
DistanceCompareNetworkBehaviour::SharedInterest& DistanceCompareNetworkBehaviour::Shared() {
    if (!_shared) {
        for (auto* other : gameObject().GetComponents<DistanceCompareNetworkBehaviour>())
            if (other != this && other->_shared) {
                _shared = other->_shared;
                break;
            }
        if (!_shared) _shared = std::make_shared<SharedInterest>();
    }
    return *_shared;
}

void DistanceCompareNetworkBehaviour::RefreshTargetPeers() {
    // Offline every unit is local: the list keeps whatever it holds.
    if (!IsNetworkMatch()) return;
    const engine::Vector3 here = transform().position();
    const long long frame = engine::Time::frameCount();
    SharedInterest& shared = Shared();
    // Position is part of the key, so a move between two siblings' updates forces a new scan.
    if (shared.frame == frame && shared.radius == MaxDistance && shared.from == here) {
        TargetPeers = shared.peers;
        return;
    }
    // Without a hub or registry the list ends empty, and that result is shared too.
    TargetPeers.clear();
    GameControllers* hub = GameControllers::Instance();
    if (UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr) {
        for (const engine::Ref<UnitBase>& unit : registry->EnemyUnits) {
            UnitBase* u = unit.Get();
            if (!u) continue;
            if (u->IsMine()) continue;
            if (engine::Vector3::Distance(u->transform().position(), here) > MaxDistance) continue;
            if (u->NetworkOwner()) TargetPeers.push_back(u->NetworkOwner()->PeerId());
        }
    }
    shared.frame = frame;
    shared.radius = MaxDistance;
    shared.from = here;
    shared.peers = TargetPeers;
}
