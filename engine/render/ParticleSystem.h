#pragma once
// A particle effect as state the game drives and the world drawing shows as small discs.
// It simulates in Update with the scaled frame time and draws its own random numbers, so
// effects never disturb the game's random source. With main.playOnAwake it starts playing in
// the first Update after each activation.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;
class Transform;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Box, Circle };

struct ParticleSystemMainModule {
    float duration = 5.0f;
    bool loop = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::white;
    float gravityModifier = 0.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool playOnAwake = true;
    int maxParticles = 1000;
};

struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
    int cycleCount = 1;
    float repeatInterval = 0.01f;
};

struct ParticleSystemEmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    int burstCount() const { return static_cast<int>(bursts.size()); }
    // Out of range: a default burst (get) or ignored (set).
    ParticleBurst GetBurst(int index) const;
    void SetBurst(int index, const ParticleBurst& burst);
};

// Where particles start and which way they go, in the object's space moved by position,
// rotation (Euler degrees) and scale. Cone, hemisphere and box emit along +z.
struct ParticleSystemShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;  // cone half-angle, degrees
    Vector3 position = Vector3::zero;
    Vector3 rotation = Vector3::zero;
    Vector3 scale = Vector3::one;
};

// A constant velocity added over the whole life of each particle.
struct ParticleSystemVelocityOverLifetimeModule {
    bool enabled = false;
    ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Planes particles bounce off: each through a transform's position, normal along its up axis.
class ParticleSystemCollisionModule {
public:
    bool enabled = false;
    float bounce = 1.0f;  // share of the normal speed kept
    void SetPlane(int index, Transform* plane);
    Transform* GetPlane(int index) const;
    int planeCount() const { return static_cast<int>(_planes.size()); }

private:
    std::vector<Ref<GameObject>> _planes;
};

class ParticleSystem : public Component {
public:
    ParticleSystem();

    ParticleSystemMainModule main;
    ParticleSystemEmissionModule emission;
    ParticleSystemShapeModule shape;
    ParticleSystemVelocityOverLifetimeModule velocityOverLifetime;
    ParticleSystemCollisionModule collision;

    // Systems in child objects follow when withChildren is set.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits now, playing or not.
    void Emit(int count);

    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _playing && _emitting; }
    bool isStopped() const { return !_playing; }
    // Playing, or particles still alive.
    bool IsAlive(bool withChildren = true) const;
    float time() const { return _time; }
    void SetTime(float t) { _time = t < 0.0f ? 0.0f : t; }
    int particleCount() const { return static_cast<int>(_particles.size()); }

    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        Color color = Color::white;
    };
    const std::vector<Particle>& particles() const { return _particles; }
    Vector3 WorldPosition(const Particle& p) const;
    Bounds bounds() const;

    // Advances by dt seconds (Update does this with the frame time).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<ParticleSystem*> Family(bool withChildren);
    void EmitOne();
    void RunBursts(float from, float to);
    float Random01();

    std::vector<Particle> _particles;
    bool _playing = false;
    bool _emitting = false;
    float _time = 0.0f;
    float _delayLeft = 0.0f;
    float _emitCarry = 0.0f;
    bool _playOnAwakePending = false;
    std::minstd_rand _rng;
};

}  // namespace engine
