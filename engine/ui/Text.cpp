/*
 * Turns a string into a cached layout, a white texture and one quad per visible segment. Layout,
 * preferred size and drawing go through LayoutFor, which compares the current settings with stored
 * keys, so the setters need not invalidate anything. Drawing runs from layout to mainTexture,
 * which rasterizes it at the canvas scale, and then to OnPopulateMesh, which reads the pixel
 * rectangles mainTexture left in the shared cache. Colour and alignment are applied after layout,
 * so changing either reuses both layout and texture.
 */
#include "engine/ui/Text.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {

// Holds the inputs that decide a layout. A new setting that affects LayoutText or truncation must
// be added here and to the comparison, or LayoutFor will return a stale result.
struct LayoutKey {
    std::string text;
    std::string fontPath;
    float size = 0.0f;
    int style = 0;
    float lineSpacing = 1.0f;
    bool rich = true;
    bool wrap = false;
    float width = 0.0f;
    bool truncate = false;
    float height = 0.0f;
    bool operator==(const LayoutKey& o) const {
        return text == o.text && fontPath == o.fontPath && size == o.size && style == o.style &&
               lineSpacing == o.lineSpacing && rich == o.rich && wrap == o.wrap && width == o.width &&
               truncate == o.truncate && height == o.height;
    }
};

}  // namespace

struct TextBase::Cache {
    struct Slot {
        LayoutKey key;
        TextLayout layout;
        bool valid = false;
    };
    // With wrap and truncate on, layout, preferredWidth and preferredHeight need three different
    // keys for the same text. Four slots let them coexist instead of evicting one another each
    // frame.
    std::array<Slot, 4> slots;
    std::size_t next = 0;

    std::shared_ptr<Texture2D> texture;
    LayoutKey textureKey;
    float textureScale = 0.0f;
    std::vector<RasterizedText::PixelRect> rects;
    bool textureValid = false;
};

TextBase::TextBase(float fontSize, HorizontalWrapMode h, VerticalWrapMode v)
    : _fontSize(fontSize), _hOverflow(h), _vOverflow(v) {}

// Defined here because Cache is incomplete in the header, and unique_ptr needs the full type to
// delete it.
TextBase::~TextBase() = default;

TextBase::Cache& TextBase::cache() const {
    if (!_cache) _cache = std::make_unique<Cache>();
    return *_cache;
}

std::vector<TextRun> TextBase::runs() const {
    std::vector<TextRun> runs = LayoutRuns();
    // A tagged colour keeps its RGB and multiplies the alphas: a tag alpha of 0.5 under a graphic
    // alpha of 0.5 gives 0.25. SegmentColor applies the same rule when drawing, so the two must
    // stay in step.
    for (TextRun& r : runs)
        r.style.color = r.colorTagged
                            ? Color(r.style.color.r, r.style.color.g, r.style.color.b, r.style.color.a * color().a)
                            : color();
    return runs;
}

Color TextBase::SegmentColor(const TextSegment& s) const {
    if (!s.colorTagged) return color();
    return Color(s.color.r, s.color.g, s.color.b, s.color.a * color().a);
}

std::vector<TextRun> TextBase::LayoutRuns() const {
    TextStyle base;
    base.color = Color::white;
    base.size = _fontSize;
    base.bold = _fontStyle == FontStyle::Bold || _fontStyle == FontStyle::BoldAndItalic;
    base.italic = _fontStyle == FontStyle::Italic || _fontStyle == FontStyle::BoldAndItalic;
    // With rich text off, the string becomes a single untagged run and its tags show as typed.
    // Empty text gives no runs at all.
    if (!_richText) return _text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{TextRun{_text, base, false}};
    return ParseRichText(_text, base);
}

std::string TextBase::visibleText() const { return _richText ? StripRichText(_text) : _text; }

// Returns a reference into a cache slot. It stays put on a hit, but later misses reuse the slots
// in turn, so don't hold it across changes of text or size. Width and height enter the key as 0
// when unused, so resizing an unwrapped, untruncated text still hits.
const TextLayout& TextBase::LayoutFor(bool wrap, float width, bool truncate, float height) const {
    LayoutKey key{_text,        _font ? _font->path() : Font::Default()->path(),
                  _fontSize,    static_cast<int>(_fontStyle),
                  _lineSpacing, _richText,
                  wrap,         wrap ? width : 0.0f,
                  truncate,     truncate ? height : 0.0f};
    Cache& c = cache();
    for (auto& slot : c.slots)
        if (slot.valid && slot.key == key) return slot.layout;
    Cache::Slot& slot = c.slots[c.next];
    c.next = (c.next + 1) % c.slots.size();
    TextLayoutSettings settings;
    settings.font = _font;
    settings.lineSpacing = _lineSpacing;
    settings.wrap = wrap;
    settings.wrapWidth = width;
    slot.layout = LayoutText(LayoutRuns(), settings);
    if (truncate) {
        // Lines that would cross the bottom edge are left out.
        TextLayout& l = slot.layout;
        std::size_t keep = 0;
        while (keep < l.lines.size() && l.lines[keep].top + l.lines[keep].height <= height + 0.5f) ++keep;
        if (keep < l.lines.size()) {
            // Segments are stored line by line, so the last kept line marks the cut: first segment
            // 3 with a count of 2 keeps segments 0 to 4. Width and height are then measured again,
            // because alignment uses the size of what is left.
            const std::size_t segEnd = keep == 0 ? 0 : l.lines[keep - 1].firstSegment + l.lines[keep - 1].segmentCount;
            l.lines.resize(keep);
            l.segments.resize(segEnd);
            l.width = 0.0f;
            for (const TextLine& line : l.lines) l.width = Mathf::Max(l.width, line.width);
            l.height = keep == 0 ? 0.0f : l.lines.back().top + l.lines.back().height;
        }
    }
    slot.key = std::move(key);
    slot.valid = true;
    return slot.layout;
}

