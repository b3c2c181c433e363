// The first-run probe's tiers for scripted frame times (and the load stutter it must not
// decide from), the stored tier on later runs, the frame-rate cap, and the adaptive
// resolution's steps, limits, schedule and overlay.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/render/Light.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "foundation/StaticVariableHolder.h"
#include "presentation/visual/Quality.h"
#include "presentation/visual/TimeOfDay.h"
#include "tests/presentation/visual/VisualFixture.h"

namespace {

// Drives the quality probe, the frame-rate cap and the adaptive resolution with chosen frame
// times, then reads back the screen, the quality settings and the stored tier. Much of that state
// is global or static and outlives the component that wrote it, so the fixture resets it around
// each test and the looped cases reset it again. Probes and resolution components are built on
// inactive objects and activated once their fields are set, so their start-up code sees the final
// values. The resolution tests either set currentFps by hand and call refreshResolution directly,
// or let frames pass so that the schedule does both.
class QualityTest : public VisualTest {
protected:
    // Wires a sun into TimeOfDay and TimeOfDay into the GameControllers hub, because the probe is
    // handed no light of its own and the tests expect it to change this one. Hard shadows and both
    // settings on are the untouched state that the tier checks compare with.
    QualityTest() {
        auto* hub = engine::GameObject::Create("GameControllers")->AddComponent<GameControllers>();
        engine::GameObject* t = engine::GameObject::Create("TimeOfDay");
        auto* time = t->AddComponent<TimeOfDay>();
        sun = engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
        sun->shadows = engine::LightShadows::Hard;
        time->Sun = sun;
        hub->TimeOfDay = time;
        StaticVariableHolder::SetShadowSettings(true);
        StaticVariableHolder::SetEffectsSettings(true);
        // Kept for the destructor: the cap test changes the application's target frame rate, which
        // would otherwise carry over into later tests.
        frameRate = engine::Application::targetFrameRate();
        StaticVariableHolder::ResolutionSetuped = false;
        StaticVariableHolder::nativeResolution = {};
        DynamicResolution::ResetRun();
        // The 1920x1080 start is the base of every size expected below, so a change here
        // invalidates the tables of the resolution tests.
        engine::Screen::SetResolution(1920, 1080, false);
    }
    ~QualityTest() override {
        engine::Application::SetTargetFrameRate(frameRate);
        StaticVariableHolder::ResolutionSetuped = false;
        DynamicResolution::ResetRun();
    }

    // Builds a probe with its three pipelines assigned before activation. A caller that needs a
    // different stored tier must write CheckKey first, since the probe acts on it without
    // measuring.
    FPSAnalyze* Probe() {
        engine::GameObject* o = Inactive("FPSAnalyze");
        auto* probe = o->AddComponent<FPSAnalyze>();
        probe->LowQuality = low;
        probe->MidQuality = mid;
        probe->HighQuality = high;
        o->SetActive(true);
        return probe;
    }

    // A load stutter on the first frame, then steady frames of `dt` until the probe decides.
    void RunProbe(FPSAnalyze* probe, float dt) {
        // Half a second is a rate of 2 frames per second, far below each tier limit, so counting
        // it in the mean would show at once.
        Frames(1, 0.5f);
        // The bound of 2000 frames keeps a probe that never decides from hanging the test; the
        // assertion after the loop then reports it.
        for (int i = 0; i < 2000 && !probe->CheckIsDone(); ++i) Frames(1, dt);
        ASSERT_TRUE(probe->CheckIsDone());
    }

