// The window backend: an SDL2 window and renderer, 2D drawing with SDL_RenderGeometry, text
// with SDL2_ttf, PNG capture with SDL2_image, and the Dear ImGui frame.
#include "engine/render/SdlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "engine/core/Log.h"
#include "engine/input/SdlEvents.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// The step from Color to 8-bit channels is left to Color32, so a colour sent to SDL rounds the
// same way as one stored in a texture's pixels.
SDL_Color ToSdl(const Color& c) {
    const Color32 b(c);
    return SDL_Color{b.r, b.g, b.b, b.a};
}

class SdlRenderBackend;
// The one live backend, set by the constructor and cleared by the destructor. The texture release
// hook is a bare function pointer with no context argument, so ReleaseTexture finds the backend
// through this.
SdlRenderBackend* g_active = nullptr;
void ReleaseTexture(std::uint64_t id);

// Callers give positions with y pointing up from the bottom edge, while SDL counts y down from the
// top, so every drawing method flips y with _h, the height stored by BeginFrame. A frame therefore
// runs BeginFrame, drawing calls, DrawImGui if wanted, then Present. Filled shapes, wide lines and
// pictures end in Geometry, which gets its SDL texture from Upload; texts have a cache of their
// own, which Present trims. The object owns the window, the renderer and every SDL texture it
// makes.
class SdlRenderBackend final : public RenderBackend {
public:
    SdlRenderBackend(SDL_Window* window, SDL_Renderer* renderer) : _window(window), _renderer(renderer) {
        // Lets the alpha of plain rectangles and lines take effect. Textures carry their own blend
        // mode, so Upload and Text set it again for each one they create.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the working folder
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForSDLRenderer(_window);
        ImGui_ImplSDLRenderer_Init(_renderer);
        _listener = sdl::AddEventListener([](const SDL_Event& ev) { ImGui_ImplSDL2_ProcessEvent(&ev); });
        g_active = this;
        // From here on, a destroyed Texture2D has its SDL copy dropped through Forget.
        SetTextureReleaseHook(&ReleaseTexture);
    }

