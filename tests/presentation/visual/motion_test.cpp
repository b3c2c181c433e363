// The motion helpers' curves at a few points: the easing steps, the fading and second size
// of the smooth move (and the skin model following its character through it), the bob and
// spin, the quadratic curve and its middle point, the tilt by agent velocity.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "presentation/visual/MotionHelpers.h"
#include "tests/presentation/visual/VisualFixture.h"
#include "units/hooks/UnitHooks.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class MotionTest : public VisualTest {};

TEST_F(MotionTest, EasingStepsAtKnownPoints) {
    EXPECT_VEC3_NEAR(Easing::Exponential(Vector3(10.0f, 0.0f, 0.0f), Vector3::zero, 1.0f, 1.0f),
                     Vector3(10.0f / std::exp(1.0f), 0.0f, 0.0f), 1e-5f);
    const Quaternion q = Quaternion::Euler(0.0f, 40.0f, 0.0f);
    EXPECT_EQ(Easing::Exponential(q, q, 3.0f, 0.1f), q);
    // Half-way by e^-w dt = 0.5: the turn is half done.
    const Quaternion half =
        Easing::Exponential(Quaternion::Euler(0.0f, 90.0f, 0.0f), Quaternion::identity, std::log(2.0f), 1.0f);
    EXPECT_NEAR(Quaternion::Angle(half, Quaternion::identity), 45.0f, 0.5f);

    // The pull: from rest, one 1/60 s step moves by (target - current) * speed * 0.1 * dt.
    Vector3 velocity;
    const float dt = Easing::TunedFrame;
    const Vector3 p = Easing::Pull(Vector3::zero, Vector3(10.0f, 0.0f, 0.0f), 5.0f, velocity, 6.0f, dt);
    EXPECT_NEAR(velocity.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.x, 5.0f * dt, 1e-6f);
    // A velocity above the limit is held to it before the pull.
    velocity = Vector3(100.0f, 0.0f, 0.0f);
    Easing::Pull(Vector3::zero, Vector3::zero, 5.0f, velocity, 6.0f, dt);
    EXPECT_NEAR(velocity.magnitude(), 6.0f, 1e-4f);
}

TEST_F(MotionTest, APullLooksTheSameAtAnyFrameRate) {
    // One second of pulling at 30 and at 120 frames a second ends close together.
    float ends[2];
    int i = 0;
    for (int fps : {30, 120}) {
        Vector3 v, p;
        const float dt = 1.0f / static_cast<float>(fps);
        for (int f = 0; f < fps; ++f) p = Easing::Pull(p, Vector3(1.0f, 0.0f, 0.0f), 5.0f, v, 6.0f, dt);
        ends[i++] = p.x;
    }
    EXPECT_NEAR(ends[0], ends[1], 0.05f);
}

class SmoothMoveTest : public MotionTest {
protected:
    SmoothMoveToWithChangeSize* Mover(SmoothMoveToWithChangeSize::Interpolator interpolator, bool fading) {
        engine::GameObject* o = Inactive("Mover");
        renderer = o->AddComponent<engine::MeshRenderer>();
        shared = std::make_shared<engine::Material>();
        renderer->SetSharedMaterial(shared);
        auto* m = o->AddComponent<SmoothMoveToWithChangeSize>();
        m->_interpolator = interpolator;
        m->_useFading = fading;
        m->_middleDistancePoint = 0.3f;
        m->_withSecondSize = true;
        m->_secondSize = Vector3(0.5f, 0.5f, 0.5f);
        m->_newSize = Vector3(2.0f, 2.0f, 2.0f);
        m->SetNewMovement(Vector3(10.0f, 0.0f, 0.0f), Quaternion::identity);
        o->SetActive(true);
        return m;
    }
    engine::MeshRenderer* renderer = nullptr;
    std::shared_ptr<engine::Material> shared;
};

