/*
 * Opens fonts through SDL_ttf, measures text and renders it to white surfaces. Fonts are opened on
 * first use and cached by pixel size, one cache for the primary font and one for the fallback.
 * Text that the primary font covers goes straight to SDL_ttf. Other text is split into runs by
 * font, laid out on a shared baseline and merged into one surface. Measure and Render take the
 * same path, so their sizes agree when the fonts work.
 */
#include "engine/render/Fonts.h"

#include <algorithm>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Log.h"

namespace engine {

const char* Fonts::kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* Fonts::kFallbackPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Needs i < s.size(). It always moves i forward, by one byte for malformed input, whose byte is
// returned as the value, so callers' loops end. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC and i
// advances by 3.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = 1;
    std::uint32_t cp = c;
    if (c >= 0xF0 && c < 0xF8)
        len = 4, cp = c & 0x07;
    else if (c >= 0xE0)
        len = 3, cp = c & 0x0F;
    else if (c >= 0xC0)
        len = 2, cp = c & 0x1F;
    // Bytes from 0xF8 up also matched the three-byte branch above, so they are rejected here. The
    // length check must come before the loop, which reads the following bytes.
    if (c >= 0xF8 || (c >= 0x80 && c < 0xC0) || i + len > s.size()) {
        ++i;
        return c;
    }
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        // Just the lead byte is consumed, so the byte that broke the sequence is decoded on its
        // own next.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

namespace {

// ASCII is DejaVu's, control characters included (no font draws those).
bool PrimaryLacks(TTF_Font* primary, std::uint32_t cp) { return cp >= 0x80 && !TTF_GlyphIsProvided32(primary, cp); }

}  // namespace

// Runs are byte ranges that cover the text in order without gaps. A character neither font has
// stays with the primary. An "a", a three-byte character found in the fallback alone and a "b"
// give runs (0, 1), (1, 3) and (4, 1).
std::vector<FontRun> SplitFontRuns(std::string_view utf8, TTF_Font* primary, TTF_Font* fallback) {
    std::vector<FontRun> runs;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t begin = i;
        const std::uint32_t cp = NextCodePoint(utf8, i);
        const bool useFallback =
            primary && fallback && PrimaryLacks(primary, cp) && TTF_GlyphIsProvided32(fallback, cp);
        if (!runs.empty() && runs.back().fallback == useFallback)
            runs.back().length += i - begin;
        else
            runs.push_back(FontRun{begin, i - begin, useFallback});
    }
    return runs;
}

Fonts::Fonts() : _fallbackPath(kFallbackPath) {}

Fonts& Fonts::Instance() {
    static Fonts fonts;
    return fonts;
}

// Fonts must be closed before TTF_Quit. Null entries are sizes that failed to open.
Fonts::~Fonts() {
    for (auto& [size, font] : _fonts)
        if (font) TTF_CloseFont(font);
    for (auto& [size, font] : _fallbacks)
        if (font) TTF_CloseFont(font);
    if (_ready) TTF_Quit();
}

// Initialisation is tried once; a failure is remembered and logged a single time.
bool Fonts::Ready() {
    if (!_initTried) {
        _initTried = true;
        _ready = TTF_Init() == 0;
        if (!_ready) Log::Warning(std::string("text: SDL2_ttf unavailable: ") + TTF_GetError());
    }
    return _ready;
}

