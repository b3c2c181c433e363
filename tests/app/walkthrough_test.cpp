// The whole game in a window on a virtual X display the test starts itself (skipped without
// Xvfb), walked as a player goes: the login, the main menu, "Play with bots", the match, the rank
// screen and the after-match screen, back to the menu, then the menu's match search (alone: no
// match, played offline), the account loaded again; once against the backend inside the game and
// once against quorvex-server on loopback. And a login that fails, with its popup. Each stage is
// captured with the developer tools' screenshot harness and the picture must show that stage's
// widgets where they stand (and the last stage's gone where they must be).
// WALKTHROUGH_SCREENSHOTS=<folder> keeps the pictures there (<run>-<n>-<stage>.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineSetup.h"
#include "bench/player/ReasonablePlayer.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "devtools/ScreenCapture.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/GameControllers.h"
#include "match/LoadingManager.h"
#include "match/LootBase.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "match/RTPacketParsers.h"
#include "network/ScriptMessageParser.h"
#include "online/GameSparksManager.h"
#include "online/PingControlLogic.h"
#include "presentation/LevelCameraController.h"
#include "presentation/visual/TimeOfDay.h"
#include "tests/engine/XvfbDisplay.h"
#include "tests/online/OnlineFixture.h"
#include "tests/online/ServerProcess.h"
#include "tests/support/FrameActions.h"
#include "ui/endgame/EndScreens.h"
#include "ui/hud/DamageTextBehaviour.h"
#include "ui/hud/Pointers.h"
#include "ui/hud/UIController.h"
#include "units/combat/Projectile.h"
#include "units/combat/HealthUnitController.h"
#include "units/kinds/UnitBase.h"
#include "units/kinds/UnitRoot.h"
#include "units/registry/UnitsController.h"
#include "units/visual/ShowEmotion.h"
#include "units/visual/TextLabel.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Color32;
using engine::Rect;
using engine::Vector2;

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kDt = 1.0f / 60.0f;

enum class Backend { InProcess, Server };

std::string NameOf(Backend backend) { return backend == Backend::InProcess ? "in-process" : "server"; }

// What a stage's picture must show: a widget's colour over a part of its rectangle (fractions of
// its width and height from its bottom-left corner), or that colour gone from there.
// A text is a few strokes over its rectangle: it counts as drawn from a smaller share.
struct Probe {
    std::string what;
    Rect area;
    Color colour;
    bool shown = true;
    float share = 0.7f;
};

Rect Inside(const Rect& r, float x0, float y0, float x1, float y1) {
    return Rect(r.x + r.width * x0, r.y + r.height * y0, r.width * (x1 - x0), r.height * (y1 - y0));
}

bool Near(const Color32& a, const Color& b, int tolerance = 30) {
    const Color32 c(b);
    return std::abs(a.r - c.r) <= tolerance && std::abs(a.g - c.g) <= tolerance && std::abs(a.b - c.b) <= tolerance;
}

// The share of the pixels within `radius` of the point whose green stands out from their red and
// blue by more than `margin` (the island's grass stands out by about 0.2 at midday).
float GreenShare(const engine::Texture2D& shot, Vector2 at, int radius, float margin) {
    int green = 0, all = 0;
    for (int dy = -radius; dy <= radius; dy += 2)
        for (int dx = -radius; dx <= radius; dx += 2, ++all) {
            const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            const Color c = shot.GetPixel(x, y);
            if (c.g - std::max(c.r, c.b) > margin) ++green;
        }
    return static_cast<float>(green) / static_cast<float>(all);
}

// The mean brightness of the pixels round a point (every other one each way).
float Brightness(const engine::Texture2D& shot, Vector2 at, int radius) {
    float sum = 0.0f;
    int all = 0;
    for (int dy = -radius; dy <= radius; dy += 2)
        for (int dx = -radius; dx <= radius; dx += 2) {
            const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            const Color c = shot.GetPixel(x, y);
            sum += (c.r + c.g + c.b) / 3.0f;
            ++all;
        }
    return all > 0 ? sum / static_cast<float>(all) : 0.0f;
}

// The share of the area's pixels (every other one each way) near the colour.
float Coverage(const engine::Texture2D& shot, const Rect& area, const Color& colour) {
    int near = 0, all = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.yMax()); y += 2)
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.xMax()); x += 2, ++all)
            if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && Near(Color32(shot.GetPixel(x, y)), colour))
                ++near;
    return all ? static_cast<float>(near) / static_cast<float>(all) : 0.0f;
}

Rect ScreenRectOf(const std::string& name) {
    engine::GameObject* object = engine::FindGameObject(name);
    return object ? engine::ui::RequireRectTransform(*object).screenRect() : Rect();
}