    const std::shared_ptr<const engine::RenderPipelineAsset> low =
        std::make_shared<engine::RenderPipelineAsset>(engine::RenderPipelineAsset{"Low"});
    const std::shared_ptr<const engine::RenderPipelineAsset> mid =
        std::make_shared<engine::RenderPipelineAsset>(engine::RenderPipelineAsset{"Mid"});
    // Assigned like the other two, yet the high-tier cases expect no pipeline to be set at all:
    // that tier leaves the current one in place.
    const std::shared_ptr<const engine::RenderPipelineAsset> high =
        std::make_shared<engine::RenderPipelineAsset>(engine::RenderPipelineAsset{"High"});
    engine::Light* sun = nullptr;
    int frameRate = 0;
};

TEST_F(QualityTest, TheFirstRunPicksATierByTheMeanFrameRate) {
    struct Case {
        float fps;
        int stored;
        const char* pipeline;  // nullptr: untouched
        int mip;
        bool settingsOn;
        engine::LightShadows shadows;
    };
    // The pairs 24.9/25 and 49.9/50 pin both limits and show that each limit belongs to the better
    // tier. The stored number runs the other way from quality: 0 is high, 1 is mid and 2 is low.
    const Case cases[] = {
        {24.9f, 2, "Low", 2, false, engine::LightShadows::None},
        {25.0f, 1, "Mid", 1, true, engine::LightShadows::Soft},
        {49.9f, 1, "Mid", 1, true, engine::LightShadows::Soft},
        {50.0f, 0, nullptr, 0, true, engine::LightShadows::Hard},
        {120.0f, 0, nullptr, 0, true, engine::LightShadows::Hard},
    };
    for (const Case& c : cases) {
        // Each case must start as a first run. The 24.9 case alone leaves a stored key, a
        // pipeline, a mipmap limit, both settings off and the sun without shadows, and any of
        // these would distort the next case.
        engine::ResetRenderGlobals();
        engine::Settings::DeleteKey(FPSAnalyze::CheckKey);
        StaticVariableHolder::SetShadowSettings(true);
        StaticVariableHolder::SetEffectsSettings(true);
        sun->shadows = engine::LightShadows::Hard;
        sun->shadowBias = 0.05f;

        FPSAnalyze* probe = Probe();
        // The stutter frame (2 per second) would drag any of these down a tier.
        RunProbe(probe, 1.0f / c.fps);
        // The -1 default is no valid tier, so a key that was never written fails here instead of
        // passing for the high tier's 0.
        EXPECT_EQ(engine::Settings::GetInt(FPSAnalyze::CheckKey, -1), c.stored) << c.fps;
        EXPECT_NEAR(probe->AvarageFPS, c.fps, 0.01f);
        EXPECT_GE(probe->FrameRates.size(), 5u);
        const auto pipeline = engine::QualitySettings::renderPipeline();
        if (c.pipeline) {
            ASSERT_TRUE(pipeline) << c.fps;
            EXPECT_EQ(pipeline->name, c.pipeline);
        } else {
            EXPECT_FALSE(pipeline) << c.fps;
        }
        EXPECT_EQ(engine::QualitySettings::globalTextureMipmapLimit(), c.mip) << c.fps;
        EXPECT_EQ(StaticVariableHolder::ShadowSettings(), c.settingsOn) << c.fps;
        EXPECT_EQ(StaticVariableHolder::EffectsSettings(), c.settingsOn) << c.fps;
        EXPECT_EQ(sun->shadows, c.shadows) << c.fps;
        // Only the mid tier raises the bias, from 0.05 to 0.1, along with its switch to soft
        // shadows; the low and high tiers leave it alone.
        EXPECT_FLOAT_EQ(sun->shadowBias, c.stored == 1 ? 0.1f : 0.05f) << c.fps;
        engine::Object::Destroy(&probe->gameObject());
        Frames(1);
    }
}

// The window holds at most 6 samples, so asking for 1000 keeps the probe measuring for the whole
// test. After 200 frames at 10 per second come 200 at 20 per second; if old samples were not
// dropped, some rates near 10 would remain among the final six.
TEST_F(QualityTest, TheSampleWindowKeepsTheLatestSamples) {
    FPSAnalyze* probe = Probe();
    probe->FramesCountToCheck = 1000;  // never decides
    Frames(1, 0.5f);
    for (int i = 0; i < 200; ++i) {
        Frames(1, 0.1f);
        ASSERT_LE(probe->FrameRates.size(), 6u);
    }
    ASSERT_EQ(probe->FrameRates.size(), 6u);
    for (int i = 0; i < 200; ++i) Frames(1, 0.05f);
    for (float rate : probe->FrameRates) EXPECT_NEAR(rate, 20.0f, 1e-3f);
    // The key is written with the decision, so an undecided probe leaves the next run to measure
    // again.
    EXPECT_FALSE(engine::Settings::HasKey(FPSAnalyze::CheckKey));
}

TEST_F(QualityTest, LaterRunsApplyTheStoredTierWithoutMeasuring) {
    struct Case {
        int stored;
        int mip;
        engine::LightShadows shadows;
    };
    // Tier 2 gives soft shadows here but none on a first run, because the first run also switches
    // the shadow setting off while a later run leaves it on.
    for (const Case& c : {Case{1, 1, engine::LightShadows::Soft}, Case{2, 2, engine::LightShadows::Soft},
                          Case{0, 0, engine::LightShadows::Hard}}) {
        engine::ResetRenderGlobals();
        sun->shadows = engine::LightShadows::Hard;
        engine::Settings::SetInt(FPSAnalyze::CheckKey, c.stored);
        FPSAnalyze* probe = Probe();
        // Six seconds of frames would give a measuring probe plenty of samples, so the empty
        // FrameRates below shows that it never began.
        Frames(60, 0.1f);
        EXPECT_TRUE(probe->CheckIsDone());
        EXPECT_TRUE(probe->FrameRates.empty());
        EXPECT_EQ(engine::QualitySettings::globalTextureMipmapLimit(), c.mip) << c.stored;
        EXPECT_EQ(sun->shadows, c.shadows) << c.stored;
        // Only a first run turns the player's settings off.
        EXPECT_TRUE(StaticVariableHolder::ShadowSettings());
        EXPECT_TRUE(StaticVariableHolder::EffectsSettings());
        engine::Object::Destroy(&probe->gameObject());
        Frames(1);
    }
}

TEST_F(QualityTest, TheCapHoldsTheScreenBelowItsNativeSizeAndSetsTheFrameRate) {
    // Recorded once per run: a later cap keeps the first record.
    auto* first = engine::GameObject::Create("Unlock")->AddComponent<UnlockFPS>();
    Frames(1);
    EXPECT_TRUE(StaticVariableHolder::ResolutionSetuped);
    EXPECT_EQ(StaticVariableHolder::nativeResolution.width, engine::Screen::currentResolution().width);
    engine::Object::Destroy(&first->gameObject());
    Frames(1);

    // A wider native size is planted with ResolutionSetuped already true, so the second cap must
    // work from this record and not replace it.
    StaticVariableHolder::nativeResolution = {2400, 1080, 60};
    engine::Screen::SetResolution(2400, 1080, false);
    engine::Application::SetTargetFrameRate(30);
    engine::QualitySettings::SetVSyncCount(1);
    auto* cap = engine::GameObject::Create("Unlock")->AddComponent<UnlockFPS>();
    Frames(1);
    EXPECT_EQ(StaticVariableHolder::nativeResolution.width, 2400);
    // The width is held to 1920 and the height shrinks by the same ratio: 1920 / 2400 = 0.8, and
    // 1080 * 0.8 = 864.
    EXPECT_EQ(engine::Screen::width(), 1920);
    EXPECT_EQ(engine::Screen::height(), 864);
    EXPECT_TRUE(engine::Screen::fullScreen());
    EXPECT_EQ(engine::Application::targetFrameRate(), 120);
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
    // Already at the cap: the frame rate is not set again (v-sync stays as someone left it).
    engine::QualitySettings::SetVSyncCount(2);
    cap->FrameRate = 120;
    Frames(1);
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 2);
    EXPECT_EQ(engine::Screen::width(), 1920);
}

