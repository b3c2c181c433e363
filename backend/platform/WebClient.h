#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct WebSettings {
    double TimeoutSeconds = 10.0;
    std::size_t MaxBytes = 8 * 1024 * 1024;
    int MaxRedirects = 3;
    int MaxImageSide = 4096;
};

struct WebResponse {
    bool Completed = false;  // the transfer finished (any status); false: Error says why
    long Status = 0;
    std::string Body;
    std::string Error;
};

// Pixels as RGBA, 8 bits per channel, rows top to bottom; the renderer makes a texture of it.
struct WebImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

struct WebImageResponse {
    WebResponse Response;
    std::optional<WebImage> Image;  // absent when the transfer failed or the bytes are no image (Error says why)
};

// Keeps one request alive: destroying it (with the object that owns it) or Cancel() means its
// callback never runs.
class WebRequest {
public:
    WebRequest() = default;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    ~WebRequest();

    void Cancel();
    bool Pending() const;

    struct State;  // defined by the implementation
    explicit WebRequest(std::shared_ptr<State> state) : _state(std::move(state)) {}

private:
    std::shared_ptr<State> _state;
};

// Asynchronous GET over libcurl, http and https only, bounded in time and size. Transfers
// advance and complete inside Poll(), on the caller's thread; images are decoded on a thread of
// the client's own and delivered by a later Poll(). Every callback runs inside Poll().
class WebClient {
public:
    explicit WebClient(WebSettings settings = {});
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    [[nodiscard]] WebRequest Get(const std::string& url, std::function<void(const WebResponse&)> done);
    // The body decoded as an image (PNG or JPEG).
    [[nodiscard]] WebRequest GetImage(const std::string& url, std::function<void(const WebImageResponse&)> done);

    void Poll();
    std::size_t PendingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// True for http:// and https:// addresses (scheme case-insensitive).
bool IsWebAddress(const std::string& url);

// Decodes a PNG or JPEG from memory, only as the format its header shows; nothing for other
// bytes, a side above `maxSide` (checked in the header, before any pixels are allocated) or bytes
// that do not decode as that format at that size, and JPEGs of more than 100 scans (a
// progressive one has about ten). `error`, when given, is told why.
std::optional<WebImage> DecodeImage(const std::string& bytes, int maxSide, std::string* error = nullptr);

}  // namespace backend
