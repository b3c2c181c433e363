/*
 * Holds a colour in two forms, floats for arithmetic and bytes for compact storage, which convert
 * into each other implicitly. Color's arithmetic does not clamp; clamping and rounding happen in
 * Color32::ToByte when a colour is narrowed. Both directions scale by 255 with no gamma curve.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace engine {

// Declared ahead because Color's converting constructor names it; that constructor's body has to
// wait until Color32 is complete.
struct Color32;

// Linear RGBA with float channels, normally in [0, 1]. == is approximate like the vectors.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // A default Color is fully transparent, whereas the constructor given three values sets alpha
    // to 1.
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    Color(Color32 c);  // implicit: widening loses nothing

    // Color is still incomplete here, so the constants are only declared and get their constexpr
    // values after the class.
    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

    explicit operator Vector4() const { return Vector4(r, g, b, a); }

    // Perceived brightness (Rec. 601 weights).
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha is left out.
    float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    // A t outside [0, 1] extrapolates: from 0 to 1 with t = 1.5 gives 1.5.
    static Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return Color(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t);
    }
    static Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    // "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (any case) or a rich-text colour name such as
    // "red", "orange" or "lightblue". Anything else gives nullopt.
    static std::optional<Color> FromHtml(std::string_view text);
    // Upper-case hex without a leading '#': "FF8000" and "FF8000CC".
    static std::string ToHtmlRGB(const Color& c);
    static std::string ToHtmlRGBA(const Color& c);
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// These operators treat alpha like the other channels and do not clamp: white + white has alpha 2.
inline Color operator+(const Color& x, const Color& y) { return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline Color operator-(const Color& x, const Color& y) { return Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline Color operator*(const Color& x, const Color& y) { return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
inline Color operator*(const Color& x, float s) { return Color(x.r * s, x.g * s, x.b * s, x.a * s); }
inline Color operator*(float s, const Color& x) { return x * s; }
inline Color operator/(const Color& x, float s) { return Color(x.r / s, x.g / s, x.b / s, x.a / s); }
// Goes through Vector4 to share its tolerance.
inline bool operator==(const Color& x, const Color& y) { return Vector4(x) == Vector4(y); }
inline bool operator!=(const Color& x, const Color& y) { return !(x == y); }

// 8-bit RGBA. Converting from Color clamps to [0, 1] and rounds to the nearest step.
struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    Color32(const Color& c)  // implicit like the widening direction
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    // Extrapolated channels are cut off at 0 and 255 by ToByte.
    static Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
        return Color32(Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t));
    }
    static Color32 Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    // Adding 0.5 makes the truncating cast round: 0.5 gives 128. Clamping comes first because
    // casting an out-of-range float to uint8_t is undefined.
    static uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

private:
    // The bytes promote to int, so y - x may be negative: 200 to 100 at t = 0.5 gives 150.
    static uint8_t Mix(uint8_t x, uint8_t y, float t) { return ToByte((x + (y - x) * t) / 255.0f); }
};

// Exact, unlike Color's comparison.
inline bool operator==(Color32 x, Color32 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
inline bool operator!=(Color32 x, Color32 y) { return !(x == y); }

// A byte survives the trip to Color and back: 128 becomes about 0.502, and ToByte returns 128.
inline Color::Color(Color32 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

}  // namespace engine