    // The order matters. The listener goes first so that no event reaches Dear ImGui after its
    // context is gone, and the hook goes before the texture maps are emptied. The ImGui backends
    // shut down while the context and the renderer still exist, textures are destroyed before
    // their renderer, and the renderer before its window. The last call balances the
    // SDL_InitSubSystem in CreateSdlRenderBackend.
    ~SdlRenderBackend() override {
        sdl::RemoveEventListener(_listener);
        SetTextureReleaseHook(nullptr);
        g_active = nullptr;
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        for (auto& [id, t] : _textures) SDL_DestroyTexture(t.texture);
        for (auto& [key, t] : _texts) SDL_DestroyTexture(t.texture);
        SDL_DestroyRenderer(_renderer);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // An id that was never uploaded has no entry and is ignored, which is normal for textures that
    // were never drawn.
    void Forget(std::uint64_t id) {
        auto it = _textures.find(id);
        if (it == _textures.end()) return;
        SDL_DestroyTexture(it->second.texture);
        _textures.erase(it);
    }

    SDL_Renderer* renderer() const { return _renderer; }
    SDL_Window* window() const { return _window; }

    bool headless() const override { return false; }
    int width() const override { return Size().first; }
    int height() const override { return Size().second; }

    void PumpEvents() override { sdl::PumpEvents(); }

    void BeginFrame(const Color& clear) override {
        // Fixed for the whole frame, so all shapes flip against the same height even if the window
        // is resized before the next BeginFrame.
        _h = static_cast<float>(height());
        // A clip rectangle stays set in SDL until it is replaced, so one left over from the last
        // frame is dropped here.
        SDL_RenderSetClipRect(_renderer, nullptr);
        const SDL_Color c = ToSdl(clear);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(_renderer);
    }

    void FillRect(const Rect& r, const Color& color) override {
        ++_counts.rects;
        const SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        // SDL wants the top edge, which is y + height in the caller's terms. With _h = 720, a rect
        // at y = 100 with height 50 starts at 720 - 150 = 570.
        const SDL_FRect fr{r.x, _h - (r.y + r.height), r.width, r.height};
        SDL_RenderFillRectF(_renderer, &fr);
    }

    void DrawLine(Vector2 a, Vector2 b, const Color& color, float width) override {
        ++_counts.lines;
        // Thin lines use SDL's own one-pixel line, which has no width setting; anything wider is
        // built as a quad below.
        if (width <= 1.5f) {
            const SDL_Color c = ToSdl(color);
            SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderDrawLineF(_renderer, a.x, _h - a.y, b.x, _h - b.y);
            return;
        }
        Vector2 d = (b - a).normalized();
        // Half the width, at right angles to the line. For a line from (0, 0) to (10, 0) with
        // width 4, d is (1, 0) and s is (0, 2), so the quad spans y from -2 to 2.
        const Vector2 s = Vector2(-d.y, d.x) * (width * 0.5f);
        const Vertex2D q[6] = {{a + s, color, {}}, {a - s, color, {}}, {b - s, color, {}},
                               {a + s, color, {}}, {b - s, color, {}}, {b + s, color, {}}};
        // Calls Geometry directly rather than DrawTriangles, so a wide line is counted as one line
        // and not also as two triangles.
        Geometry(nullptr, q, {});
    }

    void DrawTriangles(const Texture2D* texture, std::span<const Vertex2D> vertices) override {
        _counts.triangles += static_cast<int>(vertices.size() / 3);
        if (texture) ++_counts.textures;
        Geometry(texture, vertices, {});
    }

    void DrawGeometry(const Texture2D* texture, std::span<const Vertex2D> vertices,
                      std::span<const int> indices) override {
        _counts.triangles += static_cast<int>(indices.size() / 3);
        if (texture) ++_counts.textures;
        Geometry(texture, vertices, indices);
    }

    void DrawTexture(const Texture2D& texture, const Rect& d, const Color& tint, const Rect& uv) override {
        ++_counts.textures;
        // Corners run bottom-left, top-left, top-right, bottom-right, and the indices split them
        // into two triangles along the diagonal from the first to the third.
        const Vertex2D v[4] = {{{d.x, d.y}, tint, {uv.x, uv.y}},
                               {{d.x, d.yMax()}, tint, {uv.x, uv.yMax()}},
                               {{d.xMax(), d.yMax()}, tint, {uv.xMax(), uv.yMax()}},
                               {{d.xMax(), d.y}, tint, {uv.xMax(), uv.y}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        Geometry(&texture, v, idx);
    }

    // The position is the bottom-left corner of the text, so the texture's top lies its full
    // height above that point.
    void DrawText(std::string_view utf8, Vector2 position, int pixelSize, const Color& color) override {
        if (utf8.empty()) return;
        ++_counts.texts;
        TextEntry* t = Text(utf8, pixelSize);
        if (!t) return;
        const SDL_Color c = ToSdl(color);
        // Colour is applied at draw time and is not part of the cache key, so one string in
        // several colours shares a texture. Both modulations must be set on every draw, because
        // the texture still holds those of its last use.
        SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t->texture, c.a);
        const SDL_FRect dst{position.x, _h - position.y - static_cast<float>(t->h), static_cast<float>(t->w),
                            static_cast<float>(t->h)};
        SDL_RenderCopyF(_renderer, t->texture, nullptr, &dst);
    }

    Vector2 MeasureText(std::string_view utf8, int pixelSize) override {
        return Fonts::Instance().Measure(utf8, pixelSize);
    }

    void SetClipRect(const Rect* r) override {
        if (!r) {
            SDL_RenderSetClipRect(_renderer, nullptr);
            return;
        }
        // Edges are rounded outwards so that partly covered pixels stay inside. For example, x =
        // 10.4 with width 5.2 ends at 15.6 and gives the columns from 10 up to 16, a width of 6. A
        // negative size becomes 0.
        const int x0 = static_cast<int>(std::floor(r->x));
        const int y0 = static_cast<int>(std::floor(_h - r->yMax()));
        const int x1 = static_cast<int>(std::ceil(r->xMax()));
        const int y1 = static_cast<int>(std::ceil(_h - r->y));
        const SDL_Rect clip{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
        SDL_RenderSetClipRect(_renderer, &clip);
    }

    // The clip is cleared first so that one left by world drawing does not cut the overlay. Both
    // backends must start their frame before ImGui::NewFrame, and the draw data exists only after
    // ImGui::Render. An empty body still runs a complete frame.
    void DrawImGui(const std::function<void()>& body) override {
        SDL_RenderSetClipRect(_renderer, nullptr);
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        if (body) body();
        ImGui::Render();
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        // Read once the widgets are built, so OverlayWantsPointer answers for the most recently
        // drawn overlay until the next one.
        _overlayWantsPointer = ImGui::GetIO().WantCaptureMouse;
    }
    bool OverlayWantsPointer() const override { return _overlayWantsPointer; }

    // Must run before Present, since SDL does not define the back buffer's content afterwards. The
    // logical size is switched off for the read and put back on success and failure alike.
    bool CaptureFrame(const std::string& path) override {
        // The whole window, not just the letterboxed area of a logical size.
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(_renderer, &lw, &lh);
        if (lw > 0) SDL_RenderSetLogicalSize(_renderer, 0, 0);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        bool ok = false;
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888)) {
            if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) != 0)
                Log::Error("screenshot " + path + ": cannot read the frame: " + SDL_GetError());
            else if (IMG_SavePNG(s, path.c_str()) != 0)
                Log::Error("screenshot " + path + ": cannot write: " + IMG_GetError());
            else
                ok = true;
            SDL_FreeSurface(s);
        }
        if (lw > 0) SDL_RenderSetLogicalSize(_renderer, lw, lh);
        return ok;
    }

    bool ReadFrame(Texture2D& into) override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        return ReadInto(into, w, h);
    }

    // Redirects drawing into a temporary target texture until EndOffscreen. Only one can be open:
    // a second call returns false and leaves the first untouched. If creation or the switch of
    // target fails, the texture is released and _offscreen is null again, so a later call can
    // retry.
    bool BeginOffscreen(int width, int height, const Color& clear) override {
        if (_offscreen) return false;
        _offscreen = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!_offscreen || SDL_SetRenderTarget(_renderer, _offscreen) != 0) {
            Log::Error(std::string("offscreen drawing: ") + SDL_GetError());
            if (_offscreen) SDL_DestroyTexture(_offscreen);
            _offscreen = nullptr;
            return false;
        }
        _offscreenSize = {width, height};
        const Color32 c = clear;
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(_renderer);
        return true;
    }

    bool EndOffscreen(Texture2D& into) override {
        if (!_offscreen) return false;
        // The pixels are read while the offscreen texture is still the target, because ReadInto
        // reads whatever target is current. The target is then reset and the texture destroyed
        // even when the read fails.
        const bool ok = ReadInto(into, _offscreenSize.first, _offscreenSize.second);
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_DestroyTexture(_offscreen);
        _offscreen = nullptr;
        return ok;
    }

    void Present() override {
        SDL_RenderPresent(_renderer);
        ++_frame;
        // Texts not drawn for a while give their textures back.
        for (auto it = _texts.begin(); it != _texts.end();) {
            // The counter has already moved on, so a text last drawn in frame 10 survives until
            // _frame is 131, when 131 - 10 first exceeds 120. Drawing it again before then renews
            // lastUsed.
            if (_frame - it->second.lastUsed > 120) {
                SDL_DestroyTexture(it->second.texture);
                it = _texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    Resolution displayResolution() const override {
        SDL_DisplayMode mode{};
        // SDL returns a negative index on failure; the first display is used then.
        const int display = std::max(SDL_GetWindowDisplayIndex(_window), 0);
        if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return Resolution{width(), height(), 60};
        // SDL reports a refresh rate of 0 when it is not known, and 60 stands in for it.
        return Resolution{mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : 60};
    }

    // Full screen keeps the desktop's display mode and lets SDL scale a w x h logical size to fit,
    // so width() and height() then return w and h. Going windowed clears the logical size, so they
    // follow the real output again. The refresh rate argument is not used.
    void SetResolution(int w, int h, bool full, int) override {
        if (full) {
            SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            SDL_RenderSetLogicalSize(_renderer, w, h);
        } else {
            SDL_SetWindowFullscreen(_window, 0);
            SDL_RenderSetLogicalSize(_renderer, 0, 0);
            SDL_SetWindowSize(_window, w, h);
        }
    }

    bool fullScreen() const override {
        return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    }

    void SetFullScreen(bool full) override {
        SDL_SetWindowFullscreen(_window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Only leaving full screen clears the logical size. Entering this way leaves it as it is,
        // so without one the world is drawn at the full output size.
        if (!full) SDL_RenderSetLogicalSize(_renderer, 0, 0);
    }

    // Any positive count becomes an interval of one refresh; larger counts do not slow it further.
    void SetVSync(int count) override { SDL_RenderSetVSync(_renderer, count > 0 ? 1 : 0); }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(_window, title.c_str()); }

private:
    // The current target's pixels (rows top first) into the texture (rows bottom first).
    bool ReadInto(Texture2D& into, int w, int h) {
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        if (w <= 0 || h <= 0 || SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rows.data(), w * 4) != 0) {
            Log::Error(std::string("cannot read the frame: ") + SDL_GetError());
            return false;
        }
        std::vector<Color32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int row = 0; row < h; ++row) {
            const std::uint8_t* src = &rows[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) * 4];
            // Turns the rows over: with h = 3, the top row read (0) lands in row 2 and the bottom
            // row (2) in row 0. Alpha is forced to 255, so the result is opaque whatever the
            // target held.
            Color32* dst = &pixels[static_cast<std::size_t>(h - 1 - row) * static_cast<std::size_t>(w)];
            for (int x = 0; x < w; ++x) dst[x] = Color32(src[4 * x], src[4 * x + 1], src[4 * x + 2], 255);
        }
        // The resize comes first because SetPixels32 ignores an array that does not match the
        // texture's size. Apply then raises the version, so Upload refreshes any SDL copy. A
        // failed read returns earlier and leaves the texture as it was.
        into.Reinitialize(w, h);
        into.SetPixels32(std::move(pixels));
        into.Apply();
        return true;
    }

    // Not null exactly while offscreen drawing is open, and used as the flag for that.
    SDL_Texture* _offscreen = nullptr;
    bool _overlayWantsPointer = false;
    std::pair<int, int> _offscreenSize{0, 0};

    // An SDL copy together with the state it was made from: the Texture2D's version and the mipmap
    // limit. If either differs, Upload refills it.
    struct TextureEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        int limit = 0;
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
        long long lastUsed = 0;
    };

    // A logical size, when set, is the space callers draw in and so takes precedence; SDL reports
    // 0 x 0 when there is none, and the output size is used.
    std::pair<int, int> Size() const {
        int w = 0, h = 0;
        SDL_RenderGetLogicalSize(_renderer, &w, &h);
        if (w <= 0 || h <= 0) SDL_GetRendererOutputSize(_renderer, &w, &h);
        return {w, h};
    }

    // Returns the cached SDL copy if version and limit still match, otherwise copies the pixels
    // again. The SDL texture is kept and refilled when its size is unchanged, and recreated when
    // it is not. On a failed creation the entry is erased, so the next draw tries again, and
    // nullptr is returned.
    SDL_Texture* Upload(const Texture2D& tex) {
        const int limit = QualitySettings::globalTextureMipmapLimit();
        TextureEntry& e = _textures[tex.id()];
        if (e.texture && e.version == tex.version() && e.limit == limit) return e.texture;
        // Reduced textures keep every 2^limit-th pixel.
        const int step = 1 << limit;
        // With limit 2 the step is 4, so a 10 x 3 texture becomes 2 x 1: 10 / 4 is 2, and 3 / 4 is
        // 0, raised to 1. Rounding down keeps x * step and y * step inside the source.
        const int w = std::max(tex.width() / step, 1), h = std::max(tex.height() / step, 1);
        if (e.texture) {
            int tw = 0, th = 0;
            SDL_QueryTexture(e.texture, nullptr, nullptr, &tw, &th);
            if (tw != w || th != h) {
                SDL_DestroyTexture(e.texture);
                e.texture = nullptr;
            }
        }
        if (!e.texture) {
            e.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
            if (!e.texture) {
                Log::Error(std::string("texture upload failed: ") + SDL_GetError());
                _textures.erase(tex.id());
                return nullptr;
            }
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        }
        std::vector<Color32> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        const auto& px = tex.pixels();
        // Source rows start at the bottom and SDL's at the top, so row y is written to h - 1 - y.
        // Geometry flips v to match; the two must change together.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                    px[static_cast<std::size_t>(y * step) * static_cast<std::size_t>(tex.width()) +
                       static_cast<std::size_t>(x * step)];
        SDL_UpdateTexture(e.texture, nullptr, rows.data(), w * 4);
        e.version = tex.version();
        e.limit = limit;
        return e.texture;
    }

    // Finds or renders the texture for a string at a size and marks it as used in this frame. The
    // pointer refers into _texts and stays valid until Present drops the entry. Failures are not
    // cached, so the next draw tries again.
    TextEntry* Text(std::string_view utf8, int pixelSize) {
        // The line break ends the number, so size 1 with "23" and size 12 with "3" get different
        // keys.
        std::string key = std::to_string(pixelSize);
        key.push_back('\n');
        key.append(utf8);
        auto it = _texts.find(key);
        if (it == _texts.end()) {
            SDL_Surface* s = Fonts::Instance().Render(utf8, pixelSize);
            if (!s) return nullptr;
            TextEntry e;
            e.texture = SDL_CreateTextureFromSurface(_renderer, s);
            e.w = s->w;
            e.h = s->h;
            SDL_FreeSurface(s);
            if (!e.texture) return nullptr;
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            it = _texts.emplace(std::move(key), e).first;
        }
        it->second.lastUsed = _frame;
        return &it->second;
    }

    // Where the engine's vertices become SDL's: y is flipped with _h, and v is flipped because
    // Upload stores the top row first. Without indices, SDL takes the vertices three by three in
    // order. A null texture, given or from a failed upload, draws the plain vertex colours.
    void Geometry(const Texture2D* texture, std::span<const Vertex2D> vertices, std::span<const int> indices) {
        if (vertices.empty()) return;
        SDL_Texture* t = texture ? Upload(*texture) : nullptr;
        _vertices.resize(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const Vertex2D& v = vertices[i];
            _vertices[i].position = SDL_FPoint{v.position.x, _h - v.position.y};
            _vertices[i].color = ToSdl(v.color);
            _vertices[i].tex_coord = SDL_FPoint{v.uv.x, 1.0f - v.uv.y};
        }
        SDL_RenderGeometry(_renderer, t, _vertices.data(), static_cast<int>(_vertices.size()),
                           indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
    }

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    int _listener = 0;
    float _h = 0.0f;
    long long _frame = 0;
    // Scratch space reused by Geometry, so that not every call allocates.
    std::vector<SDL_Vertex> _vertices;
    std::unordered_map<std::uint64_t, TextureEntry> _textures;
    std::unordered_map<std::string, TextEntry> _texts;
};

