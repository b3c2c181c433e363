#pragma once
// Small scene objects for tests that wire widgets by hand.
#include <string>

#include "engine/core/GameObject.h"

namespace testsupport {

// An empty object under `parent`.
inline engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

}  // namespace testsupport
