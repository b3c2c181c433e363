// The main menu in a window on a virtual X display the test starts itself (skipped without
// Xvfb), walked with the mouse and the keyboard as a player goes: every button of every page,
// pressed through the window's own events (pushed into SDL's queue, as the window system
// delivers them), and what is drawn after each press. The online services are stand-ins that
// record what the menu asks of them and answer as the backend would. Each stage is captured
// with the developer tools' screenshot harness and checked where it must show something.
// WALKTHROUGH_SCREENSHOTS=<folder> keeps the pictures there (menu-<n>-<stage>.png).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "backend/service/Log.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "content/SkinLooks.h"
#include "devtools/DeveloperTools.h"
#include "devtools/ScreenCapture.h"
#include "devtools/authoring/LevelTools.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/SaveManager.h"
#include "match/LoadingManager.h"
#include "online/FireBaseInstance.h"
#include "tests/engine/XvfbDisplay.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempSettingsFolder.h"
#include "tests/ui/menu/FakeOnline.h"
#include "tests/ui/social/SocialFixture.h"
#include "ui/endgame/ExpConverter.h"
#include "ui/endgame/NetworkSettings.h"
#include "ui/menu/CardsChoosing.h"
#include "ui/menu/MovableContent.h"
#include "ui/menu/PlayerProfile.h"
#include "ui/social/FriendsTab.h"
#include "ui/social/Notifications.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Color32;
using engine::Rect;
using engine::Vector2;
using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Project::Scripts::Expand::SaveManager;

// The size is used twice: the virtual display starts with it, and the pointer helpers flip y by
// kHeight. The two have to agree or clicks land in the wrong place.
constexpr int kWidth = 1280, kHeight = 720;
// Each stepped frame lasts exactly this long, so waits are counted in frames: Step(30) is half a
// second of game time, Step(90) one and a half, however slow the machine is.
constexpr float kDt = 1.0f / 60.0f;

// What a picture must show: a colour over a part of the screen, or that colour gone from there.
struct Probe {
    // Goes into the failure message, so it reads as the subject of "is not drawn where it stands".
    std::string what;
    // In screen pixels from the bottom-left, as the UI's rectangles are.
    Rect area;
    Color colour;
    bool shown = true;
    // The least part of the samples that must match when `shown` is true. With `shown` false it is
    // not read: Capture then applies a fixed ceiling of 0.3.
    float share = 0.6f;
};

// Compares red, green and blue one by one and leaves alpha out. With the default tolerance, white
// (255) accepts a channel value of 225 or more.
bool Near(const Color32& a, const Color& b, int tolerance = 30) {
    const Color32 c(b);
    return std::abs(a.r - c.r) <= tolerance && std::abs(a.g - c.g) <= tolerance && std::abs(a.b - c.b) <= tolerance;
}

// Samples every second pixel both ways: a 100 x 40 area at whole coordinates gives 50 x 20 = 1000
// samples, and 600 near ones make 0.6. Samples outside the picture count in the total but not as
// matches, so an area hanging off the screen lowers its own share. An area without samples gives 0
// instead of dividing by zero.
float Coverage(const engine::Texture2D& shot, const Rect& area, const Color& colour) {
    int near = 0, all = 0;
    // `all` is counted in the inner loop's step, so it grows for each sample whether or not the
    // condition holds.
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.yMax()); y += 2)
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.xMax()); x += 2, ++all)
            if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && Near(Color32(shot.GetPixel(x, y)), colour))
                ++near;
    return all ? static_cast<float>(near) / static_cast<float>(all) : 0.0f;
}

// Cuts a part out of a rectangle by fractions of its size, measured from its left and bottom
// edges. From (100, 200) sized 200 x 80, the fractions 0.05, 0.75, 0.95, 0.95 give (110, 260)
// sized 180 x 16, a strip near the top.
Rect Inside(const Rect& r, float x0, float y0, float x1, float y1) {
    return Rect(r.x + r.width * x0, r.y + r.height * y0, r.width * (x1 - x0), r.height * (y1 - y0));
}

