#pragma once
// A scroll view: drags its content inside a viewport, with clamped or elastic edges and
// inertia after release. Positions are the content's anchored position; the normalized
// position is 0 at the left / bottom end of the content and 1 at the right / top end.
// Steps with unscaled time, so it keeps moving while the game is paused.
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Scrollbar;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content() const { return _content.Get(); }
    void SetContent(RectTransform* r) { _content = Ref<RectTransform>(r); }
    // Defaults to this object's rect.
    RectTransform& viewport() const;
    void SetViewport(RectTransform* r) { _viewport = Ref<RectTransform>(r); }
    bool horizontal() const { return _horizontal; }
    void SetHorizontal(bool v) { _horizontal = v; }
    bool vertical() const { return _vertical; }
    void SetVertical(bool v) { _vertical = v; }
    MovementType movementType() const { return _movementType; }
    void SetMovementType(MovementType m) { _movementType = m; }
    // Seconds the elastic return takes, roughly.
    float elasticity() const { return _elasticity; }
    void SetElasticity(float v) { _elasticity = v; }
    bool inertia() const { return _inertia; }
    void SetInertia(bool v) { _inertia = v; }
    // Fraction of the velocity kept per second.
    float decelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float v) { _decelerationRate = v; }
    // Content units per second.
    Vector2 velocity() const { return _velocity; }
    void SetVelocity(Vector2 v) { _velocity = v; }
    bool dragging() const { return _dragging; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const { return NormalizedOnAxis(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 0); }
    float verticalNormalizedPosition() const { return NormalizedOnAxis(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 1); }

    Scrollbar* horizontalScrollbar() const;
    void SetHorizontalScrollbar(Scrollbar* s);
    Scrollbar* verticalScrollbar() const;
    void SetVerticalScrollbar(Scrollbar* s);

    EventList<Vector2> onValueChanged;

    void StopMovement() { _velocity = Vector2::zero; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    // Elastic return, inertia and clamping; once a frame.
    void LateUpdate() override;
    // The same step with an explicit time, for tests and callers with their own clock.
    void Step(float deltaTime);

private:
    struct Bounds2 {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    Bounds2 ViewBounds() const;
    Bounds2 ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    float NormalizedOnAxis(int axis) const;
    void SetNormalizedOnAxis(float v, int axis);
    void UpdateScrollbars();

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    Ref<Scrollbar> _hBar;
    Ref<Scrollbar> _vBar;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movementType = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    Vector2 _velocity;
    bool _dragging = false;
    Vector2 _pointerStartLocal;
    Vector2 _contentStartPosition;
    Vector2 _prevPosition;
    bool _hasPrev = false;
    bool _updatingBars = false;
};

}  // namespace engine::ui
