/*
 * Turns calls into JSON requests with a running id, sends them over the link and pairs each
 * incoming answer with the stored callback by that id. Poll drives delivery: it hands out locally
 * decided answers first, then works through the link's events in order, then expires overdue
 * requests. Pushed messages go through typed readers to the shared listener lists. A request that
 * cannot be sent, or loses its connection, ends up in `_localAnswers`. As callbacks may destroy
 * the client, code that runs after one checks a copy of `_alive` before touching members.
 */
#include "backend/service/BackendClient.h"

#include <cmath>
#include <vector>

#include "backend/service/Log.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

// An empty `message` means the reader refused it, so it is logged by kind only and no listener
// runs. The logging comes before the listeners, and nothing uses `client` after them, because a
// listener may have destroyed it.
template <typename Message>
bool Raise(ListenerList<BackendClient&, const Message&>& list, BackendClient& client,
           const std::optional<Message>& message, bool debugLog, const char* what) {
    if (!message) {
        Log(LogLevel::Warning, std::string("backend: dropped a malformed ") + what + " message");
        return false;
    }
    if (debugLog) {
        Log(LogLevel::Debug, std::string("backend ") + what + ": " + message->JsonText);
    }
    list.Raise(client, *message);
    return true;
}

}  // namespace

// The client is not available yet when this returns: `_available` turns true only when a Poll sees
// the link's Connected event.
BackendClient::BackendClient(std::unique_ptr<IServiceLink> link, BackendClientSettings settings)
    : _link(std::move(link)), _settings(settings) {
    _link->Connect();
}

// A Poll, Dispatch or Deliver still on the stack holds its own copy of the pointer, reads false
// there and stops.
BackendClient::~BackendClient() { *_alive = false; }

void BackendClient::Reconnect() {
    Disconnect();
    _link->Connect();
}

// Runs no callbacks: the outstanding requests move to `_localAnswers` for the next Poll, and the
// flag changes without raising AvailabilityChanged.
void BackendClient::Disconnect() {
    _link->Disconnect();
    _available = false;
    FailAllPending("disconnected");
}

void BackendClient::Register(const std::string& displayName, const std::string& userName, const std::string& password,
                             AuthCallback onAnswer) {
    // The callback goes in the last slot and the plain one stays empty; that is how Deliver knows
    // to build an AuthAnswer.
    SendRequest(
        {{p::kType, p::kRegister}, {p::kDisplayName, displayName}, {p::kUserName, userName}, {p::kPassword, password}},
        {}, std::move(onAnswer));
}

void BackendClient::Authenticate(const std::string& userName, const std::string& password, AuthCallback onAnswer) {
    SendRequest({{p::kType, p::kAuthenticate}, {p::kUserName, userName}, {p::kPassword, password}}, {},
                std::move(onAnswer));
}

void BackendClient::FindMatch(const MatchmakingRequest& request, AnswerCallback onAnswer) {
    nlohmann::json message = {
        {p::kType, p::kMatchmaking}, {p::kMatchShortCode, request.MatchShortCode}, {p::kSkill, request.Skill}};
    if (!request.Action.empty()) {
        message[p::kAction] = request.Action;
    }
    SendRequest(std::move(message), std::move(onAnswer), {});
}

void BackendClient::Send(const EventRequest& request, AnswerCallback onAnswer) {
    SendRequest({{p::kType, p::kEvent}, {p::kEventKey, request.EventKey()}, {p::kAttributes, request.Attributes()}},
                std::move(onAnswer), {});
}

void BackendClient::SendRequest(nlohmann::json request, AnswerCallback onAnswer, AuthCallback onAuthAnswer) {
    // Ids are not reused, even when the request is never sent, so a late answer cannot reach a
    // newer request.
    const auto id = _nextRequestId++;
    request[p::kRequestId] = id;
    // 15.0 seconds becomes 15000 ms; a negative setting counts as 0, which expires at the end of
    // the next Poll unless the answer is among its events.
    const auto timeout = std::chrono::milliseconds(
        static_cast<std::int64_t>(std::llround(std::max(0.0, _settings.RequestTimeoutSeconds) * 1000.0)));
    Pending pending{std::move(onAnswer), std::move(onAuthAnswer), Clock::now() + timeout};
    if (!_available || !_link->IsConnected()) {
        _localAnswers.emplace_back(std::move(pending), "not connected");
        return;
    }
    // Registered before sending: an in-process answer is queued during Send.
    _pending.emplace(id, std::move(pending));
    if (!_link->Send(request)) {
        auto node = _pending.extract(id);
        _localAnswers.emplace_back(std::move(node.mapped()), "request not sent");
    }
}

// Only moves the requests, oldest id first. No callback runs here, so none can change `_pending`
// during the loop.
void BackendClient::FailAllPending(const std::string& reason) {
    for (auto& [id, pending] : _pending) {
        _localAnswers.emplace_back(std::move(pending), reason);
    }
    _pending.clear();
}

// A null `message` builds a not-received answer from `reason`. `pending` must live outside the
// client's members, since the callback may destroy the client; afterwards only the local `alive`
// is read. Exceptions end here so that one failing handler does not keep the other answers from
// being delivered.
bool BackendClient::Deliver(Pending& pending, const nlohmann::json* message, const std::string& reason) {
    auto alive = _alive;
    try {
        if (pending.OnAuthAnswer) {
            const auto answer = message != nullptr ? AuthAnswer::FromJson(*message) : AuthAnswer::NotReceived(reason);
            if (_settings.DebugLog) {
                Log(LogLevel::Debug, "backend answer: " + answer.JsonText());
            }
            pending.OnAuthAnswer(answer);
        } else {
            const auto answer = message != nullptr ? Answer::FromJson(*message) : Answer::NotReceived(reason);
            if (_settings.DebugLog) {
                Log(LogLevel::Debug, "backend answer: " + answer.JsonText());
            }
            if (pending.OnAnswer) {
                pending.OnAnswer(answer);
            }
        }
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("backend answer handler failed: ") + error.what());
    } catch (...) {
        Log(LogLevel::Error, "backend answer handler failed with an unknown exception");
    }
    return *alive;
}

