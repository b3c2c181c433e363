/*
 * Trades picture quality for frame rate in three components. FPSAnalyze averages sampled frame
 * rates, stores a tier of 0, 1 or 2 in the settings and applies it; later starts reuse the stored
 * tier. UnlockFPS records the native resolution once, then holds the screen to 80% of it and the
 * frame rate to a target. DynamicResolution counts frames and steps the resolution down or up
 * between bounds, keeping its sizes in static fields so that they outlast a scene.
 */
#include "presentation/visual/Quality.h"

#include <cstdio>
#include <numeric>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "foundation/StaticVariableHolder.h"
#include "presentation/visual/TimeOfDay.h"

namespace {

engine::Light* HubSun() {
    GameControllers* hub = GameControllers::Instance();
    ::TimeOfDay* time = hub ? hub->TimeOfDay.Get() : nullptr;
    return time ? time->Sun.Get() : nullptr;
}

engine::LightShadows ShadowsBySetting() {
    return StaticVariableHolder::ShadowSettings() ? engine::LightShadows::Soft : engine::LightShadows::None;
}

}  // namespace

// ---------------------------------------------------------------- FPSAnalyze

void FPSAnalyze::Start() {
    if (engine::Settings::HasKey(CheckKey)) {
        _checkIsDone = true;
        const int tier = engine::Settings::GetInt(CheckKey);
        // A stored 0 needs no call. Passing false keeps the saved shadow and effects choices,
        // which only the first measurement overwrites.
        if (tier == 1 || tier == 2) DoOptimization(tier, false);
        return;
    }
    // The frames right after the scene load carry its stutter; sampling starts once they
    // have passed, or one slow frame would set the tier for good.
    _checkFPS = true;
    StartCoroutine(Settle());
}

engine::Task FPSAnalyze::Settle() {
    co_await engine::WaitForSeconds(CheckFpsTime);
    _checkFPS = false;
}

void FPSAnalyze::Update() {
    // _checkFPS means a wait is running, so at most one Sample is under way and samples lie at
    // least CheckFpsTime apart.
    if (_checkIsDone || _checkFPS) return;
    StartCoroutine(Sample());
}

engine::Task FPSAnalyze::Sample() {
    _checkFPS = true;
    // Unscaled, so that slow motion or a pause does not distort the rate; a zero frame time is
    // left out to avoid dividing by it.
    const float dt = engine::Time::unscaledDeltaTime();
    if (dt > 0.0f) {
        if (static_cast<int>(FrameRates.size()) > MaxFrames) FrameRates.erase(FrameRates.begin());
        FrameRates.push_back(1.0f / dt);
    }
    AvarageFPS = FrameRates.empty() ? 0.0f
                                    : std::accumulate(FrameRates.begin(), FrameRates.end(), 0.0f) /
                                          static_cast<float>(FrameRates.size());
    // The tier is chosen once enough samples exist, with the lower limit tested first. If the
    // limits were 25 and 45, an average of 30 would miss the first test, pass the second and store
    // 1.
    if (static_cast<int>(FrameRates.size()) >= FramesCountToCheck && !_checkIsDone) {
        _checkIsDone = true;
        if (AvarageFPS < static_cast<float>(LowQualityFPS)) {
            engine::Settings::SetInt(CheckKey, 2);
            DoOptimization(2, true);
        } else if (AvarageFPS < static_cast<float>(MidQualityFPS)) {
            engine::Settings::SetInt(CheckKey, 1);
            DoOptimization(1, true);
        } else {
            engine::Settings::SetInt(CheckKey, 0);
        }
    }
    co_await engine::WaitForSeconds(CheckFpsTime);
    _checkFPS = false;
}

void FPSAnalyze::DoOptimization(int howMuch, bool isFirstTime) {
    engine::Light* sun = HubSun();
    if (howMuch == 1) {
        if (MidQuality) engine::QualitySettings::SetRenderPipeline(MidQuality);
        engine::QualitySettings::SetGlobalTextureMipmapLimit(1);
        if (sun) {
            sun->shadowBias = 0.1f;
            sun->shadows = ShadowsBySetting();
        }
    } else if (howMuch == 2) {
        if (LowQuality) engine::QualitySettings::SetRenderPipeline(LowQuality);
        engine::QualitySettings::SetGlobalTextureMipmapLimit(2);
        if (sun) sun->shadows = ShadowsBySetting();
        // The first measurement turns both settings off. The sun is set to None directly, because
        // its shadows were assigned from the setting before it changed.
        if (isFirstTime) {
            StaticVariableHolder::SetShadowSettings(false);
            if (sun) sun->shadows = engine::LightShadows::None;
            StaticVariableHolder::SetEffectsSettings(false);
        }
    } else {
        if (HighQuality) engine::QualitySettings::SetRenderPipeline(HighQuality);
    }
}

