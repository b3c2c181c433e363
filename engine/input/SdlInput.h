#pragma once
#include <memory>

#include "engine/input/InputSystem.h"

namespace engine {

// Keyboard, mouse and touches from SDL2's events; nullptr when SDL2's event system cannot start.
std::unique_ptr<InputBackend> CreateSdlInputBackend();

}  // namespace engine
