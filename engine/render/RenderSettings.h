#pragma once
// Process-wide lighting and quality values the world drawing reads.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

class Light;

class RenderSettings {
public:
    // Hemisphere ambient: up-facing surfaces take the sky colour, sideways ones the equator
    // colour, down-facing ones the ground colour.
    static Color ambientSkyColor();
    static void SetAmbientSkyColor(const Color& c);
    static Color ambientEquatorColor();
    static void SetAmbientEquatorColor(const Color& c);
    static Color ambientGroundColor();
    static void SetAmbientGroundColor(const Color& c);
    static float ambientIntensity();
    static void SetAmbientIntensity(float v);
    // The directional light that shades the world; when unset, the first enabled directional
    // light of the scene.
    static Light* sun();
    static void SetSun(Light* light);
};

// A render-pipeline settings asset: only its identity matters here.
struct RenderPipelineAsset {
    std::string name;
};

class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // Clamped to the names' range.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    // Textures are drawn at 1/2^limit of their size (0 full, 1 half, 2 quarter).
    static int globalTextureMipmapLimit();
    static void SetGlobalTextureMipmapLimit(int limit);
    // 0: no v-sync (the target frame rate paces frames); 1..4: wait for that many refreshes.
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static std::shared_ptr<const RenderPipelineAsset> renderPipeline();
    static void SetRenderPipeline(std::shared_ptr<const RenderPipelineAsset> asset);
};

// Back to the defaults: shader globals, render settings, quality settings and the screen
// values kept without a rendering system. For tests.
void ResetRenderGlobals();

}  // namespace engine