Color ColourOf(const std::string& name) {
    engine::GameObject* object = engine::FindGameObject(name);
    auto* graphic = object ? object->GetComponent<engine::ui::Graphic>() : nullptr;
    return graphic ? graphic->color() : Color::clear;
}

class WindowGame : public onlinetest::OnlineTest {
public:
    static void SetUpTestSuite() {
        display = std::make_unique<XvfbDisplay>();
        problem = display->Start(kWidth, kHeight);
    }
    static void TearDownTestSuite() { display.reset(); }

protected:
    void SetUp() override {
        if (!problem.empty()) GTEST_SKIP() << problem;
        // A test machine has no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Settings::SetString(OnlineSettings::SignInUserName, "Walker");
        // The start-up of the game's window run.
        engine::Application::SetHeadless(false);
        content::RegisterAll();
        app::InstallEngineModules(engine, false);
        render = engine::RenderSystem::Current();
        ASSERT_TRUE(render && !render->headless()) << "no window on " << display->display;
        if (const char* keep = std::getenv("WALKTHROUGH_SCREENSHOTS"); keep && *keep) {
            kept = keep;
            fs::create_directories(kept);
        }
    }
    void TearDown() override {
        content::ResetTuning();
        engine.Quit();
    }

    std::string Scene() { return engine.activeScene().name(); }

    // The first scene, with the start-up hooks the game runs after it.
    void StartAtTheLogin() {
        engine.LoadScene(LoadingManager::LoginScene);
        RTPacketParsers::PostAwake();
        GameSparks::NetworkFramework::Parser::ScriptMessageParsers::PostAwake();
        PingControlLogic::PostAwake();
    }

    // Steps frames until `done` or `maxFrames`; against the server each frame also leaves it a
    // moment to answer.
    bool Until(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1, kDt);
            if (server) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // The mouse clicks the middle of the rectangle.
    void Click(const Rect& at) {
        engine::ScriptedInput& script = engine::InputSystem::Current()->script();
        const long long now = engine::Time::frameCount();
        script.MoveMouse(at.center(), now + 1);
        script.PressMouseButton(0, now + 2);
        script.ReleaseMouseButton(0, now + 4);
        Frames(6, kDt);
    }

    // Captures the window with the screenshot harness, keeps a copy when asked, and checks the
    // picture against the probes.
    void Capture(const std::string& stage, const std::vector<Probe>& probes) {
        ++stages;
        const std::string file = prefix + "-" + std::to_string(stages) + "-" + stage + ".png";
        const std::string path = (folder.dir / file).string();
        bool written = false, heard = false;
        auto* harness = engine::GameObject::Create("ScreenCapture")->AddComponent<ScreenCapture>();
        harness->SaveScreenshot(ScreenCapture::CaptureMethod::ReadPixels_Synch, path,
                                [&](const std::string&, bool ok) { written = ok, heard = true; });
        ASSERT_TRUE(Until([&] { return heard; }, 10)) << stage << ": the harness never wrote";
        engine::Object::Destroy(&harness->gameObject());
        ASSERT_TRUE(written) << stage;
        if (!kept.empty()) fs::copy_file(path, fs::path(kept) / file, fs::copy_options::overwrite_existing);
        auto shot = engine::Texture2D::Load(path);
        ASSERT_NE(shot, nullptr) << stage;
        ASSERT_EQ(shot->width(), kWidth);
        ASSERT_EQ(shot->height(), kHeight);
        lastShot = shot;
        for (const Probe& p : probes) {
            const float share = Coverage(*shot, p.area, p.colour);
            if (p.shown)
                EXPECT_GE(share, p.share) << stage << ": " << p.what << " is not drawn where it stands";
            else
                EXPECT_LE(share, 0.3f) << stage << ": " << p.what << " is still drawn";
        }
    }

    // The player falls as the red zone would fell it: damage with no killer, all it has left.
    void Lose() {
        auto* actions = engine::GameObject::Create("FrameActions")->AddComponent<testsupport::FrameActions>();
        engine::Ref<UnitBase> player(Player());
        actions->pending.push_back([player] {
            if (!player) return;
            auto* health = player->gameObject().GetComponent<HealthUnitController>();
            health->ApplyDamage(player->transform().position(), health->CurrentHealth() + health->CurrentArmor(), true,
                                nullptr, false);
        });
    }

