/*
 * Checks rich text in two stages: first the markup functions on plain strings, then the text
 * components that draw the result. The table test sends each row through StripRichText and
 * ParseRichText, which have to agree on the visible text, and compares the style of each run. The
 * drawing tests put a label on a canvas and look at its mesh colours, texture and runs after its
 * text or colour is set. Escaping is covered in both stages, since an escaped string must show its
 * tags as text without letting them change the style around it.
 */
#include <gmock/gmock.h>

#include "UiFixture.h"
#include "engine/ui/RichTextMarkup.h"
#include "engine/ui/Text.h"

using namespace ui_test;

namespace {

// The defaults equal the base style that the table test passes to the parser, so a row names only
// what its tags change. A new base size there needs the same change here.
struct RunExpect {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    float size = 14.0f;
};

// The run texts joined together give `visible`: "Red" and " team" make "Red team".
struct MarkupCase {
    const char* name;
    std::string markup;
    std::string visible;
    std::vector<RunExpect> runs;
};

const Color kWhite = Color::white;
const Color kRed = Color::red;
// The expected value comes from the engine's own colour lookup, so its row checks that the tag
// applies the named colour, not which shade that name stands for.
const Color kOrange = *Color::FromHtml("orange");
const Color kPurple = Color(Color32(0xC5, 0x16, 0xEF, 0xFF));
const Color kGreen = Color(Color32(0x00, 0xFF, 0x00, 0xFF));
const Color kHalfBlue = Color(Color32(0x00, 0x00, 0xFF, 0x80));

// A closing tag restores the style outside its opening one, so "c" in the nested row is red again.
// A colour tag that cannot be read stays as text and opens nothing; its closing tag is then a
// stray one and is dropped, which leaves "<color=nope>x". Where dropped or unknown tags leave the
// style unchanged, the text stays in one run, as "xy" shows.
std::vector<MarkupCase> Cases() {
    return {
        {"plain", "Player1", "Player1", {{"Player1", kWhite}}},
        {"named colour", "<color=red>Red</color> team", "Red team", {{"Red", kRed}, {" team", kWhite}}},
        {"rrggbbaa", "+3 <color=#C516EFFF>XP</color>", "+3 XP", {{"+3 ", kWhite}, {"XP", kPurple}}},
        {"rrggbb, lower case", "<color=#00ff00>ok</color>", "ok", {{"ok", kGreen}}},
        {"alpha in the tag", "<color=#0000FF80>dim</color>", "dim", {{"dim", kHalfBlue}}},
        {"unclosed colour runs to the end", "<color=orange>Bob wins", "Bob wins", {{"Bob wins", kOrange}}},
        {"nested colours restore the outer one",
         "<color=red>a<color=#00ff00>b</color>c</color>",
         "abc",
         {{"a", kRed}, {"b", kGreen}, {"c", kRed}}},
        {"bold, italic, size",
         "<b>B</b><i>I</i><size=30>S</size>",
         "BIS",
         {{"B", kWhite, true}, {"I", kWhite, false, true}, {"S", kWhite, false, false, 30.0f}}},
        {"tag names in capitals", "<B>x</B>", "x", {{"x", kWhite, true}}},
        {"unknown tag is shown", "<u>x</u>", "<u>x</u>", {{"<u>x</u>", kWhite}}},
        {"bad colour is shown", "<color=nope>x</color>", "<color=nope>x", {{"<color=nope>x", kWhite}}},
        {"lone less-than and unterminated tag", "a < b <color=red", "a < b <color=red", {{"a < b <color=red", kWhite}}},
        {"stray closing tag is dropped", "x</b></color>y", "xy", {{"xy", kWhite}}},
        {"escaped name shows its tags",
         EscapeRichText("<color=red>Bob</color>"),
         "<color=red>Bob</color>",
         {{"<color=red>Bob</color>", kWhite}}},
        {"escaped name inside a coloured label",
         "<color=red>" + EscapeRichText("<size=90><b>Evil") + "</color> died",
         "<size=90><b>Evil died",
         {{"<size=90><b>Evil", kRed}, {" died", kWhite}}},
        {"escape cannot be closed from inside",
         EscapeRichText("a</noparse><color=red>b"),
         "a</noparse><color=red>b",
         {{"a</noparse><color=red>b", kWhite}}},
    };
}

// GoogleTest finds this through the namespace of MarkupCase, so the two must stay together;
// without it a failure would dump the raw bytes of the row.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

class MarkupTable : public ::testing::TestWithParam<MarkupCase> {};

}  // namespace

