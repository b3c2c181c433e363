// The match scene in a real window under Xvfb: the HUD is drawn over the match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GameControllers.h"
#include "match/RTPacketParsers.h"
#include "tests/engine/XvfbDisplay.h"
#include "ui/hud/MiniMap.h"
#include "ui/hud/UIController.h"
#include "units/combat/HealthUnitController.h"
#include "units/input/InputController.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace {

namespace fs = std::filesystem;
using engine::Color32;

// Compares red, green and blue one by one and leaves alpha out. With the default tolerance of 40,
// a wanted red of 217 accepts 177 and up, so blending at an edge doesn't fail the test.
bool Near(const Color32& a, const Color32& b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(HudWindow, TheMatchSceneShowsItsHudOverTheMatch) {
    constexpr int W = 1280, H = 720;
    XvfbDisplay xvfb;
    // Start returns an empty string on success and otherwise the reason, which becomes the skip
    // message: a machine without the display skips instead of failing.
    if (std::string why = xvfb.Start(W, H); !why.empty()) GTEST_SKIP() << why;
    engine::Log::SetStderrEnabled(false);
    const std::string path = (fs::path(testing::TempDir()) / "hud_window.png").string();
    // A picture left by an earlier run would otherwise load below as if this run had taken it.
    fs::remove(path);
    // Declared outside the engine's block: they are filled while the scene lives and read against
    // the picture after the engine is gone.
    engine::Rect fill, back, map;
    {
        engine::Engine engine;
        app::InstallEngineModules(engine, false);
        engine::RenderSystem* render = engine::RenderSystem::Current();
        ASSERT_NE(render, nullptr);
        content::RegisterAll();
        content::CurrentTuning().PlayerLands = false;
        content::CurrentTuning().BotsTurnOn = false;
        engine.LoadScene("MainLevelMap");
        RTPacketParsers::PostAwake();

        GameControllers* hub = GameControllers::Instance();
        ASSERT_NE(hub, nullptr);
        UnitsController* registry = hub->UnitsController.Get();
        // The unit is placed without the spawner, so the steps a spawn would bring are done by
        // hand: its owner, its entry in the registry, the active unit and the character the input
        // drives.
        engine::GameObject* root =
            engine::Instantiate(*engine::Resources::LoadTemplate(content::CharacterPlayerUnitPath),
                                engine::Vector3::zero, engine::Quaternion::identity);
        UnitBase* player = root->GetComponentInChildren<UnitBase>(true);
        player->SetIsPlayer(UnitOwner::Player);
        UnitsController::Add(registry->PlayerUnits, player);
        registry->SetActiveUnit(player);
        if (InputController* input = InputController::Instance()) input->Character = player;
        for (int i = 0; i < 30; ++i) engine.Step(1.0f / 30.0f);
        // Two fifths of the health left.
        auto* health = root->GetComponentInChildren<HealthUnitController>(true);
        health->SetCurrentHealth(40.0f);
        // Three seconds at 30 steps a second, so the bar has come to rest at its new width before
        // it is measured.
        for (int i = 0; i < 90; ++i) engine.Step(1.0f / 30.0f);

        UIController* hud = UIController::Instance();
        ASSERT_NE(hud, nullptr);
        fill = hud->HealthBar.Fill->rectTransform().screenRect();
        back = hud->HealthBar.Fill->rectTransform().parentRect()->screenRect();
        ASSERT_NE(MiniMap::Instance(), nullptr);
        map = engine::ui::RequireRectTransform(MiniMap::Instance()->gameObject()).screenRect();
        // This only asks for the picture; the step after it draws the frame that is captured,
        // which is why the count is checked after that step.
        render->RequestScreenshot(path);
        engine.Step(1.0f / 30.0f);
        ASSERT_EQ(render->capturedScreenshots().size(), 1u);
        engine.Quit();
    }
    content::ResetTuning();
    auto shot = engine::Texture2D::Load(path);
    ASSERT_NE(shot, nullptr);
    // HUD_SCREENSHOT=<file> keeps a copy to look at.
    if (const char* keep = std::getenv("HUD_SCREENSHOT"); keep && fs::path(keep) != fs::path(path))
        fs::copy_file(path, keep, fs::copy_options::overwrite_existing);
    auto at = [&](float x, float y) { return Color32(shot->GetPixel(static_cast<int>(x), static_cast<int>(y))); };

    // The health bar: two fifths of it red from its left edge, the rest its dark back.
    ASSERT_NEAR(fill.width, back.width * 0.4f, back.width * 0.05f);
    // Halfway up the bar, clear of its edges. On a back 200 wide the fill ends near 80, so the
    // sample at 40 is on the red and the one at 160 is past it.
    const float y = back.y + back.height * 0.5f;
    EXPECT_TRUE(Near(at(back.x + back.width * 0.2f, y), Color32(217, 51, 51, 255)));
    EXPECT_FALSE(Near(at(back.x + back.width * 0.8f, y), Color32(217, 51, 51, 255)));
    // The minimap: the island's ground round the player's marker at its centre, the sea in its
    // corners (the player stands at the island's centre), tinted red there: they lie beyond the
    // zone's first ring.
    int ground = 0, samples = 0;
    const engine::Vector2 c = map.center();
    // A square of 80 by 80 pixels sampled every 4, both ends included: 21 by 21, or 441 samples.
    for (float py = c.y - 40.0f; py <= c.y + 40.0f; py += 4.0f)
        for (float px = c.x - 40.0f; px <= c.x + 40.0f; px += 4.0f, ++samples)
            if (Near(at(px, py), Color32(92, 140, 77, 255), 30)) ++ground;
    // Of 441 samples, more than 352 must be ground; the rest leaves room for the marker and
    // whatever else is drawn near the centre.
    EXPECT_GT(ground, samples * 8 / 10);
    EXPECT_TRUE(Near(at(c.x, c.y), Color32(255, 217, 51, 255)));
    EXPECT_TRUE(Near(at(map.x + 4.0f, map.y + 4.0f), Color32(107, 64, 96, 255), 30));
}

}  // namespace