    // Through the end screens by their OK buttons, back to the menu.
    void WalkTheEndScreens() {
        ASSERT_TRUE(Until([&] { return Active("PostScreen") != nullptr; }, 600)) << "no rank screen";
        Frames(30, kDt);
        Click(CloseButtonOf("PostScreen"));
        ASSERT_TRUE(Until([&] { return Active("AfterMatch") != nullptr; }, 600)) << "no after-match screen";
        Frames(30, kDt);
        Click(CloseButtonOf("AfterMatch"));
        ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::MenuScene; }, 1500)) << "stuck in " << Scene();
    }

    UnitBase* Player() {
        GameControllers* hub = GameControllers::Instance();
        UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
        return registry ? registry->ActiveUnit() : nullptr;
    }

    engine::GameObject* Active(const std::string& name) {
        engine::GameObject* object = engine::FindGameObject(name);
        return object && object->activeInHierarchy() ? object : nullptr;
    }

    // The end screens' close button that is up, on the panel named.
    Rect CloseButtonOf(const std::string& panel) {
        engine::GameObject* p = Active(panel);
        if (!p) return Rect();
        for (engine::Transform* child : p->transform().children())
            if (child->gameObject().name() == "CloseButton")
                return engine::ui::RequireRectTransform(child->gameObject()).screenRect();
        return Rect();
    }

    static inline std::unique_ptr<XvfbDisplay> display;
    static inline std::string problem;
    std::unique_ptr<ServerProcess> server;
    engine::RenderSystem* render = nullptr;
    std::string kept;
    std::string prefix = "window";
    std::shared_ptr<engine::Texture2D> lastShot;
    int stages = 0;
};

class Walkthrough : public WindowGame, public testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        prefix = NameOf(GetParam());
        // A search alone finds no match after a second, and the match is played offline.
        InProcessBackend::Settings().MatchRules.at(0).WaitSeconds = 1.0;
        if (GetParam() == Backend::Server) {
            server = std::make_unique<ServerProcess>(folder.dir, std::vector<std::string>{"--match-wait", "1"});
            ASSERT_GT(server->port, 0) << "the server did not get ready";
            engine::Settings::SetString(OnlineSettings::BackendAddress, "127.0.0.1:" + std::to_string(server->port));
            engine::Settings::SetInt(OnlineSettings::BackendPagesPort, server->httpPort);
        }
        engine::Settings::SetString(OnlineSettings::SignInUserId, "walker-" + NameOf(GetParam()));
        WindowGame::SetUp();
    }
};

