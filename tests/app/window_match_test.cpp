// The game in a window on a virtual X display the test starts itself (skipped without Xvfb):
// a seeded offline match on the island, played for a few seconds with scripted keys and a
// scripted finger on the aim stick, then a screenshot of the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GameControllers.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"
#include "presentation/visual/TimeOfDay.h"
#include "tests/engine/XvfbDisplay.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Colour with the brightness taken out: shading by the sun and the ambient light scales a
// surface's colour, it does not change its hue.
Vector3 Chroma(const Color& c) {
    const float sum = c.r + c.g + c.b;
    return sum > 1e-3f ? Vector3(c.r, c.g, c.b) / sum : Vector3(1.0f / 3, 1.0f / 3, 1.0f / 3);
}
float ChromaDistance(const Color& a, const Color& b) { return Vector3::Distance(Chroma(a), Chroma(b)); }

std::uint32_t Key(const Color32& c) { return c.r << 16 | c.g << 8 | c.b; }

// A unit the camera shows, where it shows it, and the colour it is drawn in.
struct UnitOnScreen {
    std::string name;
    Vector2 at;
    Color colour;
    bool isPlayer = false;
};

}  // namespace

TEST(GameWindow, AScriptedMatchShowsTheIslandAndItsUnitsInTheirColours) {
    XvfbDisplay x;
    const std::string problem = x.Start(1280, 720);
    if (!problem.empty()) GTEST_SKIP() << problem;
    Log::SetStderrEnabled(false);
    // A test machine has no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("window-match-" + std::to_string(getpid()) + ".png")).string();
    std::filesystem::remove(path);

    std::vector<UnitOnScreen> shown;
    Color background;
    Vector3 playerStart, afterKeys, afterMouse;
    float aimPush = 0.0f;
    {
        // The start-up of the game's window run.
        Application::SetHeadless(false);
        content::RegisterAll();
        Random::InitState(7);
        Engine engine;
        app::InstallEngineModules(engine, false);
        ASSERT_TRUE(engine.GetSystem<RenderSystem>() && !engine.GetSystem<RenderSystem>()->headless())
            << "no window on " << x.display;
        engine.LoadScene("MainLevelMap");
        RTPacketParsers::PostAwake();
        GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
        engine.Step(kDt);
        // Midday (a quarter through the cycle), as the relay's time of day would set it: the
        // colours are compared in full light.
        if (TimeOfDay* day = GameControllers::Instance()->TimeOfDay.Get()) day->Initialize(0.25f);

        // The landing map pressed north-west of the centre, between two grass patches: the
        // camera looks that way, so the island's own discs lie nearer it than the player does.
        const Vector3 landAt(-14.0f, 0.0f, 30.0f);
        GameObject* map = FindGameObject("LandingMap");
        ASSERT_NE(map, nullptr);
        const Rect mapRect = ui::RequireRectTransform(*map).screenRect();
        const float side = 2.0f * content::CurrentTuning().Island.Radius;
        const Vector2 press(mapRect.x + mapRect.width * (0.5f + landAt.x / side),
                            mapRect.y + mapRect.height * (0.5f + landAt.z / side));
        ScriptedInput& pressing = InputSystem::Current()->script();
        pressing.MoveMouse(press, Time::frameCount() + 1);
        pressing.PressMouseButton(0, Time::frameCount() + 2);
        pressing.ReleaseMouseButton(0, Time::frameCount() + 4);
        RunFrames(engine, 6, kDt);
        ASSERT_LT(Vector3::Distance(GameControllers::Instance()->UnitsController->PlayerSpawnPoint, landAt), 1.5f);

        // Until the player's unit has come down.
        auto player = [] {
            GameControllers* hub = GameControllers::Instance();
            UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
            return registry ? registry->ActiveUnit() : nullptr;
        };
        for (int i = 0; i < static_cast<int>(30.0f / kDt) && !player(); ++i) engine.Step(kDt);
        ASSERT_NE(player(), nullptr) << "the player's unit never came down";
        RunFrames(engine, 30, kDt);
        playerStart = player()->transform().position();

        // Two seconds of W; once the key's axis has settled, a second of the mouse dragging the
        // move stick up on the left half of the screen; then a finger pushes the aim stick on
        // the right half.
        ScriptedInput& script = InputSystem::Current()->script();
        const long long now = Time::frameCount();
        script.HoldKey(KeyCode::W, now + 1, 120);
        script.MoveMouse(Vector2(330, 300), now + 159);
        script.PressMouseButton(0, now + 160);
        script.MoveMouse(Vector2(330, 450), now + 162);
        script.ReleaseMouseButton(0, now + 222);
        script.TouchDown(0, Vector2(1000, 200), now + 225);
        script.Drag(0, Vector2(1000, 200), Vector2(1150, 200), now + 226, 10);
        RunFrames(engine, 160, kDt);
        afterKeys = player()->transform().position();
        RunFrames(engine, 62, kDt);
        afterMouse = player()->transform().position();
        RunFrames(engine, 12, kDt);
        aimPush = InputController::Instance()->RotationStick->Axis.magnitude();

        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        background = camera->backgroundColor;
        // The world alone: the interface (sticks, HUD, banners) would lie over some units.
        for (ui::Canvas* canvas : FindObjectsOfType<ui::Canvas>()) canvas->SetEnabled(false);
        ScreenCapture::CaptureScreenshot(path);
        RunFrames(engine, 1, kDt);
        // Where the camera put each unit it sees in the captured frame: the top of its body.
        UnitsController* registry = GameControllers::Instance()->UnitsController.Get();
        for (const auto& list : {registry->PlayerUnits, registry->EnemyUnits})
            for (const auto& unit : list) {
                if (!unit || !unit->Visual) continue;
                auto* renderer = unit->Visual->GetComponentInChildren<MeshRenderer>();
                if (!renderer || !renderer->isVisible()) continue;
                const Bounds b = renderer->bounds();
                const Vector3 top = camera->WorldToScreenPoint(Vector3(b.center.x, b.max().y, b.center.z));
                shown.push_back({unit->transform().root().gameObject().name(), Vector2(top.x, top.y), renderer->color,
                                 unit.Get() == registry->ActiveUnit()});
            }
    }
    x.Stop();
    Log::SetStderrEnabled(true);

    EXPECT_GT(Vector3::Distance(playerStart, afterKeys), 2.0f) << "the W key walked the player";
    EXPECT_GT(Vector3::Distance(afterKeys, afterMouse), 1.5f) << "the mouse on the move stick walked the player";
    EXPECT_GT(aimPush, 0.9f) << "the finger pushed the aim stick through the interface";

    ASSERT_TRUE(std::filesystem::exists(path));
    auto shot = Texture2D::Load(path);
    std::filesystem::remove(path);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width(), 1280);
    ASSERT_EQ(shot->height(), 720);

    // The island's ground fills most of the frame: its colour is the most common one, and
    // it is no colour of the empty background.
    std::map<std::uint32_t, int> counts;
    for (const Color32& c : shot->pixels()) ++counts[Key(c)];
    EXPECT_GT(counts.size(), 8u) << "the capture is blank";
    const auto mode = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const Color ground(Color32(mode->first >> 16 & 0xff, mode->first >> 8 & 0xff, mode->first & 0xff));
    EXPECT_GT(mode->second, static_cast<int>(shot->pixels().size() / 4)) << "one colour covers the ground";
    EXPECT_GT(
        std::fabs(ground.r - background.r) + std::fabs(ground.g - background.g) + std::fabs(ground.b - background.b),
        0.1f)
        << "the ground, not the background, fills the frame";

    // Every unit in view shows its own colour where the camera puts it, unlike the ground's:
    // most of nine points on the top of its body (a shot flying over it may hide a few).
    int checked = 0;
    bool playerChecked = false;
    for (const UnitOnScreen& u : shown) {
        const int px = static_cast<int>(u.at.x), py = static_cast<int>(u.at.y);
        if (px < 12 || py < 12 || px >= shot->width() - 12 || py >= shot->height() - 12) continue;
        int own = 0;
        std::string seenAt;
        for (int dy : {-8, 0, 8})
            for (int dx : {-8, 0, 8}) {
                const Color seen = shot->GetPixel(px + dx, py + dy);
                if (ChromaDistance(seen, u.colour) < 0.08f && ChromaDistance(seen, ground) > 0.08f) ++own;
                seenAt +=
                    " (" + std::to_string(seen.r) + ", " + std::to_string(seen.g) + ", " + std::to_string(seen.b) + ")";
            }
        EXPECT_GE(own, 5) << u.name << " at " << px << ", " << py << " shows" << seenAt;
        ++checked;
        playerChecked = playerChecked || u.isPlayer;
    }
    EXPECT_GE(checked, 1) << "no unit in view";
    EXPECT_TRUE(playerChecked) << "the followed player is in view";
}