void ReleaseTexture(std::uint64_t id) {
    if (g_active) g_active->Forget(id);
}

}  // namespace

// Returns nullptr when a window is already open or when the display, window or renderer cannot be
// had. Each failure undoes the steps before it, including the video subsystem's count. On success
// the backend takes over all of them and its constructor sets g_active.
std::unique_ptr<RenderBackend> CreateSdlRenderBackend(const WindowOptions& options) {
    if (g_active) {
        Log::Error("window: only one window at a time");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warning(std::string("window: no display (") + SDL_GetError() + ")");
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!window) {
        Log::Warning(std::string("window: cannot open (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const Uint32 vsync = QualitySettings::vSyncCount() > 0 ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    // Without an accelerated renderer, SDL's software one is tried, and v-sync is not requested
    // for it.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Log::Warning(std::string("window: no renderer (") + SDL_GetError() + ")");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlRenderBackend>(window, renderer);
}

// The cast yields nullptr for any other kind of backend. The pointer stays owned by the backend,
// so callers must not destroy it or keep it beyond the backend's life; the same holds for
// SdlWindowOf.
SDL_Renderer* SdlRendererOf(RenderBackend& backend) {
    auto* sdl = dynamic_cast<SdlRenderBackend*>(&backend);
    return sdl ? sdl->renderer() : nullptr;
}

SDL_Window* SdlWindowOf(RenderBackend& backend) {
    auto* sdl = dynamic_cast<SdlRenderBackend*>(&backend);
    return sdl ? sdl->window() : nullptr;
}

}  // namespace engine
