/*
 * Breaks props that carry a UFO, rocket or fan action and samples the action's state at set times
 * after the break. The actions are attached while BuildProp assembles the prop; Break then deals
 * the damage in a frame of its own and restarts the clock, and At steps forward to a time on that
 * clock. Most checks come in pairs just before and just after a moment, which pins the action's
 * timetable without depending on an exact frame. Objects that an action removes are watched
 * through engine::Ref, since a plain pointer to them could no longer be used.
 */
#include <gtest/gtest.h>

#include "PropFixture.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "match/destruction/RocketAction.h"
#include "match/destruction/UFOAction.h"
#include "match/destruction/WindAction.h"
#include "tests/units/combat/CombatFixture.h"
#include "units/visual/ConstantMotion.h"

using namespace combattest;
using namespace proptest;
using engine::Vector3;

class PropActions : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        Floor();
        props.Install();
        striker = engine::GameObject::Create("Striker");
        striker->transform().SetPosition(Vector3(0.0f, 0.5f, -2.0f));
    }
    void TearDown() override {
        // The slow motion test leaves the scale at 0.3; it is put back before the base class takes
        // the world down.
        engine::Time::SetTimeScale(1.0f);
        CombatWorld::TearDown();
    }

    // Breaks the prop in a frame of its own; the clock of the action starts there.
    void Break(Prop& prop) {
        InFrame([&] { prop.parent->ApplyDamage(1000.0f, *striker); });
        ASSERT_TRUE(prop.parent->IsDestroyed());
        elapsed = 0.0f;
    }
    // Steps on to `t` seconds after the break.
    void At(float t) {
        // Steps only the difference: At(3.4f) after At(2.6f) runs 0.8 seconds. Times within a test
        // must therefore rise, and frames stepped by other means have to be added to elapsed by
        // hand.
        StepSeconds(t - elapsed);
        elapsed = t;
    }

    // Builds a UFO one unit above the prop's root. A null pickUp leaves the list of objects to
    // abduct empty, which shortens the action.
    UFOAction* AddUfo(engine::GameObject& root, engine::GameObject* pickUp) {
        engine::GameObject* ufoObject = Child(root, "Ufo", Vector3(0.0f, 1.0f, 0.0f));
        ufoObject->AddComponent<ConstantMotion>()->RotationSpeed = Vector3(0.0f, 90.0f, 0.0f);
        // Motion and beam both start switched off, so finding them on later shows that the action
        // did it.
        ufoObject->GetComponent<ConstantMotion>()->SetEnabled(false);
        auto* ufo = ufoObject->AddComponent<UFOAction>();
        engine::GameObject* light = Child(*ufoObject, "Beam");
        light->SetActive(false);
        ufo->UfoLight = light;
        if (pickUp) ufo->PickUpObjects.emplace_back(pickUp);
        // The curves end at different values, 0 and 0.5. Halfway they give 0.5 and 0.75, so a test
        // can tell which axis follows which.
        ufo->ScaleCurveXY = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
        ufo->ScaleCurveZ = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.5f);
        return ufo;
    }

    PropLog props;
    engine::GameObject* striker = nullptr;
    float elapsed = 0.0f;
};

