// The connection watch: what each of its popups does in each scene, its wait for the services,
// and its popup when the link goes silent. Light scenes of its own stand in for the game's.
#include <fstream>

#include "backend/service/Log.h"
#include "engine/core/Engine.h"
#include "match/LoadingManager.h"
#include "match/MatchHooks.h"
#include "online/FireBaseInstance.h"
#include "online/PingControlLogic.h"
#include "tests/online/OnlineFixture.h"
#include "ui/hud/PopupNotification.h"

using namespace onlinetest;

namespace {

// Puts the connection watch in front of a fake service and follows what its popups do. The scenes
// are empty and registered once per process, so a test can switch between them by name.
// Everything() brings up the fake, the hub, the popups and then the watch; a test raises a hub
// event, takes the popup from the shared queue and runs its OnShow and OnClick itself. Other tests
// hold back a service or let the link fall silent to watch the timing. The last one follows the
// analytics from the log to the events file.
void RegisterLightScenes() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"Login", "MainMenu", "MainLevelMap", "Empty", "Other"})
        engine::Engine::RegisterScene(name, [] {});
}

class WatchTest : public OnlineTest {
public:
    // The loader is kept across scene loads, because nearly every step here changes the scene.
    WatchTest() {
        RegisterLightScenes();
        engine::GameObject* loader = engine::GameObject::Create("LoadingManager");
        loader->AddComponent<LoadingManager>();
        engine::Object::DontDestroyOnLoad(loader);
    }

    // Separate from the constructor, so that a test can choose when this service appears.
    void MakePopups() {
        engine::GameObject* object = engine::GameObject::Create("PopupNotification");
        object->AddComponent<PopupNotification>();
        engine::Object::DontDestroyOnLoad(object);
    }

    // Every service the watch waits for, and the watch subscribed.
    GameSparksManager* Everything() {
        fake = UseFake();
        GameSparksManager* hub = MakeHub();
        MakePopups();
        PingControlLogic::PostAwake();
        Frames(1);
        // One frame is enough when every service is there before the watch starts.
        EXPECT_TRUE(engine::FindObjectOfType<PingControlLogic>()->Subscribed());
        return hub;
    }

    // The live queue, not a copy: tests clear it between rows. It needs MakePopups first.
    std::vector<PopupNotification::PopupData>& Popups() { return PopupNotification::Instance()->PopupQuery; }
    std::string Scene() { return engine.activeScene().name(); }

    std::shared_ptr<FakeService> fake;
};

TEST_F(WatchTest, EachPopupActsByTheSceneItComesUpIn) {
    enum Handler { SessionClosed, Unavailable, PingHigh };
    struct Case {
        Handler handler;
        const char* scene;
        const char* message;  // nullptr: no popup
        bool disconnects;     // the backend client, as the popup comes up
        bool dropsMatch;
        const char* sceneAfterShow;
        const char* sceneAtButton;  // as the button is pressed
        const char* sceneAfterButton;
    } cases[] = {
        // Through "Empty", back to the login once the backend answers again.
        {SessionClosed, "MainMenu", "Session closed by server.", true, false, "MainMenu", "Empty", "Login"},
        {SessionClosed, "MainLevelMap", "Session closed by server.", true, false, "MainLevelMap", "Empty", "Login"},
        {Unavailable, "Login", "Bad network connection =(", false, false, "Login", "Login", "Login"},
        {Unavailable, "MainMenu", "Bad network connection =(", true, true, "Empty", "Empty", "Login"},
        {Unavailable, "MainLevelMap", "Bad network connection =(", true, true, "Empty", "Empty", "Login"},
        {Unavailable, "Other", "Bad network connection =(", true, false, "Other", "Other", "Login"},
        {PingHigh, "MainMenu", nullptr, false, false, "MainMenu", "MainMenu", "MainMenu"},
        {PingHigh, "Login", "Ping is too height. Out of sync.", false, false, "Login", "Login", "Login"},
        {PingHigh, "MainLevelMap", "Ping is too height. Out of sync.", true, true, "Empty", "Empty", "Login"},
    };
    GameSparksManager* hub = Everything();
    int drops = 0;
    Events().OnRuntimeDisconnect.Subscribe([&] { ++drops; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.handler) + " in " + c.scene);
        engine.LoadScene(c.scene);
        Frames(1);
        ASSERT_TRUE(hub->GS().IsAvailable());
        drops = 0;
        Popups().clear();
        switch (c.handler) {
            case SessionClosed: Events().OnHttpServerDisconnect.Invoke(backend::SessionTerminatedMessage{}); break;
            case Unavailable: Events().GsNotAvaliable.Invoke(); break;
            case PingHigh: Events().OnRuntimeDisconnectByPing.Invoke(1500); break;
        }
        if (!c.message) {
            EXPECT_TRUE(Popups().empty());
            continue;
        }
        ASSERT_EQ(Popups().size(), 1u);
        PopupNotification::PopupData popup = Popups()[0];
        EXPECT_EQ(popup.Message, c.message);
        EXPECT_EQ(popup.ButtonText, "RECONNECT");
        popup.OnShow();
        EXPECT_EQ(fake->connected, !c.disconnects);
        EXPECT_EQ(drops, c.dropsMatch ? 1 : 0);
        EXPECT_EQ(Scene(), c.sceneAfterShow);
        popup.OnClick();
        EXPECT_EQ(Scene(), c.sceneAtButton);
        Frames(10);
        EXPECT_EQ(Scene(), c.sceneAfterButton);
        EXPECT_TRUE(fake->connected) << "every button asks for a reconnect";
        ASSERT_TRUE(RunUntil([&] { return hub->GS().IsAvailable(); }, 10));
    }
}