engine::GameObject* Object(const std::string& name) { return engine::FindGameObject(name); }

// A missing object and an inactive one both give false, so a check that something is gone holds
// whether it was hidden or destroyed. An active object under an inactive parent is not shown
// either.
bool Shown(const std::string& name) {
    engine::GameObject* o = Object(name);
    return o && o->activeInHierarchy();
}

// A null object gives an empty rectangle, which Click by name rejects through its width check.
Rect ScreenRectOf(engine::GameObject* object) {
    return object ? engine::ui::RequireRectTransform(*object).screenRect() : Rect();
}
Rect ScreenRectOf(const std::string& name) { return ScreenRectOf(Object(name)); }

// The expected colour is read from the object itself, so a probe follows a change of the menu's
// palette. It has to be read while the object exists; a missing object or graphic gives the clear
// colour.
Color ColourOf(const std::string& name) {
    engine::GameObject* object = Object(name);
    auto* graphic = object ? object->GetComponent<engine::ui::Graphic>() : nullptr;
    return graphic ? graphic->color() : Color::clear;
}

// The experience at which a rank begins: the sum of the spans of the ranks below it. Rank 1 gives
// 0, rank 3 the first two spans, rank 36 the first 35. The rank must be at least 1 and at most one
// more than the number of spans.
int ExpForRank(int rank) {
    const auto& spans = ExpConverter::ExpPerLevel();
    return std::accumulate(spans.begin(), spans.begin() + (rank - 1), 0);
}

