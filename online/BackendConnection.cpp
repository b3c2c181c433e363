/*
 * Decides where the backend client connects and pumps it. Connect picks one of three links: the
 * override's, one to the configured address, or one into a service held in this process; the
 * address of the HTTP pages follows that choice. Update drives the held service first and then the
 * client.
 */
#include "online/BackendConnection.h"

#include <charconv>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

std::optional<backend::LoopbackLinkSettings> ParseBackendAddress(const std::string& text) {
    // The last colon splits the text, so "a:b:80" gives the host "a:b", which the character check
    // below refuses.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    const std::string host = text.substr(0, colon);
    for (char c : host) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return std::nullopt;
    }
    const std::string portText = text.substr(colon + 1);
    unsigned port = 0;
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first character that is no digit, so "80x" ends early and is
    // refused. "70000" fits an unsigned but fails the upper limit, which keeps the cast to 16 bits
    // lossless.
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return std::nullopt;
    backend::LoopbackLinkSettings settings;
    settings.Host = host;
    settings.Port = static_cast<std::uint16_t>(port);
    return settings;
}

InProcessBackend::InProcessBackend(backend::ServiceSettings settings)
    : _service(std::move(settings)), _pages("127.0.0.1", 0, backend::LoopbackHttpServer::DefaultRoutes()) {}

void InProcessBackend::Poll() {
    _pages.Poll();
    _service.Update();
}

backend::ServiceSettings& InProcessBackend::Settings() {
    // Handed out by reference, so a change must come before the Acquire that makes the service; a
    // running one was built from a copy.
    static backend::ServiceSettings settings = [] {
        backend::ServiceSettings s;
        s.DatabasePath = ":memory:";
        s.ApplicationVersions = {engine::Application::version()};
        return s;
    }();
    return settings;
}

std::string InProcessBackend::AccountFile() {
    return (std::filesystem::path(engine::Application::persistentDataPath()) / "backend.sqlite").string();
}

std::shared_ptr<InProcessBackend> InProcessBackend::Acquire() {
    // Weak, so only the holders keep the service alive. When the last one lets go, the next call
    // makes a new service, and accounts kept in ":memory:" do not carry over.
    static std::weak_ptr<InProcessBackend> running;
    if (auto held = running.lock()) return held;
    auto made = std::make_shared<InProcessBackend>(Settings());
    running = made;
    return made;
}

void BackendConnection::Awake() { engine::Object::DontDestroyOnLoad(&gameObject()); }

std::function<std::unique_ptr<backend::IServiceLink>()>& BackendConnection::LinkOverride() {
    static std::function<std::unique_ptr<backend::IServiceLink>()> factory;
    return factory;
}

void BackendConnection::Connect(backend::BackendClientSettings settings) {
    if (auto& factory = LinkOverride()) {
        _inProcess.reset();
        _pagesAddress = "http://127.0.0.1:3000";
        _client = std::make_unique<backend::BackendClient>(factory(), settings);
        return;
    }
    const std::string address = engine::Settings::GetString(OnlineSettings::BackendAddress);
    std::optional<backend::LoopbackLinkSettings> remote;
    if (!address.empty()) {
        remote = ParseBackendAddress(address);
        if (!remote)
            engine::Log::Error("Backend address \"" + address +
                               "\" is not host:port; using the backend in this process");
    }
    std::unique_ptr<backend::IServiceLink> link;
    if (remote) {
        _inProcess.reset();
        const int pagesPort = engine::Settings::GetInt(OnlineSettings::BackendPagesPort, 3000);
        _pagesAddress = "http://" + remote->Host + ":" + std::to_string(pagesPort);
        link = backend::MakeLoopbackLink(*remote);
    } else {
        _inProcess = InProcessBackend::Acquire();
        // The pages were opened on port 0, which asks the system for a free port, so the number
        // has to be read back here.
        _pagesAddress = "http://127.0.0.1:" + std::to_string(_inProcess->PagesPort());
        link = backend::MakeInProcessLink(_inProcess->Service());
    }
    _client = std::make_unique<backend::BackendClient>(std::move(link), settings);
}

void BackendConnection::Update() {
    if (_inProcess) _inProcess->Poll();
    if (_client) _client->Poll();
}
