/*
 * Runs the registration functions of the content files in a fixed order, at most once per process,
 * behind a static flag.
 */
#include "content/Content.h"

#include "content/DevToolsContent.h"
#include "content/MatchAudio.h"
#include "content/MatchContent.h"
#include "content/UnitExtras.h"
#include "content/VisualContent.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace content {

void RegisterAll() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call made during registration returns at once instead of
    // registering twice.
    done = true;
    // The scene the failure paths fall back to: nothing in it.
    engine::Engine::RegisterScene("Empty", [] {});
    RegisterAnimators();
    RegisterUnitExtraAnimators();
    RegisterTemplates();
    RegisterLootTemplates();
    RegisterAudioTemplates();
    RegisterVisualTemplates();
    RegisterScenes();
    RegisterDeveloperToolContent();
}

}  // namespace content
