/*
 * Creates scene objects and keeps their components and active flags in step with the engine.
 * Create hands ownership to the current engine and returns a plain pointer. Attach and SetActive
 * change the object's own state first, then have the engine run the life-cycle steps, which wait
 * while the object is being built.
 */
#include "engine/core/GameObject.h"

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene), _transform(*this) {}

GameObject::~GameObject() = default;

void* GameObject::operator new(std::size_t) { return detail::BlockPool<sizeof(GameObject)>::Allocate(); }
void GameObject::operator delete(void* p) noexcept { detail::BlockPool<sizeof(GameObject)>::Release(p); }

GameObject* GameObject::Create(std::string name, Scene* scene) {
    Engine& engine = Engine::Current();
    if (!scene) scene = &engine.activeScene();
    // The constructor is private, so make_unique cannot call it.
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), scene));
    GameObject* raw = owned.get();
    raw->_building = engine.building();
    engine.RegisterObject(std::move(owned));
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->_gameObject = this;
    _transform.NoteContentChanged();
    // Room for a typical object's components in one allocation.
    if (_components.capacity() == 0) _components.reserve(4);
    _components.push_back(std::move(component));
    if (!Engine::HasCurrent()) return;
    Engine::Current().AttachComponent(*raw);
    // While building, activation is left to EndBuild.
    if (!_building) Engine::Current().ActivateComponent(*raw);
}

void GameObject::RefreshActiveInHierarchy() {
    Transform* parent = _transform.parent();
    // Reads the parent's stored flag, so a parent must be refreshed before its children; the
    // recursion below keeps that order.
    _activeInHierarchy = _activeSelf && (!parent || parent->gameObject()._activeInHierarchy);
    for (auto& c : _components) c->RefreshRunnable();
    for (Transform* child : _transform.children()) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _transform.NoteContentChanged();
    // Only a change in the hierarchy flag triggers steps: enabling a child under an inactive
    // parent goes from false to false, so nothing runs.
    const bool wasActive = _activeInHierarchy;
    _activeSelf = active;
    RefreshActiveInHierarchy();
    if (_building || !Engine::HasCurrent() || !IsAlive()) return;
    Engine& engine = Engine::Current();
    if (!wasActive && _activeInHierarchy)
        engine.ActivateSubtree(*this);
    else if (wasActive && !_activeInHierarchy)
        engine.DeactivateSubtree(*this);
}

}  // namespace engine
