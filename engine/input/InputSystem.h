#pragma once
// The input service of an engine. In the frame's input step (first in the frame) it starts a
// new InputState frame, lets the device backend (SDL2, or none headless) report what happened
// since the last frame, applies the script's actions due in this frame, and settles axes and
// touches. Input's statics read the result for the rest of the frame.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"

namespace engine {

// A device that reports input into the state during the input step.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void Poll(InputState& state) = 0;
};

class InputSystem : public EngineSystem {
public:
    // Without a device backend input comes from the script alone (headless, tests).
    explicit InputSystem(std::unique_ptr<InputBackend> device = nullptr);
    ~InputSystem() override;

    // The system of the current engine; nullptr without an engine or without the system.
    static InputSystem* Current();

    InputState& state() { return _state; }
    const InputState& state() const { return _state; }
    ScriptedInput& script() { return _script; }
    bool hasDevice() const { return _device != nullptr; }

    void OnInput() override;

private:
    std::unique_ptr<InputBackend> _device;
    InputState _state;
    ScriptedInput _script;
};

// Adds the input system to the engine: keyboard, mouse and touches from SDL2 when not headless
// (falling back to script-only input, with a warning, when SDL2 cannot start), script-only
// otherwise. The SDL2 backend reads the events of the window the rendering module opens.
InputSystem* InstallInput(Engine& engine, bool headless);

}  // namespace engine
