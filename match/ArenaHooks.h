#pragma once
// What the arena (zone, loot, supply drop) calls into that later subsystems provide, and how
// it plays its sounds. A provider fills its service bound to its own life (Service::Provide);
// an empty service reads as "not there".
#include <memory>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"
#include "foundation/Service.h"
#include "foundation/Sound.h"
#include "units/hooks/VisualHooks.h"

struct ArenaHooks {
    // The minimap's arrow toward the next safe area.
    Extentions::Patterns::Service<void(bool on)> SetMinimapArrow{"SetMinimapArrow"};

    static ArenaHooks& Current() { return engine::Engine::Current().SingletonSlot<ArenaHooks>(); }
};

// Plays a sound definition at a point through the sound service, its volume range scaled by
// `volume` for this play only (the definition itself is left as it is).
inline void PlayArenaSound(const std::shared_ptr<const Sound>& sound, const engine::Vector3& at, float volume = 1.0f) {
    const VisualHooks& hooks = VisualHooks::Current();
    if (!sound || !hooks.PlaySound) return;
    if (volume == 1.0f) {
        hooks.PlaySound(sound, at);
        return;
    }
    auto scaled = std::make_shared<Sound>(*sound);
    scaled->volume = sound->volume * volume;
    hooks.PlaySound(scaled, at);
}
