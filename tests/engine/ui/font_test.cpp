// UI text with characters DejaVu Sans lacks: laid out and rasterised with the fallback font on
// the line's baseline, and boxes as before when that font is missing.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Fonts.h"
#include "engine/ui/Font.h"
#include "tests/engine/FallbackFonts.h"

using namespace engine;
using namespace engine::ui;
using namespace fallback_fonts;

namespace {

// Lays out one run of text at the fixture's size. A wrap width of zero or less turns wrapping off,
// which is the default.
TextLayout Lay(const std::string& text, float wrapWidth = 0.0f) {
    TextStyle style;
    style.size = kSize;
    TextLayoutSettings settings;
    settings.wrap = wrapWidth > 0.0f;
    settings.wrapWidth = wrapWidth;
    return LayoutText({TextRun{text, style, false}}, settings);
}

TEST_F(FallbackFontTest, MixedTextLaysOutInRunsOnOneBaseline) {
    const TextLayout latin = Lay("ab");
    const TextLayout mixed = Lay("ab" + kDe + "c");
    // The face changes twice, from "ab" to the fallback character and back for "c", hence three
    // segments.
    ASSERT_EQ(mixed.segments.size(), 3u);
    const TextSegment& cjk = mixed.segments[1];
    EXPECT_EQ(cjk.text, kDe);
    EXPECT_EQ(cjk.facePath, Fonts::Instance().fallbackPath());
    EXPECT_NE(mixed.segments[0].facePath, cjk.facePath);
    EXPECT_EQ(mixed.segments[2].facePath, mixed.segments[0].facePath);
    // The glyph's own advance, not DejaVu's box.
    EXPECT_FLOAT_EQ(cjk.x, latin.width);
    EXPECT_NEAR(cjk.width, static_cast<float>(Advance(fallback, 0x30C7)), 1.0f);
    // Guards the check above: the two fonts' advances must differ by more than its tolerance of
    // one pixel, or a box from the primary font could pass for the glyph.
    EXPECT_GT(std::abs(cjk.width - static_cast<float>(Advance(primary, 0x30C7))), 3.0f);
    EXPECT_FLOAT_EQ(mixed.segments[2].x, cjk.x + cjk.width);
    // Baselines meet; the line holds the taller font.
    EXPECT_FLOAT_EQ(mixed.segments[0].y + static_cast<float>(TTF_FontAscent(primary)),
                    cjk.y + static_cast<float>(TTF_FontAscent(fallback)));
    EXPECT_GE(mixed.lines[0].height, static_cast<float>(TTF_FontHeight(fallback)));
}

TEST_F(FallbackFontTest, EveryCharacterOfABotNameHasAGlyph) {
    // The count runs on across layouts, so only the difference from this reading tells about the
    // text below.
    const int before = MissingGlyphReports();
    const TextLayout layout = Lay(kBotName);
    EXPECT_EQ(MissingGlyphReports(), before);
    std::string joined;
    for (const TextSegment& s : layout.segments) {
        joined += s.text;
        // Each character is looked up in the font its segment names, since a glyph that exists
        // only in the other font would not be drawn.
        TTF_Font* font = s.facePath == Fonts::Instance().fallbackPath() ? fallback : primary;
        // The loop has no step of its own: NextCodePoint moves i past the character it reads,
        // which may be several bytes long.
        for (std::size_t i = 0; i < s.text.size();) {
            const std::uint32_t cp = NextCodePoint(s.text, i);
            EXPECT_TRUE(cp == ' ' || TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp << " in " << s.facePath;
        }
    }
    // Joined in order, the segments give back the whole name, so splitting by font lost, doubled
    // or moved nothing.
    EXPECT_EQ(joined, kBotName);
}

TEST_F(FallbackFontTest, CjkTextWrapsBetweenCharactersWithinTheWidth) {
    const float glyph = static_cast<float>(Advance(fallback, 0x30C7));
    // Room for two and a half glyphs: a third would need 3.0, so five characters break as 2, 2 and
    // 1.
    const TextLayout layout = Lay(kDe + kDe + kDe + kDe + kDe, glyph * 2.5f);
    ASSERT_EQ(layout.lines.size(), 3u);
    for (const TextLine& line : layout.lines) EXPECT_LE(line.width, glyph * 2.5f);
    EXPECT_NEAR(layout.lines[0].width, glyph * 2.0f, 1.0f);
}

TEST_F(FallbackFontTest, RasterisedSegmentsHoldTheFallbackGlyph) {
    const TextLayout layout = Lay("ab" + kDe);
    ASSERT_EQ(layout.segments.size(), 2u);
    // At scale 1 the segment rectangles are in the same pixels as the font library's own
    // measurements.
    const RasterizedText raster = RasterizeText(layout, 1.0f);
    ASSERT_EQ(raster.segmentRects.size(), 2u);
    const auto& rect = raster.segmentRects[1];
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(fallback, kDe.c_str(), &w, &h), 0);
    EXPECT_EQ(rect.w, w);
    EXPECT_EQ(rect.h, TTF_FontHeight(fallback));
    // Its pixels match the fallback's own drawing of the glyph.
    SDL_Surface* own = TTF_RenderUTF8_Blended(fallback, kDe.c_str(), SDL_Color{255, 255, 255, 255});
    ASSERT_NE(own, nullptr);
    // Brought to four bytes a pixel in R, G, B, A order, the layout in which the raster is indexed
    // below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(own, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(own);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, rect.w);
    long ink = 0;
    int differ = 0;
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x) {
            const auto want = PixelAt(rgba, x, y).a;
            // Steps to the pixel within the whole raster, four bytes each, then 3 on to its alpha.
            // With a raster 40 wide and a rectangle at 20, 0, pixel x 1, y 2 is byte (2 * 40 + 21)
            // * 4 + 3 = 407.
            const auto got = raster.rgba[(static_cast<std::size_t>(rect.y + y) * raster.width + rect.x + x) * 4 + 3];
            ink += got;
            differ += want != got;
        }
    SDL_FreeSurface(rgba);
    // Without some ink, two blank pictures would match and the test would prove nothing.
    EXPECT_GT(ink, 0);
    EXPECT_EQ(differ, 0);
}

TEST(FallbackFontMissing, CharactersStayBoxesAndItIsLoggedOnce) {
    MissingFallbackFont missing;
    const int glyphsBefore = MissingGlyphReports();
    const TextLayout layout = Lay("ab" + kDe);
    // Repeats the first missing character and adds a new one. Three occurrences in two layouts
    // make only two glyph reports, one per character, and a single warning about the font.
    Lay(kDe + "\xE4\xB8\x80");
    // One DejaVu segment, the character a box inside it.
    ASSERT_EQ(layout.segments.size(), 1u);
    EXPECT_EQ(layout.segments[0].facePath, Font::Default()->path());
    TTF_Font* primary = Fonts::Instance().Get(kSize);
    ASSERT_NE(primary, nullptr);
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(primary, ("ab" + kDe).c_str(), &w, &h), 0);
    EXPECT_FLOAT_EQ(layout.width, static_cast<float>(w));
    EXPECT_EQ(MissingGlyphReports(), glyphsBefore + 2);
    EXPECT_EQ(missing.WarningsNamingTheFont(), 1);
}

}  // namespace
