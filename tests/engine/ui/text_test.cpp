/*
 * Checks how text is measured, wrapped, aligned and drawn, and what happens when a font or a glyph
 * is missing. The fixture makes one canvas and listens to the log, so a test can create several
 * texts on it and then count the warnings they caused. Most sizes are compared with one another
 * and not with fixed numbers, because exact widths depend on the font. Layout is read after each
 * setter, so the tests also check that a changed property takes effect on the next read.
 */
#include <gmock/gmock.h>

#include "UiFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace ui_test;

namespace {

class TextTest : public UiTest {
protected:
    TextTest() {
        canvas = MakeCanvas();
        // The callback captures `this` and writes to `warnings`, so the subscription must not
        // outlive the fixture.
        sub = Log::MessageReceived().Subscribe([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Warning) warnings.push_back(text);
        });
    }
    ~TextTest() override { Log::MessageReceived().Unsubscribe(sub); }

    // Anchors and pivot are centred, so the default 400 x 300 rect runs from -200 to 200 and from
    // -150 to 150 in local units. The alignment test builds on these numbers.
    Text* MakeText(const std::string& s, Vector2 size = Vector2(400, 300)) {
        RectTransform* r =
            MakeRect("text", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        auto* t = Add<Text>(r);
        t->SetFontSize(20);
        t->SetText(s);
        return t;
    }

    int WarningsContaining(const std::string& part) const {
        int n = 0;
        // Adds one for each message that contains the part, however often it occurs within that
        // message.
        for (const auto& w : warnings) n += w.find(part) != std::string::npos;
        return n;
    }

    Canvas* canvas = nullptr;
    std::vector<std::string> warnings;
    SubscriptionId sub = 0;
};

}  // namespace

TEST_F(TextTest, PreferredSizeFollowsTheTextTheFontAndTheWidth) {
    Text* t = MakeText("Rank #12");
    const float w = t->preferredWidth();
    // The height of a single line at size 20, used as the yardstick for the larger font and the
    // two-line text.
    const float h = t->preferredHeight();
    EXPECT_GT(w, 40.0f);
    EXPECT_GT(h, 15.0f);
    EXPECT_LT(h, 40.0f);
    t->SetText("Rank #12 of 49");
    EXPECT_GT(t->preferredWidth(), w);
    t->SetFontSize(40);
    // Twice the font size should give about twice the height; 1.8 leaves room for metrics that do
    // not scale exactly.
    EXPECT_GT(t->preferredHeight(), 1.8f * h);
    // A bold face is wider than the regular one.
    t->SetFontSize(20);
    const float regular = t->preferredWidth();
    t->SetFontStyle(FontStyle::Bold);
    EXPECT_GT(t->preferredWidth(), regular);

    // Hard breaks and wrapping add lines; the preferred width stays the unwrapped one.
    t->SetFontStyle(FontStyle::Normal);
    t->SetText("first\nsecond");
    EXPECT_EQ(t->layout().lines.size(), 2u);
    EXPECT_NEAR(t->preferredHeight(), 2 * h, 1.0f);
    Text* narrow = MakeText("alpha beta gamma delta", Vector2(80, 300));
    EXPECT_GE(narrow->layout().lines.size(), 3u);
    // The preferred width ignores the 80 unit rect that the lines below have to fit into.
    EXPECT_GT(narrow->preferredWidth(), 80.0f);
    for (const TextLine& line : narrow->layout().lines) EXPECT_LE(line.width, 80.0f);
    // Line spacing stretches the distance between line tops.
    narrow->SetLineSpacing(2.0f);
    const auto& spaced = narrow->layout().lines;
    // `top` grows downwards from line to line, and at spacing 2 the tops are two line heights
    // apart.
    EXPECT_NEAR(spaced[1].top - spaced[0].top, 2.0f * spaced[0].height, 0.01f);
}

TEST_F(TextTest, OverflowWrapsOrTruncatesAsSet) {
    Text* t = MakeText("one two three four five six seven", Vector2(90, 30));
    // Truncated to the lines that fit in 30 units; wrapping kept the words whole.
    EXPECT_EQ(t->layout().lines.size(), 1u);
    // The preferred height counts all the wrapped lines, including those cut off by the 30 unit
    // rect.
    EXPECT_GT(t->preferredHeight(), 30.0f);
    t->SetVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_GT(t->layout().lines.size(), 1u);
    // Without wrapping the whole sentence becomes one line that runs past the 90 unit width.
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->layout().lines.size(), 1u);
    EXPECT_GT(t->layout().width, 90.0f);
    // A word longer than the width is broken between characters.
    RichText* r = Add<RichText>(MakeRect("r", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {60, 500}));
    r->SetFontSize(20);
    r->SetText("Sharpshooter42");
    EXPECT_GT(r->layout().lines.size(), 1u);
    // Joining the segments shows that breaking a word neither loses characters nor adds a hyphen.
    std::string joined;
    for (const TextSegment& s : r->layout().segments) joined += s.text;
    EXPECT_EQ(joined, "Sharpshooter42");
}

