/*
 * Gives each object its id and shared LifeState, and passes destruction and scene persistence on
 * to the current Engine.
 */
#include "engine/core/Object.h"

#include <climits>

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
int g_nextInstanceId = -1;
std::uint64_t g_nextSubscriptionId = 1;
}  // namespace

namespace detail {
// One counter serves all events, so an id from one event doesn't match a slot in another. It
// starts at 1, leaving 0 for an empty ScopedSubscription.
std::uint64_t NextSubscriptionId() { return g_nextSubscriptionId++; }
}  // namespace detail

Object::Object()
    : _instanceId(g_nextInstanceId), _life(std::allocate_shared<LifeState>(detail::PoolAllocator<LifeState>())) {
    // Counts -1, -2 and so on; restarting at INT_MIN avoids signed overflow.
    g_nextInstanceId = (g_nextInstanceId == INT_MIN) ? -1 : g_nextInstanceId - 1;
}

Object::~Object() { _life->destroyed = true; }

void Object::Destroy(Object* object, float delaySeconds) {
    if (!object || !Engine::HasCurrent()) return;
    Engine::Current().Destroy(object, delaySeconds);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!object || !object->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = &c->gameObject();
    if (!go) return;
    // The whole tree moves, even when a child was passed.
    Transform& root = go->transform().root();
    Engine::Current().MoveToPersistentScene(root.gameObject());
}

}  // namespace engine
