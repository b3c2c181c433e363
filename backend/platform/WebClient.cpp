/*
 * Fetches texts and images over HTTP, with the work driven by Poll(). Get and GetImage create a
 * State that the caller's WebRequest shares with the client; Start either adds a curl transfer to
 * Active or files a reason under Refused. Poll advances the transfers, gathers the finished ones
 * and runs their callbacks, while image bodies first pass through the ImageDecoder's thread.
 * Cancelling only marks the State and drops its callbacks; the client frees the transfer later. A
 * callback may destroy the client, so Poll checks Alive after each delivery.
 */
#include "backend/platform/WebClient.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include "backend/service/Log.h"

namespace backend {

// Curl holds raw pointers to this object while Easy is set, so it must neither move nor die before
// WebClient::Impl::Remove; the shared_ptr in Active sees to that. Whichever of OnText and OnImage
// is set tells the kind of request. The decoder's thread carries a State along but does not touch
// its fields.
struct WebRequest::State {
    std::function<void(const WebResponse&)> OnText;
    std::function<void(const WebImageResponse&)> OnImage;
    bool Cancelled = false;
    // Set just before the callback is run, or when the client is destroyed, so a request no longer
    // reports itself as pending inside its own callback.
    bool Done = false;
    CURL* Easy = nullptr;
    std::string Body;
    std::size_t MaxBytes = 0;
    bool TooLarge = false;
    std::string RefusedBecause;  // set when the request never started
    char ErrorText[CURL_ERROR_SIZE] = {};
};

namespace {

using State = WebRequest::State;

void EnsureCurl() {
    // curl_global_init belongs to the whole process, so several clients share one call.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<State*>(user);
    const std::size_t bytes = size * count;
    // Tested before appending, so Body never grows past the limit: with a limit of 1000 bytes and
    // 900 stored, a chunk of 200 is refused whole. The flag lets Complete tell this abort from
    // other write errors.
    if (state->Body.size() + bytes > state->MaxBytes) {
        state->TooLarge = true;
        return 0;  // aborts the transfer
    }
    state->Body.append(data, bytes);
    return bytes;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast keeps bytes above 0x7F from being sign-extended. The bytes 00 00 01 02 give
        // 258. The caller makes sure that four bytes are there.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::uint32_t BigEndian16(const std::string& bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 8) |
           static_cast<unsigned char>(bytes[at + 1]);
}

enum class ImageFormat { Png, Jpeg };

struct ImageHeader {
    ImageFormat Format;
    std::uint32_t Width;
    std::uint32_t Height;
    std::size_t Scans = 0;  // JPEG: start-of-scan segments
};

// A progressive JPEG is decoded once per scan over the whole picture: a few dozen are plenty,
// thousands of empty ones would hold a decoder for minutes.
constexpr std::size_t kMaxJpegScans = 100;

// Start-of-scan segments from `at` on (stops counting past `limit`): walks the segments and the
// entropy-coded data after each scan header to the next marker.
std::size_t CountJpegScans(const std::string& bytes, std::size_t at, std::size_t limit) {
    // `at` has to point at a marker. The loop goes on while scans <= limit, so the result is at
    // most limit + 1: with a limit of 100 it stops at 101, which is enough for the caller to see
    // that there are too many.
    std::size_t scans = 0;
    while (at + 4 <= bytes.size() && scans <= limit) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) {
            return scans;
        }
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {
            // Any number of 0xFF fill bytes may stand before a marker; step over one and look
            // again.
            ++at;
            continue;
        }
        if (marker == 0xD9) {
            return scans;  // end of image
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;  // markers without a length
            continue;
        }
        // The length counts its own two bytes but not the marker: a length of 17 moves `at` by 19.
        // Even a length of 0 moves it by 2, so the walk always ends, and a length reaching past
        // the data ends the outer loop.
        at += 2 + BigEndian16(bytes, at + 2);
        if (marker != 0xDA) {
            continue;
        }
        ++scans;
        // Entropy-coded data: a 0xFF is data when 0x00 or a restart marker follows it.
        while (at + 1 < bytes.size()) {
            if (static_cast<unsigned char>(bytes[at]) == 0xFF) {
                const auto next = static_cast<unsigned char>(bytes[at + 1]);
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) {
                    // `at` stays on the 0xFF, so that the outer loop reads the marker found here.
                    break;
                }
            }
            ++at;
        }
    }
    return scans;
}

