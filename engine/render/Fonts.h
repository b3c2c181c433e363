#pragma once
// The one font of the 2D drawing (DejaVu Sans), opened per pixel size with SDL2_ttf. Measuring
// needs no window, so headless layout matches the windowed one.
#include <map>
#include <string_view>

#include "engine/math/Vector2.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Fonts {
public:
    static Fonts& Instance();
    ~Fonts();
    // nullptr when the font cannot be opened (logged once).
    TTF_Font* Get(int pixelSize);
    // Falls back to an estimate (0.55 em per code point) without the font.
    Vector2 Measure(std::string_view utf8, int pixelSize);

    static const char* kFontPath;

private:
    Fonts() = default;
    bool _initTried = false;
    bool _ready = false;
    std::map<int, TTF_Font*> _fonts;
};

}  // namespace engine
