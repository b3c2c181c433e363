// The test-scene components: the on-screen log's entries and bound, the frame-rate display's
// mean and list bound, the time-scale control, and the world ring mirrored on a canvas.
#include <gtest/gtest.h>

#include <string>

#include "devtools/DeveloperTools.h"
#include "devtools/TestScripts.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/VectorLine.h"
#include "match/MovingBattleArea.h"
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

namespace {

// A world ring over a centre that stands for a 100 x 50 area, mirrored onto a 400 x 200 square:
// 4 canvas units to the metre on both axes.
TEST_F(TestScriptsTest, TestCirclesMirrorsTheWorldRingWhereItStandsOverTheCentre) {
    engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
    canvasObject->AddComponent<engine::ui::Canvas>();
    auto make = [&](const char* name) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform().SetParent(&canvasObject->transform(), false);
        return &engine::ui::RequireRectTransform(*o);
    };
    engine::ui::RectTransform* area = make("Area");
    area->SetSizeDelta(engine::Vector2(400.0f, 200.0f));
    area->SetAnchoredPosition(engine::Vector2(30.0f, 20.0f));
    auto* line = make("Line")->gameObject().AddComponent<engine::ui::VectorLine>();
    engine::GameObject* centre = engine::GameObject::Create("Centre");
    centre->transform().SetPosition(engine::Vector3(5.0f, 0.0f, 5.0f));
    centre->transform().SetLocalScale(engine::Vector3(100.0f, 1.0f, 50.0f));
    engine::GameObject* ringObject = engine::GameObject::Create("Ring");
    ringObject->transform().SetPosition(engine::Vector3(15.0f, 0.0f, -5.0f));
    ringObject->AddComponent<engine::LineRenderer>();
    auto* ring = ringObject->AddComponent<::Circle>();
    ring->Radius = 3.0f;
    auto* test = engine::GameObject::Create("TestCircles")->AddComponent<TestCircles>();
    test->WorldCircle = ring;
    test->CanvasCircle = line;
    test->WorldCenter = centre;
    test->CanvasCenter = area;
    test->canvasMult = 4.0f;
    Frames(1);

    ASSERT_EQ(line->points().size(), static_cast<std::size_t>(TestCircles::Points));
    // 10 m right and 10 m back of the centre: 40 right and 40 down of the square's position.
    EXPECT_NEAR(line->rectTransform().anchoredPosition().x, 70.0f, 1e-3f);
    EXPECT_NEAR(line->rectTransform().anchoredPosition().y, -20.0f, 1e-3f);
    ASSERT_EQ(line->drawnPoints().size(), line->points().size()) << "not drawn";
    for (const engine::Vector2& p : line->drawnPoints()) EXPECT_NEAR(p.magnitude(), 12.0f, 1e-3f);
    EXPECT_EQ(ring->Line()->positionCount(), ring->Segments + 1) << "the world ring is rebuilt";

    // The ring grows: the canvas circle follows in the same frame.
    ring->Radius = 5.0f;
    Frames(1);
    for (const engine::Vector2& p : line->drawnPoints()) EXPECT_NEAR(p.magnitude(), 20.0f, 1e-3f);
}

}  // namespace

namespace {

// The tools window's list: every kind makes its own tool in the loaded scene, a second press a
// second one, and a name it does not list makes nothing.
TEST_F(TestScriptsTest, EveryToolTheWindowOffersIsMadeInTheScene) {
    auto* tools = engine::GameObject::Create("DeveloperTools")->AddComponent<DeveloperTools>();
    ASSERT_GE(DeveloperTools::ToolKinds().size(), 20u);
    for (const DeveloperTools::ToolKind& kind : DeveloperTools::ToolKinds()) {
        SCOPED_TRACE(kind.Name);
        engine::Component* tool = tools->AddTool(kind.Name);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->TypeName(), kind.Name);
        EXPECT_TRUE(tool->gameObject().activeInHierarchy());
        EXPECT_FALSE(kind.Hint.empty());
    }
    const std::size_t logs = engine::FindObjectsOfType<TestLog>().size();
    tools->AddTool("TestLog");
    EXPECT_EQ(engine::FindObjectsOfType<TestLog>().size(), logs + 1);
    EXPECT_EQ(tools->AddTool("NoSuchTool"), nullptr);
    // Frames with every tool in the scene run without a fault.
    Frames(5);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

}  // namespace
