/*
 * Keeps images as rows of RGBA pixels stored bottom first, and converts to and from image files,
 * whose rows start at the top. Each texture has an id that is not reused and a version raised by
 * Apply; a drawing backend caches its copy under the id and refreshes it when the version moves
 * on. Writing single pixels or a whole pixel vector does not raise the version, so Apply has to
 * follow, while loading and resizing call it themselves. On destruction the id goes to one global
 * hook so the backend can free its copy.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Atomic, so textures created on different threads still get different ids.
std::atomic<std::uint64_t> g_nextTextureId{1};
TextureReleaseHook g_releaseHook = nullptr;
}  // namespace

void SetTextureReleaseHook(TextureReleaseHook hook) { g_releaseHook = hook; }

// Sizes below 1 are raised to 1, so there is at least one pixel and the clamping in GetPixel has a
// valid range. _pixels is sized from the corrected members, which relies on their being declared
// before it.
Texture2D::Texture2D(int width, int height)
    : _width(std::max(width, 1)),
      _height(std::max(height, 1)),
      _pixels(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), Color32(255, 255, 255, 255)),
      _id(g_nextTextureId++) {}

Texture2D::~Texture2D() {
    if (g_releaseHook) g_releaseHook(_id);
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return Color(_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)]);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Writes outside the texture are dropped, whereas GetPixel clamps to the nearest edge pixel.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)] = Color32(c);
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
    // A wrong count would break the row arithmetic used everywhere else, so 5 pixels for a 2x2
    // texture are refused and the old ones stay.
    if (pixels.size() != _pixels.size()) {
        Log::Error("SetPixels32: " + std::to_string(pixels.size()) + " pixels for a " + std::to_string(_width) + "x" +
                   std::to_string(_height) + " texture");
        return;
    }
    _pixels = std::move(pixels);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        Log::Warning("LoadImage: no image data");
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the stream, on failure too.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        Log::Warning(std::string("LoadImage: not an image (") + IMG_GetError() + ")");
        return false;
    }
    // Conversion to one fixed layout lets the loop below read four bytes per pixel whatever format
    // the file had.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Warning(std::string("LoadImage: cannot convert image (") + SDL_GetError() + ")");
        return false;
    }
    // The members change only from here on, after decoding and conversion have both succeeded.
    _width = rgba->w;
    _height = rgba->h;
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), Color32());
    SDL_LockSurface(rgba);
    // Image rows come top first; ours start at the bottom.
    for (int row = 0; row < _height; ++row) {
        // Rows are stepped by pitch, not by width * 4, because SDL may pad them.
        const auto* src =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch;
        Color32* dst = &_pixels[static_cast<std::size_t>(_height - 1 - row) * static_cast<std::size_t>(_width)];
        for (int x = 0; x < _width; ++x) dst[x] = Color32(src[4 * x], src[4 * x + 1], src[4 * x + 2], src[4 * x + 3]);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    Apply();
    return true;
}

void Texture2D::Reinitialize(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), Color32(255, 255, 255, 255));
    Apply();
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> bytes;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        Log::Error(std::string("EncodeToPNG: ") + SDL_GetError());
        return bytes;
    }
    SDL_LockSurface(surface);
    // PNG rows go top first; ours start at the bottom.
    for (int row = 0; row < _height; ++row) {
        auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(row) * surface->pitch;
        const Color32* src = &_pixels[static_cast<std::size_t>(_height - 1 - row) * static_cast<std::size_t>(_width)];
        for (int x = 0; x < _width; ++x) {
            dst[4 * x] = src[x].r;
            dst[4 * x + 1] = src[x].g;
            dst[4 * x + 2] = src[x].b;
            dst[4 * x + 3] = src[x].a;
        }
    }
    SDL_UnlockSurface(surface);
    // The PNG goes through a temporary file, since its length is not known beforehand. SDL_TRUE
    // makes closing the stream close the file too.
    SDL_RWops* out = SDL_RWFromFP(tmpfile(), SDL_TRUE);
    // The 0 keeps the stream open after writing, so its position gives the length and the bytes
    // can be read back.
    if (out && IMG_SavePNG_RW(surface, out, 0) == 0) {
        const Sint64 size = SDL_RWtell(out);
        bytes.resize(static_cast<std::size_t>(std::max<Sint64>(size, 0)));
        SDL_RWseek(out, 0, RW_SEEK_SET);
        // A short read gives an empty result rather than a truncated PNG.
        if (!bytes.empty() && SDL_RWread(out, bytes.data(), 1, bytes.size()) != bytes.size()) bytes.clear();
    }
    if (bytes.empty()) Log::Error(std::string("EncodeToPNG: ") + IMG_GetError());
    if (out) SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        Log::Warning("texture: cannot open " + path);
        return nullptr;
    }
    const Sint64 size = SDL_RWsize(rw);
    // An unknown size, reported as negative, leaves the vector empty; LoadImage then rejects it
    // and the result is nullptr.
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::size_t read = bytes.empty() ? 0 : SDL_RWread(rw, bytes.data(), 1, bytes.size());
    SDL_RWclose(rw);
    bytes.resize(read);
    auto tex = std::make_shared<Texture2D>(1, 1);
    if (!tex->LoadImage(bytes)) return nullptr;
    tex->name = path;
    return tex;
}

// Created on first use and shared by all callers, so writing to it would change it for each of
// them.
std::shared_ptr<Texture2D> Texture2D::white() {
    static std::shared_ptr<Texture2D> tex = [] {
        auto t = std::make_shared<Texture2D>(4, 4);
        t->name = "white";
        return t;
    }();
    return tex;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    // Zero or negative values fall back to 100, which keeps the scale usable as a divisor.
    s->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    if (s->texture) s->name = s->texture->name;
    return s;
}

}  // namespace engine
