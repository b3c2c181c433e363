#pragma once
// Fitting the rendering load to the device: the first-run frame-rate probe that picks a
// quality tier (stored under "_fpsCheckIsDone": 0 high, 1 middle, 2 low), the frame-rate cap
// that keeps the screen at no more than 80 % of its native size, and the adaptive resolution
// that lowers or raises the render size by the measured frame rate.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/render/RenderSettings.h"

namespace engine::ui {
class Text;
}

class FPSAnalyze : public engine::Component {
public:
    static constexpr const char* CheckKey = "_fpsCheckIsDone";

    std::vector<float> FrameRates;
    // Seconds between samples.
    float CheckFpsTime = 0.5f;
    // Samples needed before deciding.
    int FramesCountToCheck = 5;
    int MaxFrames = 5;
    int MidQualityFPS = 50;
    int LowQualityFPS = 25;
    float AvarageFPS = 0.0f;
    std::shared_ptr<const engine::RenderPipelineAsset> LowQuality;
    std::shared_ptr<const engine::RenderPipelineAsset> MidQuality;
    std::shared_ptr<const engine::RenderPipelineAsset> HighQuality;

    bool CheckIsDone() const { return _checkIsDone; }
    // Applies a tier: 1 middle, 2 low, anything else high. A first-time low tier also turns
    // the player's shadow and effects settings off.
    void DoOptimization(int howMuch, bool isFirstTime);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Task Sample();
    engine::Task Settle();

    bool _checkIsDone = false;
    bool _checkFPS = false;
};

class UnlockFPS : public engine::Component {
public:
    int FrameRate = 120;
    // Nothing writes it.
    engine::Ref<engine::ui::Text> text;

protected:
    void Start() override;
    void Update() override;
};

class DynamicResolution : public engine::Component {
public:
    bool EnableText = true;
    bool DisableResolutionChangesAndEvaluation = false;
    float StartingRatioOverride = 1.0f;
    bool StaticResolution = false;
    bool BasedOnSceneAvg = true;
    // Changes still allowed; -1 without limit.
    int InvokeRecursively = 1;
    bool OnlyOnSceneChange = true;
    int InferiorFpsLimit = 29;
    int SuperiorFpsLimit = 49;
    int TargetFps = 60;

    // Kept for the whole run, across scene loads.
    static float fpsMeasurePeriod;
    static int lastSceneAvgFps;
    static int originalwidth, originalheight, currentwidth, currentheight;
    static bool resized();
    static void SetResized(bool value);
    // Back to a fresh run (tests).
    static void ResetRun();

    int currentFps = 0;
    int currentAvgFps = 0;
    int minimalwidth = 0;
    int minimalheight = 0;
    engine::Ref<engine::ui::Text> text;

    void resize(int width, int height);
    void refreshResolution();
    void updateOverlay();
    // The overlay's text for the current figures.
    std::string OverlayText() const;
    // Whether a refresh is scheduled.
    bool RefreshScheduled() const { return _refreshPending; }

protected:
    void Start() override;
    void Update() override;

private:
    void ScheduleRefresh();
    engine::Task RefreshLater(float seconds);

    bool startAvg = false;
    int fpsAccumulator = 0;
    float fpsNextPeriod = 0.0f;
    int avgFpsAccumulator = 0;
    float totalPeriodSinceStart = 0.0f;
    bool _refreshPending = false;
    engine::TaskHandle _refresh;
    static bool _resized;
};
