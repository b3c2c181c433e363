#pragma once
// A general object pool: copies of a template are made up front, parked inactive under a
// holder object, and handed out in rotation. The pool never grows; with every copy in use the
// oldest one is taken back.
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"

namespace Extentions::Pool {

// Implemented by a component of a pooled copy that wants to know about its reuse.
class IPoolObject {
public:
    virtual ~IPoolObject() = default;
    // Called on the copy just before it is reused.
    virtual void OnObjectReuse() = 0;
    // The copy takes itself out of play.
    virtual void Destroy(float time) = 0;
};

// One pooled copy.
class ObjectInstance {
public:
    // Caches the copy's pool-aware component and deactivates the copy.
    explicit ObjectInstance(engine::GameObject* objectInstance);

    // Notifies the copy (when it is pool-aware), places it and activates it.
    void Reuse(const engine::Vector3& position, const engine::Quaternion& rotation);
    void SetParent(engine::Transform* parent);
    engine::GameObject* GetObject() const { return gameObject.Get(); }
    // Nothing when the copy has no pool-aware component (or it was destroyed).
    IPoolObject* GetPoolObjcetScript() const { return _poolObjectOwner ? poolObjcetScript : nullptr; }

    engine::Ref<engine::GameObject> gameObject;
    IPoolObject* poolObjcetScript = nullptr;

private:
    engine::Ref<engine::Component> _poolObjectOwner;  // the component behind poolObjcetScript
};

class PoolManager : public Extentions::Patterns::Singleton<PoolManager> {
public:
    // Does nothing when the template already has a pool. Otherwise makes a holder object
    // "<template name> pool" under this object and `poolSize` inactive copies in it.
    void CreatePool(const engine::Template& prefab, int poolSize);
    // Nothing without a pool for the template; otherwise the copy at the head of the queue,
    // moved to the tail, reused at the position and rotation.
    ObjectInstance* ReuseObject(const engine::Template& prefab, const engine::Vector3& position,
                                const engine::Quaternion& rotation);

    // Keyed by the template's resource path: a template has no engine instance id here, and
    // its path is what identifies it. Instances are held by pointer so that the one handed out
    // stays put while the queue rotates.
    std::map<std::string, std::deque<std::unique_ptr<ObjectInstance>>> poolDictionary;
};

// The stock pooled-object behaviour.
class DefaultPool : public engine::Component, public IPoolObject {
public:
    void OnObjectReuse() override {}
    // 0 deactivates the object at once; otherwise after `time` seconds of game time.
    void Destroy(float time) override;

private:
    engine::Task DeactivateAfter(float time);
};

}  // namespace Extentions::Pool
