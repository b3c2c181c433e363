/*
 * Turns anchors, pivot, size and anchored position into a rectangle and a Transform local
 * position, and turns positions set on the Transform back into anchored ones. Sync is the meeting
 * point: it compares the Transform with the position it last wrote to tell which side moved.
 * Setters snapshot the state, sync, edit, sync again (with the children where size or anchors
 * count) and then report a difference to the UI system. World and screen queries first bring the
 * chain of parent rects up to date, then work on the corners or on a ray against the rect's plane.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {
bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void MarkUIChanged(const Component& widget) { widget.transform().NoteContentChanged(); }

// Compares exactly, so even a tiny edit counts. Since setters take the snapshot before their first
// Sync, a position adopted from the Transform during the call is reported as well.
void RectTransform::NoteChange(const State& b) const {
    if (!Same(b.anchorMin, _anchorMin) || !Same(b.anchorMax, _anchorMax) || !Same(b.pivot, _pivot) ||
        !Same(b.sizeDelta, _sizeDelta) || !Same(b.anchoredPosition, _anchoredPosition))
        MarkUIChanged(*this);
}

RectTransform& RequireRectTransform(GameObject& object) {
    if (auto* r = object.GetComponent<RectTransform>()) return *r;
    return *object.AddComponent<RectTransform>();
}

// Looks at the direct parent alone. A plain object in between yields null, and the rect is then
// laid out as if its parent had no size.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // Walks to the top without stopping, so the last canvas found, the outermost one, wins.
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

// Recurses up through the parent rects, so the size follows ancestor edits without being stored.
// With a parent 800 wide, anchors 0 to 1, sizeDelta -20 and pivot 0.5, the width is 780 and x
// starts at -390.
Rect RectTransform::rect() const {
    // A driving canvas writes this rect's fields, so it has to run before they are read below.
    if (_drivenBy && _drivenBy->drivesRoot()) _drivenBy->DriveRoot(const_cast<RectTransform&>(*this));
    const RectTransform* parent = parentRect();
    const Vector2 parentSize = parent ? parent->rect().size() : Vector2::zero;
    const Vector2 size = Vector2::Scale(parentSize, _anchorMax - _anchorMin) + _sizeDelta;
    return Rect(-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y);
}

// The point, in the parent's local space, from which anchoredPosition is measured. For a parent
// 200 wide with pivot 0.5, anchors 0 to 1 and own pivot 0.25, it is -100 + 0.25 * 200 = -50.
Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (!parent) return Vector2::zero;
    const Rect pr = parent->rect();
    const Vector2 anchor = _anchorMin + Vector2::Scale(_anchorMax - _anchorMin, _pivot);
    return pr.min() + Vector2::Scale(anchor, pr.size());
}

void RectTransform::Sync() const {
    if (_drivenBy && _drivenBy->drivesRoot()) {
        _drivenBy->DriveRoot(const_cast<RectTransform&>(*this));
        return;
    }
    Transform& t = transform();
    const Vector3 lp = t.localPosition();
    const Vector2 ref = AnchorReference();
    // A position written to the Transform by someone else is taken over as the new place.
    if (_hasWritten) {
        // An unchanged Transform keeps _anchoredPosition, so when the parent resizes, the new
        // reference moves the widget along with its anchors.
        if (lp.x != _written.x || lp.y != _written.y) _anchoredPosition = Vector2(lp.x, lp.y) - ref;
    } else if (lp.x != 0.0f || lp.y != 0.0f) {
        // Before the first write there is nothing to compare with: a nonzero position is taken as
        // set on purpose, while zero leaves _anchoredPosition in charge.
        _anchoredPosition = Vector2(lp.x, lp.y) - ref;
    }
    const Vector2 target = ref + _anchoredPosition;
    // Depth is not derived from anchors, so z passes through; the test spares the Transform a
    // write that changes nothing.
    if (lp.x != target.x || lp.y != target.y) t.SetLocalPosition(Vector3(target.x, target.y, lp.z));
    _written = target;
    _hasWritten = true;
}

void RectTransform::SyncChain() const {
    // Going upwards is fine, as a Sync depends on the parent's size and not on where the parent
    // stands. The walk ends at the first parent without a RectTransform.
    for (const RectTransform* r = this; r; r = r->parentRect()) r->Sync();
}

void RectTransform::SyncChildren() const {
    for (Transform* child : transform().children()) {
        if (auto* r = child->gameObject().GetComponent<RectTransform>()) {
            // Each child is placed before its own children; a child without a RectTransform ends
            // that branch.
            r->Sync();
            r->SyncChildren();
        }
    }
}

void RectTransform::Changed() {
    Sync();
    SyncChildren();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    const State before = state();
    // Adopts a pending outside move while the old anchors still hold. After the edit it would be
    // measured from the new reference and give a wrong anchored position.
    Sync();
    _anchorMin = v;
    Changed();
    NoteChange(before);
}

void RectTransform::SetAnchorMax(Vector2 v) {
    const State before = state();
    Sync();
    _anchorMax = v;
    Changed();
    NoteChange(before);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    const State before = state();
    Sync();
    _anchorMin = min;
    _anchorMax = max;
    Changed();
    NoteChange(before);
}

// The anchored position is kept, so the rectangle shifts around its pivot point. With point
// anchors and a width of 100, going from pivot 0.5 to 0 moves the left edge from 50 left of that
// point onto it.
void RectTransform::SetPivot(Vector2 v) {
    const State before = state();
    Sync();
    _pivot = v;
    Changed();
    NoteChange(before);
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return _anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    const State before = state();
    Sync();
    _anchoredPosition = v;
    // Children are left alone: their local positions depend on this rect's size, which a move does
    // not alter.
    Sync();
    NoteChange(before);
}

void RectTransform::SetSizeDelta(Vector2 v) {
    if (v.x == _sizeDelta.x && v.y == _sizeDelta.y) return;
    Sync();
    _sizeDelta = v;
    Changed();
    MarkUIChanged(*this);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(_sizeDelta, _pivot); }

// Moves the lower-left corner and leaves the upper-right one in place. With sizeDelta 100, pivot
// 0.5 and position 0, offsetMin is -50; setting -30 gives an offset of 20, size 80 and position
// 10, and offsetMax is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const State before = state();
    const Vector2 offset = v - offsetMin();
    Sync();
    _sizeDelta -= offset;
    _anchoredPosition += Vector2::Scale(offset, Vector2::one - _pivot);
    Changed();
    NoteChange(before);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(_sizeDelta, Vector2::one - _pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const State before = state();
    const Vector2 offset = v - offsetMax();
    Sync();
    _sizeDelta += offset;
    // The pivot takes its share of the growth, which holds offsetMin still.
    _anchoredPosition += Vector2::Scale(offset, _pivot);
    Changed();
    NoteChange(before);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const RectTransform* parent = parentRect();
    const float parentSize = parent ? parent->rect().size()[i] : 0.0f;
    Vector2 sd = _sizeDelta;
    // Solves the size formula for sizeDelta: with a parent of 400, anchors 0.25 to 0.75 and a
    // wanted size of 300, it is 300 - 200 = 100. A later parent resize changes the size again.
    sd[i] = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const State before = state();
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    Sync();
    const float anchor = end ? 1.0f : 0.0f;
    _anchorMin[axis] = anchor;
    _anchorMax[axis] = anchor;
    _sizeDelta[axis] = size;
    // With both anchors on the edge, sizeDelta is the size itself, and the position runs from the
    // edge to the pivot. Right edge, inset 10, size 50, pivot 0.5 gives -10 - 25 = -35, which puts
    // the right side at -10.
    _anchoredPosition[axis] = end ? -inset - size * (1.0f - _pivot[axis]) : inset + size * _pivot[axis];
    Changed();
    NoteChange(before);
}

Vector3 RectTransform::localPosition() const {
    Sync();
    return transform().localPosition();
}

void RectTransform::SetLocalPosition(const Vector3& p) {
    // Goes through the Transform, so that Sync derives the anchored position by the same test as
    // for an outside write.
    transform().SetLocalPosition(p);
    Sync();
}

Vector3 RectTransform::position() const {
    SyncChain();
    return transform().position();
}

void RectTransform::SetPosition(const Vector3& p) {
    // The ancestors must be in place first, since the local position that matches a world position
    // depends on them.
    SyncChain();
    transform().SetPosition(p);
    Sync();
}

Vector3 RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { transform().SetLocalScale(s); }
Quaternion RectTransform::localRotation() const { return transform().localRotation(); }
void RectTransform::SetLocalRotation(const Quaternion& q) { transform().SetLocalRotation(q); }

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    SyncChain();
    std::array<Vector3, 4> corners = GetLocalCorners();
    for (Vector3& c : corners) c = transform().TransformPoint(c);
    return corners;
}

Rect RectTransform::screenRect() const {
    const auto corners = GetWorldCorners();
    Vector2 lo(Mathf::Infinity, Mathf::Infinity), hi(Mathf::NegativeInfinity, Mathf::NegativeInfinity);
    for (const Vector3& c : corners) {
        Vector2 s;
        // One corner that cannot be projected voids the whole result, as bounds of the remaining
        // corners would be misleading.
        if (!RectTransformUtility::WorldToScreenPoint(*this, c, s)) return Rect();
        lo = Vector2::Min(lo, s);
        hi = Vector2::Max(hi, s);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

// ---------------------------------------------------------------- utility

bool RectTransformUtility::WorldToScreenPoint(const RectTransform& rect, const Vector3& world, Vector2& screen) {
    Canvas* root = rect.rootCanvas();
    // The root canvas decides, not the nearest one. A widget under no canvas is treated like one
    // on an overlay.
    if (!root || root->renderMode() == RenderMode::ScreenSpaceOverlay) {
        screen = Vector2(world.x, world.y);
        return true;
    }
    UISystem* ui = UISystem::Get();
    if (!ui || !ui->camera().worldToScreen) return false;
    return ui->camera().worldToScreen(world, screen);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Vector2& localPoint) {
    rect.SyncChain();
    Canvas* root = rect.rootCanvas();
    Vector3 origin, direction;
    if (!root || root->renderMode() == RenderMode::ScreenSpaceOverlay) {
        // Overlay points become a ray too, starting far in front of the canvas, so rotated rects
        // go through the same plane test as world canvases.
        origin = Vector3(screenPoint.x, screenPoint.y, -100000.0f);
        direction = Vector3::forward;
    } else {
        UISystem* ui = UISystem::Get();
        if (!ui || !ui->camera().screenPointToRay) return false;
        if (!ui->camera().screenPointToRay(screenPoint, origin, direction)) return false;
    }
    const Transform& t = rect.transform();
    const Vector3 planePoint = t.position();
    const Vector3 normal = t.TransformDirection(Vector3::forward);
    const float denom = Vector3::Dot(direction, normal);
    // The ray runs almost parallel to the rect's plane; dividing by this would throw the hit point
    // far off.
    if (std::fabs(denom) < 1e-6f) return false;
    const float dist = Vector3::Dot(planePoint - origin, normal) / denom;
    const Vector3 hit = origin + direction * dist;
    const Vector3 local = t.InverseTransformPoint(hit);
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
    // The test is made in local space, so rotation and scale are already accounted for.
    return rect.rect().Contains(local);
}

}  // namespace engine::ui
