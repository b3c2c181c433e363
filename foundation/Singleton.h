#pragma once
// Scene-singleton bases. None of them creates an object, keeps one alive across loads or
// removes duplicates: each records what a scene search finds and hands it out.
//
// - Extentions::Patterns::Singleton: the accessor searches the scene when nothing live is
//   recorded, so a manager is reachable as soon as its object exists.
// - Utilities::Patterns::Singleton: the accessor only returns what a creation step recorded;
//   before that (and after the recorded object is destroyed) it returns nothing.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace Extentions::Patterns {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        auto& instance = Slot();
        if (!instance) instance = engine::FindObjectOfType<T>();
        return instance.Get();
    }

protected:
    // Derived managers that override it call this first.
    void Awake() override { Slot() = engine::FindObjectOfType<T>(); }

private:
    // The recorded object, kept per engine (each client of a test match has its own).
    static engine::Ref<T>& Slot() { return engine::Engine::Current().SingletonSlot<engine::Ref<T>>(); }
};

}  // namespace Extentions::Patterns

namespace Utilities::Patterns {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() { return Slot().Get(); }

protected:
    void Awake() override { Slot() = engine::FindObjectOfType<T>(); }

private:
    static engine::Ref<T>& Slot() { return engine::Engine::Current().SingletonSlot<engine::Ref<T>>(); }
};

}  // namespace Utilities::Patterns