class DynamicResolutionTest : public QualityTest {
protected:
    // Sets the fields before activation, with the overlay off because the object has no Text
    // component. The zero-length frame lets the component start without moving its refresh
    // schedule forward, so callers count time from zero.
    DynamicResolution* Make(bool onlyOnSceneChange, int invokeRecursively, bool basedOnSceneAvg = false) {
        engine::GameObject* o = Inactive("DynamicResolution");
        auto* d = o->AddComponent<DynamicResolution>();
        d->EnableText = false;
        d->OnlyOnSceneChange = onlyOnSceneChange;
        d->InvokeRecursively = invokeRecursively;
        d->BasedOnSceneAvg = basedOnSceneAvg;
        o->SetActive(true);
        Frames(1, 0.0f);
        return d;
    }
};

TEST_F(DynamicResolutionTest, StepsDownThenUpWithinItsLimits) {
    DynamicResolution* d = Make(false, -1);
    // 69 % of 1920x1080 is 1324.8x745.2, and the fractions are dropped.
    EXPECT_EQ(d->minimalwidth, 1324);
    EXPECT_EQ(d->minimalheight, 745);
    d->currentFps = 20;
    struct Size {
        int w, h;
    };
    // The first step of the run is the larger one; none goes below 69 %.
    for (const Size& s : {Size{1574, 885}, Size{1448, 814}, Size{1332, 748}, Size{1324, 745}, Size{1324, 745}}) {
        d->refreshResolution();
        EXPECT_EQ(DynamicResolution::currentwidth, s.w);
        EXPECT_EQ(DynamicResolution::currentheight, s.h);
        EXPECT_EQ(engine::Screen::width(), s.w);
        EXPECT_EQ(engine::Screen::height(), s.h);
    }
    d->currentFps = 49;
    // Upward steps multiply by 1.1 from the truncated size: 1324 gives 1456, then 1601, then 1761.
    // The next would be 1937x1089 and is held at the original 1920x1080.
    for (const Size& s : {Size{1456, 819}, Size{1601, 900}, Size{1761, 990}, Size{1920, 1080}, Size{1920, 1080}}) {
        d->refreshResolution();
        EXPECT_EQ(DynamicResolution::currentwidth, s.w);
        EXPECT_EQ(DynamicResolution::currentheight, s.h);
    }
    // Between the limits nothing changes.
    d->currentFps = 40;
    DynamicResolution::currentwidth = 1456;
    DynamicResolution::currentheight = 819;
    d->refreshResolution();
    EXPECT_EQ(DynamicResolution::currentheight, 819);
}

