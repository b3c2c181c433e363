#include <algorithm>

#include "UiFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace ui_test;

namespace {

class LayoutTest : public UiTest {
protected:
    LayoutTest() {
        canvas = MakeCanvas();
        // A column 300 wide whose top edge sits at the canvas top, sized by its content.
        content = MakeRect("content", canvas->transform(), {0, 1}, {0, 1}, {0, 1}, {100, -50}, {300, 10});
        group = Add<VerticalLayoutGroup>(content);
        // Left, right, top, bottom: rows start 5 from the left and 10 from the top, and the sides
        // together take 12 off the width.
        group->SetPadding(RectOffset{5, 7, 10, 12});
        group->SetSpacing(4);
        // Rows keep the heights they ask for instead of being stretched over spare room.
        group->SetChildForceExpandHeight(false);
        fitter = Add<ContentSizeFitter>(content);
        fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    }

    // The anchors, position and 10 x 10 size given here are only a start. The group overwrites
    // them in the next frame, and the height comes from the layout element.
    RectTransform* Row(const std::string& name, float height) {
        RectTransform* r =
            MakeRect(name, content->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        Add<LayoutElement>(r)->SetPreferredHeight(height);
        return r;
    }

    // Top edge and height of a row, in the content's local space measured down from its top.
    std::pair<float, float> TopAndHeight(const RectTransform* row) const {
        // Corner 0 is the bottom left and corner 1 the top left. World y grows upwards, so the
        // row's top is subtracted from the content's top to get a distance down.
        const auto corners = row->GetWorldCorners();
        const float contentTop = content->GetWorldCorners()[1].y;
        return {contentTop - corners[1].y, corners[1].y - corners[0].y};
    }

    Canvas* canvas = nullptr;
    RectTransform* content = nullptr;
    VerticalLayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
};

}  // namespace

TEST_F(LayoutTest, VerticalGroupStacksRowsWithSpacingAndPaddingAndTheContentFollows) {
    RectTransform* a = Row("a", 30);
    RectTransform* b = Row("b", 50);
    RectTransform* c = Row("c", 20);
    Frame();
    EXPECT_EQ(TopAndHeight(a), std::make_pair(10.0f, 30.0f));
    // Each top is the previous top plus that row's height and the spacing: 10 + 30 + 4 = 44, then
    // 44 + 50 + 4 = 98.
    EXPECT_EQ(TopAndHeight(b), std::make_pair(44.0f, 50.0f));
    EXPECT_EQ(TopAndHeight(c), std::make_pair(98.0f, 20.0f));
    // Widths are controlled: the content width less the side padding, from x = left padding.
    EXPECT_FLOAT_EQ(a->rect().width, 300.0f - 12.0f);
    EXPECT_FLOAT_EQ(a->GetWorldCorners()[0].x - content->GetWorldCorners()[0].x, 5.0f);
    // 10 + 30 + 4 + 50 + 4 + 20 + 12
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 130.0f);
    EXPECT_FLOAT_EQ(content->rect().height, 130.0f);
    // The content grows downwards from its anchored top edge.
    EXPECT_FLOAT_EQ(content->GetWorldCorners()[1].y, 1080.0f - 50.0f);
}

TEST_F(LayoutTest, RowsRestackWhenOneIsDestroyedOrHidden) {
    RectTransform* a = Row("a", 30);
    RectTransform* b = Row("b", 50);
    RectTransform* c = Row("c", 20);
    Frame();
    Object::Destroy(&a->gameObject());
    Frame();  // destruction happens at the end of this frame; the next layout sees it
    Frame();
    // b takes over the first place below the padding, and c follows at 10 + 50 + 4 = 64.
    EXPECT_EQ(TopAndHeight(b), std::make_pair(10.0f, 50.0f));
    EXPECT_EQ(TopAndHeight(c), std::make_pair(64.0f, 20.0f));
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 10.0f + 50 + 4 + 20 + 12);
    // A hidden row gives up its spacing along with its height, which leaves 10 + 20 + 12 = 42.
    b->gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(TopAndHeight(c), std::make_pair(10.0f, 20.0f));
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 42.0f);
    // A row that ignores layout keeps its own place and is not counted.
    RectTransform* loose = Row("loose", 500);
    loose->gameObject().GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    loose->SetAnchoredPosition(Vector2(7, 7));
    // Counting the loose row would have added 500 and a spacing to the 42.
    Frame();
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 42.0f);
    EXPECT_TRUE(Near(loose->anchoredPosition(), Vector2(7, 7)));
}

