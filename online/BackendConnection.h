#pragma once
// Where the backend hub's client connects: the backend in this process (the default) or
// quorvex-server on loopback, chosen by a setting. The component owns the client, pumps it once
// per frame on the main thread and keeps its object across scene loads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/service/BackendClient.h"
#include "backend/service/GameService.h"
#include "backend/service/LoopbackHttpServer.h"
#include "backend/service/ServiceLink.h"
#include "engine/core/Component.h"

// Settings-store keys of the online services.
struct OnlineSettings {
    // "" (or absent): the backend in this process; "host:port": quorvex-server at that address.
    static constexpr const char* BackendAddress = "BackendAddress";
    // The login's network-check page; default: the backend's own page.
    static constexpr const char* NetworkCheckUrl = "NetworkCheckUrl";
    // The store page the version gate opens; default: the backend's "/store" page.
    static constexpr const char* StorePageUrl = "StorePageUrl";
    // The server's HTTP pages port when the backend is on loopback (default 3000).
    static constexpr const char* BackendPagesPort = "BackendPagesPort";
    // The platform sign-in user; default: the system user (two games on one machine need two).
    static constexpr const char* SignInUserId = "SignInUserId";
    static constexpr const char* SignInUserName = "SignInUserName";
    // The login's sign-in path: "games-services", "game-center", "desktop" (the system user) or
    // "desktop-form" (a typed name and password); default: the platform's (this build: "desktop").
    static constexpr const char* SignInPath = "SignInPath";
    // The Game Center path's status page ("random": play as a guest); default: the backend's.
    static constexpr const char* StatusUrl = "StatusUrl";
    // The guest's name once made up, so every start signs in to the same guest account.
    static constexpr const char* GuestName = "GuestName";
    // Which login manager the "Login" scene holds: "LoginSystem" (default) or "WindowsLoginManager".
    static constexpr const char* LoginManager = "LoginManager";
};

// "host:port" with an IPv4 or a host name and a port from 1 to 65535; nothing otherwise.
std::optional<backend::LoopbackLinkSettings> ParseBackendAddress(const std::string& text);

// The backend served inside the game: the service and its HTTP pages (network check, store),
// shared by every hub of the process while one holds it.
class InProcessBackend {
public:
    explicit InProcessBackend(backend::ServiceSettings settings);

    backend::GameService& Service() { return _service; }
    std::uint16_t PagesPort() const { return _pages.Port(); }
    // Serves the pages and advances matchmaking; called once per frame by each client holding it.
    void Poll();

    // The running one, made with Settings() when none is held.
    static std::shared_ptr<InProcessBackend> Acquire();
    // What the next one is made with: by default accounts in memory, the game's own version
    // accepted. The game keeps its accounts in AccountFile().
    static backend::ServiceSettings& Settings();
    // "backend.sqlite" in the user's data folder.
    static std::string AccountFile();

private:
    backend::GameService _service;
    backend::LoopbackHttpServer _pages;
};

class BackendConnection : public engine::Component {
public:
    // Makes the client as the settings say; an address that does not parse is logged and the
    // backend in this process is used.
    void Connect(backend::BackendClientSettings settings);
    // When set, new connections take their link from it instead (tests and tools that stand in
    // for the service).
    static std::function<std::unique_ptr<backend::IServiceLink>()>& LinkOverride();

    backend::BackendClient& Client() { return *_client; }
    bool Connected() const { return static_cast<bool>(_client); }
    bool InProcess() const { return static_cast<bool>(_inProcess); }
    // The backend's HTTP pages ("http://host:port"), for the default network-check and store pages.
    const std::string& PagesAddress() const { return _pagesAddress; }

    void Update() override;

protected:
    void Awake() override;

private:
    // Declared first so that the client (and its link into the service) goes before the service.
    std::shared_ptr<InProcessBackend> _inProcess;
    std::unique_ptr<backend::BackendClient> _client;
    std::string _pagesAddress;
};
