/*
 * Holds the process-wide screen, lighting and quality values behind static accessors. They share
 * one Settings object reached through S(). Screen calls go to the current RenderSystem's backend
 * when there is one and otherwise use fallback values, so they also work without rendering. The
 * two are not synchronised: a size set without a backend stays in Settings and is not passed on
 * here.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {

struct Settings {
    Color sky{0.212f, 0.227f, 0.259f, 1.0f};
    Color equator{0.114f, 0.125f, 0.133f, 1.0f};
    Color ground{0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;
    Ref<Light> sun;
    // An index into QualitySettings::names(); 5 is the last of its six entries.
    int quality = 5;
    int textureLimit = 0;
    int vSyncCount = 1;
    std::shared_ptr<const RenderPipelineAsset> pipeline;
    // Screen values without a rendering system.
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
};
Settings& S() {
    // Built on first use, so calls made during static initialisation elsewhere find it ready.
    static Settings s;
    return s;
}

RenderBackend* Backend() {
    RenderSystem* rs = RenderSystem::Current();
    // Looked up on each call and not cached, because the current system can change; null means
    // callers must fall back.
    return rs ? &rs->backend() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Screen

std::string Resolution::ToString() const {
    char buf[64];
    // Three ints of up to 11 characters plus the fixed text fit in 64 bytes.
    std::snprintf(buf, sizeof buf, "%d x %d @ %dHz", width, height, refreshRate);
    return buf;
}

int Screen::width() {
    RenderBackend* b = Backend();
    return b ? b->width() : S().width;
}
int Screen::height() {
    RenderBackend* b = Backend();
    return b ? b->height() : S().height;
}
Resolution Screen::currentResolution() {
    RenderBackend* b = Backend();
    return b ? b->displayResolution() : Resolution{1920, 1080, 60};
}
void Screen::SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate) {
    // Clamped before the branch, so both the backend and the stored values get at least 1 by 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (RenderBackend* b = Backend()) {
        b->SetResolution(width, height, fullScreen, preferredRefreshRate);
        return;
    }
    S().width = width;
    S().height = height;
    S().fullScreen = fullScreen;
}
bool Screen::fullScreen() {
    RenderBackend* b = Backend();
    return b ? b->fullScreen() : S().fullScreen;
}
void Screen::SetFullScreen(bool fullScreen) {
    if (RenderBackend* b = Backend())
        b->SetFullScreen(fullScreen);
    else
        S().fullScreen = fullScreen;
}

// ---------------------------------------------------------------- RenderSettings

Color RenderSettings::ambientSkyColor() { return S().sky; }
void RenderSettings::SetAmbientSkyColor(const Color& c) { S().sky = c; }
Color RenderSettings::ambientEquatorColor() { return S().equator; }
void RenderSettings::SetAmbientEquatorColor(const Color& c) { S().equator = c; }
Color RenderSettings::ambientGroundColor() { return S().ground; }
void RenderSettings::SetAmbientGroundColor(const Color& c) { S().ground = c; }
float RenderSettings::ambientIntensity() { return S().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float v) { S().ambientIntensity = std::max(v, 0.0f); }

Light* RenderSettings::sun() {
    // An explicitly set light wins without a check of its type or enabled state. The scan runs
    // only when Get() gives null, and takes the first match in the render system's order.
    if (Light* l = S().sun.Get()) return l;
    if (RenderSystem* rs = RenderSystem::Current())
        for (Light* l : rs->lights())
            if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
    return nullptr;
}
void RenderSettings::SetSun(Light* light) { S().sun = Ref<Light>(light); }

// ---------------------------------------------------------------- QualitySettings

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return n;
}
int QualitySettings::GetQualityLevel() { return S().quality; }
void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
    // The bound follows the names list, so 9 becomes 5 and -1 becomes 0. Only the level is stored;
    // the texture limit and v-sync keep their values.
    S().quality = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}
int QualitySettings::globalTextureMipmapLimit() { return S().textureLimit; }
void QualitySettings::SetGlobalTextureMipmapLimit(int limit) { S().textureLimit = std::clamp(limit, 0, 8); }
int QualitySettings::vSyncCount() { return S().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) {
    S().vSyncCount = std::clamp(count, 0, 4);
    // The clamped count is passed on, so a request for 7 reaches the backend as 4. Without a
    // backend it is only stored.
    if (RenderBackend* b = Backend()) b->SetVSync(S().vSyncCount);
}
std::shared_ptr<const RenderPipelineAsset> QualitySettings::renderPipeline() { return S().pipeline; }
void QualitySettings::SetRenderPipeline(std::shared_ptr<const RenderPipelineAsset> asset) {
    S().pipeline = std::move(asset);
}

void ResetRenderGlobals() {
    // Replacing the whole object also drops the sun and pipeline references. A live backend is not
    // told, so its size and v-sync stay as they were.
    S() = Settings{};
    Shader::ClearGlobals();
}

}  // namespace engine
