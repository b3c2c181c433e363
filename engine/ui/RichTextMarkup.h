#pragma once
// Rich-text markup: <color=name|#rgb|#rgba|#rrggbb|#rrggbbaa>, <b>, <i>, <size=n> and their
// closing tags; <noparse>...</noparse> shows its content as it stands.
//
// A tag that does not parse (unknown name, bad colour, no closing '>') is shown as text. A tag
// left open runs to the end of the text; a closing tag with nothing open is dropped.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine::ui {

struct TextStyle {
    Color color = Color::white;
    float size = 14.0f;
    bool bold = false;
    bool italic = false;
};

// A stretch of visible text in one style.
struct TextRun {
    std::string text;  // UTF-8
    TextStyle style;
    bool colorTagged = false;  // the colour comes from a <color> tag
};

// Runs in order; neighbours always differ in style; empty runs are left out.
std::vector<TextRun> ParseRichText(std::string_view markup, const TextStyle& base);
// The text as it is shown, without tags.
std::string StripRichText(std::string_view markup);
// Makes outside text (a player's name) show literally inside rich text: no tag in it takes
// effect. Cut a name to length before escaping it, not after.
std::string EscapeRichText(std::string_view text);

}  // namespace engine::ui
