/*
 * Fills one fixed queue of inactive copies per template path, then serves requests by cycling that
 * queue. ReuseObject yields a copy only after CreatePool has run for the same path with a positive
 * size. Going inactive does not hand a copy back: its turn comes round by queue position alone,
 * whether or not it is still in play.
 */
#include "foundation/PoolManager.h"

#include "engine/core/Task.h"

namespace Extentions::Pool {

ObjectInstance::ObjectInstance(engine::GameObject* objectInstance) : gameObject(objectInstance) {
    if (!objectInstance) return;
    poolObjcetScript = objectInstance->GetComponent<IPoolObject>();
    // IPoolObject is not itself a component, so the cast reaches the component behind it.
    // GetPoolObjcetScript hands out the raw script pointer only while this reference is live.
    if (poolObjcetScript) _poolObjectOwner = dynamic_cast<engine::Component*>(poolObjcetScript);
    objectInstance->SetActive(false);
}

void ObjectInstance::Reuse(const engine::Vector3& position, const engine::Quaternion& rotation) {
    // Runs before the move and the activation, so the script still sees the copy where its last
    // use left it.
    if (IPoolObject* script = GetPoolObjcetScript()) script->OnObjectReuse();
    gameObject->transform().SetPositionAndRotation(position, rotation);
    gameObject->SetActive(true);
}

void ObjectInstance::SetParent(engine::Transform* parent) { gameObject->transform().SetParent(parent); }

namespace {
std::string TemplateName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void PoolManager::CreatePool(const engine::Template& prefab, int poolSize) {
    if (poolDictionary.count(prefab.path)) return;
    engine::GameObject* holder = engine::GameObject::Create(TemplateName(prefab.path) + " pool");
    holder->transform().SetParent(&transform());
    auto& queue = poolDictionary[prefab.path];
    for (int i = 0; i < poolSize; ++i) {
        engine::GameObject* copy = engine::Instantiate(prefab);
        queue.push_back(std::make_unique<ObjectInstance>(copy));
        queue.back()->SetParent(&holder->transform());
    }
}

ObjectInstance* PoolManager::ReuseObject(const engine::Template& prefab, const engine::Vector3& position,
                                         const engine::Quaternion& rotation) {
    auto it = poolDictionary.find(prefab.path);
    if (it == poolDictionary.end() || it->second.empty()) return nullptr;
    auto& queue = it->second;
    // Only the owning pointer moves, so the instance keeps its address. With copies A, B, C the
    // first call returns A and leaves B, C, A; the fourth call returns A again.
    queue.push_back(std::move(queue.front()));
    queue.pop_front();
    ObjectInstance* instance = queue.back().get();
    instance->Reuse(position, rotation);
    return instance;
}

void DefaultPool::Destroy(float time) {
    if (time == 0.0f) {
        gameObject().SetActive(false);
        return;
    }
    StartCoroutine(DeactivateAfter(time));
}

engine::Task DefaultPool::DeactivateAfter(float time) {
    co_await engine::WaitForSeconds{time};
    gameObject().SetActive(false);
}

}  // namespace Extentions::Pool
