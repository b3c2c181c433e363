#pragma once
// Installs every engine module the game uses, in frame order: input, physics, navigation,
// animation, audio, rendering, UI.
#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Rendering.h"
#include "engine/ui/UISystem.h"

namespace app {

inline void InstallEngineModules(engine::Engine& engine, bool headless) {
    engine::InstallInput(engine, headless);
    engine.AddSystem<engine::PhysicsWorld>();
    engine.AddSystem<engine::NavigationSystem>();
    engine::InstallAnimation(engine);
    engine::InstallAudio(engine, headless);
    engine::InstallRendering(engine, headless);
    engine::ui::InstallUI(engine);  // after rendering and input: it draws as an overlay and reads pointers
}

}  // namespace app
