/*
 * Checks that colours survive the trip between float Color, 8-bit Color32 and HTML hex text, and
 * that parsing refuses malformed text. Round trips are compared as Color32 or as text, because a
 * float channel need not come back bit for bit. The later tests cover clamping, rounding,
 * interpolation and channel arithmetic.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/math/Color.h"

using namespace engine;

TEST(ColorTest, HexRoundTrip) {
    struct Case {
        const char* in;
        const char* rgb;
        const char* rgba;
    };
    // Short forms double each digit, so #f808 reads as FF880088. When alpha is left out it becomes
    // FF.
    const Case cases[] = {
        {"#FF8000", "FF8000", "FF8000FF"},   {"#ff8000cc", "FF8000", "FF8000CC"}, {"#000000", "000000", "000000FF"},
        {"#FFFFFFFF", "FFFFFF", "FFFFFFFF"}, {"#12345678", "123456", "12345678"}, {"#f80", "FF8800", "FF8800FF"},
        {"#f808", "FF8800", "FF880088"},     {"#00000000", "000000", "00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::optional<Color> color = Color::FromHtml(c.in);
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(Color::ToHtmlRGB(*color), c.rgb);
        EXPECT_EQ(Color::ToHtmlRGBA(*color), c.rgba);
        const std::optional<Color> again = Color::FromHtml(std::string("#") + c.rgba);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(Color32(*again), Color32(*color));
    }
    // Every 8-bit value survives Color32 -> Color -> hex -> Color -> Color32.
    for (int v = 0; v < 256; ++v) {
        // The first three channels take different values, so a mix-up between them shows: v = 10
        // gives 10, 245 and 5.
        const Color32 c(static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2),
                        static_cast<uint8_t>(v));
        const std::optional<Color> back = Color::FromHtml("#" + Color::ToHtmlRGBA(Color(c)));
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(Color32(*back), c) << v;
    }
}

TEST(ColorTest, FromHtmlNamesAndMalformedInput) {
    // Names need no hash and are matched without regard to case.
    EXPECT_EQ(Color::FromHtml("red"), Color::red);
    EXPECT_EQ(Color::FromHtml("White"), Color::white);
    EXPECT_EQ(Color::ToHtmlRGB(*Color::FromHtml("orange")), "FFA500");
    EXPECT_EQ(Color::ToHtmlRGB(*Color::FromHtml("LIGHTBLUE")), "ADD8E6");
    EXPECT_EQ(Color::ToHtmlRGB(*Color::FromHtml("grey")), "808080");
    // Hex needs the hash and exactly 3, 4, 6 or 8 digits. "#ff 000" and "#-12345" have six
    // characters after the hash, so a length check alone would let them through; each character
    // has to be a hex digit.
    for (const char* bad : {"", "#", "#12", "#12345", "#1234567", "#123456789", "#GG0000", "ff0000", "notacolor",
                            "#ff 000", " red", "#-12345"}) {
        EXPECT_FALSE(Color::FromHtml(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(ColorTest, Color32ConversionClampsAndRounds) {
    const Color32 c = Color(2.0f, -1.0f, 0.5f, 1.0f);
    // Out-of-range channels clamp to 0 and 255, and 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(c, Color32(255, 0, 128, 255));
    EXPECT_EQ(Color32(Color(0.2f, 0.4f, 0.6f, 0.8f)), Color32(51, 102, 153, 204));
    const Color back = Color32(255, 0, 51, 0);
    EXPECT_EQ(back, Color(1, 0, 0.2f, 0));
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(128, 50, 5, 128));
    // Lerp clamps its factor, so 7 gives the end colour.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 7.0f), Color32(255, 100, 10, 255));
}

TEST(ColorTest, ArithmeticLerpAndGrayscale) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4.0f), Color::white);
    EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color(1, 1, 1, 1), 2.0f), Color(2, 2, 2, 2));
    EXPECT_EQ(Color(1, 0.5f, 0.2f, 1) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.5f, 0.25f, 0.2f, 0.5f));
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Addition does not clamp, and alpha adds up like the other channels: 1 + 1 = 2.
    EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::red.grayscale(), 0.299f);
    EXPECT_FLOAT_EQ(Color(0.2f, 0.4f, 0.6f).grayscale(), 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f);
    EXPECT_EQ(Color::clear, Color(0, 0, 0, 0));
    EXPECT_EQ(Color::yellow, Color(1, 1, 0, 1));
    EXPECT_EQ(Color::magenta, Color(1, 0, 1, 1));
    EXPECT_EQ(Color::cyan, Color(0, 1, 1, 1));
}
