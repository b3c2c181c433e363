// The 2D drawing's text with characters DejaVu Sans lacks: runs by font, measuring and drawing
// them on one baseline, and the fallback font missing. None of it needs a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Fonts.h"
#include "tests/engine/FallbackFonts.h"

using namespace engine;
using namespace fallback_fonts;

namespace {

using FontsTest = FallbackFontTest;

TEST_F(FontsTest, TextSplitsIntoRunsByTheFontThatHasEachCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<FontRun> runs;
    };
    // Each run reads as byte offset, byte length and whether the fallback draws it. Offsets count
    // UTF-8 bytes, not characters: kDe takes three, so "ab" + kDe + "c" splits at 2 and 5.
    // Neighbours with the same font merge, which is why kDe twice is one run of 6. Runs leave no
    // gaps: in the bot name, 20 + 3 leads to 23.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"all Latin", "Victory", {{0, 7, false}}},
        {"all CJK", kDe + kDe, {{0, 6, true}}},
        {"mixed", "ab" + kDe + "c", {{0, 2, false}, {2, 3, true}, {5, 1, false}}},
        {"bot name",
         kBotName,
         {{0, 1, false},
          {1, 3, true},
          {4, 2, false},
          {6, 3, true},
          {9, 2, false},
          {11, 6, true},
          {17, 3, false},
          {20, 3, true},
          {23, 16, false}}},
        // Stray and cut-off sequences decode byte by byte and stay with DejaVu.
        {"invalid bytes", "a\xFF" + kDe + "\x83\x87" + kDe.substr(0, 2), {{0, 2, false}, {2, 3, true}, {5, 4, false}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitFontRuns(c.text, primary, fallback), c.runs) << c.name;
        // Without a fallback everything is one DejaVu run.
        const auto alone = SplitFontRuns(c.text, primary, nullptr);
        // Empty text must give no run at all, not one run of length zero.
        if (c.text.empty())
            EXPECT_TRUE(alone.empty()) << c.name;
        else
            EXPECT_EQ(alone, (std::vector<FontRun>{{0, c.text.size(), false}})) << c.name;
    }
}

// Subtracting the width of "ab" from that of "ab" + kDe leaves what the one extra character added,
// which can then be held against either font's advance.
TEST_F(FontsTest, ACharacterFromTheFallbackAddsItsAdvanceNotABox) {
    const float latin = Fonts::Instance().Measure("ab", kSize).x;
    const float mixed = Fonts::Instance().Measure("ab" + kDe, kSize).x;
    const int glyph = Advance(fallback, 0x30C7);
    const int box = Advance(primary, 0x30C7);  // DejaVu's missing-glyph box
    // If both fonts had nearly the same advance, a box would pass for the real glyph. The gap of
    // more than 3 pixels keeps the 1 pixel tolerance below meaningful.
    ASSERT_GT(std::abs(glyph - box), 3) << "the fonts' advances are too alike to tell apart";
    EXPECT_NEAR(mixed - latin, static_cast<float>(glyph), 1.0f);
    // The line is as tall as both fonts need on the shared baseline.
    const float height = Fonts::Instance().Measure("ab" + kDe, kSize).y;
    // Height minus ascent gives the part below the baseline as a positive number. Tallest ascent
    // and deepest descent may come from different fonts: ascents 19 and 21 with heights 24 and 25
    // give descents 5 and 4, so the line is 21 + 5 = 26, taller than either font.
    const int descent = std::max(TTF_FontHeight(primary) - TTF_FontAscent(primary),
                                 TTF_FontHeight(fallback) - TTF_FontAscent(fallback));
    EXPECT_EQ(height, static_cast<float>(std::max(TTF_FontAscent(primary), TTF_FontAscent(fallback)) + descent));
    // Text that needs no fallback keeps DejaVu's own height, so the second font does not shift
    // plain Latin lines.
    EXPECT_EQ(Fonts::Instance().Measure("ab", kSize).y, static_cast<float>(TTF_FontHeight(primary)));
}