// Format, width and height from a PNG or JPEG header, before decoding anything.
std::optional<ImageHeader> ReadImageHeader(const std::string& bytes) {
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes are the 8 of the signature, 4 of the chunk length, 4 of "IHDR" and 4 each for width
    // and height, which puts the width at 16 and the height at 20.
    if (bytes.size() >= 24 && bytes.compare(0, 8, kPng, 8) == 0 && bytes.compare(12, 4, "IHDR") == 0) {
        return ImageHeader{ImageFormat::Png, BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
    }
    if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
        std::size_t at = 2;
        // The frame header is read up to its ninth byte: marker 2, length 2, precision 1, height
        // 2, width 2. The height is therefore at offset 5 and the width at offset 7.
        while (at + 9 <= bytes.size()) {
            if (static_cast<unsigned char>(bytes[at]) != 0xFF) {
                return std::nullopt;
            }
            const auto marker = static_cast<unsigned char>(bytes[at + 1]);
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            // C4, C8 and CC lie within the range but are no frame headers (Huffman tables, a
            // reserved code, arithmetic coding conditions).
            const bool startOfFrame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame) {
                // Counting starts at this frame header, which the walk skips like any other
                // segment with a length.
                return ImageHeader{ImageFormat::Jpeg, BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5),
                                   CountJpegScans(bytes, at, kMaxJpegScans)};
            }
            at += 2 + BigEndian16(bytes, at + 2);
        }
    }
    return std::nullopt;
}

// Returning nullopt_t lets a caller refuse in a single return statement whatever its optional
// holds; `error` may be null when nobody wants the reason.
std::nullopt_t Refuse(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return std::nullopt;
}

}  // namespace

std::optional<WebImage> DecodeImage(const std::string& bytes, int maxSide, std::string* error) {
    const auto header = ReadImageHeader(bytes);
    if (!header || header->Width == 0 || header->Height == 0) {
        return Refuse(error, "not a PNG or JPEG image");
    }
    // Judged from the header alone, so a small file that announces a huge picture is turned down
    // before memory is taken for its pixels. With maxSide 4096, an image of 5000x10 is refused.
    if (header->Width > static_cast<std::uint32_t>(maxSide) || header->Height > static_cast<std::uint32_t>(maxSide)) {
        return Refuse(error, "image of " + std::to_string(header->Width) + "x" + std::to_string(header->Height) +
                                 " is larger than " + std::to_string(maxSide) + " pixels a side");
    }
    if (header->Format == ImageFormat::Jpeg && header->Scans > kMaxJpegScans) {
        return Refuse(error, "JPEG image of more than " + std::to_string(kMaxJpegScans) + " scans");
    }
    // SDL takes the length as an int, so the cast below must not overflow.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return Refuse(error, "image larger than " + std::to_string(INT32_MAX) + " bytes");
    }
    const char* formatName = header->Format == ImageFormat::Png ? "PNG" : "JPEG";
    // SDL reads straight from `bytes` without copying, so the string has to stay unchanged until
    // the source is closed.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) {
        return Refuse(error, "out of memory");
    }
    // Only the decoder of the format the header was checked for: guessing from the content
    // would let other formats (whose size was never checked) through.
    SDL_Surface* loaded = header->Format == ImageFormat::Png ? IMG_LoadPNG_RW(source) : IMG_LoadJPG_RW(source);
    // The two loaders leave the source open; closing it before the null check covers both success
    // and failure.
    SDL_RWclose(source);
    if (loaded == nullptr) {
        return Refuse(error, std::string("image does not decode as ") + formatName);
    }
    // The limit was checked against the header's numbers, so a picture that decodes to other ones
    // has not passed it.
    if (static_cast<std::uint32_t>(loaded->w) != header->Width ||
        static_cast<std::uint32_t>(loaded->h) != header->Height) {
        SDL_FreeSurface(loaded);
        return Refuse(error, std::string(formatName) + " image decodes to another size than its header says");
    }
    // RGBA32 means the byte order R, G, B, A on every machine. The result is a new surface, so the
    // loaded one can be freed whether or not the conversion worked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return Refuse(error, "out of memory");
    }
    WebImage image;
    image.Width = rgba->w;
    image.Height = rgba->h;
    image.Rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    // Copied row by row because a surface row may be padded: at a width of 3 a row has 12 bytes of
    // pixels, yet the pitch may be 16. The result has no padding.
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(image.Rgba.data() + static_cast<std::size_t>(row) * rowBytes,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->pitch),
                    rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

