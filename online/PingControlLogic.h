#pragma once
// Turns connection trouble into popups with a way back: the backend closing the session, the
// backend becoming unavailable, and the ping estimate reaching its limit. Started once per run
// after the first scene has loaded; it waits until the services it needs exist, then acts on
// the event hub's events alone. What a popup does depends on the scene active at the time.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"

class PingControlLogic : public engine::Component {
public:
    // The start-up hook: makes the watch's object (kept across loads) once per engine.
    static void PostAwake();

    // Waits 1 s between checks of `condition` (checked at once first).
    static engine::Task AsyncWaitUntil(std::function<bool()> condition);
    // Waits for the backend hub, the replication manager, the event hub and the popups, in order.
    engine::Task WaitLoadingManagers();

    // The three handlers (public for the scenes' tests).
    void OnSessionClosed();
    void OnBackendUnavailable();
    void OnPingTooHigh(int ping);

    bool Subscribed() const { return _subscribed; }

protected:
    void Start() override;

private:
    engine::Task Run();
    // From "Empty" back to the login once the backend can be reached again.
    engine::Task ReturnToLogin();
    bool _subscribed = false;
};