TEST_F(FontsTest, DrawingFillsTheMeasuredBox) {
    const std::vector<std::string> texts = {"Victory", kDe + kDe, "ab" + kDe + "c", kBotName, "a\xFF" + kDe + "\x83"};
    for (const std::string& text : texts) {
        SDL_Surface* s = Fonts::Instance().Render(text, kSize);
        ASSERT_NE(s, nullptr) << text;
        const Vector2 size = Fonts::Instance().Measure(text, kSize);
        // Compared exactly, since layout code relies on Measure to predict the surface Render
        // returns. The caller owns that surface and frees it.
        EXPECT_EQ(static_cast<float>(s->w), size.x) << text;
        EXPECT_EQ(static_cast<float>(s->h), size.y) << text;
        SDL_FreeSurface(s);
    }
    // Empty text yields null instead of an empty surface, so callers have to check before using
    // the result.
    EXPECT_EQ(Fonts::Instance().Render("", kSize), nullptr);
}

// Draws both runs separately with SDL_ttf as a reference, then looks for those pixels at the
// expected place in the combined surface.
TEST_F(FontsTest, EachRunIsDrawnWithItsFontOnTheSharedBaseline) {
    SDL_Surface* mixed = Fonts::Instance().Render("ab" + kDe, kSize);
    ASSERT_NE(mixed, nullptr);
    SDL_Surface* latin = TTF_RenderUTF8_Blended(primary, "ab", SDL_Color{255, 255, 255, 255});
    SDL_Surface* cjk = TTF_RenderUTF8_Blended(fallback, kDe.c_str(), SDL_Color{255, 255, 255, 255});
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(cjk, nullptr);
    const int ascent = std::max(TTF_FontAscent(primary), TTF_FontAscent(fallback));
    struct Placed {
        SDL_Surface* glyphs;
        int x, y;
    };
    // The font with the smaller ascent moves down by the difference so that the baselines meet:
    // with ascents 19 and 21 the runs start at y 2 and y 0. The second run begins where the first
    // one's surface ends.
    const Placed placed[] = {{latin, 0, ascent - TTF_FontAscent(primary)},
                             {cjk, latin->w, ascent - TTF_FontAscent(fallback)}};
    for (const Placed& p : placed) {
        long ink = 0;
        int misses = 0;
        for (int y = 0; y < p.glyphs->h; ++y)
            for (int x = 0; x < p.glyphs->w; ++x) {
                const int want = PixelAt(p.glyphs, x, y).a;
                ink += want;
                // The bounds are tested first, so PixelAt is not asked for a pixel outside the
                // mixed surface. More coverage than wanted is accepted, because neighbouring runs
                // may overlap; less counts as a miss.
                if (p.x + x >= mixed->w || p.y + y >= mixed->h || PixelAt(mixed, p.x + x, p.y + y).a < want) ++misses;
            }
        // A blank reference would have no misses either, so it must hold some ink for the next
        // check to mean anything.
        EXPECT_GT(ink, 0);
        EXPECT_EQ(misses, 0) << "run at x " << p.x << " is not where its own drawing puts it";
    }
    // Only coverage varies, the colour stays white: the tint applies evenly, edges are not darkened.
    int grey = 0;
    for (int y = 0; y < mixed->h; ++y)
        for (int x = 0; x < mixed->w; ++x) {
            const SDL_Color c = PixelAt(mixed, x, y);
            // Fully transparent pixels are skipped, as their colour is never seen. White sums to
            // 765.
            grey += c.a > 0 && c.r + c.g + c.b != 3 * 255;
        }
    EXPECT_EQ(grey, 0);
    SDL_FreeSurface(latin);
    SDL_FreeSurface(cjk);
    SDL_FreeSurface(mixed);
}

TEST(FontsWithoutFallback, CharactersStayBoxesAndTheMissingFontIsLoggedOnce) {
    MissingFallbackFont missing;
    Fonts& fonts = Fonts::Instance();
    TTF_Font* primary = fonts.Get(kSize);
    ASSERT_NE(primary, nullptr);

    // Text DejaVu covers never opens the fallback.
    fonts.Measure("Victory \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", kSize);
    EXPECT_TRUE(missing.warnings.empty());

    const std::string text = "ab" + kDe;
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(primary, text.c_str(), &w, &h), 0);
    // With no fallback, the size must match what SDL_ttf reports for the whole string in DejaVu,
    // boxes included.
    EXPECT_EQ(fonts.Measure(text, kSize), Vector2(static_cast<float>(w), static_cast<float>(h)));
    SDL_Surface* s = fonts.Render(text, kSize);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, w);
    SDL_FreeSurface(s);
    // Asking again at another size must not log a second warning: the count stays at 1 after three
    // uses of kDe.
    fonts.Measure(kDe, kSize + 1);
    EXPECT_EQ(missing.warnings.size(), 1u);
    EXPECT_EQ(missing.WarningsNamingTheFont(), 1);
}

}  // namespace