bool IsWebAddress(const std::string& url) {
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) {
            return false;
        }
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

WebRequest::WebRequest(WebRequest&& other) noexcept : _state(std::move(other._state)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    // Without this test, moving a request onto itself would cancel it. Otherwise the request held
    // so far is cancelled before its place is taken.
    if (this != &other) {
        Cancel();
        _state = std::move(other._state);
    }
    return *this;
}

// Dropping the handle cancels the request, so the caller has to keep it for as long as it wants
// the answer.
WebRequest::~WebRequest() { Cancel(); }

void WebRequest::Cancel() {
    if (!_state) {
        return;
    }
    // The client may still hold this State in one of its lists or in the decoder; the flag tells
    // it to skip the delivery, and for a running transfer the next Poll frees the curl handle.
    _state->Cancelled = true;
    // Let go of what the callbacks hold at once.
    _state->OnText = nullptr;
    _state->OnImage = nullptr;
    _state.reset();
}

bool WebRequest::Pending() const { return _state && !_state->Cancelled && !_state->Done; }

namespace {

// Decodes downloaded images on a thread of its own, so that a large one does not hold the frame
// that polls the client. One thread: decodes follow one another.
class ImageDecoder {
public:
    // Result goes in with the downloaded body and comes back with either the image or the error
    // text added.
    struct Job {
        std::shared_ptr<State> Owner;
        WebImageResponse Result;
    };

    ImageDecoder() : _thread([this] { Serve(); }) {}
    ~ImageDecoder() {
        {
            // Set under the lock, or the change could fall between Serve's test and its wait and
            // the wake-up would be lost. The join then waits for a decode under way; jobs still
            // queued are dropped.
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    void Submit(Job job, int maxSide) {
        {
            std::lock_guard lock(_mutex);
            _queued.push_back({std::move(job), maxSide});
            ++_pending;
        }
        _wake.notify_one();
    }

    std::vector<Job> TakeFinished() {
        // The list is swapped out under the lock, so the caller runs its callbacks without holding
        // it.
        std::lock_guard lock(_mutex);
        _pending -= _finished.size();
        return std::exchange(_finished, {});
    }

    // Submitted and not yet taken back.
    std::vector<std::shared_ptr<State>> Pending() {
        // A job moves between queue, _current and _finished only while the lock is held, so each
        // one is seen here exactly once.
        std::lock_guard lock(_mutex);
        std::vector<std::shared_ptr<State>> owners;
        for (const auto& [job, side] : _queued) {
            owners.push_back(job.Owner);
        }
        if (_current) {
            owners.push_back(_current);
        }
        for (const auto& job : _finished) {
            owners.push_back(job.Owner);
        }
        return owners;
    }

private:
    void Serve() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stopping || !_queued.empty(); });
            // Stopping goes before queued work, so that the destructor waits for one decode at
            // most.
            if (_stopping) {
                // What SDL keeps for this thread (its error text) is not freed with a thread it
                // did not start.
                SDL_TLSCleanup();
                return;
            }
            auto [job, maxSide] = std::move(_queued.front());
            _queued.pop_front();
            // Keeps the owner visible to Pending() while the job is in neither list.
            _current = job.Owner;
            // Decoding runs unlocked, so Submit and TakeFinished never have to wait for a picture.
            lock.unlock();
            // An exception that left the thread's function would end the process; running out of
            // memory on a large picture becomes an error text instead.
            try {
                job.Result.Image = DecodeImage(job.Result.Response.Body, maxSide, &job.Result.Response.Error);
            } catch (const std::exception& error) {
                job.Result.Response.Error = error.what();
            }
            lock.lock();
            _current.reset();
            _finished.push_back(std::move(job));
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::pair<Job, int>> _queued;
    std::shared_ptr<State> _current;
    std::vector<Job> _finished;
    std::size_t _pending = 0;
    bool _stopping = false;
    // Declared last: the thread starts in the constructor's initialiser and uses the mutex, the
    // queue and the flag at once.
    std::thread _thread;
};

}  // namespace

