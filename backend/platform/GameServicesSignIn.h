#pragma once

#include <functional>
#include <string>
#include <vector>

namespace backend {

struct LocalUser {
    std::string Id;    // public: other players may see it
    std::string Name;  // shown as the display name
};

struct SignInSettings {
    // Empty: taken from the system user (id "user@host", name the user name).
    std::string UserId;
    std::string UserName;
    // A device whose game services are missing or whose player refuses the sign-in.
    bool ServicesMissing = false;
    bool RefuseSignIn = false;
};

// The phone platform's game-services sign-in, on the desktop: the local user is the system user
// or the one the settings name. Results arrive in Poll(), like the platform's callbacks.
class GameServicesSignIn {
public:
    explicit GameServicesSignIn(SignInSettings settings = {});

    // 0 when sign-in can work here, 1 when no local user can be named or the services are missing.
    int CheckAvailability() const;
    void SetDebugLog(bool enabled) { _debugLog = enabled; }
    void Activate() { _activated = true; }
    bool IsActivated() const { return _activated; }

    // `done(true)` with User() set, or `done(false)` when not activated or unavailable.
    void Authenticate(std::function<void(bool)> done);
    void Poll();

    bool IsAuthenticated() const { return _authenticated; }
    // Empty until authenticated.
    const LocalUser& User() const { return _user; }

private:
    LocalUser _candidate;
    bool _servicesMissing = false;
    bool _refuse = false;
    LocalUser _user;
    bool _debugLog = false;
    bool _activated = false;
    bool _authenticated = false;
    std::vector<std::function<void(bool)>> _waiting;
};

// The system user's login name, or empty.
std::string SystemUserName();

}  // namespace backend
