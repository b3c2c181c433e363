/*
 * Tests particle systems, line renderers and trails by advancing time and then counting or
 * locating their points. Time moves in two ways: Frames runs the whole engine at 60 frames a
 * second, while Simulate advances a single particle system by a given number of seconds.
 * Lifetimes, rates and burst times are chosen so that the expected counts follow from simple
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RenderFixture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

class ParticleSystems : public RenderFixture {
protected:
    // Switches off automatic playback and the steady rate, so the particles counted come from the
    // Emit calls and bursts of the test itself. Both must be set before the first frame, when
    // playback on awake would begin.
    ParticleSystem* Make(const char* name, Transform* parent = nullptr) {
        auto* go = GameObject::Create(name);
        if (parent) go->transform().SetParent(parent);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->emission.rateOverTime = 0.0f;
        return ps;
    }
};

}  // namespace

TEST_F(ParticleSystems, PlayAndStopReachTheChildren) {
    ParticleSystem* root = Make("Root");
    ParticleSystem* child = Make("Child", &root->transform());
    // Without an argument Play and Stop include the children; the later Play(false) must start the
    // root alone.
    root->Play();
    EXPECT_TRUE(root->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    root->Stop();
    EXPECT_TRUE(root->isStopped());
    EXPECT_FALSE(child->isPlaying());
    root->Play(false);
    EXPECT_TRUE(root->isPlaying());
    EXPECT_FALSE(child->isPlaying());
}

TEST_F(ParticleSystems, EmitAddsAtOnceAndParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = Make("Sparks");
    ps->main.startLifetime = 0.5f;
    ps->main.maxParticles = 8;
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 8);  // capped
    EXPECT_FALSE(ps->isPlaying());      // emitting does not start playback
    EXPECT_TRUE(ps->IsAlive());
    // A lifetime of 0.5 s is 30 frames. The checks at 29 and 31 frames leave one frame of slack on
    // either side for rounding.
    Frames(29);
    EXPECT_EQ(ps->particleCount(), 8);
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystems, BurstsFireAtTheirTimesOncePerPlay) {
    ParticleSystem* ps = Make("Smoke");
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = 10.0f;
    // The fields are time, count, cycles and interval. The second burst therefore adds 5 at 0.5 s
    // and 5 more at 0.75 s, taking the total from 30 to 35 and then 40. The lifetime of 10 s keeps
    // particles from dying during the test, so the counts just add up.
    ps->emission.bursts = {ParticleBurst{0.0f, 30, 1, 0.01f}, ParticleBurst{0.5f, 5, 2, 0.25f}};
    EXPECT_EQ(ps->emission.GetBurst(0).count, 30);
    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 30);
    Frames(40);  // past 0.5 s
    EXPECT_EQ(ps->particleCount(), 35);
    Frames(30);  // past 0.75 s and the end of the duration
    EXPECT_EQ(ps->particleCount(), 40);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // until its particles die
    // Another second passes to show that a system that does not loop fires no burst again after
    // its duration.
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 40);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystems, LoopingRateEmitsPerSecondAndPlayOnAwakeStartsIt) {
    auto* go = GameObject::Create("Fire");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 100.0f;
    ps->main.duration = 0.3f;  // loops several times
    ps->emission.rateOverTime = 20.0f;
    // Playback on awake begins with the first frames, not inside AddComponent, which leaves time
    // to set the fields above.
    EXPECT_FALSE(ps->isPlaying());
    Frames(120);
    EXPECT_TRUE(ps->isPlaying());
    // Two seconds at 20 per second make 40, and none die within a lifetime of 100 s. Losing the
    // fraction of a particle at each loop of 0.3 s would lower the count, and one particle of
    // tolerance is allowed.
    EXPECT_NEAR(ps->particleCount(), 40, 1);
}

TEST_F(ParticleSystems, VelocityOverLifetimeMovesWorldSpaceParticles) {
    ParticleSystem* ps = Make("Drift");
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.startSpeed = 0.0f;
    // With no shape and no start speed the particle begins exactly at the emitter, at x = 1. Half
    // a second at speed 2 takes it to 2; a particle tied to the emitter would end near 51.
    ps->shape.enabled = false;
    ps->velocityOverLifetime.enabled = true;
    ps->velocityOverLifetime.space = ParticleSystemSimulationSpace::World;
    ps->velocityOverLifetime.x = 2.0f;
    ps->transform().SetPosition(Vector3(1, 0, 0));
    ps->Emit(1);
    ps->transform().SetPosition(Vector3(50, 0, 0));  // world-space particles stay behind
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 2.0f, 1e-4f);
}

TEST_F(ParticleSystems, CollisionPlanesBounceParticles) {
    ParticleSystem* ps = Make("Rain");
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.startSpeed = 0.0f;
    ps->main.gravityModifier = 1.0f;
    ps->shape.enabled = false;
    ps->transform().SetPosition(Vector3(0, 1, 0));
    auto* floor = GameObject::Create("Floor");
    ps->collision.enabled = true;
    ps->collision.SetPlane(0, &floor->transform());
    EXPECT_EQ(ps->collision.GetPlane(0), &floor->transform());
    ps->Emit(1);
    // Two seconds in steps of 1/60 s are long enough for a particle dropped from height 1 to reach
    // the floor and fall far below it if the plane did nothing.
    for (int i = 0; i < 120; ++i) ps->Simulate(1.0f / 60.0f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_GE(ps->particles()[0].position.y, -1e-3f);
    // After the floor is destroyed and a frame has run, the plane slot must read as null and not
    // return a pointer to the dead transform.
    Object::Destroy(floor);
    Frames(1);
    EXPECT_EQ(ps->collision.GetPlane(0), nullptr);
}

TEST_F(RenderFixture, LineRendererKeepsItsPositionCount) {
    auto* line = GameObject::Create("Aim")->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    const std::vector<Vector3> pts{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {5, 5, 5}};
    // Four points go into three slots: the count set before wins and the last point is dropped.
    line->SetPositions(pts);
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(2), Vector3(1, 0, 1));
    line->SetPosition(7, Vector3::one);  // logged, ignored
    line->useWorldSpace = false;
    line->transform().SetPosition(Vector3(10, 0, 0));
    // With world space off, points are relative to the transform, so (1, 0, 0) becomes (11, 0, 0).
    EXPECT_EQ(line->WorldPoint(1), Vector3(11, 0, 0));
    line->SetPositionCount(1);
    EXPECT_EQ(line->positionCount(), 1);
}

TEST_F(RenderFixture, TrailsFollowAndForget) {
    MakeCamera(Vector3(0, 20, -1), Vector3::zero);
    auto* go = GameObject::Create("Bullet");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    for (int i = 0; i < 10; ++i) {
        go->transform().SetPosition(Vector3(static_cast<float>(i), 0, 0));
        Frames(1);
    }
    EXPECT_EQ(trail->positionCount(), 10);
    // Even the first point is only about 20 frames old here, less than the 30 frames that make up
    // 0.5 s, so none has expired yet.
    Frames(10);  // standing still adds nothing
    EXPECT_EQ(trail->positionCount(), 10);
    Frames(30);  // older than half a second: only where it stands now
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vector3(9, 0, 0));
    // With emitting off, the jump to x = 20 must not add a point; Clear then removes the one that
    // is left.
    trail->emitting = false;
    go->transform().SetPosition(Vector3(20, 0, 0));
    Frames(1);
    EXPECT_EQ(trail->positionCount(), 1);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}