// Test names may hold only letters, digits and underscores, and must be unique. "rrggbb, lower
// case" becomes "rrggbb__lower_case", so two row names that differ only in punctuation would
// clash.
INSTANTIATE_TEST_SUITE_P(Cases, MarkupTable, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string n;
    // The cast matters because std::isalnum is undefined for negative char values other than EOF.
    for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
});

TEST_P(MarkupTable, KeepsTheVisibleTextAndTheColours) {
    const MarkupCase& c = GetParam();
    TextStyle base;
    base.color = kWhite;
    base.size = 14.0f;
    EXPECT_EQ(StripRichText(c.markup), c.visible);
    const std::vector<TextRun> runs = ParseRichText(c.markup, base);
    // Stops on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].text, c.runs[i].text);
        // Compared as 8-bit channels, so tiny float differences from parsing do not count.
        EXPECT_EQ(Color32(runs[i].style.color), Color32(c.runs[i].color));
        EXPECT_EQ(runs[i].style.bold, c.runs[i].bold);
        EXPECT_EQ(runs[i].style.italic, c.runs[i].italic);
        EXPECT_FLOAT_EQ(runs[i].style.size, c.runs[i].size);
    }
}

using TextDrawingTest = UiTest;

// Distinct colours among a mesh's vertices.
static std::vector<Color32> ColoursOf(const std::vector<UIVertex>& mesh) {
    // Kept in order of first appearance; the callers mostly compare without regard to order.
    std::vector<Color32> out;
    for (const UIVertex& v : mesh)
        if (std::find(out.begin(), out.end(), v.color) == out.end()) out.push_back(v.color);
    return out;
}

TEST_F(TextDrawingTest, TwoColourLabelDrawsEachPartInItsColour) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r =
        MakeRect("label", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 60});
    auto* label = Add<RichText>(r);
    label->SetColor(Color::white);
    label->SetText("<color=#FF0000>Red</color> and white");
    const auto mesh = label->BuildMesh();
    // One quad per coloured segment; the spaces are part of the white one.
    ASSERT_EQ(mesh.size(), 12u);
    EXPECT_THAT(ColoursOf(mesh), ::testing::UnorderedElementsAre(Color32(255, 0, 0, 255), Color32(255, 255, 255, 255)));
    ASSERT_NE(label->mainTexture(), nullptr);
    // The red part comes first, left of the white part, on one line.
    EXPECT_LT(mesh[0].position.x, mesh[6].position.x);
    EXPECT_FLOAT_EQ(mesh[0].position.y, mesh[6].position.y);

    // Fading the label reaches the tagged part too; colours over 1 are clamped when drawn.
    // The text is not rasterised again for a colour change.
    const Texture2D* texture = label->mainTexture();
    // The channels at 2 are clamped to 255, and alpha 0.5 x 255 = 127.5 is drawn as 128 for both
    // parts.
    label->SetColor(Color(2.0f, 2.0f, 2.0f, 0.5f));
    EXPECT_THAT(ColoursOf(label->BuildMesh()),
                ::testing::UnorderedElementsAre(Color32(255, 0, 0, 128), Color32(255, 255, 255, 128)));
    // The mesh has already been rebuilt with the new colour at this point, so the same pointer
    // shows that the texture was reused.
    EXPECT_EQ(label->mainTexture(), texture);

    // With rich text off the tags are text, in the label's colour.
    label->SetColor(Color::white);
    label->SetSupportRichText(false);
    EXPECT_EQ(label->visibleText(), "<color=#FF0000>Red</color> and white");
    EXPECT_THAT(ColoursOf(label->BuildMesh()), ::testing::ElementsAre(Color32(255, 255, 255, 255)));
}

TEST_F(TextDrawingTest, EscapedNameCannotRestyleTheLabel) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r =
        MakeRect("feed", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 200});
    auto* label = Add<Text>(r);
    label->SetFontSize(20);
    const std::string hostile = "<size=200><color=red>X";
    label->SetText(EscapeRichText(hostile) + " killed you");
    EXPECT_EQ(label->visibleText(), hostile + " killed you");
    // Every run is checked, because a tag that took effect anywhere would restyle only the text
    // after it.
    for (const TextRun& run : label->runs()) {
        EXPECT_FLOAT_EQ(run.style.size, 20.0f);
        EXPECT_EQ(Color32(run.style.color), Color32(Color::white));
    }
    // Unescaped, the same name would have taken over.
    label->SetText(hostile + " killed you");
    // The size tag opens the string, so the very first run already carries its value.
    EXPECT_FLOAT_EQ(label->runs().front().style.size, 200.0f);
}