TEST_F(DynamicResolutionTest, TheMeasuredRateDrivesTheScheduledRefresh) {
    DynamicResolution* d = Make(false, -1);
    ASSERT_TRUE(d->RefreshScheduled());
    // 20 frames a second: after 2 s the refresh steps down once.
    for (int i = 0; i < 42; ++i) Frames(1, 0.05f);
    EXPECT_EQ(d->currentFps, 20);
    EXPECT_EQ(DynamicResolution::currentheight, 885);
    EXPECT_EQ(engine::Screen::height(), 885);
    EXPECT_TRUE(DynamicResolution::resized());
    EXPECT_TRUE(d->RefreshScheduled());
}

TEST_F(DynamicResolutionTest, ChangesStopWhenTheAllowanceIsSpent) {
    struct Case {
        int invoke;
        bool scheduledAtStart;
        bool scheduledAfterChange;
    };
    // A positive allowance counts down with each change and ends the schedule at 0. The value -1
    // is never used up, and 0 schedules nothing from the start, though a direct refresh still
    // works.
    for (const Case& c : {Case{1, true, false}, Case{2, true, true}, Case{-1, true, true}, Case{0, false, false}}) {
        DynamicResolution::ResetRun();
        engine::Screen::SetResolution(1920, 1080, false);
        DynamicResolution* d = Make(false, c.invoke);
        EXPECT_EQ(d->RefreshScheduled(), c.scheduledAtStart) << c.invoke;
        // A neutral refresh spends nothing.
        d->currentFps = 40;
        d->refreshResolution();
        EXPECT_EQ(d->InvokeRecursively, c.invoke);
        d->currentFps = 20;
        d->refreshResolution();
        EXPECT_EQ(d->RefreshScheduled(), c.scheduledAfterChange) << c.invoke;
        EXPECT_EQ(d->InvokeRecursively, c.invoke > 0 ? c.invoke - 1 : c.invoke);
        engine::Object::Destroy(&d->gameObject());
        Frames(1);
    }
}

