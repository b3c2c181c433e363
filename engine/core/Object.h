#pragma once
// Base of every engine object, and the weak handle used across objects.
//
// Liveness rule: an object stays live from its creation through its own destruction step
// (OnDisable/OnDestroy run while handles to it still resolve). Destroy() is deferred to the
// end of the frame; once the destruction step has finished, every handle reads absent.
// We chose "absent after the destruction step" rather than "absent as soon as Destroy is
// called" because code that destroys an object and keeps using it for the rest of the frame
// (a dying unit finishing its death sequence, a projectile reporting its hit) then behaves
// the same whichever component happens to run first. `IsDestroying()` tells the pending state.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

class Engine;

// Shared by an object and every handle to it; outlives the object.
struct LifeState {
    bool destroyed = false;   // destruction step finished: handles read absent
    bool destroying = false;  // Destroy() was called, the step has not run yet
};

class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Negative and unique within the process, so it never meets ids drawn from 0 upwards.
    int GetInstanceID() const { return _instanceId; }

    virtual const std::string& name() const = 0;

    bool IsAlive() const { return !_life->destroyed; }
    bool IsDestroying() const { return _life->destroying; }
    const std::shared_ptr<LifeState>& lifeState() const { return _life; }

    // Deferred to the end of the frame; with a delay, after that many seconds of game time.
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    // Keeps a root object (or a component's object) across scene loads.
    static void DontDestroyOnLoad(Object* object);

protected:
    Object();

private:
    friend class Engine;
    int _instanceId;
    std::shared_ptr<LifeState> _life;
};

// Weak handle: reads absent once its object has been destroyed. Never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object), _life(object ? object->lifeState() : nullptr) {}
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : _ptr(other.Unsafe()), _life(other.life()) {}

    T* Get() const { return (_ptr && !_life->destroyed) ? _ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p)
            throw MissingReferenceException("The object of type '" + std::string(typeid(T).name()) +
                                            "' has been destroyed but you are still trying to access it.");
        return p;
    }
    T& operator*() const { return *operator->(); }

    void Reset() {
        _ptr = nullptr;
        _life.reset();
    }

    // Identity of live objects; two absent handles compare equal, as a destroyed object equals null.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

    // For conversions and containers; do not dereference.
    T* Unsafe() const { return _ptr; }
    const std::shared_ptr<LifeState>& life() const { return _life; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<LifeState> _life;
};

// Liveness test for a raw pointer that may or may not be live: nullptr or destroyed reads false.
inline bool IsAlive(const Object* object) { return object && object->IsAlive(); }

}  // namespace engine
