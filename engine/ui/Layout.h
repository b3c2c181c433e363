/*
 * Declares the contracts and components that take part in sizing UI rects. An ILayoutElement
 * answers how much room it wants and an ILayoutController acts on such answers. LayoutGroup is
 * both, which lets groups nest: it reports totals to its parent and also hands out space to its
 * own children. Both interfaces split their work by axis, because a height may depend on a width
 * settled before it. Setters store the value and call MarkUIChanged() when it differs, so a new
 * size takes effect at a rebuild and not on return.
 */
#pragma once
// Auto layout. Elements report min / preferred / flexible sizes; groups place their active
// children; a content size fitter sizes its own rect to what it holds.
//
// A rebuild runs widths first, then heights (so wrapped text knows its width): sizes are
// gathered bottom-up, then controllers apply them top-down, self-fitters before groups.
// The UI system rebuilds every canvas once a frame before drawing; ForceRebuildLayoutImmediate
// does it at once for one subtree.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Three columns per row, in reading order: value % 3 is the column and value / 3 the row.
// MiddleRight is 5, which gives column 2 and row 1. Keep this order when adding code that relies
// on it.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Sizes a layout group asks of a child. A negative value means "not given" and is skipped
// in favour of a lower-priority element on the same object.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Empty by default, for elements that can answer the size queries directly, as Image does.
    // Elements that must measure first override these, and their getters are meaningful only after
    // the matching call.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0.0f; }
    virtual float preferredWidth() const { return 0.0f; }
    // Flexible sizes start as "not given", while the minimum and preferred defaults of 0 are real
    // answers. An element that wants to leave those two to another component must return a
    // negative value.
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return 0.0f; }
    virtual float preferredHeight() const { return 0.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    // The higher number is asked first. With an Image reporting a preferred width of 64 at
    // priority 0 and a LayoutElement at priority 1, a LayoutElement width of 200 gives 200, and
    // one of -1 falls back to 64.
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    // The two axes are separate calls so that the widths of a whole subtree can be applied before
    // any height is worked out.
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
// Places and sizes children.
class ILayoutGroup : public ILayoutController {};
// Sizes its own rect.
class ILayoutSelfController : public ILayoutController {};

// Holds sizes set by hand that take precedence over what other elements on the object report. It
// computes nothing itself, so the inherited calculation steps stay empty.
class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool v) {
        if (detail::Assign(_ignoreLayout, v)) MarkUIChanged(*this);
    }
    float minWidth() const override { return _minWidth; }
    // Values are stored unchecked; passing a negative one withdraws the setting and lets other
    // elements answer again.
    void SetMinWidth(float v) {
        if (detail::Assign(_minWidth, v)) MarkUIChanged(*this);
    }
    float preferredWidth() const override { return _preferredWidth; }
    void SetPreferredWidth(float v) {
        if (detail::Assign(_preferredWidth, v)) MarkUIChanged(*this);
    }
    float flexibleWidth() const override { return _flexibleWidth; }
    void SetFlexibleWidth(float v) {
        if (detail::Assign(_flexibleWidth, v)) MarkUIChanged(*this);
    }
    float minHeight() const override { return _minHeight; }
    void SetMinHeight(float v) {
        if (detail::Assign(_minHeight, v)) MarkUIChanged(*this);
    }
    float preferredHeight() const override { return _preferredHeight; }
    void SetPreferredHeight(float v) {
        if (detail::Assign(_preferredHeight, v)) MarkUIChanged(*this);
    }
    float flexibleHeight() const override { return _flexibleHeight; }
    void SetFlexibleHeight(float v) {
        if (detail::Assign(_flexibleHeight, v)) MarkUIChanged(*this);
    }
    int layoutPriority() const override { return _layoutPriority; }
    // Matters when several elements share an object, for example to place a LayoutElement below a
    // group, whose priority stays at 0.
    void SetLayoutPriority(int v) {
        if (detail::Assign(_layoutPriority, v)) MarkUIChanged(*this);
    }

