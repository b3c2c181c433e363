#pragma once
// The root object of the unit an object belongs to. The spawner files every unit it spawns under
// its own object and tags each unit's root "PlayerUnit" or "EnemyUnit", so the topmost ancestor
// is the spawner there, shared by every unit: the unit's own root is the tagged ancestor. A unit
// placed anywhere else is its topmost ancestor.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

inline engine::Transform& UnitRootOf(engine::Transform& t) {
    for (engine::Transform* o = &t; o; o = o->parent())
        if (o->gameObject().CompareTag("PlayerUnit") || o->gameObject().CompareTag("EnemyUnit")) return *o;
    return t.root();
}
