/*
 * Runs both ends of the invitation handshake and converts its messages to and from JSON.
 * CreateRequest stores an invitation and sends it; on the other side OnRequestMessage reads it and
 * hands it to OnGetRequest, which stores it. AcceptRequest sends the answer, which
 * OnResponseMessage matches to the stored invitation before the team is announced. In both
 * directions Sender is the inviter and Target the invited player. A stored entry gets a serial and
 * a DelayRemove coroutine, run by the hub, that takes it out when its time is up.
 */
#include "online/TeamCreateLogic.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "engine/core/Log.h"
#include "network/NetworkEventManager.h"
#include "online/GameSparksManager.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::RaiseIfSubscribed;

std::string FormatIsoTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    int millis = static_cast<int>(ms % 1000);
    // Division truncates towards zero, so a time before 1970 can leave a negative remainder: -250
    // ms gives 0 s and -250 ms, which becomes -1 s and 750 ms and prints as 23:59:59.750.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

// Reads the date and time first, then an optional fraction, then an optional zone, with `at`
// marking how far it has come.
std::chrono::system_clock::time_point ParseIsoTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // %n stores the number of characters read without adding to sscanf's result, so 6 still means
    // six fields, and `used` is where the fraction or zone begins.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) <
            6 ||
        month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        throw std::invalid_argument("not an ISO 8601 date-time: " + text);
    std::size_t at = static_cast<std::size_t>(used);
    long long millis = 0;
    if (at < text.size() && text[at] == '.') {
        // The first digit counts hundreds of milliseconds, the next tens: ".25" gives 200 + 50 =
        // 250. After the third digit the scale is 0, so further digits are skipped without
        // rounding.
        long long scale = 100;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            millis += (text[at] - '0') * scale;
            scale /= 10;
        }
    }
    long long offsetMinutes = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int oh = 0, om = 0;
        if (std::sscanf(text.c_str() + at + 1, "%2d:%2d", &oh, &om) != 2)
            throw std::invalid_argument("bad offset in date-time: " + text);
        // "+02:00" gives 120 minutes, which are subtracted below, so 12:00 becomes 10:00 UTC;
        // "-05:30" gives -330 and moves the time later.
        offsetMinutes = (text[at] == '+' ? 1 : -1) * (oh * 60 + om);
    } else if (at < text.size() && text[at] != 'Z') {
        throw std::invalid_argument("not an ISO 8601 date-time: " + text);
    }
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm takes the fields as UTC; mktime would apply the machine's local zone.
    const long long seconds = static_cast<long long>(timegm(&utc)) - offsetMinutes * 60;
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(seconds * 1000 + millis));
}

void to_json(nlohmann::json& j, const TeamCreateRequest& v) {
    j = {{"Sender", v.Sender}, {"Target", v.Target}, {"PacketDeadTime", FormatIsoTime(v.PacketDeadTime)}};
}

// at() throws when a key is missing, and ParseIsoTime throws on a bad time; the message handler
// catches both. Serial is not read and keeps its value.
void from_json(const nlohmann::json& j, TeamCreateRequest& v) {
    j.at("Sender").get_to(v.Sender);
    j.at("Target").get_to(v.Target);
    v.PacketDeadTime = ParseIsoTime(j.at("PacketDeadTime").get<std::string>());
}

void to_json(nlohmann::json& j, const TeamCreateResponse& v) { j = {{"Sender", v.Sender}, {"Target", v.Target}}; }

void from_json(const nlohmann::json& j, TeamCreateResponse& v) {
    j.at("Sender").get_to(v.Sender);
    j.at("Target").get_to(v.Target);
}

TeamCreateRequest::TeamCreateRequest(AccountInfo sender, AccountInfo target, const GameSparksManager& hub)
    : Sender(std::move(sender)),
      Target(std::move(target)),
      PacketDeadTime(hub.ServerClock() + std::chrono::seconds(LifetimeSeconds)) {}

// The result is cut towards zero: 9.7 s left reads as 9, and half a second past the dead time
// still reads as 0.
int TeamCreateRequest::PacketTimeLeftSeconds(const GameSparksManager& hub) const {
    // The whole difference, not its seconds within the minute.
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(PacketDeadTime - hub.ServerClock()).count());
}

