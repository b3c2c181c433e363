#pragma once
// Services the arena (zone, loot, supply drop) calls into that later subsystems provide: the
// sound manager, the minimap and the unit spawner's vehicle drop. Each one is filled by its
// provider; an empty service reads as "not there".
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"

struct ArenaHooks {
    // Plays a named sound at a point with its volume scaled (1: as defined).
    std::function<void(const std::string& sound, const engine::Vector3& at, float volume)> PlaySound;
    // The minimap's arrow toward the next safe area.
    std::function<void(bool on)> SetMinimapArrow;
    // Drops `count` vehicle loots around a point within a radius (only the match owner or an
    // offline client creates them).
    std::function<void(int count, const engine::Vector3& centre, float radius)> SpawnVehicle;

    static ArenaHooks& Current() { return engine::Engine::Current().SingletonSlot<ArenaHooks>(); }

    void Play(const std::string& sound, const engine::Vector3& at, float volume = 1.0f) const {
        if (PlaySound && !sound.empty()) PlaySound(sound, at, volume);
    }
};