TEST_P(Walkthrough, LoginMenuMatchEndScreensAndBackToTheMenu) {
    std::vector<std::string> exceptions;
    engine::Log::MessageReceived().Subscribe([&](const std::string& text, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Exception) exceptions.push_back(text);
    });
    const Color yellow(0.95f, 0.75f, 0.1f, 1.0f);  // the end screens' close buttons

    StartAtTheLogin();
    const Rect title = ScreenRectOf("Title");
    const Color loginBack = ColourOf("LoginBackground");
    Capture("login", {{"the login's background", Inside(title, -0.4f, -1.0f, 1.4f, -0.2f), loginBack},
                      {"the game's name", title, Color::white, true, 0.03f}});
    ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::MenuScene; }, 1500)) << "stuck in " << Scene();
    GameSparksManager* hub = GameSparksManager::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->BackendInProcess(), GetParam() == Backend::InProcess);
    ASSERT_TRUE(hub->FullAccountData->StatisticsInfo());
    const int battlesAtLogin = hub->FullAccountData->StatisticsInfo()->Battles;

    // The menu, once the loading screen has gone.
    Frames(120, kDt);
    const Rect play = ScreenRectOf("OfflineMatch");
    const Color playColour = ColourOf("OfflineMatch");
    ASSERT_GT(play.width, 0.0f);
    const Probe playShown{"the play button", Inside(play, 0.05f, 0.8f, 0.95f, 0.95f), playColour};
    Capture("menu", {playShown});

    Click(play);
    LoadingManager* loader = LoadingManager::Instance();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->LoadingBg && loader->LoadingBg->activeInHierarchy()) << "no loading screen";
    const Rect line = loader->LoadingText->rectTransform().screenRect();
    Capture("loading", {{"the loading screen over the menu", playShown.area, ColourOf("LoadingBg")},
                        {"the loading line", line, Color::white, true, 0.03f}});
    ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::BattleScene; }, 1500)) << "stuck in " << Scene();
    // The landing map's centre, once the loading screen has gone from over it: the island's
    // centre, clear of the grass, which would veil the emote's green over the unit.
    ASSERT_TRUE(Until([&] { return Active("LandingMap") && !loader->LoadingBg->activeInHierarchy(); }, 600))
        << "no landing map";
    Click(ScreenRectOf("LandingMap"));
    ASSERT_LT(GameControllers::Instance()->UnitsController->PlayerSpawnPoint.magnitude(), 1.0f)
        << "the click on the map's centre missed it";
    ASSERT_TRUE(Until([&] { return Player() != nullptr; }, static_cast<int>(40.0f / kDt)))
        << "the player's unit never came down";
    Frames(60, kDt);
    UIController* hudController = UIController::Instance();
    ASSERT_NE(hudController, nullptr);
    const Rect health = hudController->HealthBar.Fill->rectTransform().screenRect();
    const Rect peace = ScreenRectOf("EmotePeace");
    // Read while the button stands: gone, it has no colour to read.
    const Color peaceColour = ColourOf("EmotePeace");
    // Midday, as the relay's time of day would set it: the emote's green is compared in full light.
    if (TimeOfDay* day = GameControllers::Instance()->TimeOfDay.Get()) day->Initialize(0.25f);
    Frames(2, kDt);
    Capture("match", {{"the health bar", Inside(health, 0.05f, 0.3f, 0.95f, 0.7f), hudController->HealthBar.Fill->color()},
                      {"the Peace button", Inside(peace, 0.35f, 0.75f, 0.65f, 0.85f), peaceColour},
                      {"the menu's play button", playShown.area, playColour, false}});
    const std::shared_ptr<engine::Texture2D> beforeEmote = lastShot;
    // The unit's shadow: the side of its disc that the unit leaves uncovered is darker than the
    // meadow beyond it.
    {
        auto* shadow = UnitRootOf(Player()->transform()).gameObject().GetComponentInChildren<engine::Projector>();
        engine::Vector3 centre;
        float radius = 0.0f;
        ASSERT_TRUE(shadow && shadow->GroundDisc(centre, radius)) << "no shadow under the unit";
        engine::Vector3 away = centre - Player()->transform().position();
        away.y = 0.0f;
        away = away.normalized();
        auto onScreen = [](const engine::Vector3& p) {
            const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(p);
            return Vector2(s.x, s.y);
        };
        const float shade = Brightness(*lastShot, onScreen(centre + away * (radius * 0.75f)), 4);
        const float ground = Brightness(*lastShot, onScreen(centre + away * (radius + 1.0f)), 4);
        EXPECT_LT(shade, 0.8f * ground) << "no shadow drawn beside the unit";
    }

    // The "Peace" button clicked: its green badge shows over the player's unit.
    Click(peace);
    auto* emotion = UnitRootOf(Player()->transform()).gameObject().GetComponentInChildren<ShowEmotion>(true);
    ASSERT_NE(emotion, nullptr);
    ASSERT_TRUE(emotion->UIPeace->activeSelf()) << "the button showed no emote";
    const engine::Vector3 badge = engine::Camera::main()->WorldToScreenPoint(emotion->UIPeace->transform().position());
    Capture("emote", {});
    ASSERT_TRUE(lastShot && beforeEmote);
    EXPECT_GE(GreenShare(*lastShot, Vector2(badge.x, badge.y), 8, 0.3f), 0.5f) << "no badge over the unit";
    EXPECT_LE(GreenShare(*beforeEmote, Vector2(badge.x, badge.y), 8, 0.3f), 0.1f) << "green there before";

    // Kept alive through the stages below, which take a while among the bots.
    auto* tough = Player()->gameObject().GetComponent<HealthUnitController>();
    tough->SetMaxHealth(1.0e6f);
    tough->SetCurrentHealth(1.0e6f);

    // The zone's count-down over the HUD, counting.
    ASSERT_TRUE(Until([&] { return Active("TimeBeetwenChangingSize") || Active("TimeInChangingSize"); }, 60 * 30))
        << "no zone timer";
    engine::GameObject* timerObject = Active("TimeBeetwenChangingSize") ? Active("TimeBeetwenChangingSize")
                                                                         : Active("TimeInChangingSize");
    auto* timer = timerObject->GetComponent<engine::ui::Text>();
    const std::string counted = timer->text();
    Frames(65, kDt);
    EXPECT_NE(timer->text(), counted) << "the zone timer stands still";
    Capture("zone-timer", {{"the zone timer", timer->rectTransform().screenRect(), timer->color(), true, 0.01f}});

    // An armour (which the player has none of) comes under the player: its ring fills round it.
    const engine::Vector3 from = Player()->transform().position();
    LootBase* loot = nullptr;
    for (const auto& l : LootManager::Instance()->Armor())
        if (l && (!loot || engine::Vector3::Distance(l->transform().position(), from) <
                               engine::Vector3::Distance(loot->transform().position(), from)))
            loot = l.Get();
    ASSERT_NE(loot, nullptr);
    const engine::Ref<LootBase> lootRef(loot);
    const engine::Vector3 lootAt = from;
    auto* move = engine::GameObject::Create("FrameActions")->AddComponent<testsupport::FrameActions>();
    move->pending.push_back([lootRef, lootAt] {
        if (lootRef) lootRef->transform().SetPosition(lootAt);
    });
    engine::ui::Image* ring = loot->FillAmout.Get();
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(Until([&] { return ring->fillAmount() > 0.35f; }, 60)) << "the ring does not fill";
    // The ring's square on the screen, from its centre and a point on its edge.
    const engine::Vector3 centre = engine::Camera::main()->WorldToScreenPoint(lootAt);
    const engine::Vector3 edge = engine::Camera::main()->WorldToScreenPoint(lootAt + engine::Vector3(1.0f, 0.0f, 0.0f));
    const float r = Vector2(edge.x - centre.x, edge.y - centre.y).magnitude();
    const Rect ringBox = Rect::MinMaxRect(std::max(0.0f, centre.x - r), std::max(0.0f, centre.y - r),
                                          std::min(float(kWidth), centre.x + r), std::min(float(kHeight), centre.y + r));
    Capture("loot-ring", {{"the filling ring", ringBox, ring->color(), true, 0.02f}});
    ASSERT_TRUE(Until([&] { return !lootRef; }, 120)) << "the loot was never taken";

    // A press on the minimap opens the large map, the island and the zone's rings over the HUD.
    Click(ScreenRectOf("OpenZoneMap"));
    ASSERT_TRUE(Until([&] { return Active("ZoneMapPanel") != nullptr; }, 10)) << "the large map did not open";
    Frames(40, kDt);
    engine::Transform* mapSea = Active("ZoneMapPanel")->transform().Find("Map");
    ASSERT_NE(mapSea, nullptr);
    const Rect bigMap = engine::ui::RequireRectTransform(mapSea->gameObject()).screenRect();
    Capture("zone-map", {{"the large map's island", Inside(bigMap, 0.45f, 0.45f, 0.55f, 0.55f),
                          Color(0.36f, 0.55f, 0.30f, 1.0f)},
                         {"the Peace button under it", Inside(peace, 0.35f, 0.75f, 0.65f, 0.85f), peaceColour, false}});
    Click(bigMap);
    ASSERT_TRUE(Until([&] { return Active("ZoneMapPanel") == nullptr; }, 60)) << "the large map did not close";

    // Vehicle loot a few metres off: the arrow points at it. A vehicle out of view: its indicator
    // stands at the screen's edge, and a press on it hands the camera its place.
    // Dropped a little off, it comes down where its fall puts it, then is set a few metres off the
    // player; a bot may take one first, and another is dropped.
    engine::Ref<engine::GameObject> crateRef;
    for (int tries = 0; tries < 3 && !crateRef; ++tries) {
        crateRef = engine::Instantiate(*engine::Resources::LoadTemplate(content::VehicleFlyLootPath),
                                       Player()->transform().position() + engine::Vector3(8.0f, 0.0f, 6.0f),
                                       engine::Quaternion::identity);
        Frames(static_cast<int>((content::CurrentTuning().Island.VehicleLootFallTime + 0.5f) / kDt), kDt);
    }
    ASSERT_TRUE(crateRef) << "the vehicle loot was taken every time";
    auto* place = engine::GameObject::Create("FrameActions")->AddComponent<testsupport::FrameActions>();
    engine::Ref<UnitBase> standing(Player());
    place->pending.push_back([crateRef, standing] {
        if (crateRef && standing) crateRef->transform().SetPosition(standing->transform().position() + engine::Vector3(6.0f, 0.0f, 5.0f));
    });
    engine::GameObject* lootArrow = nullptr;
    ASSERT_TRUE(Until([&] {
        engine::GameObject* pointer = engine::FindGameObject("ShowWhereLoot");
        engine::Transform* tip = pointer ? pointer->transform().Find("Arrow") : nullptr;
        lootArrow = tip && tip->gameObject().activeInHierarchy() ? &tip->gameObject() : nullptr;
        return lootArrow != nullptr;
    }, 90)) << "no arrow to the vehicle loot, "
             << (crateRef ? engine::Vector3::Distance(crateRef->transform().position(), Player()->transform().position())
                          : -1.0f)
             << " m away, " << LootManager::Instance()->Units().size() << " vehicle loots";
    engine::GameObject* vehicle = engine::Instantiate(*engine::Resources::LoadTemplate(content::VehicleFlyPath),
                                                      Player()->transform().position() + engine::Vector3(-25.0f, 0.0f, 5.0f),
                                                      engine::Quaternion::identity);
    UnitIndicatorPlacer* placer = nullptr;
    ASSERT_TRUE(Until([&] {
        for (auto* p : engine::FindObjectsOfType<UnitIndicatorPlacer>())
            if (p->unit() && p->unit()->transform().IsChildOf(vehicle->transform())) placer = p;
        return placer && placer->transform().GetChild(0)->gameObject().activeSelf();
    }, 120)) << (placer ? "the vehicle's indicator is hidden" : "no indicator has the vehicle");
    Frames(30, kDt);
    const engine::Vector3 tip = lootArrow->transform().position();
    engine::GameObject& disc = placer->transform().GetChild(0)->gameObject();
    const Rect indicator = engine::ui::RequireRectTransform(disc).screenRect();
    Capture("pointers", {{"the loot arrow", Rect(tip.x - 4.0f, tip.y - 4.0f, 8.0f, 8.0f),
                          lootArrow->GetComponent<engine::ui::Graphic>()->color(), true, 0.5f},
                         {"the vehicle indicator", Inside(indicator, 0.12f, 0.42f, 0.18f, 0.58f),
                          disc.GetComponent<engine::ui::Graphic>()->color(), true, 0.5f}});
    LevelCameraController* rig = LevelCameraController::Instance();
    ASSERT_NE(rig, nullptr);
    const engine::Vector3 before = rig->LocalPosition();
    Click(indicator);
    EXPECT_GT((rig->LocalPosition() - before).magnitude(), 1.0f) << "the indicator's press did not reach the camera";

    Lose();
    ASSERT_TRUE(Until([&] { return Active("PostScreen") != nullptr; }, 600)) << "no rank screen";
    Frames(30, kDt);
    const Rect rankOk = CloseButtonOf("PostScreen");
    ASSERT_GT(rankOk.width, 0.0f);
    Capture("rank", {{"the rank screen's OK button", Inside(rankOk, 0.05f, 0.8f, 0.95f, 0.95f), yellow},
                     {"the Peace button", Inside(peace, 0.35f, 0.75f, 0.65f, 0.85f), peaceColour, false}});

    Click(rankOk);
    ASSERT_TRUE(Until([&] { return Active("AfterMatch") != nullptr; }, 600)) << "no after-match screen";
    Frames(90, kDt);
    const Rect afterOk = CloseButtonOf("AfterMatch");
    const Rect exp = ScreenRectOf("ExpSlider");
    ASSERT_GT(afterOk.width, 0.0f);
    Capture("after-match", {{"the after-match screen's OK button", Inside(afterOk, 0.05f, 0.8f, 0.95f, 0.95f), yellow},
                            {"the experience bar", Inside(exp, 0.0f, 0.2f, 0.04f, 0.8f), ColourOf("ExpSlider")}});

    Click(afterOk);
    ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::MenuScene; }, 1500)) << "stuck in " << Scene();
    Frames(120, kDt);
    EXPECT_EQ(GameSparksManager::Instance(), hub) << "the login holds across the match";
    Capture("menu-again", {playShown, {"the after-match screen's OK button",
                                       Inside(afterOk, 0.05f, 0.8f, 0.95f, 0.95f), yellow, false}});

    ASSERT_TRUE(hub->FullAccountData->StatisticsInfo());
    // The match with bots counts as well.
    EXPECT_TRUE(Until([&] { return hub->FullAccountData->StatisticsInfo()->Battles == battlesAtLogin + 1; }, 600))
        << "battles " << hub->FullAccountData->StatisticsInfo()->Battles << ", at the login " << battlesAtLogin;
    const int battles = hub->FullAccountData->StatisticsInfo()->Battles;

    // The menu's match search: alone, it finds no match and the match is played offline; the
    // backend counts that one.
    Click(ScreenRectOf("FindMatch"));
    ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::BattleScene; }, 60 * 20)) << "stuck in " << Scene();
    ASSERT_TRUE(Until([&] { return Player() != nullptr; }, static_cast<int>(40.0f / kDt)))
        << "the player's unit never came down";
    Lose();
    WalkTheEndScreens();
    if (HasFatalFailure()) return;

    // The account the menu shows is the backend's: a fresh login loads it again, with the
    // searched match counted.
    hub->FullAccountData->SetAccountInfo(std::nullopt);
    hub->FullAccountData->SetStatisticsInfo(std::nullopt);
    engine.LoadScene(LoadingManager::LoginScene);
    ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::MenuScene; }, 1500)) << "stuck in " << Scene();
    GameSparksManager* again = GameSparksManager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->BackendInProcess(), GetParam() == Backend::InProcess);
    ASSERT_TRUE(again->FullAccountData->AccountInfo());
    EXPECT_EQ(again->FullAccountData->AccountInfo()->DisplayName, "Walker");
    ASSERT_TRUE(again->FullAccountData->StatisticsInfo());
    EXPECT_EQ(again->FullAccountData->StatisticsInfo()->Battles, battles + 1);
    for (const std::string& e : exceptions) ADD_FAILURE() << "logged: " << e;
}

