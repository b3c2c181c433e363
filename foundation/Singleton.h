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

// The record and the two look-ups shared by the searching singleton bases. The record is
// kept per engine (each client of a test match has its own).
template <class T>
struct SceneSingletonRecord {
    static engine::Ref<T>& Slot() { return engine::Engine::Current().SingletonSlot<engine::Ref<T>>(); }
    // Searches the scene when nothing live is recorded.
    static T* Searched() {
        auto& instance = Slot();
        if (!instance) instance = engine::FindObjectOfType<T>();
        return instance.Get();
    }
    static void Record() { Slot() = engine::FindObjectOfType<T>(); }
};

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() { return SceneSingletonRecord<T>::Searched(); }

protected:
    // Derived managers that override it call this first.
    void Awake() override { SceneSingletonRecord<T>::Record(); }
};

}  // namespace Extentions::Patterns

namespace Utilities::Patterns {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() { return Extentions::Patterns::SceneSingletonRecord<T>::Slot().Get(); }

protected:
    void Awake() override { Extentions::Patterns::SceneSingletonRecord<T>::Record(); }
};

}  // namespace Utilities::Patterns
