/*
 * Runs the web client against a loopback HTTP server, both polled from the test's own thread. The
 * helpers build small, oversized or malformed pictures, and the fixture serves them on fixed
 * routes. A test starts requests, keeps their handles alive, then pumps until the callbacks have
 * filled the optionals it waits for. Callbacks run inside the client's Poll, so nothing arrives
 * between the request and the first pump. Picture checks are also made by calling the decoder
 * directly, where its error text can be compared.
 */
#include <chrono>
#include <fstream>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "backend/platform/WebClient.h"
#include "backend/service/LoopbackHttpServer.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

using namespace std::chrono_literals;

// A 2x2 PNG: red, green / blue, white.
std::string TestPng(const std::filesystem::path& folder) {
    // RGBA32 names the byte order in memory on any endianness, so the byte table below can be
    // copied in unchanged.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    const std::uint8_t pixels[2][8] = {{255, 0, 0, 255, 0, 255, 0, 255}, {0, 0, 255, 255, 255, 255, 255, 255}};
    for (int row = 0; row < 2; ++row) {
        // Rows go one at a time because the surface's pitch may be wider than the 8 bytes of two
        // pixels.
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + row * surface->pitch, pixels[row], 8);
    }
    const auto path = folder / "avatar.png";
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    // The file is read back in binary mode so that the string holds exactly the bytes the route
    // will serve.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A PNG header that claims a huge picture.
std::string HugePngHeader() {
    // The explicit length keeps the zero bytes, at which a plain C string would end: 8 bytes of
    // signature, 4 of chunk length (13) and 4 of chunk name make 16.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height are big-endian 0x000186A0, which is 100000 each; five more bytes complete
    // the 13 the chunk length promised.
    bytes += std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00", 13);
    bytes += std::string(64, '\0');
    return bytes;
}

// Starts like a small JPEG, but a comment segment holds an SVG document that names its own size;
// without an end marker, guessing the format from the content gives up on JPEG and finds the SVG.
std::string JpegWithSvgInside(int svgSide) {
    const std::string side = std::to_string(svgSide);
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + side + "' height='" + side +
                            "'><rect width='" + side + "' height='" + side + "' fill='red'/></svg>" +
                            std::string(300, ' ');
    std::string bytes("\xFF\xD8", 2);
    // A JPEG segment's length counts its own two bytes but not the marker. For a side of 5000 the
    // SVG text is 418 bytes, so the length is 420 and is written high byte first as 0x01 0xA4.
    const auto length = svg.size() + 2;
    bytes += std::string("\xFF\xFE", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + svg;
    // Start of frame: 8 bits, 8 x 8, one component.
    bytes += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    return bytes;
}

// A JPEG as the given surface, written by the image library.
std::string TestJpeg(const std::filesystem::path& folder, int side) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 40, 120, 200, 255));
    // The side is part of the name, so pictures of different sizes do not overwrite each other in
    // one folder. JPEG is lossy, so the tests compare the size of this picture and not its
    // colours.
    const auto path = folder / ("picture-" + std::to_string(side) + ".jpg");
    IMG_SaveJPG(surface, path.c_str(), 90);
    SDL_FreeSurface(surface);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A progressive JPEG header of the given size followed by `scans` empty scans: each would make
// the decoder go over the whole picture once more.
std::string JpegWithEmptyScans(int side, int scans) {
    // The side is stored in two bytes, high byte first: 4096 becomes 0x10 0x00. A scan adds 11
    // bytes, so 5000 of them make a file of about 55 KB that stands for a picture of over 16
    // million pixels.
    std::string bytes("\xFF\xD8", 2);
    // Progressive start of frame: 8 bits, side x side, one component.
    bytes += std::string("\xFF\xC2\x00\x0B\x08", 5) + static_cast<char>(side >> 8) + static_cast<char>(side & 0xFF) +
             static_cast<char>(side >> 8) + static_cast<char>(side & 0xFF) + std::string("\x01\x01\x11\x00", 4);
    for (int i = 0; i < scans; ++i) {
        // One component, DC first pass, then a byte of entropy-coded data.
        bytes += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10) + std::string(1, '\0');
    }
    bytes += std::string("\xFF\xD9", 2);
    return bytes;
}

