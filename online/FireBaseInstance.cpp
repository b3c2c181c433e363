/*
 * Forwards game events to an analytics client that Awake creates and Update polls. Collection is
 * switched on only once the dependency check answers Available. The level events come in through
 * MatchHooks, the others by direct calls, and before Awake logging does nothing.
 */
#include "online/FireBaseInstance.h"

#include <chrono>
#include <filesystem>

#include "backend/platform/ShareSheet.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "match/MatchHooks.h"

void FireBaseInstance::Awake() {
    Singleton::Awake();
    engine::Object::DontDestroyOnLoad(&gameObject());
    _client = std::make_unique<backend::AnalyticsClient>(
        std::filesystem::path(engine::Application::persistentDataPath()) / "analytics.jsonl");
    // The answer comes in a later Poll, so the callback holds a Ref it can test and not a bare
    // this.
    engine::Ref<FireBaseInstance> self(this);
    // Answered inside Poll, on the main thread.
    _client->CheckAndFixDependencies([self](backend::AnalyticsStatus status) {
        if (!self) return;
        if (status == backend::AnalyticsStatus::Available) {
            self->InitializeFirebase();
        } else {
            // The client is kept after a failed check, so events still reach LogEvent, but this
            // class has not enabled collection.
            engine::Log::Error("Could not resolve all Firebase dependencies: " +
                               std::to_string(static_cast<int>(status)));
        }
    });
    MatchHooks& hooks = MatchHooks::Current();
    hooks.EventLevelStart.Provide(*this, [this] { EventLevelStart(); });
    hooks.EventLevelEnd.Provide(*this, [this] { EventLevelEnd(); });
}

void FireBaseInstance::Update() {
    if (_client) _client->Poll();
}

void FireBaseInstance::InitializeFirebase() {
    engine::Log::Info("Enabling data collection.");
    _client->SetCollectionEnabled(true);
    engine::Log::Info("Set user properties.");
    _client->SetMinimumSessionDuration(std::chrono::seconds(10));
    _client->SetSessionTimeout(std::chrono::hours(24));
}

void FireBaseInstance::Log(std::string_view name, const std::vector<std::pair<std::string, int>>& parameters) {
    if (_client) _client->LogEvent(name, parameters);
}

void FireBaseInstance::EventLogin() { Log(backend::AnalyticsClient::kLogin); }
void FireBaseInstance::EventLevelStart() { Log(backend::AnalyticsClient::kLevelStart); }
void FireBaseInstance::EventLevelEnd() { Log(backend::AnalyticsClient::kLevelEnd); }
// Showing and accepting share one event name and differ only in the parameter's key; the value is
// 0 for both.
void FireBaseInstance::EventShareShow() { Log(backend::AnalyticsClient::kShare, {{"show", 0}}); }
void FireBaseInstance::EventShareAccept() { Log(backend::AnalyticsClient::kShare, {{"accept", 0}}); }

void ShareInvoke::InvokeShare() {
    // Without an analytics instance the report is skipped and the share sheet still opens.
    if (FireBaseInstance* analytics = FireBaseInstance::Instance()) analytics->EventShareAccept();
    backend::ShareText(Message, Title);  // says itself when there is nothing to share to
}
