/*
 * Serves fixed pages over non-blocking sockets, with Poll doing one pass over everything. Each
 * pass first takes new connections, then reads from those without an answer, builds an answer once
 * the blank line after the headers is in, sends what the socket takes and finally closes what is
 * done or out of time. A connection lives in _clients from Accept to the end of such a pass and
 * owns its socket there. There is no lock, so Poll and SetRoute must be called from one thread.
 */
#include "backend/service/LoopbackHttpServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "backend/service/Log.h"

namespace backend {
namespace {

constexpr std::size_t kMaxRequestBytes = 8 * 1024;

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Content-Length gives the size of the full body even when withBody is false, so HEAD gets the
// same headers as GET.
std::string Response(int status, const std::string& contentType, const std::string& body, bool withBody) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (withBody) {
        text += body;
    }
    return text;
}

}  // namespace

// One connection: In grows until the request is complete, then Answered turns true and Out is sent
// from offset Sent. Nothing is read after that. The socket is a plain number without a destructor,
// so whoever erases a Client must close it first.
struct LoopbackHttpServer::Client {
    int Socket = -1;
    std::string In;
    std::string Out;
    std::size_t Sent = 0;
    bool Answered = false;
    bool Read = false;  // read at least once: only then may it make room for another
    std::chrono::steady_clock::time_point Accepted;
    std::chrono::steady_clock::time_point Deadline;
};

LoopbackHttpServer::LoopbackHttpServer(const std::string& bindHost, std::uint16_t port, std::vector<HttpRoute> routes,
                                       HttpServerSettings settings)
    : _settings(settings) {
    // With zero slots the loop in Accept would never run and no connection would be taken.
    _settings.Slots = std::max<std::size_t>(1, _settings.Slots);
    for (auto& route : routes) {
        SetRoute(std::move(route));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, bindHost.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("http: not an IPv4 address: " + bindHost);
    }
    _listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_listener < 0) {
        throw std::runtime_error(std::string("http: socket: ") + std::strerror(errno));
    }
    const int yes = 1;
    // Lets a restarted server bind while connections of the previous run are still in TIME_WAIT.
    setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(_listener, SOMAXCONN) != 0) {
        // The text is taken before close, which may change errno. The close is needed here because
        // the destructor does not run when a constructor throws.
        const std::string error = std::strerror(errno);
        close(_listener);
        throw std::runtime_error("http: cannot listen on " + bindHost + ":" + std::to_string(port) + ": " + error);
    }
    // For port 0 the kernel has chosen a port by now; reading the address back gives Port() the
    // real one.
    socklen_t length = sizeof address;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    for (auto& client : _clients) {
        close(client->Socket);
    }
    close(_listener);
}

void LoopbackHttpServer::SetRoute(HttpRoute route) {
    auto path = route.Path;
    // A route whose path is already present replaces the earlier one.
    _routes[path] = std::move(route);
}

std::vector<HttpRoute> LoopbackHttpServer::DefaultRoutes() {
    return {
        {"/", 200, "text/plain; charset=utf-8", "Quorvex backend is reachable.\n"},
        {"/status", 200, "text/plain; charset=us-ascii", "ok"},
        {"/store", 200, "text/html; charset=utf-8",
         "<!doctype html><title>Quorvex</title><p>This build is served by a local backend; "
         "install the current build to play.</p>\n"},
    };
}

// Looks at the request line only. For "GET /status?x=1 HTTP/1.1" the spaces are at 3 and 15, so
// the path is the 11 characters from 4, cut at the question mark to "/status". A line without two
// spaces, or without "HTTP/" after the second, gets a 400.
void LoopbackHttpServer::Answer(Client& client) {
    client.Answered = true;
    const auto lineEnd = client.In.find("\r\n");
    const std::string line = client.In.substr(0, lineEnd);
    const auto firstSpace = line.find(' ');
    const auto secondSpace = firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string::npos || line.compare(secondSpace + 1, 5, "HTTP/") != 0) {
        client.Out = Response(400, "text/plain", "bad request\n", true);
        return;
    }
    const std::string method = line.substr(0, firstSpace);
    std::string path = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    path = path.substr(0, path.find_first_of("?#"));
    if (method != "GET" && method != "HEAD") {
        client.Out = Response(405, "text/plain", "method not allowed\n", true);
        return;
    }
    auto route = _routes.find(path);
    if (route == _routes.end()) {
        client.Out = Response(404, "text/plain", "not found\n", method == "GET");
        return;
    }
    client.Out = Response(route->second.Status, route->second.ContentType, route->second.Body, method == "GET");
}