// ---------------------------------------------------------------- UnlockFPS

void UnlockFPS::Start() {
    // Guards the reading for the whole run: after Update has shrunk the screen, a second reading
    // could return the reduced size and lead to 80% of 80%.
    if (StaticVariableHolder::ResolutionSetuped) return;
    StaticVariableHolder::ResolutionSetuped = true;
    const engine::Resolution native = engine::Screen::currentResolution();
    StaticVariableHolder::nativeResolution = {native.width, native.height, native.refreshRate};
}

void UnlockFPS::Update() {
    const auto& native = StaticVariableHolder::nativeResolution;
    const float width = static_cast<float>(native.width) * 0.8f;
    const float height = static_cast<float>(native.height) * 0.8f;
    // A native 1920x1080 gives 1536x864. Once the screen is 1536 wide the test fails, so the call
    // is not repeated, and a smaller screen is not enlarged.
    if (width < static_cast<float>(engine::Screen::width()))
        engine::Screen::SetResolution(static_cast<int>(width), static_cast<int>(height), true);
    if (engine::Application::targetFrameRate() != FrameRate) {
        engine::Application::SetTargetFrameRate(FrameRate);
        engine::QualitySettings::SetVSyncCount(0);
    }
}

// ---------------------------------------------------------------- DynamicResolution

float DynamicResolution::fpsMeasurePeriod = 0.5f;
int DynamicResolution::lastSceneAvgFps = 0;
int DynamicResolution::originalwidth = 0;
int DynamicResolution::originalheight = 0;
int DynamicResolution::currentwidth = 0;
int DynamicResolution::currentheight = 0;
bool DynamicResolution::_resized = false;

bool DynamicResolution::resized() { return _resized; }
void DynamicResolution::SetResized(bool value) { _resized = value; }

// With the sizes back at 0, the next Start reads the screen again.
void DynamicResolution::ResetRun() {
    fpsMeasurePeriod = 0.5f;
    lastSceneAvgFps = 0;
    originalwidth = originalheight = currentwidth = currentheight = 0;
    _resized = false;
}

void DynamicResolution::Start() {
    gameObject().SetActive(!DisableResolutionChangesAndEvaluation);
    if (DisableResolutionChangesAndEvaluation) return;

    fpsMeasurePeriod = 0.5f;
    // Zero means not captured yet. Later scenes keep the first values, since the screen may by
    // then be running reduced and would give a lower original size.
    if (originalwidth == 0) originalwidth = engine::Screen::width();
    if (originalheight == 0) originalheight = engine::Screen::height();
    if (currentwidth == 0) currentwidth = originalwidth;
    if (currentheight == 0) currentheight = originalheight;
    // The floor for reductions: 1920x1080 may go down to 1324x745.
    minimalwidth = static_cast<int>(static_cast<float>(originalwidth) * 0.69f);
    minimalheight = static_cast<int>(static_cast<float>(originalheight) * 0.69f);

    fpsNextPeriod = engine::Time::realtimeSinceStartup() + fpsMeasurePeriod;
    if (!text) text = GetComponent<engine::ui::Text>();
    if (EnableText)
        updateOverlay();
    else if (engine::ui::Text* t = text.Get())
        t->SetText("");

    // StartingRatioOverride counts only while _resized is unset. With OnlyOnSceneChange this is
    // where a size worked out by refreshResolution in an earlier scene takes effect, and the
    // average measured before the change is dropped.
    if (!_resized && StartingRatioOverride != 1.0f) {
        resize(static_cast<int>(static_cast<float>(currentwidth) * StartingRatioOverride),
               static_cast<int>(static_cast<float>(currentheight) * StartingRatioOverride));
    } else if (_resized && OnlyOnSceneChange) {
        resize(currentwidth, currentheight);
        lastSceneAvgFps = 0;
    }
    if (!StaticResolution) ScheduleRefresh();
}

void DynamicResolution::ScheduleRefresh() {
    // One refresh at a time, also when one is asked for by hand.
    if (_refreshPending) StopCoroutine(_refresh);
    _refreshPending = false;
    // -1 repeats without end, a positive count allows that many more size changes, and other
    // values stop the refreshes.
    if (InvokeRecursively != -1 && InvokeRecursively <= 0) return;
    _refreshPending = true;
    _refresh = StartCoroutine(RefreshLater(2.0f));
}

