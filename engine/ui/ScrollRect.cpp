/*
 * Scrolls a content rect behind a viewport by moving its anchored position. Dragging, the
 * per-frame step and scrollbars all end in SetContentAnchoredPosition, which holds locked axes,
 * refreshes the bars and tells listeners. Limits are worked out in the viewport's local space by
 * comparing the content's bounds with the view. While a drag lasts, the step samples the content's
 * velocity; once it ends, the step uses that velocity to coast, or springs the content back to the
 * edge.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {

// How far a drag past the edge moves the content: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    // An empty view would divide by zero. Otherwise the result approaches viewSize without
    // reaching it: 100 past the edge of a 100 wide view gives (1 - 1 / 1.55) * 100, about 35.5.
    if (viewSize <= 0.0f) return 0.0f;
    return (1.0f - 1.0f / ((std::fabs(overStretching) * 0.55f / viewSize) + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

}  // namespace

// Without an assigned viewport the object's own rect serves as one, and is added if it is not
// there yet.
RectTransform& ScrollRect::viewport() const {
    if (RectTransform* v = _viewport.Get()) return *v;
    return RequireRectTransform(gameObject());
}

Scrollbar* ScrollRect::horizontalScrollbar() const { return _hBar.Get(); }
Scrollbar* ScrollRect::verticalScrollbar() const { return _vBar.Get(); }

void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) {
    _hBar = Ref<Scrollbar>(s);
    if (s)
        s->onValueChanged.AddListener(*this, [this](float v) {
            // Moving the content writes back to the bars. The flag is up during that write, so a
            // change reported then does not move the content a second time.
            if (!_updatingBars) SetNormalizedOnAxis(v, 0);
        });
    UpdateScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* s) {
    _vBar = Ref<Scrollbar>(s);
    if (s)
        s->onValueChanged.AddListener(*this, [this](float v) {
            if (!_updatingBars) SetNormalizedOnAxis(v, 1);
        });
    UpdateScrollbars();
}

// The viewport's rect, and the content's corners in the viewport's local space.
ScrollRect::Bounds2 ScrollRect::ViewBounds() const {
    const Rect r = viewport().rect();
    return Bounds2{r.min(), r.max()};
}

ScrollRect::Bounds2 ScrollRect::ContentBounds() const {
    RectTransform* content = _content.Get();
    if (!content) return Bounds2{};
    // World corners carry the content's rotation and scale, and the minimum and maximum below give
    // an upright box around them in viewport space.
    const auto corners = content->GetWorldCorners();
    const Transform& vt = viewport().transform();
    Vector2 lo(Mathf::Infinity, Mathf::Infinity), hi(Mathf::NegativeInfinity, Mathf::NegativeInfinity);
    for (const Vector3& c : corners) {
        const Vector3 l = vt.InverseTransformPoint(c);
        lo = Vector2::Min(lo, Vector2(l.x, l.y));
        hi = Vector2::Max(hi, Vector2(l.x, l.y));
    }
    // Content smaller than the view is treated as filling it, kept in place by its pivot.
    const Bounds2 view = ViewBounds();
    const Vector2 pivot = content->pivot();
    for (int a = 0; a < 2; ++a) {
        // Padding by the pivot decides where small content rests. In a view from 0 to 100, content
        // from 40 to 100 with pivot 1 counts as 0 to 100 and so stays against the top.
        const float excess = (view.max[a] - view.min[a]) - (hi[a] - lo[a]);
        if (excess > 0.0f) {
            lo[a] -= excess * pivot[a];
            hi[a] += excess * (1.0f - pivot[a]);
        }
    }
    return Bounds2{lo, hi};
}

// How far the content must move to sit inside the view after moving by `delta`.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (_movementType == MovementType::Unrestricted || !_content) return offset;
    const Bounds2 view = ViewBounds();
    const Bounds2 content = ContentBounds();
    for (int a = 0; a < 2; ++a) {
        // A locked axis reports no offset, so it is neither clamped nor sprung back.
        if (a == 0 ? !_horizontal : !_vertical) continue;
        const float min = content.min[a] + delta[a];
        const float max = content.max[a] + delta[a];
        // A gap at the lower edge gives a negative offset, one at the upper edge a positive one.
        // View 0 to 100, content -50 to 150 and delta 60 put the lower edge at 10, so the offset
        // is -10. The small margin keeps rounding from counting as a gap.
        if (min > view.min[a] + 0.001f)
            offset[a] = view.min[a] - min;
        else if (max < view.max[a] - 0.001f)
            offset[a] = view.max[a] - max;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* content = _content.Get();
    if (!content) return;
    const Vector2 current = content->anchoredPosition();
    // Locked axes are put back before the comparison, so a move along them alone raises no event.
    if (!_horizontal) p.x = current.x;
    if (!_vertical) p.y = current.y;
    if (p != current) {
        content->SetAnchoredPosition(p);
        // The bars are refreshed ahead of the event, so listeners find them in step with the
        // content.
        UpdateScrollbars();
        onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    // Stops content that is still coasting, even if no drag follows.
    _velocity = Vector2::zero;
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left || !IsAlive() || !isActiveAndEnabled() || !_content) return;
    _pointerStartLocal = Vector2::zero;
    // Measured in the viewport, which does not move with the content, so the pointer's travel is
    // not distorted by the scrolling it causes.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewport(), data.position, _pointerStartLocal);
    _contentStartPosition = _content->anchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!_dragging || data.button != PointerEventData::InputButton::Left || !_content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewport(), data.position, local)) return;
    const Vector2 pointerDelta = local - _pointerStartLocal;
    // Counted from the start of the drag and not from the last event, so damping past the edge
    // does not build up and the content follows the pointer back along the same path.
    Vector2 position = _contentStartPosition + pointerDelta;
    const Vector2 offset = CalculateOffset(position - _content->anchoredPosition());
    // Puts the content exactly on the edge; elastic movement then lets it out again by the damped
    // amount. For 100 past the edge of a 100 wide view, the offset is -100 and the content ends
    // about 35.5 beyond.
    position += offset;
    if (_movementType == MovementType::Elastic) {
        const Vector2 viewSize = ViewBounds().size();
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    _dragging = false;
}

void ScrollRect::LateUpdate() { Step(Time::unscaledDeltaTime()); }

void ScrollRect::Step(float dt) {
    RectTransform* content = _content.Get();
    if (!content) return;
    const Vector2 offset = CalculateOffset(Vector2::zero);
    // Rest costs nothing here: with no offset and no velocity the content is left untouched.
    if (!_dragging && (offset != Vector2::zero || _velocity != Vector2::zero) && dt > 0.0f) {
        Vector2 position = content->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (_movementType == MovementType::Elastic && offset[a] != 0.0f) {
                float speed = _velocity[a];
                const float smooth = Mathf::Max(_elasticity, 1e-4f);
                // Aims at the edge, starting from the speed the content already has. The updated
                // speed goes back into _velocity, so the motion carries on smoothly next frame.
                position[a] = Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, smooth, dt);
                if (std::fabs(speed) < 1.0f) speed = 0.0f;
                _velocity[a] = speed;
            } else if (_inertia) {
                // The rate is the share of speed left after one second, which makes the slowdown
                // independent of the frame rate: at 0.25, half a second leaves 0.25^0.5 = 0.5.
                _velocity[a] *= std::pow(_decelerationRate, dt);
                // Decay alone would not reach zero, so slow movement is cut off and the content
                // comes to rest.
                if (std::fabs(_velocity[a]) < 1.0f) _velocity[a] = 0.0f;
                position[a] += _velocity[a] * dt;
            } else {
                _velocity[a] = 0.0f;
            }
        }
        // Clamped content may have coasted beyond the edge in the loop, so the new position is
        // corrected before it is applied.
        if (_movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (_dragging && _inertia && dt > 0.0f) {
        const Vector2 position = content->anchoredPosition();
        const Vector2 newVelocity = _hasPrev ? (position - _prevPosition) / dt : Vector2::zero;
        // Blends the samples so that one jerky frame does not set the speed at release. From rest,
        // 10 units in 0.02 s measure 500 per second, and a weight of 0.2 brings the velocity to
        // 100.
        _velocity = Vector2::Lerp(_velocity, newVelocity, dt * 10.0f);
    }
    // Stored with or without a drag, so the first sample of a new drag spans one step and not the
    // time since the last drag.
    _prevPosition = content->anchoredPosition();
    _hasPrev = true;
}

Vector2 ScrollRect::normalizedPosition() const { return Vector2(NormalizedOnAxis(0), NormalizedOnAxis(1)); }

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    // The axes are applied in turn, the second on bounds measured afresh, and each one that moves
    // the content raises its own event.
    SetNormalizedOnAxis(v.x, 0);
    SetNormalizedOnAxis(v.y, 1);
}

float ScrollRect::NormalizedOnAxis(int axis) const {
    if (!_content) return 0.0f;
    const Bounds2 view = ViewBounds();
    const Bounds2 content = ContentBounds();
    const float hidden = content.size()[axis] - view.size()[axis];
    // Nothing is hidden, so there is no range to divide by, and the answer is one end or the
    // other.
    if (hidden <= 0.0f) return view.min[axis] > content.min[axis] + 0.001f ? 1.0f : 0.0f;
    // 0 means the lower edges meet, 1 the upper ones: view 0 to 100 and content -50 to 150 hide
    // 100 and give 0.5. Content stretched past an edge gives values outside 0 to 1.
    return (view.min[axis] - content.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedOnAxis(float v, int axis) {
    RectTransform* content = _content.Get();
    if (!content) return;
    const Bounds2 view = ViewBounds();
    const Bounds2 bounds = ContentBounds();
    const float hidden = bounds.size()[axis] - view.size()[axis];
    // The inverse of NormalizedOnAxis: with the view starting at 0, 200 hidden and v 0.25, the
    // content's lower edge belongs at -50.
    const float targetMin = view.min[axis] - v * hidden;
    float delta = targetMin - bounds.min[axis];
    // The bounds are in the viewport's space; the anchored position moves in the parent's.
    const Transform& vt = viewport().transform();
    Vector3 along = Vector3::zero;
    along[axis] = delta;
    const Vector3 worldDelta = vt.TransformVector(along);
    Vector3 localDelta = worldDelta;
    if (Transform* parent = content->transform().parent()) localDelta = parent->InverseTransformVector(worldDelta);
    delta = localDelta[axis];
    if (std::fabs(delta) <= 0.01f) return;
    Vector2 p = content->anchoredPosition();
    p[axis] += delta;
    const bool h = _horizontal, vv = _vertical;
    _horizontal = _vertical = true;  // setting a position by code works on a locked axis too
    SetContentAnchoredPosition(p);
    _horizontal = h;
    _vertical = vv;
    // Otherwise leftover speed would carry the content away from the requested place; the other
    // axis keeps its own.
    _velocity[axis] = 0.0f;
}

void ScrollRect::UpdateScrollbars() {
    _updatingBars = true;
    const Bounds2 view = ViewBounds();
    const Bounds2 content = ContentBounds();
    if (Scrollbar* s = _hBar.Get()) {
        // The handle covers the visible share: a view of 100 over content of 400 gives 0.25. With
        // no content the bounds are empty, and the handle fills the bar.
        const float size = content.size().x > 0.0f ? Mathf::Clamp01(view.size().x / content.size().x) : 1.0f;
        s->SetSize(size);
        s->SetValueWithoutNotify(NormalizedOnAxis(0));
    }
    if (Scrollbar* s = _vBar.Get()) {
        const float size = content.size().y > 0.0f ? Mathf::Clamp01(view.size().y / content.size().y) : 1.0f;
        s->SetSize(size);
        s->SetValueWithoutNotify(NormalizedOnAxis(1));
    }
    _updatingBars = false;
}

}  // namespace engine::ui