bool BackendClient::Dispatch(const nlohmann::json& message) {
    auto alive = _alive;
    const auto type = DataObject(message).GetString(p::kType).value_or("");
    if (type == p::kAnswer) {
        const auto id = DataObject(message).GetLong(p::kRequestId);
        // Taking the entry out before its callback runs means each request is answered once: a
        // second answer to id 7, or one after its timeout, finds nothing and is dropped.
        auto node = id ? _pending.extract(*id) : decltype(_pending)::node_type();
        if (node.empty()) {
            Log(LogLevel::Warning, "backend: dropped an answer to no outstanding request");
            return true;
        }
        return Deliver(node.mapped(), &message, "");
    }
    const bool debug = _settings.DebugLog;
    if (type == p::kSessionTerminated) {
        Raise(SessionTerminated(), *this, ReadSessionTerminated(message), debug, "session terminated");
    } else if (type == p::kScriptMessage) {
        Raise(ScriptMessageReceived(), *this, ReadScriptMessage(message), debug, "script");
    } else if (type == p::kMatchFound) {
        Raise(MatchFound(), *this, ReadMatchFound(message), debug, "match found");
    } else if (type == p::kMatchUpdated) {
        Raise(MatchUpdated(), *this, ReadMatchUpdated(message), debug, "match updated");
    } else if (type == p::kMatchNotFound) {
        Raise(MatchNotFound(), *this, ReadMatchNotFound(message), debug, "match not found");
    } else {
        Log(LogLevel::Warning, "backend: dropped a message of unknown type");
    }
    return *alive;
}

// The flag is set first so listeners asking IsAvailable() see the new value. Repeated events raise
// it again, even if the value is unchanged.
void BackendClient::SetAvailable(bool available) {
    _available = available;
    AvailabilityChanged().Raise(*this, available);
}

void BackendClient::Poll() {
    auto alive = _alive;
    std::vector<LinkEvent> events;
    _link->Poll(events);

    // Moves the queue to a local list before iterating, as a callback may send another request and
    // append to `_localAnswers`. The outer loop delivers those additions in the same Poll.
    auto deliverLocal = [&]() -> bool {
        while (!_localAnswers.empty()) {
            auto local = std::move(_localAnswers);
            _localAnswers.clear();
            for (auto& [pending, reason] : local) {
                if (!Deliver(pending, nullptr, reason)) {
                    return false;
                }
            }
        }
        return true;
    };
    if (!deliverLocal()) {
        return;
    }
    for (auto& event : events) {
        switch (event.Type) {
            case LinkEvent::Kind::Connected: SetAvailable(true); break;
            case LinkEvent::Kind::ConnectFailed:
            case LinkEvent::Kind::Disconnected:
                // The event's own reason wins; without one, a failed connect gives "cannot
                // connect". Requests are failed before SetAvailable because a listener there may
                // destroy the client, and so that older requests are answered before any the
                // listener makes.
                FailAllPending(event.Message.is_object() && event.Message.value(protocol::kReason, "") != ""
                                   ? event.Message.value(protocol::kReason, "")
                               : event.Type == LinkEvent::Kind::Disconnected ? "connection lost"
                                                                             : "cannot connect");
                SetAvailable(false);
                break;
            case LinkEvent::Kind::Message: Dispatch(event.Message); break;
        }
        // `*alive` must be tested first, since deliverLocal uses members.
        if (!*alive || !deliverLocal()) {
            return;
        }
    }
    // Deadlines are checked after the events, so an answer arriving in this Poll beats its own
    // timeout.
    const auto now = Clock::now();
    // Ids are collected first because the callbacks below may add or remove entries in `_pending`.
    std::vector<std::int64_t> expired;
    for (const auto& [id, pending] : _pending) {
        if (pending.Deadline <= now) {
            expired.push_back(id);
        }
    }
    for (auto id : expired) {
        auto node = _pending.extract(id);
        // The entry can be gone already: an earlier callback may have called Disconnect, which
        // queued it with its own reason.
        if (!node.empty() && !Deliver(node.mapped(), nullptr, "timed out")) {
            return;
        }
    }
}

// Built on first use, so a listener can subscribe before any client exists.
ListenerList<BackendClient&, bool>& BackendClient::AvailabilityChanged() {
    static ListenerList<BackendClient&, bool> list;
    return list;
}

ListenerList<BackendClient&, const SessionTerminatedMessage&>& BackendClient::SessionTerminated() {
    static ListenerList<BackendClient&, const SessionTerminatedMessage&> list;
    return list;
}

ListenerList<BackendClient&, const ScriptMessage&>& BackendClient::ScriptMessageReceived() {
    static ListenerList<BackendClient&, const ScriptMessage&> list;
    return list;
}

ListenerList<BackendClient&, const MatchFoundMessage&>& BackendClient::MatchFound() {
    static ListenerList<BackendClient&, const MatchFoundMessage&> list;
    return list;
}

ListenerList<BackendClient&, const MatchUpdatedMessage&>& BackendClient::MatchUpdated() {
    static ListenerList<BackendClient&, const MatchUpdatedMessage&> list;
    return list;
}

ListenerList<BackendClient&, const MatchNotFoundMessage&>& BackendClient::MatchNotFound() {
    static ListenerList<BackendClient&, const MatchNotFoundMessage&> list;
    return list;
}

}  // namespace backend