// The cache owns the font, so callers must not close it.
TTF_Font* Fonts::Get(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (!Ready()) return nullptr;
    auto it = _fonts.find(pixelSize);
    if (it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(kFontPath, pixelSize);
    // An empty cache means this is the first size tried, so later failures stay silent.
    if (!font && _fonts.empty()) Log::Warning(std::string("text: cannot open ") + kFontPath + ": " + TTF_GetError());
    // Null is stored too, so a size that failed is not opened again on each call.
    _fonts[pixelSize] = font;
    return font;
}

TTF_Font* Fonts::GetFallback(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (!Ready()) return nullptr;
    auto it = _fallbacks.find(pixelSize);
    if (it != _fallbacks.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(_fallbackPath.c_str(), pixelSize);
    if (!font) ReportMissingFallback();
    _fallbacks[pixelSize] = font;
    return font;
}

// Pointers from earlier GetFallback calls become invalid here. Emptying the cache makes later
// calls open the new path, and a failure there is reported afresh.
void Fonts::SetFallbackPath(std::string path) {
    for (auto& [size, font] : _fallbacks)
        if (font) TTF_CloseFont(font);
    _fallbacks.clear();
    _fallbackPath = std::move(path);
    _fallbackReported = false;
}

void Fonts::ReportMissingFallback() {
    if (_fallbackReported) return;
    _fallbackReported = true;
    Log::Warning("text: cannot open the fallback font " + _fallbackPath +
                 "; characters DejaVu Sans lacks are drawn as boxes");
}

// Returns null when the primary covers the text, so such text never opens the fallback file. Null
// also comes back when the fallback can't be opened. The primary must not be null.
TTF_Font* Fonts::FallbackFor(std::string_view utf8, TTF_Font* primary, int pixelSize) {
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        if (PrimaryLacks(primary, NextCodePoint(utf8, i))) return GetFallback(pixelSize);
    }
    return nullptr;
}

// Expects a fresh Line, since widths are appended and added up. On failure the line is left partly
// filled.
bool Fonts::Layout(std::string_view utf8, TTF_Font* primary, TTF_Font* fallback, Line& line) {
    line.runs = SplitFontRuns(utf8, primary, fallback);
    int descent = 0;
    for (const FontRun& run : line.runs) {
        TTF_Font* font = run.fallback ? fallback : primary;
        // SDL_ttf needs a terminated string, which a string_view does not promise.
        const std::string text(utf8.substr(run.begin, run.length));
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return false;
        line.widths.push_back(w);
        line.width += w;
        line.ascent = std::max(line.ascent, TTF_FontAscent(font));
        descent = std::max(descent, TTF_FontHeight(font) - TTF_FontAscent(font));
    }
    // The largest ascent and the largest descent may come from different fonts: ascents 15 and 17
    // with descents 4 and 3 give 17 + 4 = 21.
    line.height = line.ascent + descent;
    return true;
}

Vector2 Fonts::Measure(std::string_view utf8, int pixelSize) {
    // Empty text has no width but keeps a line's height.
    if (utf8.empty()) return Vector2(0.0f, static_cast<float>(pixelSize));
    if (TTF_Font* font = Get(pixelSize)) {
        if (TTF_Font* fallback = FallbackFor(utf8, font, pixelSize)) {
            Line line;
            if (Layout(utf8, font, fallback, line))
                return Vector2(static_cast<float>(line.width), static_cast<float>(line.height));
        } else {
            int w = 0, h = 0;
            const std::string text(utf8);
            if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0)
                return Vector2(static_cast<float>(w), static_cast<float>(h));
        }
    }
    // Reached when no font opens or sizing fails. It estimates from the number of code points,
    // counting bytes that don't continue a sequence: three characters at size 20 give 33 by 23.4.
    int codePoints = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++codePoints;
    return Vector2(0.55f * static_cast<float>(pixelSize * codePoints), 1.17f * static_cast<float>(pixelSize));
}

// The caller owns the returned surface and frees it. Null means empty text, no font or an SDL
// failure.
SDL_Surface* Fonts::Render(std::string_view utf8, int pixelSize) {
    if (utf8.empty()) return nullptr;
    TTF_Font* font = Get(pixelSize);
    if (!font) return nullptr;
    constexpr SDL_Color kWhite{255, 255, 255, 255};
    TTF_Font* fallback = FallbackFor(utf8, font, pixelSize);
    if (!fallback) return TTF_RenderUTF8_Blended(font, std::string(utf8).c_str(), kWhite);
    Line line;
    if (!Layout(utf8, font, fallback, line)) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(line.width, 1), std::max(line.height, 1), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent white, so filtering at the glyph edges does not darken them.
    SDL_FillRect(out, nullptr, 0x00FFFFFFu);
    int x = 0;
    for (std::size_t k = 0; k < line.runs.size(); ++k) {
        const FontRun& run = line.runs[k];
        TTF_Font* runFont = run.fallback ? fallback : font;
        SDL_Surface* glyphs =
            TTF_RenderUTF8_Blended(runFont, std::string(utf8.substr(run.begin, run.length)).c_str(), kWhite);
        // The merge below reads pixels as 32-bit ARGB. Conversion can fail and yield null, hence
        // the check after it.
        if (glyphs && glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            glyphs = converted;
        }
        // Each run is lowered by the difference in ascent so that the baselines meet: a line
        // ascent of 17 and a font ascent of 15 put it 2 rows down.
        if (glyphs) {
            // Coverage is merged by maximum: neighbouring runs may overhang each other.
            const int top = line.ascent - TTF_FontAscent(runFont);
            SDL_LockSurface(glyphs);
            for (int y = 0; y < glyphs->h && top + y < out->h; ++y) {
                if (top + y < 0) continue;
                // Rows are found by pitch, in bytes, because a row may be padded beyond its width.
                const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs->pixels) +
                                                                  static_cast<std::size_t>(y) * glyphs->pitch);
                auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                                      static_cast<std::size_t>(top + y) * out->pitch);
                for (int gx = 0; gx < glyphs->w && x + gx < out->w; ++gx) {
                    // Alpha is the top byte. Where 0x40 meets 0x90 the result is 0x90FFFFFF, so an
                    // overlap never erases what an earlier run drew.
                    const Uint32 alpha = std::max(src[gx] >> 24, dst[x + gx] >> 24);
                    dst[x + gx] = alpha << 24 | 0x00FFFFFFu;
                }
            }
            SDL_UnlockSurface(glyphs);
            SDL_FreeSurface(glyphs);
        }
        // Advances by the measured width even if the run failed to render, so later runs keep
        // their places.
        x += line.widths[k];
    }
    return out;
}

}  // namespace engine
