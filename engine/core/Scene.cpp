/*
 * Answers object queries by walking the current engine's object list front to back, so the first
 * match in that list wins.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : Engine::Current().objects())
        if (o->IsAlive() && o->scene() == this && !o->transform().parent()) roots.push_back(o.get());
    return roots;
}

// Searches across scenes but passes over objects that are inactive in the hierarchy; a
// switched-off object is not found by name.
GameObject* FindGameObject(std::string_view name) {
    for (const auto& o : Engine::Current().objects())
        if (o->IsAlive() && o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

GameObject* FindWithTag(std::string_view tag) {
    for (const auto& o : Engine::Current().objects())
        if (o->IsAlive() && o->activeInHierarchy() && o->CompareTag(tag)) return o.get();
    return nullptr;
}

}  // namespace engine
