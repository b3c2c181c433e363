#pragma once
// The one door to the analytics service, kept across scene loads, and the share button.
#include <memory>
#include <string>

#include "backend/platform/AnalyticsClient.h"
#include "engine/core/Component.h"
#include "foundation/Singleton.h"

class FireBaseInstance : public Utilities::Patterns::Singleton<FireBaseInstance> {
public:
    void EventLogin();
    void EventLevelStart();
    void EventLevelEnd();
    void EventShareShow();
    void EventShareAccept();

    // Nothing until the creation step has run.
    backend::AnalyticsClient* Client() const { return _client.get(); }

    void Update() override;

protected:
    void Awake() override;

private:
    void InitializeFirebase();
    void Log(std::string_view name, const std::vector<std::pair<std::string, int>>& parameters = {});

    std::unique_ptr<backend::AnalyticsClient> _client;
};

// A share button: reports the share, then opens the share sheet.
class ShareInvoke : public engine::Component {
public:
    std::string Title;
    std::string Message;

    void InvokeShare();
};