void TeamCreateLogic::CreateRequest(const AccountInfo& target) {
    AccountInfo sender = _hub->FullAccountData->AccountInfo().value_or(AccountInfo{});
    // The account record may be absent or lack the id, and this Sender is what OnTeamCreated later
    // reports when the invitation is accepted.
    if (sender.GameSparksId.empty()) sender.GameSparksId = _hub->GameSparksId();
    // Other players know a player by the backend id; the platform id stays with its owner.
    sender.GoogleId.clear();
    AccountInfo invited = target;
    invited.GoogleId.clear();
    TeamCreateRequest request(std::move(sender), std::move(invited), *_hub);
    // Set before the request is copied, so the list entry and its coroutine carry the same number.
    // Both lists draw on one counter, whose first value is 1.
    request.Serial = ++_lastSerial;
    OutRequests.push_back(request);
    _hub->SendDataToPlayer(target.GameSparksId, TeamCreateRequest::ExtCode, request);
    _hub->StartCoroutine(DelayRemove(request, true));
    if (auto* events = NetworkEventManager::Instance())
        RaiseIfSubscribed(events->OnTeamOutgoingRequestsUpdated, OutRequests);
}

void TeamCreateLogic::OnGetRequest(const TeamCreateRequest& request) {
    // With 1.9 s left the whole seconds are 1, and 1 - 1 < 1 drops it; with 2 s left, 2 - 1 is not
    // below 1 and it is kept.
    if (request.PacketTimeLeftSeconds(*_hub) - 1 < 1) return;
    TeamCreateRequest received = request;
    // The serial does not travel with the data, so a received invitation is numbered here for its
    // own expiry.
    received.Serial = ++_lastSerial;
    InRequests.push_back(received);
    _hub->StartCoroutine(DelayRemove(received, false));
    if (auto* events = NetworkEventManager::Instance())
        RaiseIfSubscribed(events->OnTeamIncommingRequestsUpdated, InRequests);
}

// The answer goes to the inviter, and OnTeamCreated is raised here at once, without waiting for
// the inviter's side to confirm.
void TeamCreateLogic::AcceptRequest(TeamCreateRequest request) {
    auto found = std::find(InRequests.begin(), InRequests.end(), request);
    if (found != InRequests.end()) InRequests.erase(found);
    TeamCreateResponse response{request.Sender, request.Target};
    _hub->SendDataToPlayer(response.Sender.GameSparksId, TeamCreateResponse::ExtCode, response);
    if (auto* events = NetworkEventManager::Instance()) RaiseIfSubscribed(events->OnTeamCreated, response);
}

void TeamCreateLogic::OnRequestMessage(const backend::ScriptMessage& message) {
    if (message.SenderId.empty()) {
        engine::Log::Warning("GSM| A team invitation without a sender is dropped");
        return;
    }
    TeamCreateRequest request;
    // A read that throws can leave the request half filled, so it is dropped as a whole.
    try {
        message.Data.get_to(request);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GSM| A team invitation that does not read is dropped: ") + e.what());
        return;
    }
    // Answers go to the player the backend vouches for, whoever the payload names.
    request.Sender.GameSparksId = message.SenderId;
    OnGetRequest(request);
}

void TeamCreateLogic::OnResponseMessage(const backend::ScriptMessage& message) {
    if (message.SenderId.empty()) return;
    TeamCreateResponse response;
    try {
        message.Data.get_to(response);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GSM| A team answer that does not read is dropped: ") + e.what());
        return;
    }
    // Only the player that was invited can accept, and only an invitation still out.
    auto invited = std::find_if(OutRequests.begin(), OutRequests.end(), [&](const TeamCreateRequest& out) {
        return out.Target.GameSparksId == message.SenderId;
    });
    if (invited == OutRequests.end()) {
        engine::Log::Warning("GSM| A team answer from " + message.SenderId + " matches no invitation");
        return;
    }
    // Both accounts come from the stored invitation, whatever the payload held. They are copied
    // before the erase, which invalidates `invited`.
    response.Sender = invited->Sender;
    response.Target = invited->Target;
    OutRequests.erase(invited);
    if (auto* events = NetworkEventManager::Instance()) {
        // Listeners get the list with the accepted invitation already gone, and hear of the team
        // after that.
        RaiseIfSubscribed(events->OnTeamOutgoingRequestsUpdated, OutRequests);
        RaiseIfSubscribed(events->OnTeamCreated, response);
    }
}

// Takes the request by value because the coroutine outlives its caller's local. It also uses this
// object's lists after the wait, so this object has to outlive the coroutine.
engine::Task TeamCreateLogic::DelayRemove(TeamCreateRequest request, bool outgoing) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(request.PacketTimeLeftSeconds(*_hub)));
    // Its own invitation only: one accepted early must not take another's from the list.
    std::vector<TeamCreateRequest>& list = outgoing ? OutRequests : InRequests;
    // The list can change during the wait, so the entry is looked up afresh. operator== would not
    // do: it compares senders only, and outgoing invitations share the signed-in player as sender,
    // so it could match the wrong one.
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const TeamCreateRequest& entry) { return entry.Serial == request.Serial; });
    if (found != list.end()) list.erase(found);
}
