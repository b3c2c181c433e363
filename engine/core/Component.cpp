/*
 * Keeps a component's on/off state in step with the engine and delivers contacts to the components
 * of an object. Switching the enabled flag refreshes the one boolean the frame loop reads, then
 * hands over to the engine, which runs the enable or disable hooks. Coroutine calls go to the
 * current engine, with the component as the owner of the tasks it starts.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

// Ids count up from 1, because a _classId of 0 means "not known" and sends CastComponent to
// dynamic_cast.
std::uint32_t detail::NextComponentClassId() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

Component::~Component() = default;

Transform& Component::transform() const { return _gameObject->transform(); }

const std::string& Component::name() const { return _gameObject->name(); }

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    if (_gameObject) _gameObject->transform().NoteContentChanged();
    RefreshRunnable();
    // With no engine current, or once OnDestroy is under way, only the flags change and no hook
    // runs.
    if (!Engine::HasCurrent() || _destroyed) return;
    Engine& engine = Engine::Current();
    if (value)
        engine.ActivateComponent(*this);
    else
        engine.DeactivateComponent(*this);
}

void Component::RefreshRunnable() {
    _runnable = _enabled && _started && !_destroyed && _gameObject && _gameObject->_activeInHierarchy;
}

bool Component::isActiveAndEnabled() const { return _enabled && _gameObject->activeInHierarchy() && !_destroyed; }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : mangled;
    // Keeps what follows the last "::". In "engine::ConstantMotion" that is found at 6, so the
    // name starts at 8.
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

TaskHandle Component::StartCoroutine(Task task) { return Engine::Current().StartTask(*this, std::move(task)); }

void Component::StopCoroutine(TaskHandle handle) {
    if (handle) Engine::Current().StopTask(handle);
}

void Component::StopAllCoroutines() {
    if (Engine::HasCurrent()) Engine::Current().StopTasksOf(*this);
}

bool Component::IsRunning(TaskHandle handle) const { return handle && Engine::Current().IsTaskRunning(handle); }

namespace {
template <class F>
void ForEachComponent(GameObject& target, F&& f) {
    // Contacts reach disabled components too; only destroyed ones are skipped.
    auto life = target.lifeState();
    const auto& comps = target.components();
    // The size is read again each round, since a hook may add components while the contact is
    // being delivered.
    for (std::size_t i = 0; i < comps.size(); ++i) {
        // Tested through the life state held above, so a hook that destroys the object ends the
        // delivery.
        if (life->destroyed) return;
        Component* c = comps[i].get();
        if (!c->IsAlive()) continue;
        f(*c);
    }
}
}  // namespace

void DispatchTriggerEnter(GameObject& t, Collider& o) {
    ForEachComponent(t, [&](Component& c) { c.OnTriggerEnter(o); });
}
void DispatchTriggerStay(GameObject& t, Collider& o) {
    ForEachComponent(t, [&](Component& c) { c.OnTriggerStay(o); });
}
void DispatchTriggerExit(GameObject& t, Collider& o) {
    ForEachComponent(t, [&](Component& c) { c.OnTriggerExit(o); });
}
void DispatchCollisionEnter(GameObject& t, const Collision& o) {
    ForEachComponent(t, [&](Component& c) { c.OnCollisionEnter(o); });
}
void DispatchCollisionStay(GameObject& t, const Collision& o) {
    ForEachComponent(t, [&](Component& c) { c.OnCollisionStay(o); });
}
void DispatchCollisionExit(GameObject& t, const Collision& o) {
    ForEachComponent(t, [&](Component& c) { c.OnCollisionExit(o); });
}

}  // namespace engine
