#pragma once
// A service that a higher part of the match offers to a lower one (the session manager's
// flags to the units, the loot manager's drop to combat). It is bound to the life of the
// component that provides it: once that component is destroyed, or the scene it lives in is
// no longer loaded, the service reads empty, so a caller never reaches a provider that has
// gone. Read empty in the match scene, a service says so once per scene load in the log, so a
// scene that lacks a provider does not fail without a word.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Extentions::Patterns {

// The scene whose missing providers are reported.
inline constexpr const char* kMatchSceneName = "MainLevelMap";

// Any service, whatever it serves: every live one is listed, so a check of a scene can walk
// all the seams there are without knowing them by name.
class ServiceEntry {
public:
    ServiceEntry(const ServiceEntry&) = delete;
    ServiceEntry& operator=(const ServiceEntry&) = delete;

    virtual const std::string& name() const = 0;
    // Whether a live provider serves it, without logging an empty read.
    virtual bool IsServed() const = 0;

    // The live services of this process, in the order they were made.
    static const std::vector<const ServiceEntry*>& Live() { return List(); }

protected:
    ServiceEntry() { List().push_back(this); }
    virtual ~ServiceEntry() { std::erase(List(), this); }

private:
    static std::vector<const ServiceEntry*>& List() {
        static std::vector<const ServiceEntry*> list;
        return list;
    }
};

template <class Signature>
class Service;

template <class R, class... Args>
class Service<R(Args...)> final : public ServiceEntry {
public:
    using Function = std::function<R(Args...)>;

    explicit Service(std::string name) : _name(std::move(name)) {}

    // Served by `provider` while it is live and its scene is loaded.
    void Provide(engine::Component& provider, Function function) {
        _provider = &provider;
        _bound = true;
        _function = std::move(function);
    }
    // Served for the life of the engine: for providers that never go (tests, stand-ins made
    // with the engine).
    Service& operator=(Function function) {
        _provider.Reset();
        _bound = false;
        _function = std::move(function);
        return *this;
    }
    Service& operator=(std::nullptr_t) {
        Clear();
        return *this;
    }
    void Clear() {
        _provider.Reset();
        _bound = false;
        _function = nullptr;
    }

    const std::string& name() const override { return _name; }
    bool IsServed() const override { return Served(); }

    // Whether a live provider serves it; an empty read in the match scene is logged once.
    bool Available() const {
        if (Served()) return true;
        ReportMissing();
        return false;
    }
    explicit operator bool() const { return Available(); }

    // Only while Available(); an empty service throws rather than act on a gone provider.
    R operator()(Args... args) const {
        if (!Served()) throw std::logic_error("service " + _name + " has no provider");
        return _function(std::forward<Args>(args)...);
    }

private:
    bool Served() const {
        if (!_function) return false;
        if (!_bound) return true;
        engine::Component* provider = _provider.Get();
        if (!provider) return false;
        engine::Scene* scene = provider->gameObject().scene();
        return scene && scene->isLoaded();
    }

    void ReportMissing() const {
        if (!engine::Engine::HasCurrent()) return;
        engine::Scene& active = engine::Engine::Current().activeScene();
        if (active.name() != kMatchSceneName || _reportedScene == active.handle()) return;
        _reportedScene = active.handle();
        engine::Log::Warning(active.name() + ": nothing provides " + _name);
    }

    std::string _name;
    engine::Ref<engine::Component> _provider;
    bool _bound = false;
    Function _function;
    mutable int _reportedScene = 0;
};

}  // namespace Extentions::Patterns