TEST_F(SmoothMoveTest, TheAlphaFollowsTheDistanceLeftAndTheSecondSizeComesNearTheEnd) {
    SmoothMoveToWithChangeSize* m = Mover(SmoothMoveToWithChangeSize::Interpolator::Exponential, true);
    m->_moveSpeed = 0.0f;  // stand still while the fractions are checked
    m->_changeSizeSpeed = 1000.0f;
    Frames(1, 0.1f);
    // Its own copy of the material; the shared one stays as it was.
    ASSERT_TRUE(m->Mat());
    EXPECT_NE(m->Mat(), shared);
    EXPECT_EQ(renderer->sharedMaterial(), m->Mat());
    // First frame: no start distance yet, r < 0: opaque and the second size.
    EXPECT_FLOAT_EQ(m->Mat()->color().a, 1.0f);
    EXPECT_NEAR(m->transform().localScale().x, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(m->Distance(), 10.0f);
    EXPECT_FLOAT_EQ(shared->color().a, 1.0f);

    struct Case {
        float x;
        float alpha;
        float size;
    };
    for (const Case& c : {Case{2.0f, 0.8f, 2.0f}, Case{5.0f, 0.5f, 2.0f}, Case{8.0f, 1.0f, 0.5f}}) {
        m->transform().SetPosition(Vector3(c.x, 0.0f, 0.0f));
        Frames(1, 0.1f);
        EXPECT_NEAR(m->Mat()->color().a, c.alpha, 1e-5f) << c.x;
        EXPECT_NEAR(m->transform().localScale().x, c.size, 1e-3f) << c.x;
    }
}

TEST_F(SmoothMoveTest, EveryInterpolatorReachesTheGoal) {
    using I = SmoothMoveToWithChangeSize::Interpolator;
    for (I interpolator : {I::Exponential, I::Spring, I::DampedSpring}) {
        SmoothMoveToWithChangeSize* m = Mover(interpolator, false);
        m->_withSecondSize = false;
        m->_rotateSpeed = 5.0f;
        m->SetNewMovement(Vector3(10.0f, 0.0f, 0.0f), Quaternion::Euler(0.0f, 120.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f));
        Frames(600, 1.0f / 60.0f);
        EXPECT_VEC3_NEAR(m->transform().position(), Vector3(10.0f, 0.0f, 0.0f), 0.01f);
        EXPECT_LT(Quaternion::Angle(m->transform().rotation(), Quaternion::Euler(0.0f, 120.0f, 0.0f)), 1.0f);
        EXPECT_VEC3_NEAR(m->transform().localScale(), Vector3(2.0f, 2.0f, 2.0f), 0.01f);
        EXPECT_FALSE(m->Mat());
        engine::Object::Destroy(&m->gameObject());
        Frames(1);
    }
}

TEST_F(SmoothMoveTest, AStartAtTheGoalIsNotADivisionByZero) {
    SmoothMoveToWithChangeSize* m = Mover(SmoothMoveToWithChangeSize::Interpolator::DampedSpring, true);
    m->transform().SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    Frames(3);
    EXPECT_FLOAT_EQ(m->Distance(), 0.0f);
    EXPECT_TRUE(std::isfinite(m->Mat()->color().a));
    EXPECT_TRUE(std::isfinite(m->transform().localScale().x));
}

TEST_F(SmoothMoveTest, TheSkinModelFollowsItsCharacterThroughTheSeam) {
    engine::GameObject* character = engine::GameObject::Create("Character");
    engine::GameObject* model = Inactive("Model");
    auto* mover = model->AddComponent<SmoothMoveToWithChangeSize>();
    mover->_rotateSpeed = 10.0f;
    mover->_withRotate = true;
    model->SetActive(true);
    // As the skin set-up finds it on the model.
    ISmoothFollow* follow = HookRef<ISmoothFollow>::Find(*model).Get();
    ASSERT_EQ(follow, mover);
    follow->SetFollowTarget(&character->transform());

    for (int i = 0; i < 240; ++i) {
        character->transform().SetPosition(Vector3(0.02f * static_cast<float>(i), 0.0f, 1.0f));
        character->transform().SetRotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
        Frames(1);
        // It trails a moving character by a little and never strays.
        ASSERT_LT(Vector3::Distance(model->transform().position(), character->transform().position()), 1.1f);
    }
    Frames(120);
    EXPECT_VEC3_NEAR(model->transform().position(), character->transform().position(), 0.01f);
    EXPECT_LT(Quaternion::Angle(model->transform().rotation(), character->transform().rotation()), 1.0f);
}

TEST_F(MotionTest, PingPongBobsAQuarterUnitEverySecondAndSpinsByFrameTime) {
    engine::GameObject* o = Inactive("Bob");
    o->transform().SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    auto* bob = o->AddComponent<SmoothPingPong>();
    bob->_additiveHeightY = 0.5f;
    o->SetActive(true);
    struct Case {
        float t;
        float above;
    };
    float elapsed = 0.0f;
    for (const Case& c : {Case{0.25f, 0.125f}, Case{0.5f, 0.25f}, Case{0.75f, 0.125f}, Case{1.0f, 0.0f}}) {
        while (elapsed < c.t - 1e-4f) {
            Frames(1, 0.05f);
            elapsed += 0.05f;
        }
        EXPECT_NEAR(bob->PositionGoal().y, 2.5f + c.above, 1e-4f) << c.t;
    }

    // One second of spinning turns it the same at 30 and at 120 frames a second.
    float turned[2];
    int i = 0;
    for (int fps : {30, 120}) {
        const float before = bob->StartEulerAngles().y;
        Frames(fps, 1.0f / static_cast<float>(fps));
        turned[i++] = bob->StartEulerAngles().y - before;
    }
    EXPECT_NEAR(turned[0], 60.0f, 1e-2f);
    EXPECT_NEAR(turned[1], 60.0f, 1e-2f);
}

class BezierTest : public MotionTest {
protected:
    Bezier* Curve(Bezier::CurveType type, float radius) {
        start = engine::GameObject::Create("Start");
        end = engine::GameObject::Create("End");
        end->transform().SetPosition(Vector3(10.0f, 0.0f, 0.0f));
        engine::GameObject* o = Inactive("Curve");
        line = o->AddComponent<engine::LineRenderer>();
        auto* b = o->AddComponent<Bezier>();
        b->_startPoint = start;
        b->_endPoint = end;
        b->_curveType = type;
        b->_radius = radius;
        b->_updateLine = true;
        o->SetActive(true);
        return b;
    }
    engine::GameObject* start = nullptr;
    engine::GameObject* end = nullptr;
    engine::LineRenderer* line = nullptr;
};

TEST_F(BezierTest, TheCurveRunsFromStartToEndThroughItsMiddlePoint) {
    const Vector3 a(0.0f, 0.0f, 0.0f), m(4.0f, 8.0f, 0.0f), b(10.0f, 0.0f, 2.0f);
    EXPECT_EQ(Bezier::CalculateQuadraticBezierPoint(0.0f, a, m, b), a);
    EXPECT_EQ(Bezier::CalculateQuadraticBezierPoint(1.0f, a, m, b), b);
    EXPECT_VEC3_NEAR(Bezier::CalculateQuadraticBezierPoint(0.5f, a, m, b), a * 0.25f + m * 0.5f + b * 0.25f, 1e-6f);

    Bezier* curve = Curve(Bezier::CurveType::StaticSimple, 2.0f);
    Frames(2);
    ASSERT_NE(curve->MiddlePoint(), nullptr);
    EXPECT_EQ(curve->MiddlePoint()->name(), "MiddlePoint");
    EXPECT_EQ(curve->MiddlePoint()->transform().parent(), &curve->transform());
    // The unit vector end -> start is -x; turned by -90 degrees about up it points to -z.
    EXPECT_VEC3_NEAR(curve->MiddlePoint()->transform().position(), Vector3(5.0f, 0.0f, -2.0f), 1e-5f);
    ASSERT_EQ(line->positionCount(), 100);
    EXPECT_EQ(line->GetPosition(0), Vector3::zero);
    EXPECT_VEC3_NEAR(line->GetPosition(99), Vector3(10.0f, 0.0f, 0.0f), 1e-5f);
    // Drawn with last frame's middle point: the curve's peak is half the middle's offset.
    EXPECT_VEC3_NEAR(Bezier::CalculateQuadraticBezierPoint(0.5f, Vector3::zero, Vector3(5.0f, 0.0f, -2.0f),
                                                           Vector3(10.0f, 0.0f, 0.0f)),
                     Vector3(5.0f, 0.0f, -1.0f), 1e-5f);
}

TEST_F(BezierTest, TheMiddlePointRules) {
    Bezier* overwatch = Curve(Bezier::CurveType::StaticOverwatch, 3.0f);
    start->transform().SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    Frames(1);
    EXPECT_VEC3_NEAR(overwatch->MiddlePoint()->transform().position(), Vector3(3.0f, 0.0f, 0.0f), 1e-5f);

    Bezier* facing = Curve(Bezier::CurveType::StaticFacing, 3.0f);
    Frames(1);
    facing->MiddlePoint()->transform().SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    Frames(1);
    EXPECT_EQ(facing->MiddlePoint()->transform().position(), Vector3(1.0f, 2.0f, 3.0f));

    // A circle of the radius about the midpoint, once every _waveSpeed seconds.
    Bezier* circle = Curve(Bezier::CurveType::DynamicCircle, 2.0f);
    for (int i = 0; i < 10; ++i) {
        Frames(1, 0.1f);
        EXPECT_NEAR(Vector3::Distance(circle->MiddlePoint()->transform().position(), Vector3(5.0f, 0.0f, 0.0f)), 2.0f,
                    1e-4f);
    }
}

TEST_F(MotionTest, AStillAgentLetsTheModelSpringBackToItsStartingTurn) {
    // An agent off any mesh never moves: its velocity stays zero.
    auto* agent = engine::GameObject::Create("Agent")->AddComponent<engine::NavMeshAgent>();
    engine::GameObject* o = Inactive("Tilt");
    const Quaternion start = Quaternion::Euler(0.0f, 20.0f, 0.0f);
    o->transform().SetLocalRotation(start);
    auto* tilt = o->AddComponent<DelayAnimationByAgentVelocity>();
    tilt->Agent = agent;
    o->SetActive(true);
    Frames(1);
    // Knocked away, as a moving agent would have tilted it.
    o->transform().SetLocalRotation(Quaternion::Euler(25.0f, 40.0f, 0.0f));
    const float knocked = Quaternion::Angle(o->transform().localRotation(), start);
    Frames(1);
    EXPECT_LT(Quaternion::Angle(o->transform().localRotation(), start), knocked);
    Frames(600);
    EXPECT_LT(Quaternion::Angle(o->transform().localRotation(), start), 0.5f);
}

}  // namespace
