#pragma once
// A fresh engine with the online services' files in a temporary folder, and a stand-in for the
// service that records what the client sends and answers as the test says.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service/ServiceLink.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "network/NetworkEventManager.h"
#include "online/BackendConnection.h"
#include "online/GameSparksManager.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempSettingsFolder.h"

namespace onlinetest {

using Json = nlohmann::json;

// What the stand-in service saw and what it will hand back.
struct FakeService {
    bool refuseConnect = false;
    // The newest link's state.
    bool connected = false;
    int links = 0;
    std::vector<Json> sent;
    // Answers a request at once (its answer is delivered at the client's next poll); nothing
    // leaves it unanswered.
    std::function<std::optional<Json>(const Json& request)> respond;
    std::vector<backend::LinkEvent> incoming;

    std::vector<Json> Events(const std::string& eventKey) const {
        std::vector<Json> out;
        for (const Json& r : sent)
            if (r.value("type", "") == "event" && r.value("eventKey", "") == eventKey) out.push_back(r);
        return out;
    }
    void Push(Json message) {
        backend::LinkEvent e;
        e.Type = backend::LinkEvent::Kind::Message;
        e.Message = std::move(message);
        incoming.push_back(std::move(e));
    }
    void Answer(const Json& request, Json scriptData, Json errors = nullptr, Json extra = Json::object()) {
        Json a = extra;
        a["type"] = "answer";
        a["requestId"] = request.at("requestId");
        a["scriptData"] = std::move(scriptData);
        if (!errors.is_null()) a["errors"] = std::move(errors);
        Push(std::move(a));
    }
};

// Only the newest link of a service is served: a replaced hub's link hears nothing more.
class FakeLink : public backend::IServiceLink {
public:
    explicit FakeLink(std::shared_ptr<FakeService> service)
        : _service(std::move(service)), _generation(++_service->links) {}
    void Connect() override {
        if (_connected || !Current()) return;
        backend::LinkEvent e;
        e.Type =
            _service->refuseConnect ? backend::LinkEvent::Kind::ConnectFailed : backend::LinkEvent::Kind::Connected;
        _connected = !_service->refuseConnect;
        _service->connected = _connected;
        _service->incoming.push_back(e);
    }
    void Disconnect() override {
        _connected = false;
        if (Current()) _service->connected = false;
    }
    bool IsConnected() const override { return _connected; }
    bool Send(const nlohmann::json& message) override {
        if (!_connected || !Current()) return false;
        _service->sent.push_back(message);
        if (_service->respond) {
            if (std::optional<Json> answer = _service->respond(message)) {
                Json a = *answer;
                a["type"] = "answer";
                a["requestId"] = message.at("requestId");
                _service->Push(std::move(a));
            }
        }
        return true;
    }
    void Poll(std::vector<backend::LinkEvent>& events) override {
        if (!Current()) return;
        auto due = std::move(_service->incoming);
        _service->incoming.clear();
        for (auto& e : due) events.push_back(std::move(e));
    }

private:
    bool Current() const { return _generation == _service->links; }

    std::shared_ptr<FakeService> _service;
    int _generation;
    bool _connected = false;
};

// The hub made as its template makes it.
inline GameSparksManager* MakeHub() {
    engine::GameObject* object =
        engine::BuildObject("GameSparksManager", [](engine::GameObject& o) { o.AddComponent<GameSparksManager>(); });
    return object->GetComponent<GameSparksManager>();
}

class OnlineTest : public EngineTest {
public:
    OnlineTest() : folder("online") {
        engine::Application::SetPersistentDataPath(folder.dir.string());
        backend::ServiceSettings settings;
        settings.DatabasePath = ":memory:";
        settings.HashCost = backend::PasswordHashCost::Minimum;
        settings.ApplicationVersions = {"0.9", engine::Application::version()};
        InProcessBackend::Settings() = settings;
    }
    ~OnlineTest() override { BackendConnection::LinkOverride() = nullptr; }

    // Hubs made from now on talk to `fake` instead of a service.
    std::shared_ptr<FakeService> UseFake() {
        auto fake = std::make_shared<FakeService>();
        BackendConnection::LinkOverride() = [fake] { return std::make_unique<FakeLink>(fake); };
        return fake;
    }

    // The event hub as the hub's creation makes it.
    GameSparks::NetworkFramework::Managers::NetworkEventManager& Events() {
        return *GameSparks::NetworkFramework::Managers::NetworkEventManager::Instance();
    }

    // Steps frames until `done` or `maxFrames`; true when done.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1, seconds);
        }
        return done();
    }

    // A hub signed in as `name` (registered on first use) with its own account cache, as a second
    // game would have; its clock follows the engine's stepped real time.
    GameSparksManager* SignInWithOwnCache(const std::string& name) {
        GameSparksManager* hub = MakeHub();
        hub->ClockMs = SteppedClock();
        hub->FullAccountData = std::make_shared<FullAccountData>();
        Frames(1);
        hub->LoginUser(name, "pw-" + name, {}, {});
        EXPECT_TRUE(RunUntil([hub] { return !hub->GameSparksId().empty(); }));
        return hub;
    }

    // Milliseconds since 1970 that follow the engine's stepped real time.
    std::function<double()> SteppedClock(double startMs = 1.7e12) {
        return [this, startMs] { return startMs + engine.time().realtime * 1000.0; };
    }

    TempSettingsFolder folder;
};

}  // namespace onlinetest