// Owns the server and the folder its pictures are written to. Each test gets a fresh fixture and
// makes its own client, so settings can differ from test to test.
class PlatformWeb : public ::testing::Test {
protected:
    // Routes() runs while the server member is being initialized and uses the folder and png
    // members. Both must therefore be declared before server, since members are initialized in
    // declaration order. The port is given as 0, and Url() asks the server for the one really in
    // use.
    PlatformWeb() : server("127.0.0.1", 0, Routes()) {}

    std::vector<HttpRoute> Routes() {
        // The bytes are kept in png as well as served, so tests can cut, alter and decode the same
        // picture without a download.
        png = TestPng(folder.Path());
        return {
            {"/page", 200, "text/plain", "hello page"},
            {"/big", 200, "text/plain", std::string(5000, 'b')},
            {"/avatar.png", 200, "image/png", png},
            {"/huge.png", 200, "image/png", HugePngHeader()},
            {"/text.png", 200, "image/png", "plain words"},
            {"/disguised.jpg", 200, "image/jpeg", JpegWithSvgInside(5000)},
            {"/photo.jpg", 200, "image/jpeg", TestJpeg(folder.Path(), 64)},
            {"/scans.jpg", 200, "image/jpeg", JpegWithEmptyScans(4096, 5000)},
        };
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    }

