/*
 * Converts colours to and from HTML-style text. FromHtml looks in the name table unless the text
 * starts with '#', and both routes build a Color32 that is then widened to a float Color. Writing
 * goes the other way through Hex, which narrows to bytes before printing.
 */
#include "engine/math/Color.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace engine {
namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};

// Names accepted in rich-text colour tags.
constexpr std::array<NamedColor, 23> kNames = {{
    {"aqua", 0x00ffff},      {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},   {"grey", 0x808080},   {"gray", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},   {"yellow", 0xffff00},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The casts matter because std::tolower is undefined for negative char values, which bytes above
// 127 can be.
bool EqualsIgnoreCase(std::string_view x, std::string_view y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

std::string Hex(const Color& c, bool withAlpha) {
    const Color32 b = c;
    // Room for eight digits and the terminator.
    char buf[9];
    if (withAlpha)
        std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", b.r, b.g, b.b, b.a);
    else
        std::snprintf(buf, sizeof buf, "%02X%02X%02X", b.r, b.g, b.b);
    return buf;
}

}  // namespace

std::optional<Color> Color::FromHtml(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] != '#') {
        // The names do not all match the Color constants: "green" here is 0x008000, while
        // Color::green equals "lime".
        for (const NamedColor& n : kNames)
            if (EqualsIgnoreCase(n.name, text))
                return Color(Color32(uint8_t(n.rgb >> 16), uint8_t(n.rgb >> 8), uint8_t(n.rgb), 255));
        return std::nullopt;
    }
    const std::string_view hex = text.substr(1);
    int digits[8];
    // Besides rejecting a lone '#', this keeps the loop below within the eight entries of digits.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    for (size_t i = 0; i < hex.size(); ++i) {
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    // Alpha stays 255 when the text has 3 or 6 digits.
    uint8_t ch[4] = {0, 0, 0, 255};
    if (hex.size() <= 4) {
        // Multiplying by 17 repeats the digit: 8 becomes 0x88 = 136, so "#f80" is (255, 136, 0).
        for (size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<uint8_t>(digits[i] * 17);
    } else {
        for (size_t i = 0; i < hex.size() / 2; ++i)
            ch[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    return Color(Color32(ch[0], ch[1], ch[2], ch[3]));
}

std::string Color::ToHtmlRGB(const Color& c) { return Hex(c, false); }
std::string Color::ToHtmlRGBA(const Color& c) { return Hex(c, true); }

}  // namespace engine