TEST_F(PropActions, AUfoTakesThePlaceOfTheBreakLiftsOffAndVanishes) {
    UFOAction* ufo = nullptr;
    Prop prop = BuildProp({.extra = [&](engine::GameObject& root) { ufo = AddUfo(root, nullptr); }});
    // Taken while the UFO exists; it turns false once the object is destroyed, when ufo itself
    // must not be touched.
    engine::Ref<engine::GameObject> ufoObject = &ufo->gameObject();
    Step();
    const float startY = ufo->transform().position().y;
    Break(prop);
    // No debris and no break sound: the intact model stays.
    EXPECT_TRUE(prop.model->activeSelf());
    EXPECT_FALSE(prop.replacement->activeSelf());
    EXPECT_TRUE(props.sounds.empty());
    EXPECT_TRUE(ufo->GetComponent<ConstantMotion>()->enabled());
    EXPECT_TRUE(ufo->IsMoving());

    // The beam comes on between 2.4 and 2.6 seconds, after a rise of about 2 units.
    At(2.4f);
    EXPECT_FALSE(ufo->UfoLight->activeSelf());
    EXPECT_NEAR(ufo->transform().position().y, startY + 2.0f, 0.15f);
    At(2.6f);
    EXPECT_TRUE(ufo->UfoLight->activeSelf());
    // Without anything to abduct the vanish follows the beam at once.
    At(3.4f);
    EXPECT_EQ(ufo->transform().localScale(), Vector3::one);
    At(3.7f);
    EXPECT_LT(ufo->transform().localScale().x, 1.0f);
    // The vertical scale follows the curve that falls only to 0.5, so it stays above x while the
    // UFO shrinks.
    EXPECT_GT(ufo->transform().localScale().y, ufo->transform().localScale().x);
    At(4.6f);
    EXPECT_GT(ufo->Destination().y, ufo->transform().position().y + 15.0f);
    At(6.3f);
    EXPECT_TRUE(ufoObject);
    At(6.7f);
    EXPECT_FALSE(ufoObject);
    // Only the UFO's object goes; the prop it was built under remains.
    EXPECT_TRUE(prop.root);
}

// With something to fetch, the UFO flies over it, picks it up and only then vanishes. The
// shrinking starts near 7.5 seconds here, against about 3.5 with an empty list, so approach and
// pick-up add some 4 seconds.
TEST_F(PropActions, AUfoAbductsItsPickUpObject) {
    engine::Ref<engine::GameObject> cube = engine::GameObject::Create("Cube");
    cube->transform().SetPosition(Vector3(3.0f, 0.0f, 1.0f));
    UFOAction* ufo = nullptr;
    Prop prop = BuildProp({.extra = [&](engine::GameObject& root) { ufo = AddUfo(root, cube.Get()); }});
    Step();
    Break(prop);
    At(3.6f);
    // Already heading for the cube's x and z, but still on its way: picking starts between 3.6 and
    // 5.6 seconds.
    EXPECT_FLOAT_EQ(ufo->Destination().x, 3.0f);
    EXPECT_FLOAT_EQ(ufo->Destination().z, 1.0f);
    EXPECT_FALSE(ufo->IsPicking());
    At(5.6f);
    EXPECT_TRUE(ufo->IsPicking());
    At(7.4f);
    ASSERT_TRUE(cube);
    EXPECT_LT(cube->transform().localScale().x, 0.5f);
    EXPECT_GT(cube->transform().position().y, 0.5f);
    // The UFO keeps its full size until the cube is gone; both changes fall between 7.4 and 7.6
    // seconds.
    EXPECT_EQ(ufo->transform().localScale(), Vector3::one);
    At(7.6f);
    EXPECT_FALSE(cube);
    EXPECT_LT(ufo->transform().localScale().x, 1.0f);
}

TEST_F(PropActions, AUfoSkipsAPickUpObjectThatWentAwayDuringTheApproach) {
    engine::Ref<engine::GameObject> cube = engine::GameObject::Create("Cube");
    cube->transform().SetPosition(Vector3(3.0f, 0.0f, 1.0f));
    UFOAction* ufo = nullptr;
    Prop prop = BuildProp({.extra = [&](engine::GameObject& root) { ufo = AddUfo(root, cube.Get()); }});
    engine::Ref<engine::GameObject> ufoObject = &ufo->gameObject();
    Step();
    Break(prop);
    // Falls between the start of the approach, seen at 3.6 in the test above, and the picking seen
    // at 5.6, so the target disappears while the UFO is under way.
    At(4.5f);
    InFrame([&] { engine::Object::Destroy(cube.Get()); });
    // InFrame ran one frame that At did not count; without this the later times would all be a
    // frame late.
    elapsed += kDt;
    At(5.6f);
    EXPECT_FALSE(ufo->IsPicking());
    At(7.4f);
    // Losing the cube skips the picking but does not bring the vanish forward: it still begins
    // after 7.4 seconds.
    EXPECT_EQ(ufo->transform().localScale(), Vector3::one);
    At(7.6f);
    EXPECT_LT(ufo->transform().localScale().x, 1.0f);
    // From vanish to removal takes about 3 seconds, as in the run without a cube (3.5 to 6.5), so
    // a start near 7.5 ends near 10.5.
    At(10.7f);
    EXPECT_FALSE(ufoObject);
}

