#pragma once
// Fonts, text measuring and text layout, over SDL2_ttf (which needs no display).
//
// A font that cannot be opened is logged once and replaced by the default font (DejaVu Sans);
// a character missing from a font is drawn with the default font, then with the fallback font
// for what DejaVu lacks (CJK, kana, hangul; engine::Fonts names its file), and one missing from
// all of them is logged once. With no font file at all, text is measured by a fixed estimate and
// not drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/RichTextMarkup.h"

namespace engine::ui {

class Font {
public:
    // A file name under the font folder ("DejaVuSans", "DejaVuSerif-Bold.ttf") or a path.
    static std::shared_ptr<Font> Load(std::string_view nameOrPath);
    // DejaVu Sans.
    static const std::shared_ptr<Font>& Default();
    // Defaults to Debian's DejaVu folder.
    static void SetFontDirectory(std::string directory);
    static const std::string& fontDirectory();

    const std::string& name() const { return _name; }
    const std::string& path() const { return _path; }
    // Whether the file opens as a font.
    bool available() const;

    Font(std::string name, std::string path) : _name(std::move(name)), _path(std::move(path)) {}

private:
    std::string _name;
    std::string _path;
};

// One piece of a laid-out line in one face and colour.
struct TextSegment {
    std::string text;
    Color color;
    bool colorTagged = false;  // from a <color> tag rather than the base style
    std::string facePath;      // the file actually used (after fallbacks)
    int pixelSize = 0;
    bool syntheticBold = false;  // styled by the rasteriser (no styled file)
    bool syntheticItalic = false;
    float x = 0.0f;  // from the line's left edge
    float y = 0.0f;  // from the block's top edge, downwards, to the segment's top
    float width = 0.0f;
    float height = 0.0f;
};

struct TextLine {
    float top = 0.0f;  // from the block's top edge, downwards
    float width = 0.0f;
    float height = 0.0f;
    std::size_t firstSegment = 0;
    std::size_t segmentCount = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    std::vector<TextSegment> segments;
    float width = 0.0f;   // the widest line
    float height = 0.0f;  // top of the first line to the bottom of the last
};

struct TextLayoutSettings {
    std::shared_ptr<Font> font;  // null: the default
    float lineSpacing = 1.0f;    // times the line height, between line tops
    bool wrap = false;
    float wrapWidth = 0.0f;
};

// Lays out styled runs: hard breaks at '\n', word wrap at spaces when enabled (a word longer
// than the width is broken between characters).
TextLayout LayoutText(const std::vector<TextRun>& runs, const TextLayoutSettings& settings);

// The layout's segments rendered white into one RGBA image (colour comes from the vertices),
// at `scale` pixels per layout unit. segmentRects[i] is segment i's place in the image, in
// pixels from the top-left.
struct RasterizedText {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    std::vector<PixelRect> segmentRects;
};
RasterizedText RasterizeText(const TextLayout& layout, float scale);

// Log bookkeeping, for tests: how many times a missing font or glyph has been reported.
int MissingFontReports();
int MissingGlyphReports();

}  // namespace engine::ui
