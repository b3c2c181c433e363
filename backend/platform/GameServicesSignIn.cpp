/*
 * Simulates a game-services sign-in with a local user chosen once, in the constructor, from the
 * settings or the system account. Authenticate only queues a callback; the next Poll decides the
 * outcome, so Activate must have been called by then, not necessarily before Authenticate.
 */
#include "backend/platform/GameServicesSignIn.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "backend/service/Log.h"

namespace backend {

std::string SystemUserName() {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    if (const char* user = std::getenv("USER"); user != nullptr) {
        return user;
    }
    return {};
}

namespace {

std::string HostName() {
    char name[256] = {};
    // One byte less than the array is offered, so the last zero stays and a truncated name is
    // still terminated.
    if (gethostname(name, sizeof name - 1) != 0) {
        return "localhost";
    }
    return name;
}

}  // namespace

GameServicesSignIn::GameServicesSignIn(SignInSettings settings)
    : _servicesMissing(settings.ServicesMissing), _refuse(settings.RefuseSignIn) {
    const auto systemName = SystemUserName();
    _candidate.Name = !settings.UserName.empty() ? settings.UserName : systemName;
    if (!settings.UserId.empty()) {
        _candidate.Id = settings.UserId;
    } else if (!systemName.empty()) {
        // User "ann" on host "desk" gets the id "ann@desk".
        _candidate.Id = systemName + "@" + HostName();
    }
    if (_candidate.Name.empty()) {
        _candidate.Name = _candidate.Id;
    }
}

int GameServicesSignIn::CheckAvailability() const { return _candidate.Id.empty() || _servicesMissing ? 1 : 0; }

void GameServicesSignIn::Authenticate(std::function<void(bool)> done) { _waiting.push_back(std::move(done)); }

void GameServicesSignIn::Poll() {
    // The queue is emptied first, so a callback that calls Authenticate again is answered by the
    // next Poll and does not disturb this loop.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& done : waiting) {
        // Missing services are only reported by the check: the sign-in itself still decides.
        const bool ok = _activated && !_candidate.Id.empty() && !_refuse;
        if (ok) {
            _user = _candidate;
            _authenticated = true;
        }
        if (_debugLog) {
            Log(LogLevel::Debug, ok ? "sign-in: local user " + _user.Name : std::string("sign-in: refused"));
        }
        if (done) {
            done(ok);
        }
    }
}

}  // namespace backend
