#pragma once
// One floating on-screen stick: its base jumps to where the finger lands and its dot follows
// the drag. The widget's rectangles are kept as plain state (anchored position and size in
// canvas units), so the stick works the same headless; the interface layer draws them and
// forwards pointer events to the three handlers.
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

class Joystick : public engine::Component {
public:
    struct StickRect {
        engine::Vector2 anchoredPosition;
        engine::Vector2 size;
    };

    // The stick's base, moved to the touch point on press.
    std::optional<StickRect> JoystickFolder;
    // The knob, and the stick's area it moves in (the knob's parent rectangle).
    std::optional<StickRect> JoystickDot;
    std::optional<StickRect> Area;
    // The aim stick (right half of the screen) rather than the move stick (left half).
    bool IsRight = false;
    // Zero: raw output; any other value: the filtered output.
    float MinDragDistance = 0.0f;
    // Cap on the length of one drag step.
    bool ClampMagnitude = false;
    float ClampRange = 5.0f;
    // The canvas the stick lives on, and the screen in pixels.
    engine::Vector2 CanvasSize{1920.0f, 1080.0f};
    float CanvasScaleFactor = 1.0f;
    engine::Vector2 ScreenSize{1920.0f, 1080.0f};

    // The output, read each frame by the input controller and the units. A stick without a
    // dot leaves it alone, so code may set it directly (scripted input).
    engine::Vector2 Axis;

    // 1: the left half (move stick), 0: the right half (aim stick), 2: the wrong half.
    int CheckSide(engine::Vector2 pos, float scaleRes) const;
    // Pointer handlers, in screen pixels.
    void OnPointerDown(engine::Vector2 position);
    void OnDrag(engine::Vector2 delta);
    void OnPointerUp();

    bool IsDragging() const { return _onDrag; }

protected:
    void Start() override;
    void Update() override;

private:
    bool _onDrag = false;
    engine::Vector2 _newPosition;
    engine::Vector2 _startJoystickFolderPosition;
    engine::Vector2 _lastAxis;
    engine::Vector2 posit;
    engine::Vector2 S;
    engine::Vector2 _delta;
};
