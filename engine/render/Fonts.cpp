#include "engine/render/Fonts.h"

#include <algorithm>
#include <string>

#include <SDL_ttf.h>

#include "engine/core/Log.h"

namespace engine {

const char* Fonts::kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Fonts& Fonts::Instance() {
    static Fonts fonts;
    return fonts;
}

Fonts::~Fonts() {
    for (auto& [size, font] : _fonts)
        if (font) TTF_CloseFont(font);
    if (_ready) TTF_Quit();
}

TTF_Font* Fonts::Get(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (!_initTried) {
        _initTried = true;
        _ready = TTF_Init() == 0;
        if (!_ready) Log::Warning(std::string("text: SDL2_ttf unavailable: ") + TTF_GetError());
    }
    if (!_ready) return nullptr;
    auto it = _fonts.find(pixelSize);
    if (it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(kFontPath, pixelSize);
    if (!font && _fonts.empty()) Log::Warning(std::string("text: cannot open ") + kFontPath + ": " + TTF_GetError());
    _fonts[pixelSize] = font;
    return font;
}

Vector2 Fonts::Measure(std::string_view utf8, int pixelSize) {
    if (utf8.empty()) return Vector2(0.0f, static_cast<float>(pixelSize));
    if (TTF_Font* font = Get(pixelSize)) {
        int w = 0, h = 0;
        const std::string text(utf8);
        if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0) return Vector2(static_cast<float>(w), static_cast<float>(h));
    }
    int codePoints = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++codePoints;
    return Vector2(0.55f * static_cast<float>(pixelSize * codePoints), 1.17f * static_cast<float>(pixelSize));
}

}  // namespace engine