class MenuWalkthrough : public EngineTest {
public:
    static void SetUpTestSuite() {
        display = std::make_unique<XvfbDisplay>();
        // Start gives a text that is empty on success. SetUp turns any other text into a skip with
        // that text as its reason.
        problem = display->Start(kWidth, kHeight);
    }
    static void TearDownTestSuite() { display.reset(); }

protected:
    void SetUp() override {
        if (!problem.empty()) GTEST_SKIP() << problem;
        // SDL reads this variable when it opens its audio, so it must be set before the engine
        // modules are installed. The dummy driver needs no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LC_ALL", "en_US.UTF-8", 1);
        // Saves go to a temporary folder, so the walk starts from default settings and leaves the
        // user's own untouched. The path has to be set before anything is saved or loaded.
        engine::Application::SetPersistentDataPath(folder.dir.string());
        engine::Application::SetHeadless(false);
        content::RegisterAll();
        app::InstallEngineModules(engine, false);
        render = engine::RenderSystem::Current();
        ASSERT_TRUE(render && !render->headless()) << "no window on " << display->display;
        // The test is not handed the window, so it looks it up. SDL numbers windows from 1 and
        // gives null for an unknown number; the loop stops at the first that exists. Events need
        // this window's ID.
        for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        // A variable that is set but empty counts as not set, and `kept` then stays empty.
        if (const char* keep = std::getenv("WALKTHROUGH_SCREENSHOTS"); keep && *keep) {
            kept = keep;
            fs::create_directories(kept);
        }
        // What the login leaves behind: the event hub and the analytics wrapper, kept across loads.
        engine::GameObject* events = engine::GameObject::Create("NetworkEventManager");
        // The hub must outlive scene loads: the FindMatch hook below raises the search events on
        // it after the menu scene has replaced whatever was loaded before.
        events->AddComponent<NetworkEventManager>();
        engine::Object::DontDestroyOnLoad(events);
        engine::GameObject* analyticsObject =
            engine::BuildObject("FireBaseInstance", [](engine::GameObject& o) { o.AddComponent<FireBaseInstance>(); });
        engine::Object::DontDestroyOnLoad(analyticsObject);
        analytics = analyticsObject->GetComponent<FireBaseInstance>();
        // The backend answers a search at once with its start, a cancel with its end.
        OnlineHooks::Current().FindMatch = [this](const std::string& code, bool cancel) {
            // Starts and cancels go into the same list in the order they come, and each is
            // recorded before its event is raised, so a listener already finds it there.
            menuOnline->searches.push_back({code, cancel});
            if (NetworkEventManager* hub = NetworkEventManager::Instance())
                (cancel ? hub->OnCancelSearchMatch : hub->OnStartSearchMatch).Invoke();
        };
    }
    // GoogleTest runs this after a skipped or failed SetUp too, so nothing here may rely on the
    // window or the modules being up. The log sink goes first: the test's sink writes into a local
    // vector that is gone by now, and a line logged during Quit would reach it.
    void TearDown() override {
        backend::ResetLogSink();
        content::ResetTuning();
        unsetenv("LC_ALL");
        engine.Quit();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frames(1, kDt);
            social.AnswerAllAccounts();
            social.AnswerProfiles();
        }
    }

    // The window's own events: the pointer moved there (the system pointer too), pressed and
    // let go a few frames later. `at` is in screen pixels from the bottom-left, as the UI's.
    void Push(const SDL_Event& ev) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&ev)), 1) << SDL_GetError(); }
    // SDL counts y from the top and the UI from the bottom: UI y 0 becomes 719, and 719 becomes 0.
    // The event is just queued here, so a Step must follow before the UI sees the move.
    void MoveTo(Vector2 at) {
        const int x = static_cast<int>(at.x), y = kHeight - 1 - static_cast<int>(at.y);
        SDL_WarpMouseInWindow(window, x, y);
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = SDL_GetWindowID(window);
        ev.motion.x = x;
        ev.motion.y = y;
        Push(ev);
        mouse = at;
    }
    // Presses or releases at the place the last MoveTo remembered, so a MoveTo has to come first.
    void Button(bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = SDL_GetWindowID(window);
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = static_cast<int>(mouse.x);
        ev.button.y = kHeight - 1 - static_cast<int>(mouse.y);
        Push(ev);
    }
    // The frames between the events matter: the UI sees the pointer arrive before the press, and
    // press and release fall in different frames. The whole click takes 10 frames, a sixth of a
    // second.
    void Click(Vector2 at) {
        MoveTo(at);
        Step(2);
        Button(true);
        Step(2);
        Button(false);
        Step(6);
    }
    // Presses the middle of the object's rectangle, so whatever lies on top there gets the click.
    // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
    // next line.
    void Click(const std::string& name) {
        ASSERT_TRUE(Shown(name)) << name << " is not up to press";
        const Rect r = ScreenRectOf(name);
        ASSERT_GT(r.width, 0.0f) << name;
        Click(r.center());
    }
    // Down and up are two frames apart, so code that polls the key once a frame can see it held.
    void Key(SDL_Keycode key) {
        for (bool down : {true, false}) {
            SDL_Event ev{};
            ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            ev.key.windowID = SDL_GetWindowID(window);
            ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            ev.key.keysym.sym = key;
            ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            Push(ev);
            Step(2);
        }
    }
    // A drag of the held mouse in small steps, as a hand moves it.
    void Drag(Vector2 from, Vector2 to, int steps) {
        MoveTo(from);
        Step(2);
        Button(true);
        Step(1);
        for (int i = 1; i <= steps; ++i) {
            // The last step has i equal to `steps`, so the pointer ends exactly on `to`. From 0.85
            // to 0.1 of a width in 12 steps, each step covers 0.0625 of it.
            MoveTo(Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            Step(1);
        }
        Button(false);
        // Half a second for scrolling to settle, so rectangles read after the drag are final.
        Step(30);
    }

    // Saves the screen through the screenshot harness, reads the file back and checks each probe
    // against it. Steps the engine while waiting, so game time passes here too.
    void Capture(const std::string& stage, const std::vector<Probe>& probes) {
        ++stages;
        // The number is the count of captures so far, the first being menu-1-invite.png. A capture
        // added in the middle renumbers the files after it.
        const std::string file = "menu-" + std::to_string(stages) + "-" + stage + ".png";
        const std::string path = (folder.dir / file).string();
        // `heard` tells that the harness called back, `written` whether it succeeded, so a missing
        // answer and a failed write are reported apart.
        bool written = false, heard = false;
        auto* harness = engine::GameObject::Create("ScreenCaptureHarness")->AddComponent<ScreenCapture>();
        harness->SaveScreenshot(ScreenCapture::CaptureMethod::ReadPixels_Synch, path,
                                [&](const std::string&, bool ok) { written = ok, heard = true; });
        for (int i = 0; i < 10 && !heard; ++i) Step(1);
        ASSERT_TRUE(heard) << stage << ": the harness never wrote";
        engine::Object::Destroy(&harness->gameObject());
        ASSERT_TRUE(written) << stage;
        // The copy is made before the probes run, so the picture of a failing stage is kept as
        // well. A picture of the same name from an earlier run is replaced.
        if (!kept.empty()) fs::copy_file(path, fs::path(kept) / file, fs::copy_options::overwrite_existing);
        shot = engine::Texture2D::Load(path);
        ASSERT_NE(shot, nullptr) << stage;
        for (const Probe& p : probes) {
            const float share = Coverage(*shot, p.area, p.colour);
            // EXPECT rather than ASSERT: one failed probe does not stop the others of the stage.
            // The gap between the usual 0.6 for shown and 0.3 for gone leaves room for other
            // content of a similar colour.
            if (p.shown)
                EXPECT_GE(share, p.share) << stage << ": " << p.what << " is not drawn where it stands";
            else
                EXPECT_LE(share, 0.3f) << stage << ": " << p.what << " is still drawn";
        }
    }

    // Static, since a display started for the suite must outlive each test's fixture object.
    static inline std::unique_ptr<XvfbDisplay> display;
    static inline std::string problem;
    TempSettingsFolder folder{"quorvex-menu-walk"};
    socialtest::FakeSocial social;
    std::optional<FakeOnline> menuOnline{std::in_place};
    FireBaseInstance* analytics = nullptr;
    engine::RenderSystem* render = nullptr;
    SDL_Window* window = nullptr;
    Vector2 mouse;
    // Empty means that no pictures are copied out of the temporary folder.
    std::string kept;
    std::shared_ptr<engine::Texture2D> shot;
    int stages = 0;
};