// A login that fails shows its popup over the login screen, with the button that answers it.
TEST_F(WindowGame, AFailedLoginShowsItsPopup) {
    prefix = "failed-login";
    // A network check address that is no web address fails at once, as a dead network would.
    engine::Settings::SetString(OnlineSettings::NetworkCheckUrl, "no-network");
    engine::Settings::SetString(OnlineSettings::SignInUserId, "walker-offline");
    StartAtTheLogin();
    ASSERT_TRUE(Until([&] { return Active("PopupParent") != nullptr; }, 600)) << "no popup";
    // Once it has scaled up.
    Frames(90, kDt);
    Capture("popup", {{"the popup's button", Inside(ScreenRectOf("PopupButton"), 0.05f, 0.8f, 0.95f, 0.95f),
                       ColourOf("PopupButton")},
                      {"the popup's message", ScreenRectOf("PopupText"), Color::white, true, 0.003f}});
    EXPECT_EQ(Scene(), LoadingManager::LoginScene);
}

// The desktop login form in the window: its two fields, the masked password and the button
// drawn over the login screen; a wrong password shown under them, and the right one let in.
TEST_F(WindowGame, TheLoginFormSignsInAfterAFailedTry) {
    prefix = "login-form";
    engine::Settings::SetString(OnlineSettings::SignInPath, "desktop-form");
    StartAtTheLogin();
    ASSERT_TRUE(Until([&] { return Active("LoginBtn") != nullptr; }, 600)) << "no form";
    const Color field = ColourOf("UserName");
    const Color button = ColourOf("LoginBtn");
    auto type = [&](const std::string& name, const std::string& text) {
        Click(ScreenRectOf(name));
        engine::InputSystem::Current()->script().TypeText(text, engine::Time::frameCount() + 1);
        Frames(3, kDt);
    };
    type("UserName", "Walker");
    type("Password", "right-pass");
    Click(ScreenRectOf("LoginBtn"));
    ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::MenuScene; }, 1500)) << "stuck in " << Scene();

    engine.LoadScene(LoadingManager::LoginScene);
    ASSERT_TRUE(Until([&] { return Active("LoginBtn") != nullptr; }, 600)) << "no form";
    // Once the menu's loading screen has gone from over it.
    Frames(90, kDt);
    type("UserName", "Walker");
    type("Password", "wrong");
    auto* password = engine::FindGameObject("Password")->GetComponent<engine::ui::InputField>();
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->textComponent()->text(), "*****");
    Capture("typed", {{"the user name field", Inside(ScreenRectOf("UserName"), 0.6f, 0.1f, 0.95f, 0.9f), field},
                      {"the password field", Inside(ScreenRectOf("Password"), 0.6f, 0.1f, 0.95f, 0.9f), field},
                      {"the typed name", Inside(ScreenRectOf("UserName"), 0.0f, 0.1f, 0.4f, 0.9f),
                       Color(0.08f, 0.08f, 0.1f, 1.0f), true, 0.03f},
                      {"the button", Inside(ScreenRectOf("LoginBtn"), 0.05f, 0.8f, 0.95f, 0.95f), button}});
    Click(ScreenRectOf("LoginBtn"));
    auto* debug = engine::FindGameObject("DebugText")->GetComponent<engine::ui::Text>();
    ASSERT_TRUE(Until([&] { return !debug->text().empty(); }, 600)) << "no failure shown";
    Frames(2, kDt);
    Capture("failed", {{"the failure", ScreenRectOf("DebugText"), debug->color(), true, 0.02f},
                       {"the button", Inside(ScreenRectOf("LoginBtn"), 0.05f, 0.8f, 0.95f, 0.95f), button}});
    EXPECT_EQ(Scene(), LoadingManager::LoginScene);
    Click(ScreenRectOf("Password"));
    for (int i = 0; i < 5; ++i) {
        engine::ScriptedInput& script = engine::InputSystem::Current()->script();
        script.PressKey(engine::KeyCode::Backspace, engine::Time::frameCount() + 1);
        script.ReleaseKey(engine::KeyCode::Backspace, engine::Time::frameCount() + 2);
        Frames(3, kDt);
    }
    type("Password", "right-pass");
    Click(ScreenRectOf("LoginBtn"));
    ASSERT_TRUE(Until([&] { return Scene() == LoadingManager::MenuScene; }, 1500)) << debug->text();
}

