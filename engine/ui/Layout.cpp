/*
 * Sizes and places rects in two passes per axis: sizes are gathered from the leaves up, then
 * applied from the root down. Groups cache their participating children and their minimum,
 * preferred and flexible totals in the first pass and read them back in the second, so the
 * calculate calls must precede the set calls. The whole horizontal axis is finished before the
 * vertical one starts, because heights can depend on final widths. LayoutUtility is the link
 * between levels: a parent group asks it for what a child's own elements report.
 */
#include "engine/ui/Layout.h"

#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine::ui {

namespace {

bool Takes(const Component& c) { return c.IsAlive() && c.isActiveAndEnabled(); }

// The value the highest-priority element gives (negative values are "not given").
float LayoutProperty(const RectTransform& rect, float (ILayoutElement::*get)() const, float fallback) {
    float best = fallback;
    // Starting at INT_MIN lets an element of any higher priority replace the fallback. A value of
    // 50 at priority 1 beats 80 at priority 0, but between equal priorities the larger value, 80,
    // wins.
    int bestPriority = INT_MIN;
    for (ILayoutElement* e : rect.gameObject().GetComponents<ILayoutElement>()) {
        auto* c = dynamic_cast<Component*>(e);
        if (!c || !Takes(*c)) continue;
        const float v = (e->*get)();
        // Skipping happens before the priority is compared, so a high-priority element that leaves
        // a value open does not hide a lower one that gives it.
        if (v < 0.0f) continue;
        const int p = e->layoutPriority();
        if (p > bestPriority) {
            bestPriority = p;
            best = v;
        } else if (p == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

// Calls one interface method on each live, enabled component of the object that implements the
// interface.
template <class I>
void ForEachOn(GameObject& o, void (I::*call)()) {
    for (I* i : o.GetComponents<I>()) {
        auto* c = dynamic_cast<Component*>(i);
        if (c && Takes(*c)) (i->*call)();
    }
}

void CalculateInputs(GameObject& o, int axis) {
    if (!o.activeInHierarchy()) return;
    // Children go first because a group's totals are built from the sizes its children report.
    for (Transform* child : o.transform().children()) CalculateInputs(child->gameObject(), axis);
    ForEachOn<ILayoutElement>(
        o, axis == 0 ? &ILayoutElement::CalculateLayoutInputHorizontal : &ILayoutElement::CalculateLayoutInputVertical);
}

void ApplyControllers(GameObject& o, int axis) {
    if (!o.activeInHierarchy()) return;
    auto call = axis == 0 ? &ILayoutController::SetLayoutHorizontal : &ILayoutController::SetLayoutVertical;
    // Self controllers run before the other controllers, so the object's own size is settled when
    // its group divides that space among the children.
    ForEachOn<ILayoutSelfController>(o, call);
    for (ILayoutController* c : o.GetComponents<ILayoutController>()) {
        // A self controller is also an ILayoutController and would otherwise be called a second
        // time.
        if (dynamic_cast<ILayoutSelfController*>(c)) continue;
        auto* comp = dynamic_cast<Component*>(c);
        if (comp && Takes(*comp)) (c->*call)();
    }
    // Children come last here, the reverse of CalculateInputs: a nested group needs the size its
    // parent has just given it.
    for (Transform* child : o.transform().children()) ApplyControllers(child->gameObject(), axis);
}

}  // namespace

// ---------------------------------------------------------------- utility

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return LayoutProperty(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float min = GetMinSize(rect, axis);
    const float pref =
        LayoutProperty(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0.0f);
    // The preferred size is raised to the minimum, so callers can interpolate from one to the
    // other without shrinking.
    return Mathf::Max(min, pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return LayoutProperty(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0.0f);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    GameObject& o = root.gameObject();
    // Keep this order. GridLayoutGroup, for one, derives its row count from the width that the
    // horizontal controllers have set.
    CalculateInputs(o, 0);
    ApplyControllers(o, 0);
    CalculateInputs(o, 1);
    ApplyControllers(o, 1);
}

// ---------------------------------------------------------------- group base

void LayoutGroup::CollectChildren() {
    // The list is rebuilt only in the horizontal input pass, and the later passes reuse it. A
    // child added or activated afterwards is not arranged until the next rebuild.
    _rectChildren.clear();
    for (Transform* child : transform().children()) {
        GameObject& go = child->gameObject();
        if (!go.activeInHierarchy() || !go.IsAlive() || go.IsDestroying()) continue;
        auto* rect = go.GetComponent<RectTransform>();
        if (!rect) continue;
        bool ignore = false;
        // One enabled LayoutElement asking to be ignored is enough, whatever the others on that
        // object say.
        for (LayoutElement* e : go.GetComponents<LayoutElement>())
            if (e->enabled() && e->ignoreLayout()) ignore = true;
        if (!ignore) _rectChildren.push_back(rect);
    }
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CollectChildren(); }

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    _totalMin[axis] = totalMin;
    _totalPreferred[axis] = totalPreferred;
    _totalFlexible[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    // The alignment value counts through a 3x3 table row by row. Value 5 gives 5 % 3 = 2, so 1.0
    // (right), and 5 / 3 = 1, so 0.5 (middle).
    const int a = static_cast<int>(_childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + (axis == 0 ? _padding.horizontal() : _padding.vertical());
    const float available = rectTransform().rect().size()[axis];
    // With a width of 200, padding of 10 on each side and 100 of content, the surplus is 80, and
    // centred content starts at 10 + 40 = 50. A negative surplus makes the content overhang by the
    // same proportions.
    const float surplus = available - required;
    return (axis == 0 ? _padding.left : _padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    // Both anchors go to the parent's top-left corner, so pos is a distance from that corner and
    // the size delta is the child's size.
    child.SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f));
    const Vector2 sd = child.sizeDelta();
    Vector2 ap = child.anchoredPosition();
    // Positions grow downwards but the y axis points up, hence the negation. With pos 10, size 40
    // and a centred pivot, x becomes 10 + 20 = 30 and y becomes -10 - 20 = -30.
    ap[axis] = axis == 0 ? pos + sd[axis] * child.pivot()[axis] : -pos - sd[axis] * (1.0f - child.pivot()[axis]);
    child.SetAnchoredPosition(ap);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Unlike the overload without a size, this one also overwrites the child's size on the axis,
    // so it serves children whose size the group controls.
    child.SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f));
    Vector2 sd = child.sizeDelta();
    sd[axis] = size;
    child.SetSizeDelta(sd);
    Vector2 ap = child.anchoredPosition();
    ap[axis] = axis == 0 ? pos + size * child.pivot()[axis] : -pos - size * (1.0f - child.pivot()[axis]);
    child.SetAnchoredPosition(ap);
}

// ---------------------------------------------------------------- horizontal / vertical

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                                                    float& flexible) const {
    // A child the group does not control reports its present size as both minimum and preferred,
    // so it neither shrinks nor grows by itself.
    if (!_control[axis]) {
        min = child.sizeDelta()[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Forced expansion gives even a rigid child a weight of 1, so its cell takes a share of the
    // surplus.
    if (_forceExpand[axis]) flexible = Mathf::Max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float pad = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0.0f;
    // True when the axis runs across the stacking direction: axis 0 for a vertical group, axis 1
    // for a horizontal one. Across it the largest child decides, along it the children add up.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    for (const RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = Mathf::Max(min + pad, totalMin);
            totalPreferred = Mathf::Max(preferred + pad, totalPreferred);
            totalFlexible = Mathf::Max(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a gap after each child, so the last one is taken back. Minimums of 50 and 30
    // with spacing 10 and padding 20 give 20 + 60 + 40 - 10 = 110. An empty group keeps just its
    // padding.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    totalPreferred = Mathf::Max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = rectTransform().rect().size()[axis];
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    const float alignment = GetAlignmentOnAxis(axis);
    if (alongOtherAxis) {
        const float inner = size - static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, min, preferred, flexible);
            // Across the stack, a child with a minimum of 50 and a preferred size of 120 gets 120
            // of an inner 180; if it is flexible it fills all 180. The minimum holds even when it
            // exceeds the inner space.
            const float required = Mathf::Clamp(inner, min, flexible > 0.0f ? size : preferred);
            const float start = GetStartOffset(axis, required);
            if (_control[axis]) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // An uncontrolled child keeps its size and is aligned inside the cell it would
                // have filled.
                const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
    float itemFlexibleMultiplier = 0.0f;
    const float surplus = size - (axis == 0 ? preferredWidth() : preferredHeight());
    if (surplus > 0.0f) {
        const float flex = axis == 0 ? flexibleWidth() : flexibleHeight();
        // When nothing can absorb the surplus, the children move as one block according to the
        // alignment. The padding is subtracted because the preferred total contains it and
        // GetStartOffset adds it again.
        if (flex == 0.0f)
            pos =
                GetStartOffset(axis, (axis == 0 ? preferredWidth() : preferredHeight()) -
                                         static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical()));
        else
            itemFlexibleMultiplier = surplus / flex;
    }
    const float totalMin = axis == 0 ? minWidth() : minHeight();
    const float totalPref = axis == 0 ? preferredWidth() : preferredHeight();
    // Between minimum and preferred totals, children grow in step: totals of 100 and 200 in a size
    // of 150 give 0.5, so each child sits halfway between its own two sizes. Equal totals would
    // divide by zero and use 0 instead.
    const float minMaxLerp = totalMin != totalPref ? Mathf::Clamp01((size - totalMin) / (totalPref - totalMin)) : 0.0f;
    const std::size_t n = children.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Reversal changes only which child is placed next; positions still advance from the left
        // or top.
        RectTransform* child = children[_reverse ? n - 1 - k : k];
        float min, preferred, flexible;
        GetChildSizes(*child, axis, min, preferred, flexible);
        // A surplus of 60 over a total weight of 3 makes the multiplier 20, so a child of weight 2
        // gets 40 on top of its preferred size.
        const float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (_control[axis]) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // The step is the cell size, not the child's own size, so an uncontrolled child still
        // takes up its full share.
        pos += childSize + _spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base call collects the children that CalcAlongAxis reads, so it has to come first; the
    // vertical input pass relies on the same list.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---------------------------------------------------------------- grid

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = _constraintCount;
    } else if (_constraint == Constraint::FixedRowCount) {
        // The small subtraction keeps a quotient slightly above a whole number from being rounded
        // up to an extra column. Seven children in three rows still give ceil(2.332) = 3.
        minColumns = preferredColumns =
            static_cast<int>(std::ceil(count / static_cast<float>(_constraintCount) - 0.001f));
    } else {
        // Without a constraint one column is enough, and the preferred shape is roughly square:
        // seven children ask for ceil(2.65) = 3 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float pad = static_cast<float>(padding().horizontal());
    // One spacing is removed because n cells have n - 1 gaps. The flexible size of -1 is negative,
    // which LayoutProperty treats as not given.
    SetLayoutInputForAxis(pad + (_cellSize.x + _spacing.x) * minColumns - _spacing.x,
                          pad + (_cellSize.x + _spacing.x) * preferredColumns - _spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (_constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(_constraintCount) - 0.001f));
    } else if (_constraint == Constraint::FixedRowCount) {
        minRows = _constraintCount;
    } else {
        // This reads the width as it stands after the horizontal pass. At 320 wide without
        // padding, with cells of 100 and spacing 10, (320 + 10) / 110 gives 3 columns, so seven
        // children need 3 rows. The added spacing makes up for the gap the last column lacks.
        const float width = rectTransform().rect().width;
        const int cellCountX = Mathf::Max(
            1, Mathf::FloorToInt((width - padding().horizontal() + _spacing.x + 0.001f) / (_cellSize.x + _spacing.x)));
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    const float minSpace = padding().vertical() + (_cellSize.y + _spacing.y) * minRows - _spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    const int count = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes first; positions need both axes and come with the vertical pass.
        for (RectTransform* child : children) {
            child->SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f));
            child->SetSizeDelta(_cellSize);
        }
        return;
    }
    const Vector2 size = rectTransform().rect().size();
    int cellCountX = 1, cellCountY = 1;
    if (_constraint == Constraint::FixedColumnCount) {
        cellCountX = _constraintCount;
        // Integer division rounded up: seven children in three columns make 2 + 1 = 3 rows.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (_constraint == Constraint::FixedRowCount) {
        cellCountY = _constraintCount;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        // A cell plus spacing of zero or less would make the division meaningless, so the count is
        // treated as unlimited and clamped to the number of children below.
        cellCountX = _cellSize.x + _spacing.x <= 0.0f
                         ? INT_MAX
                         : Mathf::Max(1, Mathf::FloorToInt((size.x - padding().horizontal() + _spacing.x + 0.001f) /
                                                           (_cellSize.x + _spacing.x)));
        cellCountY = _cellSize.y + _spacing.y <= 0.0f
                         ? INT_MAX
                         : Mathf::Max(1, Mathf::FloorToInt((size.y - padding().vertical() + _spacing.y + 0.001f) /
                                                           (_cellSize.y + _spacing.y)));
    }
    // The corner value is split into two flags: the remainder counts columns from the right, the
    // quotient counts rows from the bottom.
    const int cornerX = static_cast<int>(_startCorner) % 2;
    const int cornerY = static_cast<int>(_startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (_startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // The block is measured by the cells in use, not those that would fit. Two children where
        // five columns fit are aligned as a block two wide.
        actualX = Mathf::Clamp(cellCountX, 1, Mathf::Max(1, count));
        actualY = Mathf::Clamp(
            cellCountY, 1, Mathf::Max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = Mathf::Clamp(cellCountY, 1, Mathf::Max(1, count));
        actualX = Mathf::Clamp(
            cellCountX, 1, Mathf::Max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    }
    const Vector2 required(actualX * _cellSize.x + (actualX - 1) * _spacing.x,
                           actualY * _cellSize.y + (actualY - 1) * _spacing.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < count; ++i) {
        int px, py;
        // With three cells per line, child 5 lands in column 2, row 1 when rows fill first, and in
        // column 1, row 2 when columns do.
        if (_startAxis == Axis::Horizontal) {
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        // Mirroring stays within the used block: with three columns in use, column 0 becomes
        // column 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(*children[i], 0, start.x + (_cellSize.x + _spacing.x) * px, _cellSize.x);
        SetChildAlongAxis(*children[i], 1, start.y + (_cellSize.y + _spacing.y) * py, _cellSize.y);
    }
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::Fit(int axis) {
    if (_fit[axis] == FitMode::Unconstrained) return;
    RectTransform& rect = RequireRectTransform(gameObject());
    // The size comes from this object's own layout elements, including a group on it, whose totals
    // for this axis must already be calculated. Any mode other than Unconstrained and MinSize uses
    // the preferred size.
    const float size = _fit[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                      : LayoutUtility::GetPreferredSize(rect, axis);
    rect.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace engine::ui