class RocketFlight : public PropActions {
protected:
    // The effect's object starts inactive, so activeSelf tells when the flight switches it on.
    engine::ParticleSystem* Effect(engine::GameObject& parent, const std::string& name) {
        engine::GameObject* o = Child(parent, name);
        auto* p = o->AddComponent<engine::ParticleSystem>();
        o->SetActive(false);
        return p;
    }
    Prop BuildRocketProp() {
        // The prop stands at x = 2, away from the origin, so a rocket that lost its world position
        // on leaving its parent would show up at once. The rocket pointer is filled in while
        // BuildProp runs.
        return BuildProp({.at = Vector3(2.0f, 0.0f, 0.0f), .extra = [this](engine::GameObject& root) {
                              engine::GameObject* o = Child(root, "Rocket", Vector3(0.0f, 1.0f, 0.0f));
                              rocket = o->AddComponent<RocketAction>();
                              rocket->Particles = Effect(*o, "Exhaust");
                              rocket->OnStart = Effect(*o, "Ignition");
                              rocket->SmokeCircle = Effect(*o, "Ring");
                          }});
    }
    RocketAction* rocket = nullptr;
};

TEST_F(RocketFlight, TheRocketDetachesDipsClimbsAndGoesWhileThePropBreaks) {
    Prop prop = BuildRocketProp();
    engine::Ref<engine::GameObject> rocketObject = &rocket->gameObject();
    Step();
    Break(prop);
    EXPECT_TRUE(prop.replacement->activeSelf());
    EXPECT_EQ(props.sounds.size(), 1u);
    EXPECT_EQ(rocket->transform().parent(), nullptr);
    // Detached, yet still at its old world position: the prop's (2, 0, 0) plus the child offset
    // (0, 1, 0).
    EXPECT_EQ(rocket->transform().position(), Vector3(2.0f, 1.0f, 0.0f));

    At(0.05f);
    EXPECT_FALSE(rocket->Particles->gameObject().activeSelf());
    EXPECT_FALSE(rocket->IsFlying());
    At(1.05f);
    EXPECT_TRUE(rocket->Particles->gameObject().activeSelf());
    // The dip takes the rocket from y = 1 down to about 0.3 within the first second, with Speed at
    // 20.
    EXPECT_NEAR(rocket->transform().position().y, 0.3f, 0.05f);
    EXPECT_FLOAT_EQ(rocket->Speed, 20.0f);
    At(1.2f);
    EXPECT_FLOAT_EQ(rocket->Speed, 0.2f);
    EXPECT_TRUE(rocket->OnStart->gameObject().activeSelf());
    // The climb aims 30 units above the bottom of the dip, 0.3 + 30, and restarts with Speed at
    // 0.2, a hundredth of the dip's value.
    EXPECT_NEAR(rocket->Destination().y, 30.3f, 0.05f);
    At(2.7f);
    EXPECT_FALSE(rocket->OnStart->gameObject().activeSelf());
    EXPECT_TRUE(rocket->SmokeCircle->gameObject().activeSelf());
    const float climbSlow = rocket->transform().position().y;
    At(3.5f);
    // The climb quickens as the spring's frequency rises towards 2.
    EXPECT_GT(rocket->Speed, 0.2f);
    EXPECT_LT(rocket->Speed, 2.0f);
    EXPECT_GT(rocket->transform().position().y, climbSlow);
    At(5.5f);
    ASSERT_TRUE(rocketObject);
    // The rocket is removed on its way up, between 5.5 and 5.7 seconds, before it gets to its
    // destination.
    EXPECT_LT(rocket->transform().position().y, 30.3f);
    At(5.7f);
    EXPECT_FALSE(rocketObject);
}