const TextLayout& TextBase::layout() const {
    const Rect r = rectTransform().rect();
    return LayoutFor(_hOverflow == HorizontalWrapMode::Wrap, r.width, _vOverflow == VerticalWrapMode::Truncate,
                     r.height);
}

float TextBase::preferredWidth() const { return LayoutFor(false, 0.0f, false, 0.0f).width; }

// Measured without truncation, so a rect that is too short still reports the height the whole text
// needs.
float TextBase::preferredHeight() const {
    const Rect r = rectTransform().rect();
    return LayoutFor(_hOverflow == HorizontalWrapMode::Wrap, r.width, false, 0.0f).height;
}

Vector2 TextBase::blockOrigin() const {
    const Rect r = rectTransform().rect();
    // The anchor's number is read as row * 3 + column, so the order of TextAnchor matters. Anchor
    // 4 is row 1, a factor of 0.5: a block 40 high in a rect 100 high starts 30 below the top. A
    // taller block gives a negative gap and starts above the rect.
    const float vAlign = static_cast<float>(static_cast<int>(_alignment) / 3) * 0.5f;
    return Vector2(r.xMin(), r.yMax() - (r.height - layout().height) * vAlign);
}

float TextBase::lineOffset(std::size_t line) const {
    const TextLayout& l = layout();
    if (line >= l.lines.size()) return 0.0f;
    // The remainder is the anchor's column, giving 0, 0.5 or 1 of the free width. Each line is
    // aligned by its own width, not the block's.
    const float hAlign = static_cast<float>(static_cast<int>(_alignment) % 3) * 0.5f;
    return (rectTransform().rect().width - l.lines[line].width) * hAlign;
}

const Texture2D* TextBase::mainTexture() const {
    const TextLayout& l = layout();
    Cache& c = cache();
    float scale = 1.0f;
    if (Canvas* canvas = this->canvas()) scale = canvas->scaleFactor();
    // Keeps the raster scale above zero, since OnPopulateMesh divides by it. The negated test also
    // catches NaN.
    if (!(scale > 0.05f)) scale = 0.05f;
    // The fitted layout is the most recently used slot; its key names the texture.
    const LayoutKey* key = nullptr;
    // Comparing addresses works because layout() returns a reference into one of these slots.
    for (const auto& slot : c.slots)
        if (slot.valid && &slot.layout == &l) key = &slot.key;
    // A match may return null: text that rasterized to nothing is remembered too and is not
    // rasterized again.
    if (c.textureValid && key && c.textureKey == *key && c.textureScale == scale) return c.texture.get();
    RasterizedText raster = RasterizeText(l, scale);
    c.rects = raster.segmentRects;
    c.textureScale = scale;
    c.textureValid = key != nullptr;
    if (key) c.textureKey = *key;
    if (raster.rgba.empty()) {
        c.texture.reset();
        return nullptr;
    }
    // The raster is top row first; textures are bottom row first.
    std::vector<Color32> pixels(static_cast<std::size_t>(raster.width) * raster.height);
    // Flips the rows: at a height of 10, destination row 0 reads source row 9.
    for (int y = 0; y < raster.height; ++y) {
        const std::uint8_t* src =
            raster.rgba.data() + static_cast<std::size_t>(raster.height - 1 - y) * raster.width * 4;
        for (int x = 0; x < raster.width; ++x)
            pixels[static_cast<std::size_t>(y) * raster.width + x] =
                Color32(src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]);
    }
    c.texture = std::make_shared<Texture2D>(raster.width, raster.height);
    c.texture->name = "Text";
    c.texture->SetPixels32(std::move(pixels));
    c.texture->Apply();
    return c.texture.get();
}

void TextBase::OnPopulateMesh(std::vector<UIVertex>& v) const {
    const TextLayout& l = layout();
    if (l.segments.empty()) return;
    // Must run before the rectangles and scale are read from the cache, because it refreshes both
    // when the layout or canvas scale has changed.
    const Texture2D* texture = mainTexture();
    Cache& c = cache();
    if (!texture) return;
    const float W = static_cast<float>(texture->width());
    const float H = static_cast<float>(texture->height());
    const float scale = c.textureScale;
    const Vector2 origin = blockOrigin();
    for (std::size_t li = 0; li < l.lines.size(); ++li) {
        const TextLine& line = l.lines[li];
        const float offset = lineOffset(li);
        for (std::size_t k = line.firstSegment; k < line.firstSegment + line.segmentCount; ++k) {
            const TextSegment& s = l.segments[k];
            if (k >= c.rects.size()) break;
            const auto& px = c.rects[k];
            if (px.w <= 0 || px.h <= 0) continue;
            const float x0 = origin.x + offset + s.x;
            const float yTop = origin.y - s.y;
            // Pixels are divided by the raster scale to get back to local units: 40 pixels at
            // scale 2 cover 20 units. Segment y grows downward from the block's top, so it is
            // subtracted.
            const Vector2 min(x0, yTop - px.h / scale);
            const Vector2 max(x0 + px.w / scale, yTop);
            // Pixel rectangles count from the top and texture coordinates from the bottom, so v is
            // inverted. In a texture 64 high, a rectangle at y 0 with height 16 spans v 0.75 to 1.
            const Vector2 uvMin(px.x / W, 1.0f - (px.y + px.h) / H);
            const Vector2 uvMax((px.x + px.w) / W, 1.0f - px.y / H);
            AddQuad(v, min, max, Color32(SegmentColor(s) * tint()), uvMin, uvMax);
        }
    }
}

}  // namespace engine::ui