engine::Task DynamicResolution::RefreshLater(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared first, because refreshResolution schedules the next refresh, and ScheduleRefresh
    // would otherwise stop the very coroutine it is running in.
    _refreshPending = false;
    refreshResolution();
}

void DynamicResolution::Update() {
    ++fpsAccumulator;
    ++avgFpsAccumulator;
    if (engine::Time::realtimeSinceStartup() <= fpsNextPeriod) return;

    // 30 frames in a period of 0.5 s make 60 a second.
    const int fps = static_cast<int>(static_cast<float>(fpsAccumulator) / fpsMeasurePeriod);
    if (fps < currentFps) startAvg = true;
    currentFps = fps;
    fpsAccumulator = 0;
    fpsNextPeriod += fpsMeasurePeriod;

    if (BasedOnSceneAvg) {
        const float sinceLoad = engine::Time::timeSinceLevelLoad();
        // The counted average is used only after the rate has dropped once and two seconds have
        // passed. Until then the frame count is seeded as if the scene had run at the current rate
        // all along: 4 s at 50 gives 200.
        if (startAvg && sinceLoad > 2.0f) {
            currentAvgFps = static_cast<int>(static_cast<float>(avgFpsAccumulator) / sinceLoad);
            lastSceneAvgFps = currentAvgFps;
        } else {
            currentAvgFps = currentFps;
            avgFpsAccumulator = static_cast<int>(sinceLoad * static_cast<float>(currentFps));
        }
    }
    if (EnableText)
        updateOverlay();
    else if (engine::ui::Text* t = text.Get())
        t->SetText("");
}

void DynamicResolution::refreshResolution() {
    int rate = currentFps;
    if (BasedOnSceneAvg) rate = lastSceneAvgFps > 0 ? lastSceneAvgFps : currentAvgFps;

    bool changed = false;
    // Height alone decides. The first cut is the larger one: 1920x1080 becomes 1574x885 at 0.82,
    // then 1448x814 at 0.92. A rate of 0 means nothing was measured and cuts nothing.
    if (rate > 0 && rate < InferiorFpsLimit && currentheight > minimalheight) {
        const float factor = _resized ? 0.92f : 0.82f;
        currentheight = std::max(static_cast<int>(factor * static_cast<float>(currentheight)), minimalheight);
        currentwidth = std::max(static_cast<int>(factor * static_cast<float>(currentwidth)), minimalwidth);
        changed = true;
    } else if (_resized && rate >= SuperiorFpsLimit && currentheight < originalheight) {
        // Growth by a tenth is capped at the original size; 1448x814 rises to 1592x895.
        currentheight = std::min(static_cast<int>(1.1f * static_cast<float>(currentheight)), originalheight);
        currentwidth = std::min(static_cast<int>(1.1f * static_cast<float>(currentwidth)), originalwidth);
        changed = true;
    }
    if (changed && !OnlyOnSceneChange) resize(currentwidth, currentheight);
    // Set even when the size stays, so the larger cut is open to the first refresh only and the
    // next Start no longer applies the ratio.
    _resized = true;
    // Refreshes that change nothing do not use up the count.
    if (changed && InvokeRecursively > 0) --InvokeRecursively;
    ScheduleRefresh();
}

void DynamicResolution::resize(int width, int height) {
    char line[64];
    std::snprintf(line, sizeof line, "resizing to %dx%d", width, height);
    engine::Log::Info(line);
    engine::Screen::SetResolution(width, height, true, TargetFps);
    _resized = true;
}

std::string DynamicResolution::OverlayText() const {
    const float modifier = _resized ? 1.0f : StartingRatioOverride;
    char head[256];
    std::snprintf(head, sizeof head,
                  "%d FPS - %d Avg FPS\nResolution at next refresh: %dx%d\nOriginal resolution: %dx%d\n"
                  "Current res and modifier: %dx%d * %g",
                  currentFps, currentAvgFps, currentwidth, currentheight, originalwidth, originalheight,
                  engine::Screen::width(), engine::Screen::height(), static_cast<double>(modifier));
    std::string s = head;
    s += "\nMode: ";
    s += OnlyOnSceneChange ? "only at scene change" : "can change during scene";
    s += " ";
    if (InvokeRecursively == -1)
        s += "recursively";
    else
        s += std::to_string(InvokeRecursively) + " times\n      ";
    if (BasedOnSceneAvg) s += "based on scene average";
    return s;
}

// Logs as well, so with EnableText on the whole text goes to the log once per measuring period.
void DynamicResolution::updateOverlay() {
    const std::string s = OverlayText();
    if (engine::ui::Text* t = text.Get()) t->SetText(s);
    engine::Log::Info(s);
}