TEST_F(RocketFlight, SlowMotionStretchesTheFlight) {
    Prop prop = BuildRocketProp();
    engine::Ref<engine::GameObject> rocketObject = &rocket->gameObject();
    Step();
    // Set before the break, so the whole flight runs slowed. Removal at about 5.6 seconds of game
    // time then comes at 5.6 / 0.3, roughly 18.7 seconds of stepping, between the two last
    // samples.
    engine::Time::SetTimeScale(0.3f);
    Break(prop);
    // Long enough at normal speed, but only 5.7 * 0.3 = 1.71 seconds of game time have passed.
    At(5.7f);
    EXPECT_TRUE(rocketObject);
    At(18.4f);
    EXPECT_TRUE(rocketObject);
    At(18.9f);
    EXPECT_FALSE(rocketObject);
}

TEST_F(PropActions, AFanStopsThePropBreaksAndItsStandGoesWithIt) {
    // Stands outside the prop's hierarchy, so it can only go through the fan's MainParent.
    engine::Ref<engine::GameObject> stand = engine::GameObject::Create("FanStand");
    WindAction* fan = nullptr;
    UFOAction* parkedUfo = nullptr;
    Prop prop = BuildProp({.extra = [&](engine::GameObject& root) {
        // An inactive action is passed over.
        parkedUfo = AddUfo(root, nullptr);
        parkedUfo->gameObject().SetActive(false);
        engine::GameObject* fanObject = Child(root, "Fan", Vector3(0.0f, 2.0f, 0.0f));
        fan = fanObject->AddComponent<WindAction>();
        engine::GameObject* blades = Child(*fanObject, "Blades");
        fan->FanMotion = blades->AddComponent<ConstantMotion>();
        fan->FanMotion->RotationSpeed = Vector3(0.0f, 0.0f, 360.0f);
        fan->MainParent = stand.Get();
    }});
    Step();
    EXPECT_TRUE(fan->FanMotion->enabled());
    Break(prop);
    EXPECT_FALSE(fan->FanMotion->enabled());
    EXPECT_FALSE(parkedUfo->IsMoving());
    // Unlike the UFO, the fan leaves the normal break in place: debris and break sound both
    // appear.
    EXPECT_TRUE(prop.replacement->activeSelf());
    EXPECT_EQ(props.sounds.size(), 1u);
    At(9.8f);
    // Still there at 9.8 seconds, so on this path the stand waits for the prop's own removal and
    // not for the six seconds of DestroyMainParent.
    EXPECT_TRUE(stand);
    At(10.3f);
    EXPECT_FALSE(prop.root);
    EXPECT_FALSE(stand);
}

TEST_F(PropActions, TheFansDelayedRemovalTakesItsStandAfterSixSeconds) {
    engine::Ref<engine::GameObject> stand = engine::GameObject::Create("FanStand");
    engine::GameObject* fanObject = engine::GameObject::Create("Fan");
    auto* fan = fanObject->AddComponent<WindAction>();
    fan->MainParent = stand.Get();
    Step();
    // Started directly, with no prop and no break, so the wait is measured from here: the stand
    // exists at 5.9 seconds and is gone at 6.1, while the fan's own object stays.
    fan->StartCoroutine(fan->DestroyMainParent());
    StepSeconds(5.9f);
    EXPECT_TRUE(stand);
    StepSeconds(0.2f);
    EXPECT_FALSE(stand);
    EXPECT_TRUE(fanObject->IsAlive());
}