TEST_F(DynamicResolutionTest, OnlyOnSceneChangeWaitsForTheNextScene) {
    DynamicResolution* d = Make(true, -1);
    d->currentFps = 20;
    // The step is stored in the static size only, 1080 * 0.82 giving 885, while the screen keeps
    // 1080 until another instance starts.
    d->refreshResolution();
    EXPECT_EQ(DynamicResolution::currentheight, 885);
    EXPECT_EQ(engine::Screen::height(), 1080);
    DynamicResolution::lastSceneAvgFps = 33;
    engine::Object::Destroy(&d->gameObject());
    Frames(1);

    // The next scene's instance applies it and starts its own average.
    Make(true, -1);
    EXPECT_EQ(engine::Screen::width(), 1574);
    EXPECT_EQ(engine::Screen::height(), 885);
    EXPECT_EQ(DynamicResolution::lastSceneAvgFps, 0);
    // The original size must survive the scene change. Taking it again from the reduced screen
    // would make 885 the new ceiling and the resolution could never climb back.
    EXPECT_EQ(DynamicResolution::originalheight, 1080);
}

TEST_F(DynamicResolutionTest, AStartingRatioResizesTheFirstSceneOnly) {
    engine::GameObject* o = Inactive("DynamicResolution");
    auto* d = o->AddComponent<DynamicResolution>();
    d->EnableText = false;
    // The ratio scales the screen alone, 1920x1080 * 0.5 = 960x540. The size for the next refresh
    // stays at 1920x1080, so the refresh below starts from there: 1080 * 0.92 = 993.6 gives 993.
    d->StartingRatioOverride = 0.5f;
    o->SetActive(true);
    Frames(1, 0.0f);
    EXPECT_EQ(engine::Screen::width(), 960);
    EXPECT_EQ(engine::Screen::height(), 540);
    EXPECT_EQ(DynamicResolution::currentwidth, 1920);
    EXPECT_TRUE(DynamicResolution::resized());
    // Resized already: the first refresh takes the smaller step.
    d->BasedOnSceneAvg = false;
    d->currentFps = 20;
    d->refreshResolution();
    EXPECT_EQ(DynamicResolution::currentheight, 993);
}

TEST_F(DynamicResolutionTest, TheOverlayShowsTheFigures) {
    engine::GameObject* o = Inactive("DynamicResolution");
    auto* text = o->AddComponent<engine::ui::Text>();
    auto* d = o->AddComponent<DynamicResolution>();
    d->StartingRatioOverride = 0.75f;
    d->StaticResolution = true;
    o->SetActive(true);
    Frames(1, 0.0f);
    // The figures are set by hand and the overlay is updated directly, since another frame could
    // measure the rate anew.
    d->currentFps = 58;
    d->currentAvgFps = 57;
    d->updateOverlay();
    EXPECT_EQ(
        text->text(),
        "58 FPS - 57 Avg FPS\nResolution at next refresh: 1920x1080\nOriginal resolution: 1920x1080\n"
        "Current res and modifier: 1440x810 * 1\nMode: only at scene change 1 times\n      based on scene average");
    // A negative allowance reads as "recursively" instead of a count. With the resized flag
    // cleared as well, the modifier shows the 0.75 ratio where it showed 1 before, while the
    // current size stays 1440x810.
    d->InvokeRecursively = -1;
    d->OnlyOnSceneChange = false;
    d->BasedOnSceneAvg = false;
    DynamicResolution::SetResized(false);
    EXPECT_EQ(d->OverlayText(),
              "58 FPS - 57 Avg FPS\nResolution at next refresh: 1920x1080\nOriginal resolution: 1920x1080\n"
              "Current res and modifier: 1440x810 * 0.75\nMode: can change during scene recursively");
}

}  // namespace
