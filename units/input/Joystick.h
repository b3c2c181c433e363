#pragma once
// One floating on-screen stick: its base jumps to where the finger lands and its dot follows
// the drag. The component sits on the stick's area (an interface rectangle that takes the
// pointer), and the interface's event system sends it the press, the drag and the release.
// Sizes and positions are canvas units; the pointer's are screen pixels, turned into canvas
// units with the screen's size and the canvas scaler's rectangle.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

class Joystick : public engine::Component,
                 public engine::ui::IPointerDownHandler,
                 public engine::ui::IPointerUpHandler,
                 public engine::ui::IDragHandler {
public:
    // The stick's base, moved to the touch point on press.
    engine::Ref<engine::ui::RectTransform> JoystickFolder;
    // The knob; its parent rectangle is the area it moves in.
    engine::Ref<engine::ui::RectTransform> JoystickDot;
    // The aim stick (right half of the screen) rather than the move stick (left half).
    bool IsRight = false;
    // Zero: raw output; any other value: the filtered output.
    float MinDragDistance = 0.0f;
    // Cap on the length of one drag step.
    bool ClampMagnitude = false;
    float ClampRange = 5.0f;
    // The canvas of the stick.
    engine::Ref<engine::ui::CanvasScaler> c;

    // The output, read each frame by the input controller and the units. A stick without a
    // dot leaves it alone, so code may set it directly (scripted input).
    engine::Vector2 Axis;

    // 1: the left half (move stick), 0: the right half (aim stick), 2: the wrong half.
    int CheckSide(engine::Vector2 pos, float scaleRes) const;

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

    bool IsDragging() const { return _onDrag; }

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    // The screen in pixels, as the pointer positions count it.
    engine::Vector2 ScreenSize() const;
    // The canvas scaler's rectangle, in canvas units.
    engine::Vector2 CanvasSize() const;
    float CanvasScaleFactor() const;
    engine::ui::RectTransform* ParentTransform() const;
    // Back to rest: the press is over.
    void Release();

    bool _onDrag = false;
    engine::Vector2 _newPosition;
    engine::Vector2 _startJoystickFolderPosition;
    engine::Vector2 _lastAxis;
    engine::Vector2 posit;
    engine::Vector2 S;
    engine::Vector2 _delta;
    // The pointer that holds the stick (-100: none); another finger's drag or release is not
    // this stick's.
    int fingerID = -100;
};
