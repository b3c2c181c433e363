#pragma once
// The rectangle of a UI object, next to its engine Transform.
//
// Conventions:
//   - Screen points are pixels with the origin at the bottom-left and y up.
//   - rect() is in the object's local units, relative to its pivot: (-pivot * size, size).
//   - size = parentSize * (anchorMax - anchorMin) + sizeDelta.
//   - The pivot sits at the anchor reference point (the anchors' box lerped by the pivot)
//     plus anchoredPosition.
//   - A root canvas drawn over the screen is sized screen / scaleFactor and scaled by
//     scaleFactor, so world positions of widgets on it are screen pixels.
//
// The engine Transform carries the pose (local position, rotation, scale): this component
// writes the local position it derives from its anchors, and adopts a position that someone
// set on the Transform directly (so transform().SetPosition works on widgets too).
#include <array>
#include <cstdint>
#include <utility>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Rect.h"

namespace engine::ui {

class Canvas;

// Notes an edit of what the layout and the meshes are made from (a rectangle, a text, an
// image, a layout setting, a canvas or its scaler) on the widget's object, so the UI system
// lays out its canvas again.
void MarkUIChanged(const Component& widget);

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

namespace detail {
// Exact comparison (Vector2's and Color's == allow a tolerance).
inline bool SameValue(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
inline bool SameValue(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
template <class T>
bool SameValue(const T& a, const T& b) {
    return a == b;
}
// Sets a field of a widget; true when that changed it.
template <class T, class U>
bool Assign(T& field, U&& value) {
    if (SameValue(field, static_cast<const T&>(value))) return false;
    field = std::forward<U>(value);
    return true;
}
}  // namespace detail

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 pivot() const { return _pivot; }
    void SetPivot(Vector2 v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // Local rectangle relative to the pivot, in local units.
    Rect rect() const;
    // Keeps the anchors; sets sizeDelta so the rect has this size along the axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge with an inset from it, and a size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Pose, through the engine Transform. World units of an overlay canvas are screen pixels.
    Vector3 localPosition() const;
    void SetLocalPosition(const Vector3& p);
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Vector3 localScale() const;
    void SetLocalScale(const Vector3& s);
    Quaternion localRotation() const;
    void SetLocalRotation(const Quaternion& q);

    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    // Axis-aligned bounds of the world corners, projected to the screen (pixels, y up).
    Rect screenRect() const;

    RectTransform* parentRect() const;
    // The nearest canvas up the hierarchy (itself included), and the root one.
    Canvas* canvas() const;
    Canvas* rootCanvas() const;

    // Brings the Transform's local position in line with the anchors (and picks up a
    // position written to the Transform directly). Getters call it; the UI system calls it
    // for every rect each frame.
    void Sync() const;
    // Sync of this rect and every ancestor rect, so the Transform chain is current.
    void SyncChain() const;

private:
    friend class Canvas;
    Vector2 AnchorReference() const;
    void SyncChildren() const;
    void Changed();
    struct State {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    };
    State state() const { return {_anchorMin, _anchorMax, _pivot, _sizeDelta, _anchoredPosition}; }
    // Marks the UI changed when a setter left the rectangle other than it found it.
    void NoteChange(const State& before) const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    mutable Vector2 _anchoredPosition{0.0f, 0.0f};
    mutable Vector2 _written{0.0f, 0.0f};
    mutable bool _hasWritten = false;
    Canvas* _drivenBy = nullptr;  // a root canvas that sizes and places this rect
};

// Finds or adds the RectTransform of a UI object.
RectTransform& RequireRectTransform(GameObject& object);

class RectTransformUtility {
public:
    // The screen point in the rectangle's local space (relative to its pivot). False when the
    // point cannot be mapped (a canvas seen edge-on, or a world canvas without a camera hook).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);
    // World point of a widget to the screen: identity on overlay canvases, the camera hook on
    // world canvases.
    static bool WorldToScreenPoint(const RectTransform& rect, const Vector3& world, Vector2& screen);
};

}  // namespace engine::ui
