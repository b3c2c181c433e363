/*
 * Drives the loading manager on an engine stepped by fixed frames: the progress text and the life
 * of the loading screen, the scene loaded for each kind, and the return to the menu when a match
 * is paused. The fixture starts in the login scene and records the name of each scene loaded
 * afterwards; tests clear that list before a stretch whose loads they check. Window and app events
 * wait in SDL2's queue until a frame reads them, so where a Step falls between them matters.
 */
#include <SDL.h>

#include "MatchFixture.h"
#include "engine/input/InputSystem.h"
#include "foundation/CustomArray.h"
#include "match/LoadingManager.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"

namespace matchtest {
namespace {

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

class SceneLoading : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        eng.LoadScene("Login");
        loader = LoadingManager::Instance();
        // Subscribed after the login scene is up, so that load is not in the list.
        eng.sceneLoaded.Subscribe([this](engine::Scene& s) { loaded.push_back(s.name()); });
    }

    bool ScreenShown() const { return loader->LoadingBg->activeSelf() && loader->LoadingCircle->activeSelf(); }

    LoadingManager* loader = nullptr;
    std::vector<std::string> loaded;
};

TEST_F(SceneLoading, TextFollowsTheProgressHoldsActivationUntilNinetyPercentAndHidesTheScreenASecondAfter) {
    ASSERT_TRUE(loader);
    eng.asyncLoadFrames = 5;  // progress 0.18, 0.36, 0.54, 0.72, 0.9
    loader->AsyncLoad(LoadingManager::SceneType::Menu);
    // Taken before any frame runs, which is how the 0% text gets into the list; later texts are
    // added only when they change.
    std::vector<std::string> texts{loader->LoadingText->text()};
    EXPECT_TRUE(ScreenShown());
    double doneAt = -1.0;
    // The frame limit ends the loop if the menu never loads; doneAt then stays -1 and the
    // assertion below fails.
    while (doneAt < 0.0 && eng.time().frameCount < 100) {
        Step();
        if (texts.back() != loader->LoadingText->text()) texts.push_back(loader->LoadingText->text());
        if (loaded == std::vector<std::string>{"MainMenu"}) doneAt = eng.time().time;
        if (texts.back() != "Loading... 100%") {
            EXPECT_EQ(eng.activeScene().name(), "Login") << "held below 90 %";
        }
    }
    // The text shows the raw progress, 0.18 as 18%, until the last step: 0.9 reads as 100%, so no
    // 90% appears.
    EXPECT_EQ(texts, (std::vector<std::string>{"Loading... 0%", "Loading... 18%", "Loading... 36%", "Loading... 54%",
                                               "Loading... 72%", "Loading... 100%"}));
    ASSERT_GE(doneAt, 0.0);
    EXPECT_EQ(LoadingManager::Instance(), loader) << "the loader lives across the load";
    // With frames of 1/64 s the loop stops after 63 of them, at 0.984 s, still short of the full
    // second. The 0.1 s that follows adds 6 frames and ends at about 1.08 s, past it.
    while (eng.time().time < doneAt + 0.98) {
        Step();
        ASSERT_TRUE(ScreenShown()) << "at " << eng.time().time - doneAt << " s after the load";
    }
    StepSeconds(0.1f);
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(loader->LoadingText->text(), "Loading... 100%") << "the text keeps its last value";
}

TEST_F(SceneLoading, EachKindLoadsItsSceneAndAnUnknownKindThrowsWithoutLoading) {
    for (auto [type, name] : {std::pair{LoadingManager::SceneType::Battle, "MainLevelMap"},
                              std::pair{LoadingManager::SceneType::Login, "Login"},
                              std::pair{LoadingManager::SceneType::Menu, "MainMenu"}}) {
        loader->AsyncLoad(type);
        StepSeconds(0.2f);
        EXPECT_EQ(eng.activeScene().name(), name);
    }
    // An equal count after the throw shows that the refused call left no task running.
    const std::size_t tasks = eng.runningTaskCount();
    try {
        loader->AsyncLoad(static_cast<LoadingManager::SceneType>(3));
        ADD_FAILURE() << "kind 3 was accepted";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "type");
        EXPECT_EQ(e.ActualValue(), 3);
    }
    EXPECT_EQ(eng.runningTaskCount(), tasks);
    loaded.clear();
    StepSeconds(0.2f);
    EXPECT_TRUE(loaded.empty());

    // Lets the second that the earlier loads keep the screen up run out, so that LoadEmpty starts
    // with it hidden.
    StepSeconds(1.2f);
    ASSERT_FALSE(ScreenShown());
    loader->LoadEmpty();
    EXPECT_EQ(eng.activeScene().name(), "Empty") << "at once";
    EXPECT_FALSE(ScreenShown()) << "without the loading screen";
}

// The window's minimise and restore and the platform's background and foreground, as the
// engine's frame reads them from SDL2's queue.
void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.window.event = windowEvent;
    // SDL copies the event into its queue, so the local may go out of scope here.
    SDL_PushEvent(&ev);
}
void Minimise() { Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED); }
void Restore() { Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED); }

TEST_F(SceneLoading, PauseAndResumeInTheMatchDropTheRelaySessionAndReturnToTheMenuOnce) {
    if (!engine::InstallInput(eng, false)->hasDevice()) GTEST_SKIP() << "SDL2 events unavailable";
    // Away from the login scene, whose login flow would go on to the menu by itself.
    eng.LoadScene("Empty");
    engine::GameObject* hub = engine::GameObject::Create("GameSparksManager");
    hub->AddComponent<NetworkEventManager>();
    hub->AddComponent<NetworkManager>();
    // The hub must outlive the scene loads below, or the disconnect subscription would go with it.
    engine::Object::DontDestroyOnLoad(hub);
    int disconnects = 0;
    NetworkEventManager::Instance()->OnRuntimeDisconnect.Subscribe([&] { ++disconnects; });

    Minimise();
    Step();
    Restore();
    StepSeconds(0.2f);
    EXPECT_EQ(disconnects, 0) << "outside the match a pause changes nothing";
    EXPECT_EQ(eng.activeScene().name(), "Empty");

    eng.LoadScene("MainLevelMap");
    // Drops the match scene's own entry, leaving only loads caused by the pause.
    loaded.clear();
    Minimise();
    Step();
    EXPECT_EQ(disconnects, 1) << "the minimised window paused the match";
    Restore();
    StepSeconds(0.5f);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(loaded, std::vector<std::string>{"MainMenu"}) << "one return to the menu, not two";

    // A phone sends the game to the background and brings it back: in the menu, nothing.
    Push(SDL_APP_WILLENTERBACKGROUND);
    StepSeconds(0.2f);
    Push(SDL_APP_DIDENTERFOREGROUND);
    StepSeconds(0.2f);
    EXPECT_EQ(disconnects, 1);

    // Back in a match, the background alone returns to the menu; its window's minimise, which
    // comes with it, is the same pause.
    eng.LoadScene("MainLevelMap");
    loaded.clear();
    // Both events are queued before a single Step, so one frame reads them together and the count
    // goes from 1 to 2, not 3.
    Push(SDL_APP_WILLENTERBACKGROUND);
    Minimise();
    Step();
    EXPECT_EQ(disconnects, 2);
    Push(SDL_APP_DIDENTERFOREGROUND);
    StepSeconds(1.5f);
    EXPECT_EQ(loaded, std::vector<std::string>{"MainMenu"});
}

}  // namespace
}  // namespace matchtest
