/*
 * Checks the ready-made coroutines by starting them on a component and stepping frames.
 * StartCoroutine() runs a task up to its first wait, so some reports arrive before any frame has
 * passed, and each further step needs one. Callbacks write into lists local to the test or in the
 * fixture, often with the frame number, so both the order and the timing can be compared. Lengths
 * of time are picked to fall clearly between two frames where rounding could shift the result.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "foundation/Coroutines.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using ::testing::ElementsAre;
using Utility::Coroutines::CoroutineHelper;
using Status = CoroutineHelper::CoroutineStatus;

namespace {
// Gives statuses a readable form in failure messages. The switch has no default, so a compiler can
// warn when a status is added; the last return covers values outside the enum.
const char* Name(Status s) {
    switch (s) {
        case Status::OnSuccess: return "success";
        case Status::OnFailed: return "failed";
        case Status::OnTick: return "tick";
    }
    return "?";
}

// A component to start tasks on.
struct Runner : Component {};

class Coroutines : public EngineTest {
protected:
    void SetUp() override { runner = GameObject::Create("runner")->AddComponent<Runner>(); }
    // Reports as "<frame>:<status>".
    std::function<void(Status)> Recorder() {
        // Holds a pointer to the fixture, so tasks given this callback may run only as long as the
        // test does. The frame number is read at the time of the report, not when the recorder is
        // made.
        return [this](Status s) { reports.push_back(std::to_string(Time::frameCount()) + ":" + Name(s)); };
    }
    Runner* runner = nullptr;
    std::vector<std::string> reports;
};
}  // namespace

// The timer starts at 1 and loses 0.25 a step. The start itself makes the first step, so three
// frames bring the calls to four: 0.75, 0.5, 0.25 and 0.
TEST_F(Coroutines, ChangeValueByCurveStepsTheTimerDownAndEndsAfterItPassesZero) {
    Frames(1, 0.25f);  // the first step reads the frame time of the frame before it
    std::vector<float> values;
    // Maps each time to itself, so the values handed to the callback are the timer's own. It
    // begins at -1 to cover a timer that has dropped below 0.
    const AnimationCurve identity = AnimationCurve::Linear(-1.0f, -1.0f, 1.0f, 1.0f);
    // The callback adds *obj - 7, which is 0 as long as the right object is passed on. Any other
    // object would shift the recorded values.
    int target = 7;
    TaskHandle h = runner->StartCoroutine(CoroutineHelper::ChangeValueByCurve<int*>(
        &target, identity, [&](int* obj, float v) { values.push_back(v + static_cast<float>(*obj - 7)); }, 1.0f));
    Frames(3, 0.25f);
    EXPECT_THAT(values, ElementsAre(0.75f, 0.5f, 0.25f, 0.0f));
    EXPECT_TRUE(runner->IsRunning(h)) << "ends at the resumption after the last call";
    Frames(1, 0.25f);
    EXPECT_FALSE(runner->IsRunning(h));
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(Coroutines, ChangeValueByCurveRunsAboutOneSecondOfGameTimeAtSpeedOne) {
    Frames(1);
    int calls = 0;
    TaskHandle h = runner->StartCoroutine(CoroutineHelper::ChangeValueByCurve<int>(
        0, AnimationCurve::Linear(0, 0, 1, 1), [&](int, float) { ++calls; }, 1.0f));
    // With the step made at the start this is 59 steps, leaving about 1/60 on the timer.
    Frames(58);
    EXPECT_TRUE(runner->IsRunning(h));
    Frames(4);
    EXPECT_FALSE(runner->IsRunning(h));
    // 60 steps of 1/60 s, one more when rounding leaves the timer a hair above 0.
    EXPECT_GE(calls, 60);
    EXPECT_LE(calls, 61);
}

// At half speed one second of game time takes two real seconds. After 1.05 s only 0.525 s of game
// time have passed, so just the real-time wait is over; after 2.05 s it is 1.025 s and both are.
TEST_F(Coroutines, ChangeValueByTimeWaitsGameOrRealTime) {
    Time::SetTimeScale(0.5f);
    std::vector<std::string> out;
    auto start = [&](std::string s) { out.push_back(s + ".start"); };
    auto end = [&](std::string s) { out.push_back(s + ".end"); };
    runner->StartCoroutine(CoroutineHelper::ChangeValueByTime<std::string>("game", start, 1.0f, end, false));
    runner->StartCoroutine(CoroutineHelper::ChangeValueByTime<std::string>("real", start, 1.0f, end, true));
    // The start callback runs inside StartCoroutine(), before any frame.
    EXPECT_THAT(out, ElementsAre("game.start", "real.start"));
    RunSeconds(engine, 1.05f);
    EXPECT_THAT(out, ElementsAre("game.start", "real.start", "real.end"));
    RunSeconds(engine, 1.0f);
    EXPECT_THAT(out, ElementsAre("game.start", "real.start", "real.end", "game.end"));
}

// Beyond the maximum the task fails at once, below it the task succeeds when the timer runs out,
// and at exactly the maximum it does neither and goes on ticking.
TEST_F(Coroutines, TrackDistanceFailsFarSucceedsNearAndWaitsAtExactlyMax) {
    struct Case {
        const char* what;
        float apart;
        std::vector<std::string> firstFrame;
        bool ends;
    };
    const Case cases[] = {
        {"farther than max", 6.0f, {"tick", "failed"}, true},
        {"exactly max", 5.0f, {"tick"}, false},
        {"nearer than max", 4.0f, {"tick"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = GameObject::Create("a");
        auto* b = GameObject::Create("b");
        b->transform().SetPosition(Vector3(c.apart, 0, 0));
        std::vector<std::string> statuses;
        std::vector<float> timers;
        // The callback refers to lists that live for one pass of the loop, so the task has to be
        // over or stopped before the pass ends.
        TaskHandle h = runner->StartCoroutine(CoroutineHelper::TrackDistance(a, b, 0.5f, 5.0f, [&](Status s, float t) {
            statuses.push_back(Name(s));
            timers.push_back(t);
        }));
        EXPECT_EQ(statuses, c.firstFrame);
        // Half a second of frames uses the timer up.
        Frames(40);
        // 40 frames are about 0.67 s, more than the 0.5 s allowed, so a task still running is not
        // merely waiting for its time.
        if (c.ends) {
            EXPECT_FALSE(runner->IsRunning(h));
            if (c.apart < 5.0f) {
                ASSERT_GE(statuses.size(), 2u);
                EXPECT_EQ(statuses.back(), "success");
                EXPECT_LE(timers.back(), 0.0f);
                EXPECT_GT(timers.back(), -1.0f / 30.0f) << "ends in the frame the timer runs out";
            }
        } else {
            EXPECT_TRUE(runner->IsRunning(h));
            EXPECT_THAT(statuses, ::testing::Each("tick"));
            // This case never ends by itself, and its callback would otherwise write to lists that
            // are gone.
            runner->StopCoroutine(h);
        }
    }
}

// Both objects stand at the origin and the timer has 10 s, so neither distance nor time can bring
// about the result within three frames.
TEST_F(Coroutines, TrackDistanceFailsWhenATrackedObjectIsDestroyed) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    std::vector<std::string> statuses;
    TaskHandle h = runner->StartCoroutine(
        CoroutineHelper::TrackDistance(a, b, 10.0f, 5.0f, [&](Status s, float) { statuses.push_back(Name(s)); }));
    Object::Destroy(b);
    Frames(3);
    EXPECT_FALSE(runner->IsRunning(h));
    EXPECT_EQ(statuses.back(), "failed");
}

TEST_F(Coroutines, AwaitCoroutineEndsTrueWhenTheFunctionHoldsBeforeTheDeadline) {
    std::vector<std::string> out;
    auto onEnd = [&](bool ok) { out.push_back(std::to_string(Time::frameCount()) + (ok ? ":true" : ":false")); };

    runner->StartCoroutine(CoroutineHelper::AwaitCoroutine(
        1.0f, [] { return true; }, onEnd));
    EXPECT_THAT(out, ElementsAre("0:true")) << "true at once ends in the same frame";

    out.clear();
    // The same function that just gave true now gives false: the deadline is tested before the
    // function is asked.
    runner->StartCoroutine(CoroutineHelper::AwaitCoroutine(
        0.0f, [] { return true; }, onEnd));
    EXPECT_THAT(out, ElementsAre("0:false")) << "delay 0: the deadline has passed";

    out.clear();
    bool ready = false;
    runner->StartCoroutine(CoroutineHelper::AwaitCoroutine(
        1.0f, [&] { return ready; }, onEnd));
    Frames(10);
    EXPECT_TRUE(out.empty());
    ready = true;
    // Ten frames have passed without a result, and the next poll sees the flag, so the end is
    // reported in frame 11.
    Frames(1);
    EXPECT_THAT(out, ElementsAre("11:true"));

    out.clear();
    runner->StartCoroutine(CoroutineHelper::AwaitCoroutine(
        0.5f, [] { return false; }, onEnd));
    // 0.45 s is just short of the 0.5 s delay and 0.55 s just past it.
    RunSeconds(engine, 0.45f);
    EXPECT_TRUE(out.empty());
    RunSeconds(engine, 0.1f);
    EXPECT_THAT(out, ElementsAre(::testing::EndsWith(":false")));
}

TEST_F(Coroutines, RepeatCoroutineActsOnlyAfterEachWait) {
    int calls = 0;
    TaskHandle h = runner->StartCoroutine(CoroutineHelper::RepeatCoroutine(
        0.5f, [&] { ++calls; }, false));
    EXPECT_EQ(calls, 0);
    RunSeconds(engine, 0.45f);
    EXPECT_EQ(calls, 0);
    // 1.55 s in all, which holds the waits ending near 0.5, 1.0 and 1.5 s.
    RunSeconds(engine, 1.1f);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(runner->IsRunning(h));
    runner->StopCoroutine(h);
    RunSeconds(engine, 1.0f);
    EXPECT_EQ(calls, 3);
}

TEST_F(Coroutines, WaitUntilReportsTickFirstThenSuccessOrFailure) {
    // Moves on to frame 1, the number the first reports carry.
    Frames(1);
    runner->StartCoroutine(CoroutineHelper::WaitUntil([] { return false; }, Recorder(), 0.0f));
    EXPECT_THAT(reports, ElementsAre("1:tick", "1:failed")) << "maxTime 0 fails in the first step";

    reports.clear();
    // The condition is tested before the time, so it can succeed even with no time given.
    // AwaitCoroutine does the reverse.
    runner->StartCoroutine(CoroutineHelper::WaitUntil([] { return true; }, Recorder(), 0.0f));
    EXPECT_THAT(reports, ElementsAre("1:tick", "1:success"));

    reports.clear();
    // Without a condition there is no step to make, so the failure comes without a tick.
    runner->StartCoroutine(CoroutineHelper::WaitUntil(nullptr, Recorder(), 5.0f));
    EXPECT_THAT(reports, ElementsAre("1:failed"));

    reports.clear();
    int polls = 0;
    // The condition is asked once per step, so the third poll falls in frame 3, two frames after
    // the start.
    runner->StartCoroutine(CoroutineHelper::WaitUntil([&] { return ++polls == 3; }, Recorder(), 5.0f));
    Frames(5);
    EXPECT_THAT(reports, ElementsAre("1:tick", "2:tick", "3:tick", "3:success"));

    reports.clear();
    // Two and a half frames of time: it lasts through the steps of frames 6 and 7 and is used up
    // in the third, frame 8. The half keeps rounding from moving the end to another frame.
    runner->StartCoroutine(CoroutineHelper::WaitUntil([] { return false; }, Recorder(), 2.5f / 60.0f));
    Frames(5);
    EXPECT_THAT(reports, ElementsAre("6:tick", "7:tick", "8:tick", "8:failed"));
}
