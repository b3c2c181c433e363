/*
 * Tests tasks that components run over several frames: when they resume, how they nest, and how
 * they are stopped, refused or ended by an exception. A test starts a coroutine on a component,
 * steps the engine with Frames and checks what was recorded and in which frame. The first stretch
 * of a task runs inside StartCoroutine itself, and later stretches run as the frames are stepped.
 * Several tests also check that the engine holds no running task at the end.
 */
#include <gmock/gmock.h>

#include "CoreFixture.h"
#include "engine/core/Time.h"
#include "tests/support/FrameActions.h"

using namespace engine;
using ::testing::ElementsAre;

using Tasks = CoreFixture;

namespace {
// Empty on purpose of use: tasks are started on a component, and this one adds no behaviour of its
// own.
struct Runner : Component {};

// The label is taken by value, so the coroutine keeps its own copy across the wait. The output
// list is a reference and must outlive the task; the tests pass the fixture's member.
Task RecordAfter(std::vector<std::string>& out, std::string label, float seconds, bool realtime) {
    out.push_back(label + ".begin");
    if (realtime)
        co_await WaitForSecondsRealtime{seconds};
    else
        co_await WaitForSeconds{seconds};
    out.push_back(label + ".end@" + std::to_string(static_cast<int>(Time::frameCount())));
}
}  // namespace

TEST_F(Tasks, FirstStepRunsAtStartAndNextFrameResumesInTheNextFrame) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    std::vector<long long> frames;
    // A coroutine made from a lambda goes on using the lambda's captures after each wait, so the
    // lambda is kept in a named local that lives until the frames have run.
    auto body = [&]() -> Task {
        frames.push_back(Time::frameCount());
        co_await NextFrame{};
        frames.push_back(Time::frameCount());
        co_await NextFrame{};
        frames.push_back(Time::frameCount());
    };
    r->StartCoroutine(body());
    EXPECT_THAT(frames, ElementsAre(0));
    Frames(3);
    // The first entry is made before any frame, at count 0. The task is finished in frame 2, so
    // the third frame adds nothing.
    EXPECT_THAT(frames, ElementsAre(0, 1, 2));
}

TEST_F(Tasks, GameTimeWaitsStretchUnderTimeScaleAndRealTimeWaitsDoNot) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    Time::SetTimeScale(0.3f);
    r->StartCoroutine(RecordAfter(out, "game", 1.0f, false));
    r->StartCoroutine(RecordAfter(out, "real", 1.0f, true));
    // 1 s of game time at scale 0.3 takes 1/0.3 = 3.33 s of frames (200 frames at 60 fps).
    Frames(60);
    EXPECT_THAT(out, ElementsAre("game.begin", "real.begin", "real.end@60"));
    // Brings the total to 199 frames. Each adds 0.3/60 = 0.005 s of game time, so the wait stands
    // at 0.995 s and must not have ended.
    Frames(139);
    EXPECT_EQ(out.size(), 3u);
    Frames(2);
    ASSERT_EQ(out.size(), 4u);
    // Adding up 200 rounded steps may fall just short of 1 s, so the frame after is accepted too.
    EXPECT_TRUE(out[3] == "game.end@200" || out[3] == "game.end@201") << out[3];
}

TEST_F(Tasks, NestedTaskRunsToCompletionBeforeTheOuterContinues) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    auto inner = [&](int n) -> Task {
        for (int i = 0; i < n; ++i) {
            out.push_back("inner" + std::to_string(i));
            co_await NextFrame{};
        }
    };
    auto outer = [&]() -> Task {
        out.push_back("outer.begin");
        co_await inner(2);
        out.push_back("outer.mid");
        co_await inner(0);  // finishes at once: no frame lost
        out.push_back("outer.end");
    };
    r->StartCoroutine(outer());
    Frames(3);
    // "outer.begin" and "inner0" come at the start and "inner1" in frame 1. In frame 2 the inner
    // task ends, and the outer one runs through the empty inner task to its end in that same
    // frame.
    EXPECT_THAT(out, ElementsAre("outer.begin", "inner0", "inner1", "outer.mid", "outer.end"));
    EXPECT_EQ(engine.runningTaskCount(), 0u);
}

TEST_F(Tasks, WaitUntilPollsEachFrameAndEndOfFrameRunsAfterLateUpdate) {
    struct Late : Component {
        std::vector<std::string>* out;
        void LateUpdate() override { out->push_back("late"); }
    };
    GameObject* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    auto* late = go->AddComponent<Late>();
    // LateUpdate writes through this pointer without a check, so it must be set before the first
    // frame.
    late->out = &out;
    bool flag = false;
    auto body = [&]() -> Task {
        co_await WaitUntil{[&] { return flag; }};
        out.push_back("until");
        co_await WaitForEndOfFrame{};
        out.push_back("endOfFrame");
    };
    r->StartCoroutine(body());
    Frames(2);
    EXPECT_THAT(out, ElementsAre("late", "late"));
    flag = true;
    out.clear();
    Frames(1);
    // All three fall in one frame: the condition is polled before LateUpdate, and the end-of-frame
    // wait resumes after it.
    EXPECT_THAT(out, ElementsAre("until", "late", "endOfFrame"));
}

