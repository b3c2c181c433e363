#pragma once
// Shared by the text tests of the 2D drawing and the UI: strings with characters DejaVu Sans
// lacks, the two fonts at one size, and the fallback font pointed at a file that is not there.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Fonts.h"

namespace fallback_fonts {

inline const std::string kDe = "\xE3\x83\x87";  // katakana DE
// A bot name from the game's table: ideographic space, half-width middle dot, a vertical
// presentation form and CJK between box drawing and dingbats that DejaVu has.
inline const std::string kBotName =
    "(\xE3\x80\x80-_\xEF\xBD\xA5) \xEF\xB8\xBB\xE3\x83\x87\xE2\x95\x90\xE4\xB8\x80 \xE2\x96\xB8 "
    "(/\xE2\x9D\x9Bo\xE2\x9D\x9B)/";
constexpr int kSize = 24;

inline int Advance(TTF_Font* font, std::uint32_t cp) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance);
    return advance;
}

inline SDL_Color PixelAt(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
    SDL_Color c{};
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// DejaVu Sans and the fallback at kSize, the files the code under test opens.
class FallbackFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(engine::Fonts::kFallbackPath))
            GTEST_SKIP() << "no fallback font at " << engine::Fonts::kFallbackPath << " (fonts-droid-fallback)";
        primary = engine::Fonts::Instance().Get(kSize);
        fallback = engine::Fonts::Instance().GetFallback(kSize);
        ASSERT_NE(primary, nullptr);
        ASSERT_NE(fallback, nullptr);
    }

    TTF_Font* primary = nullptr;
    TTF_Font* fallback = nullptr;
};

// The fallback font is missing while this lives; warnings are collected quietly.
class MissingFallbackFont {
public:
    static constexpr const char* kPath = "/nonexistent/fallback-font.ttf";

    MissingFallbackFont() {
        engine::Log::SetStderrEnabled(false);
        _sub = engine::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Warning) warnings.push_back(text);
            });
        engine::Fonts::Instance().SetFallbackPath(kPath);
    }
    ~MissingFallbackFont() {
        engine::Fonts::Instance().SetFallbackPath(engine::Fonts::kFallbackPath);
        engine::Log::MessageReceived().Unsubscribe(_sub);
        engine::Log::SetStderrEnabled(true);
    }

    int WarningsNamingTheFont() const {
        int n = 0;
        for (const auto& w : warnings) n += w.find(kPath) != std::string::npos;
        return n;
    }

    std::vector<std::string> warnings;

private:
    engine::SubscriptionId _sub = 0;
};

}  // namespace fallback_fonts