    // Polls server and client in turn until done() holds, and returns false after ten seconds so
    // that a lost answer fails the test instead of hanging it. The condition is checked after both
    // polls, so an answer delivered in this round ends the loop at once.
    template <typename Done>
    bool Pump(WebClient& client, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            server.Poll();
            client.Poll();
            if (done()) {
                return true;
            }
            // The short sleep leaves the processor to others while the sockets have nothing to
            // deliver.
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    TempFolder folder;
    std::string png;
    LoopbackHttpServer server;
};

// A 404 is still a completed request: Completed tells that an HTTP answer came, and Status tells
// which. The query in the first address does not keep the server from finding the /page route.
TEST_F(PlatformWeb, GetsAPageAndItsStatus) {
    WebClient client;
    std::optional<WebResponse> page;
    std::optional<WebResponse> missing;
    // The handles are held in variables for the whole test because destroying one cancels its
    // request.
    auto first = client.Get(Url("/page?x=1"), [&](const WebResponse& r) { page = r; });
    auto second = client.Get(Url("/missing"), [&](const WebResponse& r) { missing = r; });
    EXPECT_TRUE(first.Pending());
    EXPECT_EQ(client.PendingCount(), 2u);
    ASSERT_TRUE(Pump(client, [&] { return page && missing; }));
    EXPECT_TRUE(page->Completed);
    EXPECT_EQ(page->Status, 200);
    EXPECT_EQ(page->Body, "hello page");
    EXPECT_TRUE(missing->Completed);
    EXPECT_EQ(missing->Status, 404);
    EXPECT_FALSE(first.Pending());
    EXPECT_EQ(client.PendingCount(), 0u);
}

// Covers other schemes, an empty address, a scheme without a host and a bare path. A refusal takes
// the same way as an answer, through the callback in Poll, so callers have one path to handle.
TEST_F(PlatformWeb, OnlyHttpAndHttpsAreFetched) {
    WebClient client;
    const std::string refused[] = {
        "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "javascript:alert(1)", "", "http:/", "/page"};
    std::vector<WebResponse> answers;
    std::vector<WebRequest> requests;
    for (const auto& url : refused) {
        // The handles are stored so that they outlive the loop body; a temporary would cancel its
        // request before Poll could report the refusal.
        requests.push_back(client.Get(url, [&](const WebResponse& r) { answers.push_back(r); }));
    }
    EXPECT_TRUE(answers.empty()) << "answers come in Poll";
    // One poll of the client is enough, with no server involved, because these addresses are
    // turned down without a connection.
    client.Poll();
    ASSERT_EQ(answers.size(), std::size(refused));
    for (const auto& answer : answers) {
        EXPECT_FALSE(answer.Completed);
        EXPECT_FALSE(answer.Error.empty());
        EXPECT_TRUE(answer.Body.empty());
    }
    // The scheme is matched without regard to case, and a scheme with nothing after it is not an
    // address.
    EXPECT_TRUE(IsWebAddress("HTTPS://example.org/"));
    EXPECT_FALSE(IsWebAddress("https://"));
}

TEST_F(PlatformWeb, ResponsesBeyondTheSizeBoundAreRefused) {
    // The body of /big is 5000 bytes, well over the 1000 set here. The request must fail as a
    // whole, and no part of the body may be handed on.
    WebClient client(WebSettings{10.0, 1000, 3, 4096});
    std::optional<WebResponse> big;
    auto request = client.Get(Url("/big"), [&](const WebResponse& r) { big = r; });
    ASSERT_TRUE(Pump(client, [&] { return big.has_value(); }));
    EXPECT_FALSE(big->Completed);
    EXPECT_NE(big->Error.find("larger"), std::string::npos) << big->Error;
    EXPECT_TRUE(big->Body.empty());
}

TEST_F(PlatformWeb, ASilentServerTimesOut) {
    // Accepts connections (through the backlog) and never answers.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays 0 from the zeroed structure, so the system picks a free one at bind;
    // getsockname then tells which, in network byte order, hence the ntohs below.
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);

    WebClient client(WebSettings{0.3, 1024, 3, 4096});
    std::optional<WebResponse> answer;
    auto request = client.Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/",
                              [&](const WebResponse& r) { answer = r; });
    // Pump's own limit is ten seconds, far above the 0.3 in the settings, so the client has to
    // give up by itself for this to pass.
    ASSERT_TRUE(Pump(client, [&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->Completed);
    EXPECT_FALSE(answer->Error.empty());
    close(silent);
}

// Checks the two ways to drop a request, an explicit Cancel and the end of the handle's life, and
// that a third request on the same client is still answered.
TEST_F(PlatformWeb, ARequestWhoseOwnerIsGoneDeliversNothing) {
    WebClient client;
    int dropped = 0;
    std::optional<WebResponse> kept;
    {
        auto owner = std::make_shared<int>(1);
        auto request = client.Get(Url("/page"), [&dropped, owner](const WebResponse&) { ++dropped; });
        // One count is the local pointer and the other is the copy captured by the callback. After
        // Cancel the second must be gone at once, without waiting for a Poll.
        EXPECT_EQ(owner.use_count(), 2);
        request.Cancel();
        EXPECT_EQ(owner.use_count(), 1) << "a cancelled request lets go of what its callback holds";
    }
    {
        auto request = client.Get(Url("/page"), [&](const WebResponse&) { ++dropped; });
    }  // the owning object is destroyed with its handle
    auto survivor = client.Get(Url("/page"), [&](const WebResponse& r) { kept = r; });
    ASSERT_TRUE(Pump(client, [&] { return kept.has_value(); }));
    // The extra rounds give the dropped requests time to deliver, so a count of zero does not come
    // from looking too early.
    for (int i = 0; i < 20; ++i) {
        server.Poll();
        client.Poll();
    }
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(kept->Body, "hello page");
}

// Downloading and decoding are separate outcomes: the huge picture completes as a response yet
// yields no image, and the same goes for text served under an image type.
TEST_F(PlatformWeb, AnImageIsDecodedToPixels) {
    WebClient client;
    std::optional<WebImageResponse> avatar;
    std::optional<WebImageResponse> huge;
    std::optional<WebImageResponse> text;
    std::optional<WebImageResponse> missing;
    auto a = client.GetImage(Url("/avatar.png"), [&](const WebImageResponse& r) { avatar = r; });
    auto b = client.GetImage(Url("/huge.png"), [&](const WebImageResponse& r) { huge = r; });
    auto c = client.GetImage(Url("/text.png"), [&](const WebImageResponse& r) { text = r; });
    auto d = client.GetImage(Url("/none.png"), [&](const WebImageResponse& r) { missing = r; });
    ASSERT_TRUE(Pump(client, [&] { return avatar && huge && text && missing; }));

    ASSERT_TRUE(avatar->Image.has_value()) << avatar->Response.Error;
    EXPECT_EQ(avatar->Image->Width, 2);
    EXPECT_EQ(avatar->Image->Height, 2);
    // PNG is lossless, so the pixels must equal TestPng's table byte for byte: rows from the top,
    // four bytes a pixel, no padding between rows.
    const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(avatar->Image->Rgba, expected);

    EXPECT_TRUE(huge->Response.Completed);
    EXPECT_FALSE(huge->Image.has_value());
    EXPECT_FALSE(text->Image.has_value());
    EXPECT_EQ(missing->Response.Status, 404);
    EXPECT_FALSE(missing->Image.has_value());

    // The cuts leave the bare 8-byte signature, a header chunk that lacks the end of its checksum
    // (it would end at byte 33), and half of the file.
    for (std::size_t cut : {std::size_t{8}, std::size_t{30}, png.size() / 2}) {
        EXPECT_FALSE(DecodeImage(png.substr(0, cut), 4096).has_value()) << cut;
    }
    // The bound is a side length and is inclusive: a 2x2 picture fails at 1 and passes at 2.
    EXPECT_FALSE(DecodeImage(png, 1).has_value()) << "bigger than the bound";
    EXPECT_TRUE(DecodeImage(png, 2).has_value());
}

TEST_F(PlatformWeb, ImagesDecodeOnlyAsTheFormatTheirHeaderShows) {
    std::string error;
    // The JPEG header says 8x8, within the bound of 64, while the hidden SVG claims 100. The error
    // has to name JPEG, which shows that no other format was tried after it failed.
    EXPECT_FALSE(DecodeImage(JpegWithSvgInside(100), 64, &error).has_value());
    EXPECT_EQ(error, "image does not decode as JPEG");

    std::string renamed = png;
    // Only the three letters inside the signature change, so the rest is still a valid PNG. The
    // refusal therefore rests on the signature.
    renamed.replace(1, 3, "GNP");
    EXPECT_FALSE(DecodeImage(renamed, 64, &error).has_value());
    EXPECT_EQ(error, "not a PNG or JPEG image");
    EXPECT_FALSE(DecodeImage(png, 1, &error).has_value());
    EXPECT_EQ(error, "image of 2x2 is larger than 1 pixels a side");

    // The same through a download, with the side a disguised document names far past the bound.
    WebClient client;
    std::optional<WebImageResponse> disguised;
    auto request = client.GetImage(Url("/disguised.jpg"), [&](const WebImageResponse& r) { disguised = r; });
    ASSERT_TRUE(Pump(client, [&] { return disguised.has_value(); }));
    EXPECT_TRUE(disguised->Response.Completed);
    EXPECT_FALSE(disguised->Image.has_value());
    // The reason for a failed decode is put in the response's Error even though the download
    // itself completed, so Completed alone does not mean there is an image.
    EXPECT_EQ(disguised->Response.Error, "image does not decode as JPEG");
}

TEST_F(PlatformWeb, AJpegOfThousandsOfScansIsRefusedUndecoded) {
    std::string error;
    // The side equals the bound of 4096, so the size check lets it through and the scan count is
    // what refuses it. The next case shows that 101 scans are too many even for a small picture.
    EXPECT_FALSE(DecodeImage(JpegWithEmptyScans(4096, 5000), 4096, &error).has_value());
    EXPECT_EQ(error, "JPEG image of more than 100 scans");
    EXPECT_FALSE(DecodeImage(JpegWithEmptyScans(64, 101), 4096, &error).has_value());
    EXPECT_EQ(error, "JPEG image of more than 100 scans");
    // Up to the bound the decoder is asked (and finds these scans empty of a picture).
    EXPECT_FALSE(DecodeImage(JpegWithEmptyScans(64, 100), 4096, &error).has_value());
    EXPECT_EQ(error, "image does not decode as JPEG");

    // A picture's own JPEG decodes, and both arrive through downloads; a page asked for after
    // them is not held up by their decoding.
    const auto photo = TestJpeg(folder.Path(), 64);
    const auto decoded = DecodeImage(photo, 4096, &error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(decoded->Width, 64);
    WebClient client;
    std::optional<WebImageResponse> good;
    std::optional<WebImageResponse> scans;
    std::optional<WebResponse> page;
    auto a = client.GetImage(Url("/photo.jpg"), [&](const WebImageResponse& r) { good = r; });
    auto b = client.GetImage(Url("/scans.jpg"), [&](const WebImageResponse& r) { scans = r; });
    auto c = client.Get(Url("/page"), [&](const WebResponse& r) { page = r; });
    ASSERT_TRUE(Pump(client, [&] { return good && scans && page; }));
    ASSERT_TRUE(good->Image.has_value()) << good->Response.Error;
    EXPECT_EQ(good->Image->Height, 64);
    EXPECT_FALSE(scans->Image.has_value());
    EXPECT_EQ(scans->Response.Error, "JPEG image of more than 100 scans");
    EXPECT_EQ(page->Body, "hello page");
    // Requests for images count as pending until their callback has run, so zero here means that
    // decoding has left nothing behind.
    EXPECT_EQ(client.PendingCount(), 0u);
}

}  // namespace
}  // namespace backend::testing