TEST_F(Tasks, StoppingByHandleAllOfAComponentAndWithItsObject) {
    GameObject* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    int ticks[3] = {0, 0, 0};
    auto loop = [&](int i) -> Task {
        while (true) {
            ++ticks[i];
            co_await NextFrame{};
        }
    };
    TaskHandle a = r->StartCoroutine(loop(0));
    r->StartCoroutine(loop(1));
    Frames(2);
    r->StopCoroutine(a);
    EXPECT_FALSE(r->IsRunning(a));
    Frames(2);
    // One tick at the start and one in each of two frames make 3, and none follow the stop. The
    // second loop runs two frames longer and reaches 5, so stopping by handle leaves other tasks
    // alone.
    EXPECT_EQ(ticks[0], 3);
    EXPECT_EQ(ticks[1], 5);
    r->StopAllCoroutines();
    Frames(1);
    EXPECT_EQ(ticks[1], 5);

    TaskHandle c = r->StartCoroutine(loop(2));
    go->SetActive(false);  // deactivation stops the object's tasks
    EXPECT_FALSE(r->IsRunning(c));
    go->SetActive(true);
    r->StartCoroutine(loop(2));
    Object::Destroy(go);
    Frames(3);
    // The two ticks are the first stretches of the two starts. Deactivation ended the first task
    // and destruction the second before a frame could resume either.
    EXPECT_EQ(ticks[2], 2);
    EXPECT_EQ(engine.runningTaskCount(), 0u);
}

TEST_F(Tasks, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    GameObject* go = GameObject::Create("sleeper");
    auto* r = go->AddComponent<Runner>();
    go->SetActive(false);
    std::vector<std::string> errors;
    Log::MessageReceived().Subscribe([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Error) errors.push_back(m);
    });
    bool ran = false;
    auto body = [&]() -> Task {
        ran = true;
        co_return;
    };
    TaskHandle h = r->StartCoroutine(body());
    EXPECT_FALSE(h);
    // The call to body() is made before StartCoroutine can refuse it, so this also shows that
    // creating a task does not run any of it.
    EXPECT_FALSE(ran);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'sleeper' is inactive"), std::string::npos);
    // Removes the handler while the locals it refers to still exist.
    Log::MessageReceived().Clear();
}

TEST_F(Tasks, StartingOnAnObjectDestroyedThisFrameRunsNothingAndIsNoError) {
    GameObject* go = GameObject::Create("leaving");
    auto* r = go->AddComponent<Runner>();
    Frames(1);
    int errors = 0;
    Log::MessageReceived().Subscribe([&](const std::string&, const std::string&, LogType t) {
        if (t == LogType::Error) ++errors;
    });
    bool ran = false;
    auto body = [&]() -> Task {
        ran = true;
        co_return;
    };
    // Inside a frame, where the destruction waits for the frame's end.
    auto* frame = GameObject::Create("frame")->AddComponent<testsupport::FrameActions>();
    bool refused = false;
    frame->pending.push_back([&] {
        Object::Destroy(go);
        // A refused start gives a handle that tests false. Here the object is already marked for
        // destruction but still exists, and unlike the inactive case nothing is logged as an
        // error.
        refused = !r->StartCoroutine(body());
    });
    Frames(2);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(ran);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(engine.runningTaskCount(), 0u);
    Log::MessageReceived().Clear();
}

TEST_F(Tasks, TaskThatStopsItselfOrThrowsEndsCleanly) {
    GameObject* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    int after = 0;
    auto selfStop = [&]() -> Task {
        co_await NextFrame{};
        // Stops the very task that is running. The call returns into the body, which goes on to
        // its next wait and is never resumed past it, so "after" stays 0.
        r->StopAllCoroutines();
        co_await NextFrame{};
        ++after;
    };
    auto thrower = [&]() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    std::vector<std::string> exceptions;
    Log::MessageReceived().Subscribe([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Exception) exceptions.push_back(m);
    });
    r->StartCoroutine(selfStop());
    Frames(3);
    r->StartCoroutine(thrower());
    Frames(2);
    EXPECT_EQ(after, 0);
    // The exception does not escape from Frames. It ends the task and is logged with its message,
    // under the Exception type and not Error.
    EXPECT_THAT(exceptions, ElementsAre("boom"));
    EXPECT_EQ(engine.runningTaskCount(), 0u);
    Log::MessageReceived().Clear();
}