// A whole offline match as the reasonable player of the match bench plays it (walks to the loot
// in view, takes a weapon, keeps in the safe circle, fights the nearest bot): the landing, a
// pick-up filling its ring, a fight with its shots and numbers, the zone's edge in view and the
// end screens, each captured once as it comes. WALKTHROUGH_SEED picks another match.
TEST_F(WindowGame, WalkthroughOfAWholeMatchAsTheBenchsPlayerPlaysIt) {
    prefix = "whole-match";
    const char* seed = std::getenv("WALKTHROUGH_SEED");
    engine::Random::InitState(seed && *seed ? static_cast<std::uint32_t>(std::atoi(seed)) : 1u);
    engine.LoadScene(LoadingManager::BattleScene);
    RTPacketParsers::PostAwake();
    Frames(1, kDt);
    // Midday, as the relay's time of day would set it.
    if (TimeOfDay* day = GameControllers::Instance()->TimeOfDay.Get()) day->Initialize(0.25f);
    benchplayer::ReasonablePlayer player;
    std::set<std::string> taken;
    const auto once = [&](const std::string& stage, const std::vector<Probe>& probes = {}) {
        if (!taken.insert(stage).second) return;
        player.Release();
        Frames(1, kDt);
        Capture(stage, probes);
    };
    const Color yellow(0.95f, 0.75f, 0.1f, 1.0f);
    float landedAt = -1.0f;
    bool fell = false;
    for (int frame = 0; frame < static_cast<int>(240.0f / kDt) && !HasFatalFailure(); ++frame) {
        player.Play();
        Frames(1, kDt);
        const float now = engine::Time::time();
        if (Active("AfterMatch")) {
            Frames(90, kDt);
            once("after-match", {{"the after-match screen's OK button",
                                  Inside(CloseButtonOf("AfterMatch"), 0.05f, 0.8f, 0.95f, 0.95f), yellow}});
            break;
        }
        if (Active("PostScreen")) {
            Frames(40, kDt);
            once("rank", {{"the rank screen's OK button", Inside(CloseButtonOf("PostScreen"), 0.05f, 0.8f, 0.95f, 0.95f),
                           yellow}});
            continue;
        }
        if (Active("Observation")) {
            Frames(20, kDt);
            once("killer");
            continue;
        }
        UnitBase* me = Player();
        if (!me) continue;
        if (landedAt < 0.0f) landedAt = now;
        // A player still standing after 40 s falls as the zone would fell it, to keep the run short.
        if (now - landedAt > 40.0f && !fell) {
            Lose();
            fell = true;
        }
        UIController* hud = UIController::Instance();
        if (now - landedAt > 0.5f && hud && hud->HealthBar.Fill)
            once("landing", {{"the health bar", Inside(hud->HealthBar.Fill->rectTransform().screenRect(), 0.05f, 0.3f,
                                                       0.95f, 0.7f),
                              hud->HealthBar.Fill->color()}});
        const engine::Vector3 at = me->transform().position();
        if (LootManager* loot = LootManager::Instance())
            for (const auto& l : loot->Loots())
                if (l && l->FillAmout && l->FillAmout->fillAmount() > 0.5f &&
                    (l->transform().position() - at).magnitude() < 1.5f)
                    once("loot");
        if (player.doing() == benchplayer::ReasonablePlayer::Doing::Fighting && player.target() &&
            engine::FindObjectsOfType<DamageTextBehaviour>(false).size() > 0 &&
            engine::FindObjectsOfType<Modules::Core::Projectile>(false).size() > 1)
            once("fight");
        if (MovingBattleArea* zone = MovingBattleArea::Instance(); zone && zone->CurStep() >= 0 && zone->RedCircle) {
            engine::Vector3 d = at - zone->RedCircle->transform().position();
            d.y = 0.0f;
            if (std::abs(d.magnitude() - zone->RedCircle->Radius) < 8.0f) once("zone");
        }
    }
    for (const char* stage : {"landing", "loot", "fight", "rank", "after-match"})
        EXPECT_TRUE(taken.count(stage)) << "the match never showed its " << stage;
}

INSTANTIATE_TEST_SUITE_P(Backends, Walkthrough, testing::Values(Backend::InProcess, Backend::Server),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::InProcess ? std::string("InProcess")
                                                                     : std::string("Server");
                         });

}  // namespace