struct WebClient::Impl {
    WebSettings Settings;
    // Last: its thread stops before what the jobs refer to goes.
    std::unique_ptr<ImageDecoder> Decoder;
    CURLM* Multi = nullptr;
    // Keeps each State alive while curl holds raw pointers to it.
    std::vector<std::shared_ptr<State>> Active;
    // Requests that never started. They wait for the next Poll, so a callback is never run from
    // within Get or GetImage.
    std::vector<std::shared_ptr<State>> Refused;
    // Poll keeps a copy of this pointer, so it can still read the flag after a callback has
    // destroyed the client and this Impl with it.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

    void Remove(State& state) {
        // The handle leaves the multi handle before it is cleaned up, as curl requires; the null
        // test makes a second call harmless.
        if (state.Easy != nullptr) {
            curl_multi_remove_handle(Multi, state.Easy);
            curl_easy_cleanup(state.Easy);
            state.Easy = nullptr;
        }
    }

    WebRequest Start(const std::string& url, std::shared_ptr<State> state) {
        state->MaxBytes = Settings.MaxBytes;
        if (!IsWebAddress(url)) {
            state->RefusedBecause = "only http and https addresses are fetched";
            Refused.push_back(state);
            return WebRequest(state);
        }
        CURL* easy = curl_easy_init();
        if (easy == nullptr) {
            state->RefusedBecause = "no transfer could be made";
            Refused.push_back(state);
            return WebRequest(state);
        }
        // Curl takes a timeout of 0 as no limit, hence the floor of 0.1 seconds: 0 becomes 100 ms
        // and 2.5 becomes 2500 ms.
        const auto timeoutMs = static_cast<long>(std::llround(std::max(0.1, Settings.TimeoutSeconds) * 1000.0));
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // IsWebAddress sees only the first address; this holds redirects to the same two schemes.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(Settings.MaxRedirects));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        // Lets curl refuse a response that announces too large a size up front; OnBody counts the
        // bytes that really arrive.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Settings.MaxBytes));
        // Keeps curl from using signals for its timeouts, which does not go together with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "quorvex");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->ErrorText);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, state.get());
        // On failure the handle belongs to no multi handle and Easy is still null, so it is
        // cleaned up right here.
        if (curl_multi_add_handle(Multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            state->RefusedBecause = "no transfer could be made";
            Refused.push_back(state);
            return WebRequest(state);
        }
        state->Easy = easy;
        Active.push_back(state);
        return WebRequest(state);
    }

    void Complete(State& state, WebResponse& response, CURLcode result) {
        // The status has to be read while the easy handle still exists, so Complete runs before
        // Remove.
        curl_easy_getinfo(state.Easy, CURLINFO_RESPONSE_CODE, &response.Status);
        // Completed speaks of the transfer and not of the status: a 404 page that arrived whole is
        // completed, with Status 404.
        response.Completed = result == CURLE_OK;
        // Tested first, since an abort by OnBody reaches this point as a plain write error. A
        // response whose size was announced as too large gets the same text.
        if (state.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.Error = "response larger than " + std::to_string(Settings.MaxBytes) + " bytes";
            response.Completed = false;
        } else if (result != CURLE_OK) {
            response.Error = state.ErrorText[0] != '\0' ? state.ErrorText : curl_easy_strerror(result);
        }
        // A body that broke off half-way is not handed on.
        if (response.Completed) {
            response.Body = std::move(state.Body);
        }
    }
};

WebClient::WebClient(WebSettings settings) : _impl(std::make_unique<Impl>()) {
    EnsureCurl();
    _impl->Settings = settings;
    _impl->Multi = curl_multi_init();
    // Loaded here, on the owner's thread, before the decoder's thread uses them.
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    _impl->Decoder = std::make_unique<ImageDecoder>();
}

WebClient::~WebClient() {
    *_impl->Alive = false;
    // Has to come before the decoder goes, which takes its jobs along. Marking them done keeps
    // requests that callers still hold from looking pending for ever; no callback is run.
    for (auto& state : _impl->Decoder->Pending()) {
        state->Done = true;
    }
    _impl->Decoder.reset();
    for (auto& state : _impl->Active) {
        _impl->Remove(*state);
        state->Done = true;
    }
    for (auto& state : _impl->Refused) {
        state->Done = true;
    }
    // Last, after every easy handle has been taken out of it.
    curl_multi_cleanup(_impl->Multi);
}

WebRequest WebClient::Get(const std::string& url, std::function<void(const WebResponse&)> done) {
    auto state = std::make_shared<State>();
    state->OnText = std::move(done);
    return _impl->Start(url, std::move(state));
}

WebRequest WebClient::GetImage(const std::string& url, std::function<void(const WebImageResponse&)> done) {
    auto state = std::make_shared<State>();
    state->OnImage = std::move(done);
    return _impl->Start(url, std::move(state));
}

std::size_t WebClient::PendingCount() const {
    // Includes images that are decoded but not yet delivered. Cancelled requests are left out
    // although their entries may still be there.
    const auto decoding = _impl->Decoder->Pending();
    return static_cast<std::size_t>(
        std::count_if(_impl->Active.begin(), _impl->Active.end(), [](const auto& s) { return !s->Cancelled; }) +
        std::count_if(_impl->Refused.begin(), _impl->Refused.end(), [](const auto& s) { return !s->Cancelled; }) +
        std::count_if(decoding.begin(), decoding.end(), [](const auto& s) { return !s->Cancelled; }));
}

void WebClient::Poll() {
    auto& impl = *_impl;
    // Cancelled transfers go before curl is driven, so no more data is fetched for them.
    std::erase_if(impl.Active, [&](const std::shared_ptr<State>& state) {
        if (state->Cancelled) {
            impl.Remove(*state);
            return true;
        }
        return false;
    });
    int running = 0;
    // Does what can be done now and returns without waiting for the network.
    curl_multi_perform(impl.Multi, &running);

    std::vector<std::pair<std::shared_ptr<State>, WebResponse>> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(impl.Multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto it = std::find_if(impl.Active.begin(), impl.Active.end(),
                               [&](const std::shared_ptr<State>& s) { return s->Easy == message->easy_handle; });
        if (it == impl.Active.end()) {
            continue;
        }
        // A copy of the pointer: the erase below would otherwise drop what may be the last
        // reference.
        auto state = *it;
        impl.Active.erase(it);
        WebResponse response;
        // The result is passed by value before Remove, because the message is no longer valid once
        // its handle has been removed.
        impl.Complete(*state, response, message->data.result);
        impl.Remove(*state);
        // Only gathered here; a callback may start new requests or destroy the client, either of
        // which would upset this loop.
        finished.emplace_back(std::move(state), std::move(response));
    }
    for (auto& state : impl.Refused) {
        WebResponse response;
        response.Error = state->RefusedBecause;
        finished.emplace_back(state, std::move(response));
    }
    // Emptied before any callback runs, so a refused request started inside one waits for the next
    // Poll.
    impl.Refused.clear();

    auto alive = impl.Alive;
    const int maxSide = impl.Settings.MaxImageSide;
    auto deliver = [&](State& state, auto&& call) {
        state.Done = true;
        // A callback delivered earlier in this same Poll may have cancelled this request.
        if (state.Cancelled) {
            return;
        }
        // A handler that throws is logged, and the remaining answers are still delivered.
        try {
            call();
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("web request handler failed: ") + error.what());
        }
    };
    for (auto& [state, response] : finished) {
        // Only a 2xx answer is worth decoding; a 404 or a failed transfer goes to the image
        // callback below at once, without an image.
        if (state->OnImage && !state->Cancelled && response.Completed && response.Status >= 200 &&
            response.Status < 300) {
            // Decoded off this thread; delivered by a later Poll.
            impl.Decoder->Submit(ImageDecoder::Job{state, WebImageResponse{std::move(response), std::nullopt}},
                                 maxSide);
            continue;
        }
        deliver(*state, [&] {
            if (state->OnText) {
                // Moved into a local first, so the callback may cancel or drop its own request
                // without destroying the function that is running.
                auto done = std::move(state->OnText);
                done(response);
            } else if (state->OnImage) {
                auto done = std::move(state->OnImage);
                done(WebImageResponse{response, std::nullopt});
            }
        });
        // After the client is gone `impl` refers to freed memory, so Poll has to leave at once;
        // the list being walked is a local.
        if (!*alive) {
            return;
        }
    }
    for (auto& job : impl.Decoder->TakeFinished()) {
        deliver(*job.Owner, [&] {
            // Cancelled requests are decoded all the same, but `deliver` stops them before this
            // point.
            if (job.Owner->OnImage) {
                auto done = std::move(job.Owner->OnImage);
                done(job.Result);
            }
        });
        if (!*alive) {
            return;
        }
    }
}

}  // namespace backend
