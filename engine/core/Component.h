#pragma once
// Base of every component. Life-cycle hooks are called by the engine in a fixed order:
// Awake at creation (when the object is active), OnEnable when it becomes enabled and
// active, Start once before its first frame, then FixedUpdate / Update / LateUpdate each
// frame, OnDisable, and OnDestroy once. Contacts reach disabled components too.
#include <atomic>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

namespace detail {
// Component look-ups run on every frame path: whether a component is a T is worked out by
// dynamic_cast once for each concrete class and T, and read from a table after that.
inline constexpr std::uint32_t kMaxComponentClasses = 2048;
std::uint32_t NextComponentClassId();
template <class T>
std::uint32_t ComponentClassId() {
    static const std::uint32_t id = NextComponentClassId();
    return id;
}
// Per T and concrete class: 0 not yet known, 1 not a T, else 2 + 4 × the offset of the T
// within the object (the same for every object of a concrete class).
template <class T>
inline std::atomic<std::int32_t> castTable[kMaxComponentClasses];
template <class T>
T* CastComponent(Component* component);
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const override;

    // Only behaviours have an enabled flag in the usual engines; here every component has
    // one, and components that must always run simply never clear it.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Class name at run time, without namespaces ("HealthUnitController").
    std::string TypeName() const;

    // Tasks. Starting one on an inactive object is refused with an error in the log.
    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(TaskHandle handle);
    void StopAllCoroutines();
    bool IsRunning(TaskHandle handle) const;

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions note that the class does not override them, so the frame loop stops
    // calling them.
    virtual void Update() { _skipUpdate = true; }
    virtual void FixedUpdate() { _skipFixedUpdate = true; }
    virtual void LateUpdate() { _skipLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    friend class TaskScheduler;
    // The frame loop reads only this: enabled, started, not destroyed and the object active.
    // Refreshed wherever one of those changes.
    void RefreshRunnable();

    template <class T>
    friend T* detail::CastComponent(Component* component);

    GameObject* _gameObject = nullptr;
    std::uint32_t _classId = 0;  // of its concrete class; 0: not known, cast by dynamic_cast
    bool _runnable = false;
    bool _hasTasks = false;  // a task was ever started for it
    bool _enabled = true;
    bool _awoken = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not
    bool _started = false;
    bool _startQueued = false;
    bool _destroyed = false;                  // OnDestroy ran
    std::uint32_t _stepSlots[3] = {0, 0, 0};  // its place in each of the engine's step lists
    bool _skipUpdate = false;
    bool _skipFixedUpdate = false;
    bool _skipLateUpdate = false;
};

template <class T>
T* detail::CastComponent(Component* component) {
    const std::uint32_t cls = component->_classId;
    if (cls == 0 || cls >= kMaxComponentClasses) return dynamic_cast<T*>(component);
    std::atomic<std::int32_t>& entry = castTable<T>[cls];
    const std::int32_t known = entry.load(std::memory_order_relaxed);
    char* const base = reinterpret_cast<char*>(component);
    if (known == 1) return nullptr;
    if (known != 0) return reinterpret_cast<T*>(base + (known - 2) / 4);
    T* cast = dynamic_cast<T*>(component);
    const std::ptrdiff_t offset = cast ? reinterpret_cast<char*>(cast) - base : 0;
    if (offset > INT32_MAX / 8 || offset < INT32_MIN / 8) return cast;
    entry.store(cast ? static_cast<std::int32_t>(2 + 4 * offset) : 1, std::memory_order_relaxed);
    return cast;
}

// Contact delivery helpers for the physics module: every component of the object, in order.
void DispatchTriggerEnter(GameObject& target, Collider& other);
void DispatchTriggerStay(GameObject& target, Collider& other);
void DispatchTriggerExit(GameObject& target, Collider& other);
void DispatchCollisionEnter(GameObject& target, const Collision& collision);
void DispatchCollisionStay(GameObject& target, const Collision& collision);
void DispatchCollisionExit(GameObject& target, const Collision& collision);

}  // namespace engine
