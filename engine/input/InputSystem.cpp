/*
 * Runs the input step of each frame and installs the system that does it. Device events are
 * applied before scripted ones, so a script has the last word within a frame.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Log.h"
#include "engine/input/SdlInput.h"

namespace engine {

InputSystem::InputSystem(std::unique_ptr<InputBackend> device) : _device(std::move(device)) {}
InputSystem::~InputSystem() = default;

InputSystem* InputSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<InputSystem>() : nullptr;
}

void InputSystem::OnInput() {
    const TimeState& t = Engine::Current().time();
    _state.BeginFrame();
    if (_device) _device->Poll(_state);
    _script.Apply(t.frameCount, _state);
    _state.EndFrame(t.unscaledDeltaTime, t.unscaledTime);
}

InputSystem* InstallInput(Engine& engine, bool headless) {
    // Installing twice returns the first system unchanged, and the headless argument is then
    // ignored.
    if (InputSystem* existing = engine.GetSystem<InputSystem>()) return existing;
    std::unique_ptr<InputBackend> device;
    if (!headless) {
        device = CreateSdlInputBackend();
        if (!device) Log::Warning("input: SDL2 input unavailable, using scripted input only");
    }
    return engine.AddSystem<InputSystem>(std::move(device));
}

}  // namespace engine