// One journey whose stages depend on each other: each starts from the page the last one left.
// Recorded requests add up along the way, so a new search or skin choice in the middle shifts the
// counts and indexes checked later.
TEST_F(MenuWalkthrough, EveryButtonOfEveryPageAndTheDeveloperTools) {
    // A player of rank 36 (every skin open, an even rank) back from the match that took them
    // there, with one friend and one friend request.
    menuOnline->account.record.DisplayName = "Walker";
    // The account, the save and the friends are filled in before the scene loads, so the menu
    // finds them when it starts.
    menuOnline->account.record.Tag = 1234;
    menuOnline->account.record.Experience = ExpForRank(36);
    NetworkSettings after;
    after.IsLvlUp = true;
    SaveManager::Save(after);
    FriendsInfo table;
    // The lower-case names are ids, which requests carry; "Fay" and "Rex" are the display names,
    // which the UI shows. The checks below use the difference.
    table.Friends = {"fay"};
    table.InRequest = {"rex"};
    social.cached = table;
    social.accounts = {{"fay", socialtest::Player("fay", "Fay", 1001)}, {"rex", socialtest::Player("rex", "Rex", 2002)}};
    std::vector<std::string> shared;
    // Collects each line the backend logs, not just shares; the share sheet is recognised later by
    // how its line begins.
    backend::SetLogSink([&](backend::LogLevel, std::string_view text) { shared.emplace_back(text); });

    engine.LoadScene(LoadingManager::MenuScene);
    InstallDeveloperTools();
    Step(90);

    auto* pages = engine::FindObjectOfType<MainMenu::MoveContent>();
    ASSERT_NE(pages, nullptr);
    // Three pages lie side by side, 1920 units apart: the profile at 0, play at -1920 and the
    // cards at -3840.
    EXPECT_NEAR(pages->content()->anchoredPosition().x, -1920.0f, 1.0f) << "the menu opens on the play page";

    // The rank-up invite over the play page: its share button reports and shares.
    ASSERT_TRUE(Shown("InviteFriendsPopup")) << "no invite after the rank-up";
    EXPECT_EQ(social.shareShows, 1);
    EXPECT_EQ(Object("NewRank")->GetComponent<engine::ui::Text>()->text(), "36");
    // Glyphs fill little of their rectangle, so the probe for the rank asks for 2 % where the
    // button's plain strip keeps the default 60 %.
    Capture("invite", {{"the share button", Inside(ScreenRectOf("ShareButton"), 0.05f, 0.75f, 0.95f, 0.95f),
                        ColourOf("ShareButton")},
                       {"the new rank", ScreenRectOf("NewRank"), Color(0.96f, 0.6f, 0.1f, 1.0f), true, 0.02f}});
    // Counted before the click, so share events already reported do not disturb the check for
    // exactly one more.
    const std::size_t accepted = analytics->Client()->EventCount(backend::AnalyticsClient::kShare);
    Click("ShareButton");
    EXPECT_EQ(analytics->Client()->EventCount(backend::AnalyticsClient::kShare), accepted + 1) << "no accept event";
    EXPECT_TRUE(std::any_of(shared.begin(), shared.end(),
                            [](const std::string& line) { return line.rfind("share \"Quorvex\": ", 0) == 0; }))
        << "the share sheet was not opened" << testing::PrintToString(shared);
    Step(30);
    EXPECT_FALSE(Shown("InviteFriendsPopup"));

    // The friends: the social canvas over the menu, the friend's card, the request's notice.
    const Rect find = ScreenRectOf("FindMatch");
    // The find button's place and colour are taken while the menu is up. The friends capture uses
    // them to check that the button is no longer drawn there.
    const Color findColour = ColourOf("FindMatch");
    Click("SocialOpen");
    Step(30);
    ASSERT_TRUE(Shown("SocialCanvasRoot"));
    EXPECT_FALSE(Shown("MainMenuCanvas"));
    auto* tab = FriendsTabController::Instance();
    ASSERT_NE(tab, nullptr);
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(tab->LoadedProfiles().size(), 1u);
    engine::GameObject* card = &tab->LoadedProfiles().front()->gameObject();
    const Rect cardRect = ScreenRectOf(card);
    ASSERT_TRUE(ScreenRectOf("FriendsView").Contains(cardRect.center())) << "the friend's card is not in its list";
    ASSERT_TRUE(Shown("NotificationRoot")) << "no notice of the request";
    // The search is case-sensitive, so the notice has to carry the display name from the account;
    // the id "rex" would not match.
    EXPECT_NE(Object("MessageText")->GetComponent<engine::ui::TextBase>()->text().find("Rex"), std::string::npos);
    Capture("friends", {{"the social canvas", Inside(ScreenRectOf("SocialCanvasRoot"), 0.3f, 0.05f, 0.7f, 0.1f),
                         ColourOf("SocialCanvasRoot")},
                        {"the friend's card", Inside(cardRect, 0.3f, 0.05f, 0.9f, 0.2f),
                         card->GetComponent<engine::ui::Image>()->color()},
                        {"the notice's accept button", Inside(ScreenRectOf("AcceptButton"), 0.05f, 0.75f, 0.95f, 0.95f),
                         ColourOf("AcceptButton")},
                        {"the menu's find button", Inside(find, 0.05f, 0.75f, 0.95f, 0.95f), findColour, false}});
    Click("AcceptButton");
    EXPECT_NE(std::find(social.sent.begin(), social.sent.end(), "FriendAdd(rex, 1)"), social.sent.end());
    EXPECT_FALSE(Shown("NotificationRoot"));

    // The friend's card opens its detail, whose buttons act on the friend.
    Click(cardRect.center());
    ASSERT_TRUE(Shown("Detail"));
    Click("CreateTeamBtn");
    ASSERT_EQ(social.teamRequests.size(), 1u);
    EXPECT_EQ(social.teamRequests[0].GameSparksId, "fay");
    Click("RemoveFriendBtn");
    EXPECT_NE(std::find(social.sent.begin(), social.sent.end(), "FriendRemove(fay, 0, 0)"), social.sent.end());
    // Pressed twice, which puts the switch back as it was for the stages that follow.
    Click("ShowOfflineBtn");
    Click("ShowOfflineBtn");

    // The tabs: each shows its own page and lights its button.
    struct TabCase {
        const char* button;
        const char* root;
    };
    // The friends tab is the one open at first and comes last here, so each click really changes
    // the page and the loop ends where it began.
    for (const TabCase c : {TabCase{"TeamBtn", "TeamRootObject"}, TabCase{"InvitesBtn", "InvitesRootObject"},
                            TabCase{"FriendsBtn", "FriendsRootObject"}}) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        // All three roots are checked after each click, so a page left open under the new one
        // fails. Comparing through std::string compares the text; two plain `const char*` would
        // compare addresses.
        for (const char* root : {"TeamRootObject", "InvitesRootObject", "FriendsRootObject"})
            EXPECT_EQ(Shown(root), std::string(root) == c.root) << root;
        EXPECT_EQ(Object(c.button)->GetComponentInChildren<engine::ui::TextBase>()->color(), Color::black);
        if (std::string(c.root) == "InvitesRootObject") {
            // The four lists, the friend among the friends.
            Step(10);
            // One entry is expected even though a friend was accepted and another removed above;
            // those presses were checked as sent requests.
            EXPECT_EQ(Object("FriendsList")->transform().childCount(), 1);
            // Without probes a capture still checks that the picture is written and can be loaded.
            Capture("invites", {});
        }
    }

    // Back, and Escape, return to the menu.
    Click("SocialClose");
    Step(10);
    EXPECT_FALSE(Shown("SocialCanvasRoot"));
    EXPECT_TRUE(Shown("MainMenuCanvas"));
    Click("SocialOpen");
    ASSERT_TRUE(Shown("SocialCanvasRoot"));
    Key(SDLK_ESCAPE);
    Step(10);
    EXPECT_FALSE(Shown("SocialCanvasRoot")) << "Escape left the friends open";
    EXPECT_TRUE(Shown("MainMenuCanvas"));

    // The play page: the search starts, shows its panel with its captions, and is cancelled.
    Click("FindMatch");
    Step(30);
    ASSERT_EQ(menuOnline->searches.size(), 1u);
    EXPECT_FALSE(menuOnline->searches[0].cancel);
    ASSERT_TRUE(Shown("CancelMatch"));
    ASSERT_TRUE(Shown("SearchPanel"));
    EXPECT_EQ(Object("TimerCaption")->GetComponent<engine::ui::Text>()->text(), "Searching for");
    EXPECT_EQ(Object("PlayersCaption")->GetComponent<engine::ui::Text>()->text(), "Players found");
    Capture("searching", {{"the cancel button", Inside(ScreenRectOf("CancelMatch"), 0.05f, 0.75f, 0.95f, 0.95f),
                           ColourOf("CancelMatch")},
                          {"the time caption", ScreenRectOf("TimerCaption"), Color::white, true, 0.002f},
                          {"the players caption", ScreenRectOf("PlayersCaption"), Color::white, true, 0.002f}});
    Click("CancelMatch");
    Step(30);
    // The cancel is the second entry, since it shares the list with the start.
    ASSERT_EQ(menuOnline->searches.size(), 2u);
    EXPECT_TRUE(menuOnline->searches[1].cancel);
    EXPECT_TRUE(Shown("FindMatch"));
    EXPECT_FALSE(Shown("SearchPanel"));

    // The settings: each switch flips its setting and its picture, and back.
    for (const char* name : {"setting_sound", "setting_music", "setting_shadows", "setting_effects"}) {
        SCOPED_TRACE(name);
        auto* image = Object(name)->GetComponent<engine::ui::Image>();
        // The starting picture is taken as "on", which holds because the settings folder is new.
        const auto on = image->sprite();
        Click(name);
        EXPECT_NE(image->sprite(), on) << "the switch looks the same";
        if (std::string(name) == "setting_sound") {
            // The fallback of -1 tells a setting that was not written from one written as 0.
            EXPECT_EQ(engine::Settings::GetInt("SoundSetting", -1), 0);
            // Sound comes first in the loop, so the music switch is still on here and one picture
            // shows both states.
            Capture("settings", {{"the sound switch's off track", Inside(ScreenRectOf(name), 0.55f, 0.4f, 0.8f, 0.6f),
                                  Color(0.32f, 0.33f, 0.38f, 1.0f), true, 0.5f},
                                 {"the music switch's on track",
                                  Inside(ScreenRectOf("setting_music"), 0.2f, 0.4f, 0.45f, 0.6f),
                                  Color(0.25f, 0.75f, 0.35f, 1.0f), true, 0.5f}});
        }
        Click(name);
        EXPECT_EQ(image->sprite(), on);
    }

    // The profile page: the skins, each drawn its own way; a tap chooses one and asks the backend.
    Click("menu_profile");
    Step(60);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, 0.0f, 1.0f);
    auto* skins = MainMenu::SkinScroll::Instance();
    ASSERT_NE(skins, nullptr);
    // The size is fixed by an ASSERT because the code below indexes slots 0 to 7 directly.
    ASSERT_EQ(skins->skins.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(skins->skins[static_cast<std::size_t>(i)].SkinRect->gameObject().GetComponent<engine::ui::Image>()->sprite(),
                  content::SkinPicture(i))
            << "slot " << i;
    Click(ScreenRectOf(skins->skins[1].ParentTransform.Get()).center());
    ASSERT_EQ(menuOnline->skinRequests.size(), 1u);
    EXPECT_EQ(menuOnline->skinRequests[0].skinId, 1);
    // The recorded request carries its reply function, and the test calls it in the backend's
    // place. The account's new skin is checked at once, with no frame between.
    menuOnline->skinRequests[0].answer(1, false);
    EXPECT_EQ(menuOnline->account.record.CurrentSkinIndex, 1);
    Step(60);
    // The expected colour comes from the skin's own look, so the probe follows a change to that
    // table.
    Capture("profile", {{"the chosen skin's body", Inside(ScreenRectOf("MenuSkinImage"), 0.45f, 0.56f, 0.55f, 0.6f),
                         content::SkinLookOf(1).Body, true, 0.5f}});

    // A drag across the row scrolls it to its last skin; the page stays.
    const Rect strip = ScreenRectOf("SkinStrip");
    // Each drag moves the pointer by three quarters of the strip's width, 2.25 widths over the
    // three. One drag cannot go further, as it has to start and end inside the strip.
    for (int i = 0; i < 3; ++i)
        Drag(Vector2(strip.x + strip.width * 0.85f, strip.center().y), Vector2(strip.x + strip.width * 0.1f, strip.center().y),
             12);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, 0.0f, 1.0f) << "the drag turned the page";
    engine::GameObject* last = skins->skins[7].ParentTransform.Get();
    // Measured after the drags, since scrolling moves the slot. Its middle must lie inside the
    // strip, or the click would hit something else.
    const Rect lastRect = ScreenRectOf(last);
    ASSERT_TRUE(strip.Contains(lastRect.center())) << "the last skin is not in view";
    Click(lastRect.center());
    ASSERT_EQ(menuOnline->skinRequests.size(), 2u);
    EXPECT_EQ(menuOnline->skinRequests[1].skinId, 7);
    menuOnline->skinRequests[1].answer(7, false);
    Step(60);
    Capture("skins-end", {{"the last skin's body", Inside(ScreenRectOf(&skins->skins[7].SkinRect->gameObject()), 0.45f, 0.56f, 0.55f, 0.6f),
                           content::SkinLookOf(7).Body, true, 0.5f},
                          {"the chosen skin's body", Inside(ScreenRectOf("MenuSkinImage"), 0.45f, 0.56f, 0.55f, 0.6f),
                           content::SkinLookOf(7).Body, true, 0.5f}});

    // The cards page: a card of the collection goes into the deck and back.
    Click("menu_cards");
    Step(60);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, -3840.0f, 1.0f);
    auto* cards = MainMenu::CardsChoosing::Instance();
    ASSERT_NE(cards, nullptr);
    // Adds up copies, not entries: a card held twice that loses one copy is still one entry, but
    // the sum falls by one. Empty slots are passed over.
    auto copies = [cards] {
        int n = 0;
        for (const auto& card : cards->DeckCards)
            if (card) n += card->Count;
        return n;
    };
    const int deck = copies();
    ASSERT_GT(deck, 0);
    Click(ScreenRectOf(&cards->DeckCards.front()->gameObject()).center());
    EXPECT_EQ(copies() + 1, deck) << "a deck card did not go back";
    // The card put in is the collection's first, which need not be the one taken out, so the count
    // is compared and not the deck's contents.
    Click(ScreenRectOf(&cards->AllCards.front()->gameObject()).center());
    EXPECT_EQ(copies(), deck) << "the collection's card did not go into the deck";
    Capture("cards", {});
    Click("OpenBox");
    // Back to the play page, where a click falling through the tools window could press the search
    // button; the check on `searches` below would notice.
    Click("menu_play");
    Step(60);

    // F1: the developer tools; an authoring tool is added from the window's list and run.
    auto* tools = engine::FindObjectOfType<DeveloperTools>(true);
    ASSERT_NE(tools, nullptr);
    Key(SDLK_F1);
    Step(5);
    ASSERT_TRUE(tools->IsOpen());
    for (const char* name : {"FloorSetup", "FPSDisplay", "TestCircles"}) {
        SCOPED_TRACE(name);
        const auto box = tools->ButtonBox(std::string("add ") + name);
        ASSERT_TRUE(box) << "the window has no button to add it";
        // The tools window measures from the top and Click from the bottom. A box at y 100, 20
        // high, has its middle at 110 from the top, so Click gets 720 - 110 = 610.
        Click(Vector2(box->x + box->width * 0.5f, static_cast<float>(kHeight) - (box->y + box->height * 0.5f)));
    }
    EXPECT_EQ(menuOnline->searches.size(), 2u) << "a click on the tools window pressed the menu beneath it";
    auto* floor = engine::FindObjectOfType<FloorSetup>();
    ASSERT_NE(floor, nullptr) << "the floor tool was not added";
    ASSERT_NE(floor->FloorPart, nullptr);
    // The list folded, the floor tool unfolded, its command run from its button.
    auto press = [&](const std::string& id) {
        // The previous press may have folded or unfolded a section and moved the buttons, so the
        // window is redrawn before the box is looked up.
        Step(2);
        const auto box = tools->ButtonBox(id);
        ASSERT_TRUE(box) << "the window drew no " << id;
        Click(Vector2(box->x + box->width * 0.5f, static_cast<float>(kHeight) - (box->y + box->height * 0.5f)));
    };
    // The order counts: a command's button can be found once its section is unfolded and drawn, so
    // the header is pressed before CreateMap.
    press("header Add a tool to the scene");
    press("header FloorSetup / FloorSetup");
    press("FloorSetup / FloorSetup / CreateMap");
    // One child per tile: 3 by 4 would give 12.
    EXPECT_EQ(floor->transform().childCount(), floor->XCount * floor->YCount) << "the floor was not tiled";
    EXPECT_NE(engine::FindObjectOfType<FPSDisplay>(), nullptr);
    EXPECT_NE(engine::FindObjectOfType<TestCircles>(), nullptr);
    // Two thirds of a second for the added displays to run before the frame rate's text is read
    // and the picture taken.
    Step(40);
    const Rect rate = ScreenRectOf("FPSDisplay");
    EXPECT_NE(Object("FPSDisplay")->GetComponent<engine::ui::Text>()->text().find("fps"), std::string::npos);
    // The ring is a thin line in a large area, so 0.4 % of the samples is enough for it.
    Capture("developer-tools", {{"the frame rate", rate, Color(1.0f, 0.95f, 0.3f, 1.0f), true, 0.02f},
                                {"the mirrored ring", ScreenRectOf("TestCirclesArea"), Color(1.0f, 0.3f, 0.2f, 1.0f),
                                 true, 0.004f}});
}

}  // namespace