TEST_F(LayoutTest, WrappedTextRowTakesItsMeasuredHeight) {
    // This row has no layout element, so its height can only come from the text's own measurement
    // at the width the group gives it.
    RectTransform* label = MakeRect("label", content->transform(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {10, 10});
    auto* text = Add<Text>(label);
    text->SetFontSize(20);
    text->SetText("one two three four five six seven eight nine ten eleven twelve");
    RectTransform* after = Row("after", 10);
    Frame();
    const float wrapped = label->rect().height;
    EXPECT_FLOAT_EQ(wrapped, text->preferredHeight());
    // The text is wider than the row, so it wraps onto more than one line.
    EXPECT_GT(text->preferredWidth(), 288.0f);
    EXPECT_GT(text->layout().lines.size(), 1u);
    EXPECT_FLOAT_EQ(TopAndHeight(after).first, 10.0f + wrapped + 4.0f);
    // A shorter text takes one line, and the rows below move up.
    text->SetText("one");
    Frame();
    EXPECT_EQ(text->layout().lines.size(), 1u);
    EXPECT_LT(label->rect().height, wrapped);
    EXPECT_FLOAT_EQ(TopAndHeight(after).first, 10.0f + label->rect().height + 4.0f);
}

TEST_F(LayoutTest, HorizontalGroupSharesTheSurplusByFlexibleWeight) {
    RectTransform* bar = MakeRect("bar", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 50});
    auto* h = Add<HorizontalLayoutGroup>(bar);
    h->SetSpacing(10);
    h->SetChildForceExpandWidth(false);
    RectTransform* fixed = MakeRect("fixed", bar->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    Add<LayoutElement>(fixed)->SetPreferredWidth(100);
    RectTransform* one = MakeRect("one", bar->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    // It states no preferred width, so its whole width is its share of the surplus: 280 / 4 = 70
    // for weight 1 and 210 for weight 3.
    Add<LayoutElement>(one)->SetFlexibleWidth(1);
    RectTransform* three = MakeRect("three", bar->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    Add<LayoutElement>(three)->SetFlexibleWidth(3);
    Frame();
    // 400 - 100 - 2 x 10 = 280 shared 1 : 3.
    EXPECT_FLOAT_EQ(fixed->rect().width, 100.0f);
    EXPECT_FLOAT_EQ(one->rect().width, 70.0f);
    EXPECT_FLOAT_EQ(three->rect().width, 210.0f);
    EXPECT_FLOAT_EQ(three->GetWorldCorners()[0].x, 100.0f + 10 + 70 + 10);
    // The row fills the bar's height, although its own rectangle was made only 10 high.
    EXPECT_FLOAT_EQ(one->rect().height, 50.0f);
}

TEST_F(LayoutTest, GridFillsRowsFromTheStartCorner) {
    // Wider than the three columns need: 3 * 100 + 2 * 10 = 320 of 340, so 20 stay free.
    RectTransform* grid = MakeRect("grid", canvas->transform(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {340, 10});
    auto* g = Add<GridLayoutGroup>(grid);
    g->SetCellSize(Vector2(100, 50));
    // With the cell size this makes a step of 110 across and 55 down. Cell 4 is in the second
    // column of the second row, at 110, 55.
    g->SetSpacing(Vector2(10, 5));
    g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    g->SetConstraintCount(3);
    Add<ContentSizeFitter>(grid)->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(
            MakeRect("cell" + std::to_string(i), grid->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}));
    Frame();
    const float top = grid->GetWorldCorners()[1].y;
    const float left = grid->GetWorldCorners()[0].x;
    // Reads a cell's top left corner relative to the grid's, with y counted downwards. The grid's
    // own corner is read once, before the start corner changes.
    auto topLeft = [&](int i) {
        const auto c = cells[i]->GetWorldCorners();
        return Vector2(c[1].x - left, top - c[1].y);
    };
    EXPECT_TRUE(Near(topLeft(0), Vector2(0, 0)));
    EXPECT_TRUE(Near(topLeft(2), Vector2(220, 0)));
    EXPECT_TRUE(Near(topLeft(3), Vector2(0, 55)));
    EXPECT_TRUE(Near(topLeft(4), Vector2(110, 55)));
    EXPECT_TRUE(Near(cells[4]->rect().size(), Vector2(100, 50)));
    // Five cells in three columns make two rows: 50 + 5 + 50.
    EXPECT_FLOAT_EQ(grid->rect().height, 105.0f);
    // Turns only the filling order round: cell 0 takes the third column, at 2 * 110 = 220, and
    // cell 3 begins the second row there. The block of cells stays at the left with the 20 free on
    // its right, or cell 0 would be at 240.
    g->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    Frame();
    EXPECT_TRUE(Near(topLeft(0), Vector2(220, 0)));
    EXPECT_TRUE(Near(topLeft(3), Vector2(220, 55)));
}

// The layout and the meshes are kept while nothing they are made from changes, and are made
// again, and drawn right, when a text, a rectangle or the screen changes.
TEST_F(LayoutTest, KeptLayoutAndMeshesFollowATextARectangleAndTheScreen) {
    RectTransform* label =
        MakeRect("label", content->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* text = Add<Text>(label);
    text->SetText("one line");
    RectTransform* below = Row("below", 20);
    Add<Image>(below);
    RectTransform* box = MakeBox("box", canvas->transform(), {100, 100}, {50, 50});
    Add<Image>(box);
    Frame();
    auto drawn = [&](const RectTransform* r) {
        for (const UIDrawItem& item : ui->BuildDrawList())
            if (&item.graphic->gameObject() == &r->gameObject()) return item;
        ADD_FAILURE() << r->gameObject().name() << " not drawn";
        return UIDrawItem{};
    };
    auto bottomLeft = [&](const RectTransform* r) {
        Vector2 lo(1e9f, 1e9f);
        for (const UIVertex& v : drawn(r).vertices)
            lo = Vector2(std::min(lo.x, v.position.x), std::min(lo.y, v.position.y));
        return lo;
    };
    long long runs = ui->layoutRuns();
    const UIVertex* textMesh = text->mesh().data();
    const Vector2 belowAt = bottomLeft(below);
    Frame(3);
    EXPECT_EQ(ui->layoutRuns(), runs) << "nothing changed: the layout is kept";
    EXPECT_EQ(text->mesh().data(), textMesh) << "and so is the text's mesh";
    EXPECT_TRUE(Near(bottomLeft(below), belowAt));

    // A longer text wraps onto more lines: more is drawn, and the row below moves down.
    const std::size_t oneLine = drawn(label).vertices.size();
    text->SetText("a text long enough to wrap onto several lines of this narrow column, and then some more words");
    Frame();
    EXPECT_GT(ui->layoutRuns(), runs);
    EXPECT_GT(drawn(label).vertices.size(), oneLine);
    EXPECT_LT(bottomLeft(below).y, belowAt.y - 5.0f);

    // A moved rectangle draws where it now is, set through its anchors or its transform.
    runs = ui->layoutRuns();
    box->SetAnchoredPosition(Vector2(300, 100));
    Frame();
    EXPECT_TRUE(Near(bottomLeft(box), Vector2(300, 100)));
    box->transform().SetLocalPosition(box->transform().localPosition() + Vector3(0, 40, 0));
    Frame();
    EXPECT_TRUE(Near(bottomLeft(box), Vector2(300, 140)));
    EXPECT_GT(ui->layoutRuns(), runs);

    // A window of half the size halves the canvas's scale.
    runs = ui->layoutRuns();
    ui->SetScreenSize(Vector2(960, 540));
    Frame();
    EXPECT_GT(ui->layoutRuns(), runs);
    EXPECT_TRUE(Near(bottomLeft(box), Vector2(150, 70)));
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
}