TEST_F(WatchTest, WaitsForTheFourServicesInOrderPollingOnceASecond) {
    UseFake();
    PingControlLogic::PostAwake();
    PingControlLogic* watch = engine::FindObjectOfType<PingControlLogic>();
    ASSERT_TRUE(watch);
    Frames(30);
    MakePopups();  // the last of the four first: the wait is still at the hub
    // 90 frames without a hub in all. The watch has polled by now and must still be waiting,
    // although the popups are there.
    Frames(60);
    EXPECT_FALSE(watch->Subscribed());
    const double hubAt = engine.time().realtime;
    MakeHub();  // brings the replication manager and the event hub with it
    // The limit is generous on purpose; the real bound is the time check that follows.
    ASSERT_TRUE(RunUntil([&] { return watch->Subscribed(); }, 5 * 60));
    // Each of the three after the hub is checked at once; the hub at the next one-second poll.
    EXPECT_LE(engine.time().realtime - hubAt, 1.05);
    PingControlLogic::PostAwake();
    EXPECT_EQ(engine::FindObjectsOfType<PingControlLogic>().size(), 1u) << "once per run";
}

TEST_F(WatchTest, SilentLinkInTheMatchEndsInTheOnePingPopup) {
    GameSparksManager* hub = Everything();
    // Answers the login and then goes silent, so the hub is signed in when its link stops
    // answering.
    fake->respond = [](const Json& r) -> std::optional<Json> {
        if (r.value("type", "") == "register")
            return Json{{"userId", "me"}, {"displayName", "Me"}, {"newPlayer", true}, {"scriptData", Json::object()}};
        return std::nullopt;  // nothing else is ever answered
    };
    // Set before the login, so that the ping grows with the stepped frames.
    hub->ClockMs = SteppedClock();
    hub->LoginUser("me", "pw", {}, {});
    engine.LoadScene("MainLevelMap");
    ASSERT_TRUE(RunUntil([&] { return !Popups().empty(); }, 30 * 60));
    EXPECT_EQ(Popups()[0].Message, "Ping is too height. Out of sync.");
    // Raised every 0.1 s from then on, queued once.
    Frames(60);
    // 60 frames are one second, about ten raises at 0.1 s each, yet the queue still holds one
    // entry.
    EXPECT_EQ(Popups().size(), 1u);
    EXPECT_GE(hub->Ping(), hub->PingMaxValue);
}

TEST_F(WatchTest, AnalyticsStartsTheClientAndReportsTheShareBeforeTheSheet) {
    UseFake();
    engine::GameObject* object =
        engine::BuildObject("FireBaseInstance", [](engine::GameObject& o) { o.AddComponent<FireBaseInstance>(); });
    FireBaseInstance* analytics = object->GetComponent<FireBaseInstance>();
    std::vector<std::string> lines;
    // Subscribed before the first frame, so that the lines logged at start are caught.
    engine::Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    Frames(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Enabling data collection.", "Set user properties."}));
    EXPECT_TRUE(analytics->Client()->CollectionEnabled());

    auto* share = engine::GameObject::Create("Share")->AddComponent<ShareInvoke>();
    share->Title = "Quorvex";
    share->Message = "Come and play";
    // The sheet says what it shares in the backend's log; the accept event is in by then.
    std::vector<std::pair<std::string, std::size_t>> sheet;
    // Stores the share count at the moment of each log line, which is how the order of event and
    // sheet can be checked afterwards.
    backend::SetLogSink([&](backend::LogLevel, std::string_view text) {
        sheet.emplace_back(std::string(text), analytics->Client()->EventCount(backend::AnalyticsClient::kShare));
    });
    share->InvokeShare();
    // The sink refers to locals of this test, so it is taken out as soon as the share is done.
    backend::ResetLogSink();
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(sheet[0].first, "share \"Quorvex\": Come and play");
    EXPECT_EQ(sheet[0].second, 1u);
    analytics->EventShareShow();
    // Starting the analytics must have filled the match hooks; an empty std::function would throw
    // when called.
    ASSERT_TRUE(MatchHooks::Current().EventLevelStart);
    MatchHooks::Current().EventLevelStart();
    MatchHooks::Current().EventLevelEnd();
    // The accept from the share button plus the show reported by hand.
    EXPECT_EQ(analytics->Client()->EventCount(backend::AnalyticsClient::kShare), 2u);
    EXPECT_EQ(analytics->Client()->EventCount(backend::AnalyticsClient::kLevelStart), 1u);
    EXPECT_EQ(analytics->Client()->EventCount(backend::AnalyticsClient::kLevelEnd), 1u);
    // The file holds the events in order with their parameter names.
    std::ifstream file(analytics->Client()->File());
    std::vector<Json> written;
    // One JSON object per line; a line that doesn't parse throws and fails the test.
    for (std::string line; std::getline(file, line);) written.push_back(Json::parse(line));
    std::vector<Json> shares;
    for (const Json& e : written)
        if (e["event"] == "share") shares.push_back(e["params"]);
    // The level events are in the file too, so the shares are picked out first. Accept must come
    // before show, each with its own parameter name.
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0], (Json{{"accept", 0}}));
    EXPECT_EQ(shares[1], (Json{{"show", 0}}));
}

}  // namespace
