#pragma once
// Base of every component. Life-cycle hooks are called by the engine in a fixed order:
// Awake at creation (when the object is active), OnEnable when it becomes enabled and
// active, Start once before its first frame, then FixedUpdate / Update / LateUpdate each
// frame, OnDisable, and OnDestroy once. Contacts reach disabled components too.
#include <string>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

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

    GameObject* _gameObject = nullptr;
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

// Contact delivery helpers for the physics module: every component of the object, in order.
void DispatchTriggerEnter(GameObject& target, Collider& other);
void DispatchTriggerStay(GameObject& target, Collider& other);
void DispatchTriggerExit(GameObject& target, Collider& other);
void DispatchCollisionEnter(GameObject& target, const Collision& collision);
void DispatchCollisionStay(GameObject& target, const Collision& collision);
void DispatchCollisionExit(GameObject& target, const Collision& collision);

}  // namespace engine