TEST_F(TextTest, AlignmentPlacesTheBlockInTheRect) {
    Text* t = MakeText("Hi", Vector2(400, 300));
    // Measured once before the alignment changes, since alignment moves the block without resizing
    // it.
    const float w = t->layout().width;
    const float h = t->layout().height;
    t->SetAlignment(TextAnchor::UpperLeft);
    // The origin is the block's top-left corner. Its x stays at -200 in all three cases, because
    // horizontal alignment goes into the line offset instead.
    EXPECT_TRUE(Near(t->blockOrigin(), Vector2(-200, 150)));
    EXPECT_FLOAT_EQ(t->lineOffset(0), 0.0f);
    t->SetAlignment(TextAnchor::MiddleCenter);
    // Half of the spare height lies above the block: a height of 24 would put the origin at 150 -
    // 138 = 12.
    EXPECT_TRUE(Near(t->blockOrigin(), Vector2(-200, 150 - (300 - h) / 2)));
    EXPECT_NEAR(t->lineOffset(0), (400 - w) / 2, 1e-3f);
    t->SetAlignment(TextAnchor::LowerRight);
    EXPECT_TRUE(Near(t->blockOrigin(), Vector2(-200, -150 + h)));
    EXPECT_NEAR(t->lineOffset(0), 400 - w, 1e-3f);
}

TEST_F(TextTest, MissingFontIsLoggedOnceAndFallsBackToTheDefault) {
    Text* reference = MakeText("Victory");
    const float expected = reference->preferredWidth();
    // Reports are compared as a difference from this count, so earlier ones do not matter.
    const int before = MissingFontReports();
    // An unknown name still yields a font object; only available() tells that nothing was found.
    auto missing = Font::Load("NoSuchFont-Regular");
    EXPECT_FALSE(missing->available());
    Text* a = MakeText("Victory");
    a->SetFont(missing);
    Text* b = MakeText("Victory");
    // A second load of the same name must not add another report, and neither must the new text
    // set on `a` below.
    b->SetFont(Font::Load("NoSuchFont-Regular"));
    EXPECT_FLOAT_EQ(a->preferredWidth(), expected);
    EXPECT_FLOAT_EQ(b->preferredWidth(), expected);
    a->SetText("Defeat");
    EXPECT_GT(a->preferredWidth(), 0.0f);
    EXPECT_NE(a->BuildMesh().size(), 0u);  // still drawn, with the default font
    EXPECT_EQ(MissingFontReports(), before + 1);
    EXPECT_EQ(WarningsContaining("NoSuchFont-Regular"), 1);
    // A font that exists is used as it is.
    Text* serif = MakeText("Victory");
    serif->SetFont(Font::Load("DejaVuSerif"));
    EXPECT_TRUE(serif->font()->available());
    // A width different from the default font's shows that the serif face was really used and not
    // the fallback.
    EXPECT_NE(serif->preferredWidth(), expected);
}

// The string is written in two pieces because "b" is a hex digit and would otherwise be read as
// part of the escape before it.
TEST_F(TextTest, MissingGlyphIsLoggedOnceAndTheTextStillLaysOut) {
    const int before = MissingGlyphReports();
    // U+13000 (a hieroglyph) has no glyph in the DejaVu fonts nor in the fallback.
    Text* t = MakeText(
        "a\xF0\x93\x80\x80"
        "b");
    EXPECT_GT(t->preferredWidth(), 0.0f);
    Text* again = MakeText("\xF0\x93\x80\x80\xF0\x93\x80\x80");
    EXPECT_GT(again->preferredWidth(), 0.0f);
    // Three uses of the character in two texts add a single report.
    EXPECT_EQ(MissingGlyphReports(), before + 1);
    EXPECT_EQ(WarningsContaining("U+13000"), 1);
    // Cyrillic names are covered.
    Text* name = MakeText("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
    EXPECT_GT(name->preferredWidth(), 0.0f);
    // An unchanged count shows that every letter of the name had a glyph.
    EXPECT_EQ(MissingGlyphReports(), before + 1);
}
