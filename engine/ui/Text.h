#pragma once
// Text graphics. Text is the plain label (int font size, line spacing, wrap and truncate by
// default); RichText the markup label (float font size, word wrap, overflow). Both parse
// <color>, <b>, <i> and <size> unless rich text is turned off, report their preferred size
// to layout, and draw one textured quad per laid-out segment.
#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class TextBase : public Graphic, public ILayoutElement {
public:
    ~TextBase() override;

    const std::string& text() const { return _text; }
    void SetText(std::string text) {
        if (detail::Assign(_text, std::move(text))) SetVerticesDirty();
    }
    // Null means the default font.
    const std::shared_ptr<Font>& font() const { return _font; }
    void SetFont(std::shared_ptr<Font> font) {
        if (detail::Assign(_font, std::move(font))) SetVerticesDirty();
    }
    FontStyle fontStyle() const { return _fontStyle; }
    void SetFontStyle(FontStyle s) {
        if (detail::Assign(_fontStyle, s)) SetVerticesDirty();
    }
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) {
        if (detail::Assign(_alignment, a)) SetVerticesDirty();
    }
    bool supportRichText() const { return _richText; }
    void SetSupportRichText(bool v) {
        if (detail::Assign(_richText, v)) SetVerticesDirty();
    }
    HorizontalWrapMode horizontalOverflow() const { return _hOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m) {
        if (detail::Assign(_hOverflow, m)) SetVerticesDirty();
    }
    VerticalWrapMode verticalOverflow() const { return _vOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m) {
        if (detail::Assign(_vOverflow, m)) SetVerticesDirty();
    }

    // The text as shown (tags removed when rich text is on).
    std::string visibleText() const;
    // Styled runs of the text. Untagged text takes the graphic's colour; a <color> tag's
    // colour replaces it, with its alpha scaled by the graphic's alpha (so fades reach it).
    std::vector<TextRun> runs() const;

    // Unwrapped width of the widest line, and the height when wrapped to the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0.0f; }
    float minHeight() const override { return 0.0f; }

    // The layout fitted to the rect (wrapped and truncated as set), block-relative.
    const TextLayout& layout() const;
    // Top-left of the laid-out block in the rect's local space, after alignment.
    Vector2 blockOrigin() const;
    // Where line i starts horizontally, relative to the block's left edge.
    float lineOffset(std::size_t line) const;
    float fontSizeInUnits() const { return _fontSize; }

    void OnPopulateMesh(std::vector<UIVertex>& vertices) const override;
    // The laid-out text rendered white (the vertices carry the colours), remade when the
    // layout or the canvas scale changes.
    const Texture2D* mainTexture() const override;

protected:
    TextBase(float fontSize, HorizontalWrapMode h, VerticalWrapMode v);
    float _fontSize;
    float _lineSpacing = 1.0f;

private:
    struct Cache;
    // Runs with a white base and tag colours as written; colours are applied per vertex, so
    // a fade does not lay the text out again.
    std::vector<TextRun> LayoutRuns() const;
    Color SegmentColor(const TextSegment& s) const;
    const TextLayout& LayoutFor(bool wrap, float width, bool truncate, float height) const;
    Cache& cache() const;

    std::string _text;
    std::shared_ptr<Font> _font;
    FontStyle _fontStyle = FontStyle::Normal;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _richText = true;
    HorizontalWrapMode _hOverflow;
    VerticalWrapMode _vOverflow;
    mutable std::unique_ptr<Cache> _cache;
};

class Text : public TextBase {
public:
    Text() : TextBase(14.0f, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate) {}
    int fontSize() const { return static_cast<int>(_fontSize); }
    void SetFontSize(int size) {
        if (detail::Assign(_fontSize, static_cast<float>(size < 0 ? 0 : size))) SetVerticesDirty();
    }
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float v) {
        if (detail::Assign(_lineSpacing, v)) SetVerticesDirty();
    }
};

class RichText : public TextBase {
public:
    RichText() : TextBase(36.0f, HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow) {}
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size) {
        if (detail::Assign(_fontSize, size < 0.0f ? 0.0f : size)) SetVerticesDirty();
    }
};

}  // namespace engine::ui
