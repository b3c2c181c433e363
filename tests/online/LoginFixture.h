#pragma once
// The "Login" scene as the game loads it, against the backend in this process or a stand-in
// service that answers every step as a working one would.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fstream>

#include "backend/service/LoopbackHttpServer.h"
#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "match/LoadingManager.h"
#include "app/EngineSetup.h"
#include "online/LoginSystem.h"
#include "tests/online/OnlineFixture.h"
#include "ui/hud/PopupNotification.h"

namespace onlinetest {

class LoginTest : public OnlineTest {
public:
    LoginTest() {
        engine::Application::SetHeadless(true);
        content::RegisterAll();
        engine::Settings::SetString(OnlineSettings::SignInUserId, "g123");
        engine::Settings::SetString(OnlineSettings::SignInUserName, "Alice");
        // The phone's path unless a test takes another.
        engine::Settings::SetString(OnlineSettings::SignInPath, "games-services");
    }

    std::string Scene() { return engine.activeScene().name(); }
    LoginSystem* Login() { return engine::FindObjectOfType<LoginSystem>(); }
    std::vector<PopupNotification::PopupData>& Popups() { return PopupNotification::Instance()->PopupQuery; }

    // Frames until the menu is up or a popup is queued.
    void RunLogin(int maxFrames = 600) {
        RunUntil(
            [&] {
                if (pages) pages->Poll();
                return Scene() == "MainMenu" || (PopupNotification::Instance() && !Popups().empty());
            },
            maxFrames);
    }

    // HTTP pages of our own, for a login against the stand-in service.
    void ServePages() {
        pages =
            std::make_unique<backend::LoopbackHttpServer>("127.0.0.1", 0, backend::LoopbackHttpServer::DefaultRoutes());
        engine::Settings::SetString(OnlineSettings::NetworkCheckUrl,
                                    "http://127.0.0.1:" + std::to_string(pages->Port()) + "/");
    }

    // Answers every step of the login as a working service would, with `overrides` by request.
    static std::function<std::optional<Json>(const Json&)> Service(
        std::function<std::optional<Json>(const Json&)> overrides = {}) {
        return [overrides](const Json& r) -> std::optional<Json> {
            if (overrides) {
                if (auto answer = overrides(r)) return answer->is_null() ? std::nullopt : answer;
            }
            const std::string type = r.value("type", "");
            if (type == "register")
                return Json{
                    {"userId", "gs1"}, {"displayName", "g123"}, {"newPlayer", true}, {"scriptData", Json::object()}};
            const std::string key = r.value("eventKey", "");
            Json data = Json::object();
            if (key == "ApplicationVersionRequest") data["version"] = {engine::Application::version()};
            if (key == "AccountInfoGetRequest")
                data["accountInfo"] = {{"gameSparksId", "gs1"}, {"displayName", "Alice"}};
            if (key == "StatisticsInfoGetRequest") data["statisticsInfo"] = {{"kills", 1}};
            return Json{{"scriptData", data}};
        };
    }

    std::unique_ptr<backend::LoopbackHttpServer> pages;
};

// The login scene with the window's input and interface systems, for the desktop form.
class LoginFormTest : public LoginTest {
public:
    // `install` false: the engine already has them (a test that installs them itself).
    explicit LoginFormTest(bool install = true) {
        if (install) app::InstallEngineModules(engine, true);
    }

    static bool Shown(const std::string& name) {
        engine::GameObject* object = engine::FindGameObject(name);
        return object && object->activeInHierarchy();
    }
    static engine::Vector2 Centre(const std::string& name) {
        return engine::ui::RequireRectTransform(*engine::FindGameObject(name)).screenRect().center();
    }
    // Whether what a pointer at the widget's centre meets first is the widget or part of it.
    static bool PressReaches(const std::string& name) {
        engine::ui::EventSystem* events = engine::ui::EventSystem::current();
        if (!events || !engine::FindGameObject(name)) return false;
        const auto hits = events->RaycastAll(Centre(name));
        if (hits.empty()) return false;
        for (engine::Transform* t = &hits.front().gameObject->transform(); t; t = t->parent())
            if (t->gameObject().name() == name) return true;
        return false;
    }
    // The mouse clicks the widget's centre.
    void Click(const std::string& name) {
        engine::ScriptedInput& script = engine::InputSystem::Current()->script();
        const long long now = engine::Time::frameCount();
        script.MoveMouse(Centre(name), now + 1);
        script.PressMouseButton(0, now + 2);
        script.ReleaseMouseButton(0, now + 3);
        Frames(5);
    }
    // Clicks the field, clears it with the backspace key and types `text`.
    void Type(const std::string& field, const std::string& text) {
        Click(field);
        engine::ScriptedInput& script = engine::InputSystem::Current()->script();
        auto* input = engine::FindGameObject(field)->GetComponent<engine::ui::InputField>();
        while (input && !input->text().empty()) {
            const long long now = engine::Time::frameCount();
            script.PressKey(engine::KeyCode::Backspace, now + 1);
            script.ReleaseKey(engine::KeyCode::Backspace, now + 2);
            Frames(2);
        }
        script.TypeText(text, engine::Time::frameCount() + 1);
        Frames(2);
    }
    // Frames until the form is up for a try (or the menu is up, or a popup is queued).
    void RunUntilTheForm(int maxFrames = 600) {
        RunUntil(
            [&] {
                if (pages) pages->Poll();
                auto* button = engine::FindGameObject("LoginBtn");
                const bool ready = Shown("LoginBtn") && button->GetComponent<engine::ui::Button>()->interactable();
                return ready || Scene() == "MainMenu" || (PopupNotification::Instance() && !Popups().empty());
            },
            maxFrames);
    }
    std::string DebugText() {
        engine::GameObject* object = engine::FindGameObject("DebugText");
        return object ? object->GetComponent<engine::ui::Text>()->text() : std::string();
    }
};

// This installation's secret, as the login keeps it.
inline std::string InstallSecretIn(const std::filesystem::path& folder) {
    std::ifstream file(folder / "install-secret");
    std::string secret;
    std::getline(file, secret);
    return secret;
}

}  // namespace onlinetest