private:
    bool _ignoreLayout = false;
    // All start at -1, so adding this component changes no size until a setter is called.
    float _minWidth = -1.0f, _preferredWidth = -1.0f, _flexibleWidth = -1.0f;
    float _minHeight = -1.0f, _preferredHeight = -1.0f, _flexibleHeight = -1.0f;
    int _layoutPriority = 1;
};

class LayoutUtility {
public:
    // axis 0 = width, 1 = height. Preferred is at least min; flexible defaults to 0.
    static float GetMinSize(const RectTransform& rect, int axis);
    // A minimum of 80 with a preferred size of 50 gives 80.
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& r) { return GetMinSize(r, 0); }
    static float GetPreferredWidth(const RectTransform& r) { return GetPreferredSize(r, 0); }
    static float GetMinHeight(const RectTransform& r) { return GetMinSize(r, 1); }
    static float GetPreferredHeight(const RectTransform& r) { return GetPreferredSize(r, 1); }
};

// Common base of the groups: it keeps the padding, the alignment, the list of children and the
// totals per axis. It stays abstract, since the two SetLayout steps are left to derived classes.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
public:
    const RectOffset& padding() const { return _padding; }
    void SetPadding(const RectOffset& p) {
        if (detail::Assign(_padding, p)) MarkUIChanged(*this);
    }
    TextAnchor childAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor a) {
        if (detail::Assign(_childAlignment, a)) MarkUIChanged(*this);
    }

    RectTransform& rectTransform() const { return RequireRectTransform(gameObject()); }

    // The vertical counterpart is not overridden here, so a derived group that does not supply one
    // inherits the empty step from ILayoutElement.
    void CalculateLayoutInputHorizontal() override;
    // These getters only return stored totals and measure nothing. They read 0 until a calculation
    // has run, and can be out of date between a change and the next rebuild.
    float minWidth() const override { return _totalMin[0]; }
    float preferredWidth() const override { return _totalPreferred[0]; }
    float flexibleWidth() const override { return _totalFlexible[0]; }
    float minHeight() const override { return _totalMin[1]; }
    float preferredHeight() const override { return _totalPreferred[1]; }
    float flexibleHeight() const override { return _totalFlexible[1]; }

protected:
    // Active children that take part (not ignoring layout), in hierarchy order.
    const std::vector<RectTransform*>& rectChildren() const { return _rectChildren; }
    void CollectChildren();
    // The totals are private, so derived groups hand their results over through this call, once
    // for each axis.
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // The required space is passed without padding; a caller that has already added it would count
    // it twice.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    // Anchors the child to the top-left and sets its position (and size) along one axis;
    // pos is measured from the left edge (axis 0) or down from the top edge (axis 1).
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
    // The axis must be 0 or 1. Each call deals with one axis, so placing a child fully takes one
    // call in the width pass and one in the height pass.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

private:
    RectOffset _padding;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    // Borrowed pointers that do not keep the children alive. Collect again after children are
    // added, removed or destroyed, before reading the list.
    std::vector<RectTransform*> _rectChildren;
    // Index 0 is width and 1 is height, the same numbering as the axis parameters.
    float _totalMin[2] = {0.0f, 0.0f};
    float _totalPreferred[2] = {0.0f, 0.0f};
    float _totalFlexible[2] = {0.0f, 0.0f};
};

