#include "units/replication/DistanceCompareNetworkBehaviour.h"

#include "engine/core/GameObject.h"
#include "foundation/GameControllers.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

DistanceCompareNetworkBehaviour::DistanceCompareNetworkBehaviour() { SetReciveNetworkMessage(true); }

void DistanceCompareNetworkBehaviour::Update() { RefreshTargetPeers(); }

void DistanceCompareNetworkBehaviour::RefreshTargetPeers() {
    // Offline every unit is local: the list keeps whatever it holds.
    if (!IsNetworkMatch()) return;
    TargetPeers.clear();
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    if (!registry) return;
    const engine::Vector3 here = transform().position();
    for (const engine::Ref<UnitBase>& unit : registry->EnemyUnits) {
        UnitBase* u = unit.Get();
        if (!u) continue;
        if (u->IsMine()) continue;
        if (engine::Vector3::Distance(u->transform().position(), here) > MaxDistance) continue;
        if (u->NetworkOwner()) TargetPeers.push_back(u->NetworkOwner()->PeerId());
    }
}