// Fills the free slots and, when there are none, trades the oldest unanswered connection for the
// new one. The time to answer is at least 0.1 seconds whatever the settings say.
void LoopbackHttpServer::Accept(std::chrono::steady_clock::time_point now) {
    const auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.1, _settings.WaitSeconds)));
    // At most a slot's worth a pass: the rest wait in the backlog until those are read.
    for (std::size_t accepted = 0; accepted < _settings.Slots; ++accepted) {
        // When all slots are taken and none can be freed, the new connection stays in the kernel's
        // backlog for a later pass instead of being accepted and closed.
        if (_clients.size() >= _settings.Slots &&
            std::none_of(_clients.begin(), _clients.end(), [](const auto& c) { return c->Read && !c->Answered; })) {
            break;
        }
        const int socket = accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            break;
        }
        if (_clients.size() >= _settings.Slots) {
            // A slow socket must not keep a prompt one out: the one waiting longest for its
            // request goes (answers being sent are left to finish). Only a socket read once
            // goes, so that one accepted with a request already sent is answered first.
            auto oldest = _clients.end();
            // With unanswered, already read connections accepted at seconds 3 and 1, the one from
            // second 1 goes.
            for (auto it = _clients.begin(); it != _clients.end(); ++it) {
                if (!(*it)->Answered && (*it)->Read &&
                    (oldest == _clients.end() || (*it)->Accepted < (*oldest)->Accepted)) {
                    oldest = it;
                }
            }
            if (oldest == _clients.end()) {
                close(socket);
                continue;
            }
            close((*oldest)->Socket);
            _clients.erase(oldest);
        }
        auto client = std::make_unique<Client>();
        client->Socket = socket;
        client->Accepted = now;
        client->Deadline = now + wait;
        _clients.push_back(std::move(client));
    }
}

void LoopbackHttpServer::Poll() {
    const auto now = std::chrono::steady_clock::now();
    // New connections join _clients before the loop below, so a request that is already there can
    // be answered in the same pass.
    Accept(now);
    for (auto& client : _clients) {
        if (!client->Answered) {
            // Set even if nothing arrives: the connection has had its chance and may now be
            // replaced.
            client->Read = true;
            char buffer[2048];
            for (;;) {
                const auto received = recv(client->Socket, buffer, sizeof buffer, 0);
                if (received > 0) {
                    client->In.append(buffer, static_cast<std::size_t>(received));
                    // Checked after each piece, so In holds at most 8192 + 2048 bytes.
                    if (client->In.size() > kMaxRequestBytes) {
                        client->Answered = true;
                        client->Out = Response(400, "text/plain", "request too large\n", true);
                        break;
                    }
                    continue;
                }
                if (received == 0) {
                    // The cleanup below drops it in this pass. If a whole request came before the
                    // close, it is still answered as far as the socket takes the answer now.
                    client->Deadline = now;  // closed before asking
                }
                // A negative result, mostly just no data yet, keeps the connection until its
                // deadline.
                break;
            }
            if (!client->Answered && client->In.find("\r\n\r\n") != std::string::npos) {
                Answer(*client);
            }
        }
        while (client->Answered && client->Sent < client->Out.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
            // would end the process by default. A full socket buffer leaves Sent where it is, and
            // the next pass goes on from there.
            const auto sent = send(client->Socket, client->Out.data() + client->Sent, client->Out.size() - client->Sent,
                                   MSG_NOSIGNAL);
            if (sent <= 0) {
                if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    client->Deadline = now;
                }
                break;
            }
            client->Sent += static_cast<std::size_t>(sent);
        }
    }
    std::erase_if(_clients, [&](const std::unique_ptr<Client>& client) {
        const bool done = client->Answered && client->Sent >= client->Out.size();
        // The deadline covers reading and sending together, so a client that stops taking its
        // answer loses the slot too.
        if (done || client->Deadline <= now) {
            if (done) {
                shutdown(client->Socket, SHUT_WR);
            }
            close(client->Socket);
            return true;
        }
        return false;
    });
}

}  // namespace backend
