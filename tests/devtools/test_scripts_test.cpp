// The test-scene components: the on-screen log's entries and bound, the frame-rate display's
// mean and list bound, and the time-scale control.
#include <gtest/gtest.h>

#include <string>

#include "devtools/TestScripts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace {

class TestScriptsTest : public EngineTest {};

TEST_F(TestScriptsTest, TheLogPutsNewestFirstSkipsWarningsAndGivesAnExceptionItsTrace) {
    auto* log = engine::GameObject::Create("Log")->AddComponent<TestLog>();
    engine::Log::Info("a");
    // An entry carries its own leading line break, so myLog is simply the queue joined from front
    // to back.
    EXPECT_EQ(log->myLog, "\n [Log] : a");
    engine::Log::Warning("careful");
    EXPECT_EQ(log->myLogQueue.size(), 1u);
    // Called directly to supply a trace. The message goes in first and the trace after it, which
    // puts the trace in front; the count goes from 1 to 3 because the warning added nothing.
    log->HandleLog("boom", "at Thing()", engine::LogType::Exception);
    ASSERT_EQ(log->myLogQueue.size(), 3u);
    EXPECT_EQ(log->myLogQueue[0], "\nat Thing()");
    EXPECT_EQ(log->myLogQueue[1], "\n [Exception] : boom");
    engine::Log::Error("bad");
    EXPECT_EQ(log->myLogQueue[0], "\n [Error] : bad");
    EXPECT_EQ(log->myLog, "\n [Error] : bad\nat Thing()\n [Exception] : boom\n [Log] : a");

    log->gameObject().SetActive(false);
    engine::Log::Info("unseen");
    EXPECT_EQ(log->myLogQueue.size(), 4u) << "not listening while disabled";
}

TEST_F(TestScriptsTest, TheLogKeepsFortyEntriesEvenWhenExceptionsBringTwoEach) {
    auto* log = engine::GameObject::Create("Log")->AddComponent<TestLog>();
    for (int i = 0; i < 41; ++i) engine::Log::Info("line " + std::to_string(i));
    ASSERT_EQ(log->myLogQueue.size(), 40u);
    EXPECT_EQ(log->myLogQueue.front(), "\n [Log] : line 40");
    EXPECT_EQ(log->myLogQueue.back(), "\n [Log] : line 1") << "the oldest went";
    // These bring 60 entries, two at a time, so trimming one entry per message would let the queue
    // grow past 40.
    for (int i = 0; i < 30; ++i) log->HandleLog("boom", "trace", engine::LogType::Exception);
    EXPECT_EQ(log->myLogQueue.size(), 40u);
}

TEST_F(TestScriptsTest, TheFrameRateIsTheMeanOfAtMostFiftyNineFiguresWithTheResolution) {
    engine::GameObject* object = engine::GameObject::Create("Fps");
    auto* text = object->AddComponent<TextLabel>();
    auto* fps = object->AddComponent<FPSDisplay>();
    // Steady frames of 1/30 s make the mean 30 however many figures are in the list.
    Frames(200, 1.0f / 30.0f);
    // Only the beginning is compared, as the resolution after it depends on the screen.
    EXPECT_EQ(text->text().rfind("(30 fps) res:", 0), 0u) << text->text();
    EXPECT_LE(fps->fpsByTime.size(), 59u);
    // A figure from a frame time of zero would be infinite and would spoil the mean.
    for (float value : fps->fpsByTime) EXPECT_TRUE(std::isfinite(value));
}

TEST_F(TestScriptsTest, TheTimeControlSetsTheTimeScaleEveryFrameAndZeroFreezesGameTime) {
    auto* control = engine::GameObject::Create("Time")->AddComponent<TimeControl>();
    control->_timeScale = 0.5f;
    Frames(2);
    EXPECT_EQ(control->Label(), "Time Scale: 0.5");
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    control->_timeScale = 0.0f;
    // One frame lets the control apply the zero before the time is read; the ten after it must
    // then add nothing.
    Frames(1);
    const float frozen = engine::Time::time();
    Frames(10);
    EXPECT_EQ(engine::Time::time(), frozen);
    // The scale is static, so it is put back by hand.
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace
