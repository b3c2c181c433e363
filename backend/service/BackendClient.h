#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "backend/service/BackendTypes.h"
#include "backend/service/Listeners.h"
#include "backend/service/ServiceLink.h"

namespace backend {

struct BackendClientSettings {
    // A request without an answer for this long is answered as not received.
    double RequestTimeoutSeconds = 15.0;
    // Log every answer and pushed message (credentials masked).
    bool DebugLog = false;
};

// The game's side of the backend. Requests leave at once; their answers, the pushed messages
// and availability changes are delivered only inside Poll(), on the thread that calls it (the
// engine's main thread, once per frame), never from another thread and never from inside the
// request call itself. A client destroyed with requests outstanding delivers nothing more.
class BackendClient {
public:
    using AnswerCallback = std::function<void(const Answer&)>;
    using AuthCallback = std::function<void(const AuthAnswer&)>;

    // Starts connecting at once.
    explicit BackendClient(std::unique_ptr<IServiceLink> link, BackendClientSettings settings = {});
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    bool IsAvailable() const { return _available; }
    // Drops the connection (outstanding requests are answered as not received) and connects
    // again; the session must be signed in anew.
    void Reconnect();
    void Disconnect();

    void SetDebugLog(bool enabled) { _settings.DebugLog = enabled; }
    bool DebugLog() const { return _settings.DebugLog; }

    void Register(const std::string& displayName, const std::string& userName, const std::string& password,
                  AuthCallback onAnswer);
    void Authenticate(const std::string& userName, const std::string& password, AuthCallback onAnswer);
    void FindMatch(const MatchmakingRequest& request, AnswerCallback onAnswer);
    void Send(const EventRequest& request, AnswerCallback onAnswer);

    void Poll();

    // Listener lists shared by every client (as the hub expects); each call names the client the
    // message came through. Keep the Subscription for as long as the listener may run.
    static ListenerList<BackendClient&, bool>& AvailabilityChanged();
    static ListenerList<BackendClient&, const SessionTerminatedMessage&>& SessionTerminated();
    static ListenerList<BackendClient&, const ScriptMessage&>& ScriptMessageReceived();
    static ListenerList<BackendClient&, const MatchFoundMessage&>& MatchFound();
    static ListenerList<BackendClient&, const MatchUpdatedMessage&>& MatchUpdated();
    static ListenerList<BackendClient&, const MatchNotFoundMessage&>& MatchNotFound();

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        AnswerCallback OnAnswer;
        AuthCallback OnAuthAnswer;
        Clock::time_point Deadline;
    };

    void SendRequest(nlohmann::json request, AnswerCallback onAnswer, AuthCallback onAuthAnswer);
    // False when the client was destroyed by a callback.
    bool Deliver(Pending& pending, const nlohmann::json* message, const std::string& reason);
    bool Dispatch(const nlohmann::json& message);
    void FailAllPending(const std::string& reason);
    void SetAvailable(bool available);

    std::unique_ptr<IServiceLink> _link;
    BackendClientSettings _settings;
    bool _available = false;
    bool _availabilityPending = false;
    std::int64_t _nextRequestId = 1;
    std::map<std::int64_t, Pending> _pending;
    // Answers decided without the service (not connected), delivered at the next Poll.
    std::vector<std::pair<Pending, std::string>> _localAnswers;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace backend
