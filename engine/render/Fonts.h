#pragma once
// The fonts of the 2D drawing, opened per pixel size with SDL2_ttf: DejaVu Sans, and a fallback
// for the characters it lacks (CJK, kana, hangul, full-width forms). A string with such
// characters is measured and drawn in runs, one per font, on a shared baseline. Measuring needs
// no window, so headless layout matches the windowed one.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

// The code point at s[i], stepping i past it; a byte that starts no valid sequence decodes as
// itself, one byte long.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i);

// A stretch of a string, in bytes, drawn with one font.
struct FontRun {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool fallback = false;
    bool operator==(const FontRun&) const = default;
};

// `utf8` cut where the font changes: a code point goes to `fallback` only when `primary` lacks it
// and `fallback` has it. Empty text gives no runs.
std::vector<FontRun> SplitFontRuns(std::string_view utf8, TTF_Font* primary, TTF_Font* fallback);

class Fonts {
public:
    static Fonts& Instance();
    ~Fonts();
    // nullptr when the font cannot be opened (logged once).
    TTF_Font* Get(int pixelSize);
    // nullptr when the fallback cannot be opened (logged once; its characters stay boxes).
    TTF_Font* GetFallback(int pixelSize);
    // Falls back to an estimate (0.55 em per code point) without the font.
    Vector2 Measure(std::string_view utf8, int pixelSize);
    // The text in white on transparent, the size Measure gives; nullptr without the font or for
    // empty text. The caller frees it.
    SDL_Surface* Render(std::string_view utf8, int pixelSize);

    // Where the fallback is read from; the UI's text uses the same file.
    const std::string& fallbackPath() const { return _fallbackPath; }
    void SetFallbackPath(std::string path);
    // Warns once per fallback path that it cannot be opened.
    void ReportMissingFallback();

    static const char* kFontPath;
    static const char* kFallbackPath;

private:
    Fonts();
    bool Ready();
    // Runs with their widths and the line's ascent and height over the fonts used.
    struct Line {
        std::vector<FontRun> runs;
        std::vector<int> widths;
        int width = 0;
        int ascent = 0;
        int height = 0;
    };
    bool Layout(std::string_view utf8, TTF_Font* primary, TTF_Font* fallback, Line& line);
    // The fallback for this text, or nullptr when DejaVu draws all of it (or none is available).
    TTF_Font* FallbackFor(std::string_view utf8, TTF_Font* primary, int pixelSize);

    bool _initTried = false;
    bool _ready = false;
    bool _fallbackReported = false;
    std::string _fallbackPath;
    std::map<int, TTF_Font*> _fonts;
    std::map<int, TTF_Font*> _fallbacks;
};

}  // namespace engine
