/*
 * Builds small state machines in code, drives them through an Animator in exact frame steps, and
 * checks states, normalised times, parameters and events. A controller gets its parameters, layers
 * and states first and is then handed to Make, which puts it on a new object. Play and CrossFade
 * act within the call, while a transition with conditions waits for the next frame. Normalised
 * time is the time spent in a state divided by its length, and in a loop it runs on past 1. Logged
 * warnings and errors gather in problems, so its size shows whether a repeated mistake was
 * reported once.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "AnimationFixture.h"
#include "engine/core/Time.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Mode = AnimatorConditionMode;
using Type = AnimatorControllerParameterType;

namespace {

// Answers the events the character models raise.
class StepRecorder : public Component, public AnimationEventHandlers {
public:
    // The handlers are stored under the event's name and receive its integer. They hold this, so a
    // copied recorder would still write to the first one.
    StepRecorder() {
        animationEvents["Footstep"] = [this](int foot) {
            feet.push_back(foot);
            times.push_back(Time::time());
        };
        animationEvents["EnableDropCircle"] = [this](int) { ++circles; };
    }
    // Filled together with times: the same index in both belongs to the same event.
    std::vector<int> feet;
    std::vector<float> times;
    int circles = 0;
};

class Fixture : public AnimationFixture {
protected:
    // The returned pointer is not the caller's to delete; the component belongs to its object. The
    // controller is shared, so a test that still holds it keeps it alive as well.
    Animator* Make(std::shared_ptr<AnimatorController> controller) {
        GameObject* go = GameObject::Create("model");
        return go->AddComponent<Animator>(std::move(controller));
    }
};

// During a cross-fade this is still the state being left; the one being entered comes from
// GetNextAnimatorStateInfo.
std::string Current(const Animator& a, int layer = 0) { return a.GetCurrentAnimatorStateInfo(layer).name; }

}  // namespace

using AnimatorParameters = Fixture;

TEST_F(AnimatorParameters, EachTypeStartsAtItsDefaultAndReadsBack) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Speed", 0.5f).AddInt("Blend", 3).AddBool("IsWalk", true).AddParameter("Fire", Type::Trigger);
    c->AddLayer("Base Layer").AddState("Idle");
    Animator* a = Make(c);
    EXPECT_EQ(a->parameterCount(), 4);
    EXPECT_EQ(a->GetFloat("Speed"), 0.5f);
    EXPECT_EQ(a->GetInteger("Blend"), 3);
    EXPECT_TRUE(a->GetBool("IsWalk"));
    // A trigger is read through GetBool and is true from SetTrigger until it is reset or a
    // transition uses it up.
    EXPECT_FALSE(a->GetBool("Fire"));
    a->SetFloat("Speed", 2.25f);
    a->SetInteger("Blend", -4);
    a->SetBool("IsWalk", false);
    a->SetTrigger("Fire");
    EXPECT_EQ(a->GetFloat("Speed"), 2.25f);
    EXPECT_EQ(a->GetInteger("Blend"), -4);
    EXPECT_FALSE(a->GetBool("IsWalk"));
    EXPECT_TRUE(a->GetBool("Fire"));
    a->ResetTrigger("Fire");
    EXPECT_FALSE(a->GetBool("Fire"));
    EXPECT_TRUE(problems.empty());
}

TEST_F(AnimatorParameters, UnknownOrMistypedParametersAreIgnoredAndLoggedOnce) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Speed", 1.0f).AddBool("IsFire", false);
    c->AddLayer("Base Layer").AddState("Idle");
    Animator* a = Make(c);
    // Nine wrong calls of three kinds give three messages. The read of "Sped" further down returns
    // 0 and adds no fourth.
    for (int i = 0; i < 3; ++i) {
        a->SetFloat("Sped", 4.0f);
        a->SetInteger("Speed", 7);  // a float, not an int
        a->SetTrigger("IsFire");    // a bool, not a trigger
    }
    EXPECT_EQ(a->GetFloat("Speed"), 1.0f);
    EXPECT_FALSE(a->GetBool("IsFire"));
    EXPECT_EQ(a->GetFloat("Sped"), 0.0f);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_THAT(problems[0], HasSubstr("'Sped' does not exist"));
    EXPECT_THAT(problems[1], HasSubstr("is a float, not a int"));
    EXPECT_THAT(problems[2], HasSubstr("is a bool, not a trigger"));
}

TEST_F(AnimatorParameters, DampedFloatApproachesItsTargetAtTheDampingRate) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Speed", 0.0f).AddFloat("Blend", 0.0f);
    c->AddLayer("Base Layer").AddState("Idle");
    Animator* a = Make(c);
    const float dt = 1.0f / 60.0f;
    // A critically damped spring with smoothing time T from rest: 1 - (1 + 2t/T) e^(-2t/T).
    auto spring = [](float t, float T) { return 1.0f - (1.0f + 2.0f * t / T) * std::exp(-2.0f * t / T); };
    float previous = 0.0f;
    for (int frame = 1; frame <= 90; ++frame) {
        // No frame is run in this test: the value moves by the step passed in, once per call.
        a->SetFloat("Speed", 1.0f, 0.2f, dt);
        a->SetFloat("Blend", 1.0f, 0.2f, 4.0f * dt);  // the caller's step counts, not the frame's
        const float v = a->GetFloat("Speed");
        // The value must neither fall back nor overshoot the target on its way.
        EXPECT_GE(v, previous);
        EXPECT_LE(v, 1.0f);
        previous = v;
        // After 12 calls Speed has had 0.2 s and Blend, with steps four times as long, 0.8 s. The
        // formula gives about 0.594 and 0.997 for them; the tolerance leaves room for an
        // approximated exponential.
        if (frame == 12) {
            EXPECT_NEAR(v, spring(0.2f, 0.2f), 0.02f);
            EXPECT_NEAR(a->GetFloat("Blend"), spring(0.8f, 0.2f), 0.02f);
        }
    }
    EXPECT_NEAR(a->GetFloat("Speed"), 1.0f, 1e-3f);
    // A plain set jumps and forgets the spring's speed.
    a->SetFloat("Speed", 0.0f);
    // Both value and target are 0 here, so any speed left from the climb would push the result off
    // zero.
    a->SetFloat("Speed", 0.0f, 0.2f, dt);
    EXPECT_EQ(a->GetFloat("Speed"), 0.0f);
}

using AnimatorTransitions = Fixture;

TEST_F(AnimatorTransitions, TriggerFiresOneTransitionAndIsConsumed) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("1stShoot", Type::Trigger).AddParameter("Unused", Type::Trigger);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true);
    base.AddState("Shoot", 1.0f, true);
    base.AddState("Reload", 1.0f, true);
    // Both transitions test the same trigger. If it outlived the first one, a later frame would
    // carry the machine on to Reload.
    base.FindState("Idle")->AddTransition("Shoot").AddCondition(Mode::If, 0, "1stShoot");
    base.FindState("Shoot")->AddTransition("Reload").AddCondition(Mode::If, 0, "1stShoot");
    Animator* a = Make(c);
    Frames(2, 0.1f);
    EXPECT_EQ(Current(*a), "Idle");
    a->SetTrigger("1stShoot");
    a->SetTrigger("Unused");
    Frames(3, 0.1f);
    EXPECT_EQ(Current(*a), "Shoot");  // not on to Reload: the trigger was spent
    EXPECT_FALSE(a->GetBool("1stShoot"));
    EXPECT_TRUE(a->GetBool("Unused"));  // no transition tests it: it stays set
    // Set and reset between two frames, the trigger is not seen by any transition.
    a->SetTrigger("1stShoot");
    a->ResetTrigger("1stShoot");
    Frames(1, 0.1f);
    EXPECT_EQ(Current(*a), "Shoot");
    a->SetTrigger("1stShoot");
    Frames(1, 0.1f);
    EXPECT_EQ(Current(*a), "Reload");
}

TEST_F(AnimatorTransitions, BoolConditionsSwitchBackAndForthWithACrossFade) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("IsWalk", false);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true).tag = "Idle";
    base.AddState("Walk", 0.5f, true).tag = "Move";
    // AddTransition and AddCondition return a reference to the stored transition, so the duration
    // set next changes the controller itself.
    auto& go = base.FindState("Idle")->AddTransition("Walk").AddCondition(Mode::If, 0, "IsWalk");
    go.duration = 0.2f;
    base.FindState("Walk")->AddTransition("Idle").AddCondition(Mode::IfNot, 0, "IsWalk");
    Animator* a = Make(c);
    a->SetBool("IsWalk", true);
    // This frame only starts the fade. The two after it supply its 0.2 s, so Idle remains the
    // current state until the third frame.
    Frames(1, 0.1f);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(Current(*a), "Idle");
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Walk"));
    Frames(1, 0.1f);
    EXPECT_TRUE(a->IsInTransition(0));
    Frames(1, 0.1f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Move"));
    // Walk's clock runs from the start of the fade, not from its end: it already has 0.2 s of its
    // 0.5 s, which is 0.4.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f / 0.5f, 1e-5f);
    EXPECT_TRUE(a->GetBool("IsWalk"));  // bools are not consumed
    Frames(2, 0.1f);
    EXPECT_EQ(Current(*a), "Walk");
    a->SetBool("IsWalk", false);
    Frames(1, 0.1f);
    EXPECT_EQ(Current(*a), "Idle");  // no duration: at once
}

TEST_F(AnimatorTransitions, ExitTimeWaitsForTheSourceStateToReachIt) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Armed", false);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Fire", 0.5f, false);
    base.AddState("Idle", 1.0f, true);
    base.AddState("Aim", 1.0f, true);
    // There is no condition here, so the exit time alone releases the state. The exit point keeps
    // its default: Fire is still current at 0.75 and left once it has run its full 0.5 s.
    base.FindState("Fire")->AddTransition("Idle").hasExitTime = true;
    auto& aim = base.FindState("Idle")->AddTransition("Aim").AddCondition(Mode::If, 0, "Armed");
    aim.hasExitTime = true;
    aim.exitTime = 0.5f;
    Animator* a = Make(c);
    a->Play("Fire");
    Frames(3, 0.125f);
    EXPECT_EQ(Current(*a), "Fire");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    Frames(1, 0.125f);
    EXPECT_EQ(Current(*a), "Idle");

    // In a loop the exit point comes round once per cycle: a condition that turns true after
    // it waits for the next one.
    Frames(6, 0.125f);  // Idle at 0.75
    // Idle has just passed its exit point at 0.5, so the next one is at 1.5. Five steps of 0.125
    // bring it to 1.375 and the sixth reaches the point.
    a->SetBool("Armed", true);
    Frames(5, 0.125f);  // 1.375
    EXPECT_EQ(Current(*a), "Idle");
    Frames(1, 0.125f);  // 1.5
    EXPECT_EQ(Current(*a), "Aim");
}

TEST_F(AnimatorTransitions, AnyStateTransitionWinsFromEveryStateButItself) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("Die", Type::Trigger).AddBool("Move", false);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true);
    base.AddState("Move", 1.0f, true);
    base.AddState("Dead", 2.0f, false);
    base.FindState("Idle")->AddTransition("Move").AddCondition(Mode::If, 0, "Move");
    // Ruling out a transition to itself matters because the any-state rule is also tested while
    // Dead is current; a new trigger would otherwise restart it.
    base.AddAnyStateTransition("Dead").AddCondition(Mode::If, 0, "Die").canTransitionToSelf = false;
    Animator* a = Make(c);
    a->SetBool("Move", true);
    // Both conditions hold in the same frame, so the result depends only on which transition is
    // looked at first.
    a->SetTrigger("Die");
    Frames(1, 0.1f);
    EXPECT_EQ(Current(*a), "Dead");  // checked before the state's own
    a->SetTrigger("Die");
    Frames(3, 0.1f);
    EXPECT_EQ(Current(*a), "Dead");
    // Three steps of 0.1 s in a state of 2 s make 0.15. The refused transition did not use the
    // trigger up either, so Die is still set.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.15f, 1e-5f);  // not restarted
    EXPECT_TRUE(a->GetBool("Die"));
}

TEST_F(AnimatorTransitions, CrossFadeReportsTheNewStateOnceItsTimeIsUp) {
    auto c = std::make_shared<AnimatorController>();
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Movement", 1.0f, true);
    base.AddState("StopMovement", 0.5f, true);
    Animator* a = Make(c);
    Frames(1, 0.0625f);
    // The fade begins inside the call, so both of the following 0.0625 s frames count towards its
    // 0.125 s. A fade started by a condition needs one frame more, the one that finds the
    // condition true.
    a->CrossFade("StopMovement", 0.125f);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(Current(*a), "Movement");
    a->CrossFade("StopMovement", 0.125f);  // already on its way: not restarted
    Frames(1, 0.0625f);
    EXPECT_EQ(Current(*a), "Movement");
    // One frame of 0.0625 s in a state of 0.5 s is 0.125; the second frame makes it 0.25 when the
    // fade ends.
    EXPECT_FLOAT_EQ(a->GetNextAnimatorStateInfo(0).normalizedTime, 0.125f);
    Frames(1, 0.0625f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("StopMovement"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    a->CrossFade("StopMovement", 0.125f);  // already there
    EXPECT_FALSE(a->IsInTransition(0));
    // With no duration the switch is complete when the call returns, without a frame.
    a->CrossFade("Movement", 0.0f);
    EXPECT_EQ(Current(*a), "Movement");
}

using AnimatorPlayback = Fixture;

TEST_F(AnimatorPlayback, PlayJumpsToAStateAtANormalisedTime) {
    auto c = std::make_shared<AnimatorController>();
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true).tag = "Idle";
    // Idle was added first and is where the layer starts, so the jumps below have to leave it.
    for (const char* name : {"Fire1", "Fire2", "Fire3", "Fire4"}) base.AddState(name, 0.5f, false);
    Animator* a = Make(c);
    // The last argument is a share of the state's length, not seconds: 0.5 of 0.5 s starts it 0.25
    // s in.
    a->Play("Fire2", 0, 0.5f);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Fire2"));
    // A state answers to its bare name and to the name with its layer in front; Play below accepts
    // the longer form too.
    EXPECT_TRUE(info.IsName("Base Layer.Fire2"));
    EXPECT_FALSE(info.IsName("Fire1"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    Frames(1, 0.1f);
    // 0.1 s of a 0.5 s state adds 0.2 to the 0.5 it was started at.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.7f, 1e-5f);

    a->Play("Fire2");  // already current: keeps going
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.7f, 1e-5f);
    // An explicit time restarts even the current state, while leaving it out, as above, does not.
    // For a different state, leaving it out means the beginning.
    a->Play("Fire2", 0, 0.0f);  // from its start
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    a->Play("Base Layer.Idle");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    // An unknown name leaves the current state as it is, and the second try is not logged again.
    a->Play("Fire9");
    a->Play("Fire9");
    EXPECT_EQ(Current(*a), "Idle");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("'Fire9' could not be found"));
}

TEST_F(AnimatorPlayback, SpeedAndEnabledScaleOrHoldTheClock) {
    auto c = std::make_shared<AnimatorController>();
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true).speed = 0.5f;
    Animator* a = Make(c);
    Frames(2, 0.1f);
    // 0.2 s at the state's own speed of 0.5 is 0.1 of its 1 s length.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-5f);
    a->SetSpeed(2.0f);
    Frames(1, 0.1f);
    // The two speeds multiply: 2 times 0.5 is 1, so 0.1 s adds a full 0.1.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-5f);
    a->SetEnabled(false);
    Frames(3, 0.1f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-5f);
    a->SetEnabled(true);
    Time::SetTimeScale(0.5f);  // game time drives it
    Frames(1, 0.1f);
    // The scale is static and is put back before the check. The frame above counted 0.1 times 0.5
    // for the time scale, with both speeds together at 1, which adds 0.05.
    Time::SetTimeScale(1.0f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
}

TEST_F(AnimatorPlayback, LayerWeightIsClampedAndGatesTheLayersEvents) {
    auto c = std::make_shared<AnimatorController>();
    c->AddLayer("Base Layer").AddState("Idle", 1.0f, true);
    // The second argument is the layer's starting weight. The event sits at half of the state's
    // length and carries 7, so a 7 in the recorder can only come from this layer.
    c->AddLayer("Hands", 0.0f).AddState("Strike", 1.0f, true).AddEvent(0.5f, "Footstep", 7);
    Animator* a = Make(c);
    auto* rec = a->gameObject().AddComponent<StepRecorder>();
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->GetLayerIndex("Hands"), 1);
    EXPECT_EQ(a->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(a->GetLayerWeight(1), 0.0f);
    // The eight steps take the clock from 0 to 1.0 and so past the event at 0.5, with the weight
    // still at zero.
    Frames(8, 0.125f);
    EXPECT_TRUE(rec->feet.empty());  // weightless: its clock runs, its events do not fire
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(1).normalizedTime, 1.0f);
    a->SetLayerWeight(1, 0.5f);
    EXPECT_EQ(a->GetLayerWeight(1), 0.5f);
    // The clock goes on from 1.0 to 1.5, which reaches the event of the second loop. The one
    // passed while weightless is not made up for, so a single 7 arrives.
    Frames(4, 0.125f);
    EXPECT_THAT(rec->feet, ElementsAre(7));
    a->SetLayerWeight(1, 3.0f);
    EXPECT_EQ(a->GetLayerWeight(1), 1.0f);
    a->SetLayerWeight(0, 0.0f);  // the base layer always counts fully
    EXPECT_EQ(a->GetLayerWeight(0), 1.0f);
    // There is no layer 2, and this is the only call here that logs; the clamped weight and the
    // one for the base layer pass silently.
    a->SetLayerWeight(2, 1.0f);
    EXPECT_EQ(problems.size(), 1u);
}

using AnimatorEvents = Fixture;

TEST_F(AnimatorEvents, EventFiresOncePerLoopAtItsTime) {
    auto c = std::make_shared<AnimatorController>();
    c->AddLayer("Base Layer").AddState("Movement", 1.0f, true).AddEvent(0.5f, "Footstep", 1);
    Animator* a = Make(c);
    auto* rec = a->gameObject().AddComponent<StepRecorder>();
    const float dt = 1.0f / 60.0f;
    // 180 frames of 1/60 s are three loops of 1 s, with the event due at 0.5, 1.5 and 2.5 s.
    Frames(180, dt);
    EXPECT_THAT(rec->feet, ElementsAre(1, 1, 1));
    ASSERT_EQ(rec->times.size(), 3u);
    // An event is raised in the frame that passes its time, so it may come up to one frame late.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rec->times[static_cast<std::size_t>(i)], 0.5f + i, dt + 1e-4f);
    // A long frame that covers two loops raises both.
    Frames(1, 0.2f);
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    // Emptied after the object was switched off and on, so only events of the single long step
    // below are counted.
    rec->feet.clear();
    a->Play("Movement", 0, 0.0f);
    // Steps the Animator directly by two loops. Starting from 0 it crosses the event at 0.5 and
    // again at 1.5; looking only at the wrapped end time, which is 0 again, would find neither.
    a->Step(2.0f);
    EXPECT_EQ(rec->feet.size(), 2u);
}

TEST_F(AnimatorEvents, OneShotStateRaisesItsEventsOnceIncludingOneAtItsStart) {
    auto c = std::make_shared<AnimatorController>();
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true);
    // AddEvent returns the state, so the calls chain. The times are shares of the length: 0.9 of
    // 0.5 s is 0.45 s.
    base.AddState("Drop", 0.5f, false).AddEvent(0.0f, "EnableDropCircle").AddEvent(0.9f, "Footstep", 2);
    Animator* a = Make(c);
    auto* rec = a->gameObject().AddComponent<StepRecorder>();
    // Entering the state puts its clock exactly on the first event. A check that looks only for
    // times after the old position would miss that one.
    a->Play("Drop");
    // 3 s is six times the state's length. It does not loop, so neither event comes round again.
    Frames(30, 0.1f);
    EXPECT_EQ(rec->circles, 1);
    EXPECT_THAT(rec->feet, ElementsAre(2));
}

TEST_F(AnimatorEvents, EventReachesEveryHandlerOnTheObjectAndAMissingOneIsLoggedOnce) {
    auto c = std::make_shared<AnimatorController>();
    c->AddLayer("Base Layer").AddState("Strike", 0.5f, true).AddEvent(0.5f, "FightHand", 0);
    Animator* a = Make(c);
    Frames(12, 0.1f);  // three loops, nobody listening
    // The event comes round more than once in these frames, yet the missing handler is reported a
    // single time, with the names of the event and the object.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("'FightHand' on 'model' has no receiver"));

    // The handler counts through a pointer to a local of the test, which has to outlive the frames
    // run below.
    struct Hand : Component, AnimationEventHandlers {
        explicit Hand(int* calls) {
            animationEvents["FightHand"] = [calls](int) { ++*calls; };
        }
    };
    int first = 0, second = 0;
    a->gameObject().AddComponent<Hand>(&first);
    // Being disabled does not keep a component from receiving events, as the count of 1 for second
    // confirms.
    a->gameObject().AddComponent<Hand>(&second)->SetEnabled(false);
    // The clock goes on from 1.2 s to 1.7 s. In loops of 0.5 s the event falls at 1.25 s and next
    // at 1.75 s, so it is raised once for both handlers.
    Frames(5, 0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(AnimatorEvents, HandlerMayChangeTheStateItWasCalledFrom) {
    auto c = std::make_shared<AnimatorController>();
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Walk", 1.0f, true).AddEvent(0.5f, "Footstep");
    base.AddState("Stop", 1.0f, true);
    Animator* a = Make(c);
    // The handler removes the controller while the Animator is still in the step that raised the
    // event. After the call the Animator must not go on with the layer or state it was working on.
    // The test's own c keeps the controller object itself alive.
    struct Stopper : Component, AnimationEventHandlers {
        explicit Stopper(Animator* a) {
            animationEvents["Footstep"] = [a](int) { a->SetController(nullptr); };
        }
    };
    a->gameObject().AddComponent<Stopper>(a);
    // The event comes at 0.5 s, so the later frames also show that an Animator without a
    // controller can be stepped.
    Frames(10, 0.1f);
    // With no layers left, asking for layer 0 gives an info that reports itself as not valid.
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).valid());
    EXPECT_EQ(a->layerCount(), 0);
}
