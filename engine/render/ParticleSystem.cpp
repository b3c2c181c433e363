/*
 * Runs particle effects on the CPU: a step first spawns particles from bursts and the steady rate,
 * then ages, moves, culls and bounces the living ones. Update starts a pending play-on-awake and
 * hands the frame time to Simulate, which drives RunBursts, Emit and EmitOne. Emission depends on
 * the playing and emitting flags, but movement does not, so particles outlive a Stop. Positions
 * and velocities are stored in the simulation space chosen in main, and are converted wherever
 * world values are needed.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
constexpr float kGravity = -9.81f;
}

ParticleBurst ParticleSystemEmissionModule::GetBurst(int index) const {
    if (index < 0 || index >= burstCount()) return ParticleBurst{};
    return bursts[static_cast<std::size_t>(index)];
}

void ParticleSystemEmissionModule::SetBurst(int index, const ParticleBurst& burst) {
    if (index < 0 || index >= burstCount()) return;
    bursts[static_cast<std::size_t>(index)] = burst;
}

void ParticleSystemCollisionModule::SetPlane(int index, Transform* plane) {
    if (index < 0) return;
    // Grows to reach the index: setting plane 3 on an empty list makes four slots, with 0 to 2
    // empty. A null plane empties its slot without shrinking the list, so readers must expect null
    // from GetPlane.
    if (static_cast<std::size_t>(index) >= _planes.size()) _planes.resize(static_cast<std::size_t>(index) + 1);
    _planes[static_cast<std::size_t>(index)] = plane ? Ref<GameObject>(&plane->gameObject()) : Ref<GameObject>();
}

Transform* ParticleSystemCollisionModule::GetPlane(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _planes.size()) return nullptr;
    GameObject* o = _planes[static_cast<std::size_t>(index)].Get();
    return o ? &o->transform() : nullptr;
}

// Mixing in the instance ID gives systems with different IDs different seeds.
ParticleSystem::ParticleSystem() : _rng(static_cast<unsigned>(0x9e3779b9u ^ static_cast<unsigned>(GetInstanceID()))) {}

float ParticleSystem::Random01() {
    // The generator's smallest value is not 0, so it is subtracted to make the range start at 0.
    // Both ends can occur, 1 included.
    return static_cast<float>(_rng() - _rng.min()) / static_cast<float>(_rng.max() - _rng.min());
}

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    if (!withChildren) return {this};
    return gameObject().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
    // Decided at the next Update, so settings made right after creation count.
    _playOnAwakePending = true;
}

void ParticleSystem::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) {
        // A system that is already playing is left alone, so calling Play again does not restart
        // its clock or delay.
        if (ps->_playing) continue;
        ps->_playing = true;
        ps->_emitting = true;
        ps->_time = 0.0f;
        ps->_emitCarry = 0.0f;
        ps->_delayLeft = std::max(ps->main.startDelay, 0.0f);
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : Family(withChildren)) {
        ps->_playing = false;
        ps->_emitting = false;
        ps->_time = 0.0f;
        // Without the clear, the remaining particles keep moving in Simulate until their lifetime
        // ends.
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->_particles.clear();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->_particles.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    // Family is not const because it hands out mutable pointers; the cast is only used to read
    // here.
    for (ParticleSystem* ps : const_cast<ParticleSystem*>(this)->Family(withChildren))
        if (ps->_playing || !ps->_particles.empty()) return true;
    return false;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the cap new particles are dropped, not queued, and a negative maxParticles counts as 0.
    if (particleCount() >= std::max(main.maxParticles, 0)) return;
    Vector3 pos = Vector3::zero;
    Vector3 dir = Vector3::forward;
    if (shape.enabled) {
        const float a = Random01() * 2.0f * Mathf::PI;
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                const float z =
                    shape.shapeType == ParticleSystemShapeType::Hemisphere ? Random01() : Random01() * 2.0f - 1.0f;
                // An even z with an even angle spreads directions evenly over the sphere. The max
                // guards the root against a tiny negative from rounding.
                const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
                dir = Vector3(r * std::cos(a), r * std::sin(a), z);
                // The cube root fills the volume evenly: a draw of 0.125 gives half the radius,
                // and that inner ball holds an eighth of the volume.
                pos = dir * (shape.radius * std::cbrt(Random01()));
                break;
            }
            case ParticleSystemShapeType::Cone: {
                // Kept below 90 degrees, where the tangent grows without bound.
                const float spread = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
                // The square root spreads starts evenly over the base disc. The same d sets the
                // lean, so a particle at the centre goes straight along z and one at the rim leans
                // by the full angle.
                const float d = std::sqrt(Random01());
                pos = Vector3(std::cos(a) * d * shape.radius, std::sin(a) * d * shape.radius, 0.0f);
                dir = Vector3(std::cos(a) * d * spread, std::sin(a) * d * spread, 1.0f).normalized();
                break;
            }
            case ParticleSystemShapeType::Box:
                pos = Vector3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
                dir = Vector3::forward;
                break;
            case ParticleSystemShapeType::Circle:
                dir = Vector3(std::cos(a), std::sin(a), 0.0f);
                pos = dir * (shape.radius * std::sqrt(Random01()));
                break;
        }
        const Quaternion rot = Quaternion::Euler(shape.rotation);
        pos = rot * Vector3::Scale(pos, shape.scale) + shape.position;
        // Scaling can change the length, so the direction is normalised again before startSpeed is
        // applied.
        dir = (rot * Vector3::Scale(dir, shape.scale)).normalized();
    }
    Particle p;
    // Kept above zero so that a particle does not start out already expired.
    p.lifetime = std::max(main.startLifetime, 1e-3f);
    p.size = main.startSize;
    p.color = main.startColor;
    // World particles are placed through the transform once and then no longer follow the object;
    // local ones stay relative to it.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform().TransformPoint(pos);
        p.velocity = transform().TransformDirection(dir) * main.startSpeed;
    } else {
        p.position = pos;
        p.velocity = dir * main.startSpeed;
    }
    _particles.push_back(p);
}

void ParticleSystem::RunBursts(float from, float to) {
    // Bursts whose time falls in [from, to).
    for (const ParticleBurst& b : emission.bursts) {
        const int cycles = std::max(b.cycleCount, 1);
        for (int k = 0; k < cycles; ++k) {
            // A burst at time 1 with 3 cycles and interval 0.5 fires at 1, 1.5 and 2. Half-open
            // windows keep a burst on the border of two steps from firing twice.
            const float t = b.time + static_cast<float>(k) * std::max(b.repeatInterval, 1e-4f);
            if (t >= from && t < to) Emit(b.count);
        }
    }
}

void ParticleSystem::Update() {
    if (_playOnAwakePending) {
        _playOnAwakePending = false;
        // Play(false) because child systems carry their own pending flag and playOnAwake setting.
        if (main.playOnAwake) Play(false);
    }
    Simulate(Time::deltaTime());
}

void ParticleSystem::Simulate(float dt) {
    // The delay, emission and ageing below all use this scaled time; a negative speed counts as 0
    // and freezes the effect.
    dt *= std::max(main.simulationSpeed, 0.0f);
    if (_playing && _emitting && dt > 0.0f) {
        float run = dt;
        if (_delayLeft > 0.0f) {
            // Time left after the delay still emits: a delay of 0.1 in a step of 0.25 leaves 0.15
            // to run.
            const float used = std::min(_delayLeft, run);
            _delayLeft -= used;
            run -= used;
        }
        if (run > 0.0f) {
            const float duration = std::max(main.duration, 1e-3f);
            float from = _time;
            float to = _time + run;
            if (emission.enabled) {
                if (main.loop) {
                    // Splits a step that crosses the loop's end. With duration 5, going from 4.9
                    // by 0.3 runs bursts in 4.9 to 5 and then 0 to 0.2; a long step may wrap
                    // several times.
                    while (to >= duration) {
                        RunBursts(from, duration);
                        from = 0.0f;
                        to -= duration;
                    }
                    RunBursts(from, to);
                } else {
                    RunBursts(from, std::min(to, duration + 1e-6f));
                }
                // A one-shot system emits only up to its duration: at 4.9 of 5, a step of 0.3
                // counts as 0.1.
                const float emitTime = main.loop ? run : std::max(0.0f, std::min(_time + run, duration) - _time);
                // The fraction is carried over, or low rates would never emit: 10 per second at
                // 0.016 s adds 0.16 a step, so the seventh step reaches 1.12, emits one and keeps
                // 0.12.
                _emitCarry += emission.rateOverTime * emitTime;
                const int n = static_cast<int>(_emitCarry);
                _emitCarry -= static_cast<float>(n);
                Emit(n);
            } else if (main.loop) {
                while (to >= duration) to -= duration;
            }
            _time = main.loop ? to : std::min(_time + run, duration);
            if (!main.loop && _time >= duration) _emitting = false;
        }
    }

    // Runs after emission, so particles spawned in this step also age and move by the full dt.
    if (dt > 0.0f && !_particles.empty()) {
        const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
        Vector3 gravity(0.0f, kGravity * main.gravityModifier, 0.0f);
        // Gravity points down in the world, so local particles need it turned into the object's
        // space.
        if (!world) gravity = transform().InverseTransformDirection(gravity);
        Vector3 extra;
        if (velocityOverLifetime.enabled) {
            extra = Vector3(velocityOverLifetime.x, velocityOverLifetime.y, velocityOverLifetime.z);
            const bool extraWorld = velocityOverLifetime.space == ParticleSystemSimulationSpace::World;
            if (extraWorld && !world) extra = transform().InverseTransformDirection(extra);
            if (!extraWorld && world) extra = transform().TransformDirection(extra);
        }
        for (auto& p : _particles) {
            p.age += dt;
            p.velocity += gravity * dt;
            // The extra velocity moves the particle without being added to p.velocity, so it does
            // not build up from step to step.
            p.position += (p.velocity + extra) * dt;
        }
        std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
        if (collision.enabled) {
            for (int i = 0; i < collision.planeCount(); ++i) {
                Transform* plane = collision.GetPlane(i);
                if (!plane) continue;
                const Vector3 n = plane->up();
                const Vector3 o = plane->position();
                for (auto& p : _particles) {
                    Vector3 wp = world ? p.position : transform().TransformPoint(p.position);
                    Vector3 wv = world ? p.velocity : transform().TransformDirection(p.velocity);
                    const float d = Vector3::Dot(wp - o, n);
                    // Only particles behind the plane and still heading into it are handled; one
                    // already on its way out is left alone.
                    if (d >= 0.0f || Vector3::Dot(wv, n) >= 0.0f) continue;
                    wp -= n * d;
                    const Vector3 normal = n * Vector3::Dot(wv, n);
                    // Keeps the sliding part and reverses the normal part. With normal (0, 1, 0)
                    // and bounce 0.5, velocity (3, -4, 0) becomes (3, 2, 0).
                    wv = (wv - normal) - normal * collision.bounce;
                    p.position = world ? wp : transform().InverseTransformPoint(wp);
                    p.velocity = world ? wv : transform().InverseTransformDirection(wv);
                }
            }
        }
    }
    // A one-shot system counts as playing until its last particle is gone, not just until emission
    // ends.
    if (_playing && !main.loop && !_emitting && _particles.empty()) _playing = false;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == ParticleSystemSimulationSpace::World ? p.position
                                                                        : transform().TransformPoint(p.position);
}

Bounds ParticleSystem::bounds() const {
    if (_particles.empty()) return Bounds(transform().position(), Vector3::zero);
    // Starts from the first particle so that the box does not take in the origin by accident.
    Bounds b(WorldPosition(_particles[0]), Vector3::zero);
    float size = 0.0f;
    for (const auto& p : _particles) {
        b.Encapsulate(WorldPosition(p));
        size = std::max(size, p.size);
    }
    b.Expand(size);
    return b;
}

}  // namespace engine