// Shares one set of settings and helpers between rows and columns; the derived classes add no
// state, only the four layout steps.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return _spacing; }
    void SetSpacing(float s) {
        if (detail::Assign(_spacing, s)) MarkUIChanged(*this);
    }
    bool childForceExpandWidth() const { return _forceExpand[0]; }
    void SetChildForceExpandWidth(bool v) {
        if (detail::Assign(_forceExpand[0], v)) MarkUIChanged(*this);
    }
    bool childForceExpandHeight() const { return _forceExpand[1]; }
    void SetChildForceExpandHeight(bool v) {
        if (detail::Assign(_forceExpand[1], v)) MarkUIChanged(*this);
    }
    bool childControlWidth() const { return _control[0]; }
    void SetChildControlWidth(bool v) {
        if (detail::Assign(_control[0], v)) MarkUIChanged(*this);
    }
    bool childControlHeight() const { return _control[1]; }
    void SetChildControlHeight(bool v) {
        if (detail::Assign(_control[1], v)) MarkUIChanged(*this);
    }
    bool reverseArrangement() const { return _reverse; }
    void SetReverseArrangement(bool v) {
        if (detail::Assign(_reverse, v)) MarkUIChanged(*this);
    }

protected:
    // The axis says which dimension is handled and isVertical which way the children run. Axis 1
    // with isVertical true is along the run; axis 0 with isVertical true is across it.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    // Results come back through the three reference parameters, for one child on one axis.
    void GetChildSizes(const RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
    float _spacing = 0.0f;
    // Both pairs are indexed by axis and start true, so a caller who wants either behaviour off
    // must say so for width and height separately.
    bool _forceExpand[2] = {true, true};
    bool _control[2] = {true, true};
    bool _reverse = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class GridLayoutGroup : public LayoutGroup {
public:
    // The numbers carry the side: value % 2 is 1 for the right and value / 2 is 1 for the bottom.
    // LowerLeft is 2, which gives left and bottom.
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize() const { return _cellSize; }
    void SetCellSize(Vector2 v) {
        if (detail::Assign(_cellSize, v)) MarkUIChanged(*this);
    }
    Vector2 spacing() const { return _spacing; }
    void SetSpacing(Vector2 v) {
        if (detail::Assign(_spacing, v)) MarkUIChanged(*this);
    }
    Corner startCorner() const { return _startCorner; }
    void SetStartCorner(Corner c) {
        if (detail::Assign(_startCorner, c)) MarkUIChanged(*this);
    }
    Axis startAxis() const { return _startAxis; }
    void SetStartAxis(Axis a) {
        if (detail::Assign(_startAxis, a)) MarkUIChanged(*this);
    }
    Constraint constraint() const { return _constraint; }
    void SetConstraint(Constraint c) {
        if (detail::Assign(_constraint, c)) MarkUIChanged(*this);
    }
    int constraintCount() const { return _constraintCount; }
    void SetConstraintCount(int n) {
        // Raised to at least 1 before the comparison, so a fixed grid has no zero count of rows or
        // columns; setting 0 stores 1.
        if (detail::Assign(_constraintCount, n < 1 ? 1 : n)) MarkUIChanged(*this);
    }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);
    Vector2 _cellSize{100.0f, 100.0f};
    Vector2 _spacing{0.0f, 0.0f};
    Corner _startCorner = Corner::UpperLeft;
    Axis _startAxis = Axis::Horizontal;
    Constraint _constraint = Constraint::Flexible;
    // Kept whatever the constraint is, so switching to Flexible and back restores the earlier
    // count.
    int _constraintCount = 2;
};

// A controller but not an element: it reports no sizes of its own and depends on what other
// components supply.
class ContentSizeFitter : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit() const { return _fit[0]; }
    void SetHorizontalFit(FitMode m) {
        if (detail::Assign(_fit[0], m)) MarkUIChanged(*this);
    }
    FitMode verticalFit() const { return _fit[1]; }
    void SetVerticalFit(FitMode m) {
        if (detail::Assign(_fit[1], m)) MarkUIChanged(*this);
    }

    // Runs in the width pass, so by the time Fit(1) runs the height can be taken from content laid
    // out at its new width.
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

private:
    void Fit(int axis);
    // Neither axis is fitted until asked for, and each can use a different mode, such as a fixed
    // width with a preferred height for wrapped text.
    FitMode _fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

class LayoutRebuilder {
public:
    // Widths then heights of the subtree under `root`, now.
    static void ForceRebuildLayoutImmediate(RectTransform& root);
};

}  // namespace engine::ui
