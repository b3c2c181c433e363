#pragma once
// On-screen sticks as a match scene lays them out: a root overlay canvas scaled from a
// reference size, one area per half of the screen that takes the pointer, a base anchored to
// its area's bottom-left corner and a dot inside the base. The interface and event systems
// are added to the engine; pointers come from the source given (a hand-fed one) or, when
// none is given, from the input module (scripted touches and the mouse).
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModuleSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "units/input/Joystick.h"

namespace testsupport {

struct StickLayout {
    engine::Vector2 screen{1000.0f, 500.0f};      // pixels
    engine::Vector2 reference{2000.0f, 1000.0f};  // canvas units
    engine::Vector2 baseSize{200.0f, 200.0f};     // radius |(200, 200)| / (2 * 200 / 100) = 70.71
    engine::Vector2 dotSize{100.0f, 100.0f};
    engine::Vector2 rest{150.0f, 150.0f};  // the base's place in its area
};

class StickWidgets {
public:
    explicit StickWidgets(engine::Engine& engine, const StickLayout& layout = {},
                          engine::ui::IUIInputSource* source = nullptr)
        : _layout(layout) {
        engine::ui::UISystem& ui = engine::ui::UISystem::Ensure(engine);
        ui.SetScreenSize(layout.screen);
        engine::ui::EventSystem& events = engine::ui::EventSystem::Ensure(engine);
        if (source)
            events.SetInputSource(source);
        else
            events.SetInputSource(std::make_unique<engine::ui::InputModuleSource>());
        engine::GameObject* root = engine::GameObject::Create("StickCanvas");
        root->AddComponent<engine::ui::Canvas>();
        scaler = root->AddComponent<engine::ui::CanvasScaler>();
        scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution(layout.reference);
        scaler->SetMatchWidthOrHeight(0.5f);
    }

    // A stick on its half of the screen; its component sits on the area.
    Joystick* Make(const std::string& name, bool right) {
        using engine::Vector2;
        engine::ui::RectTransform& area = Rect(name, scaler->transform());
        area.SetAnchors(Vector2(right ? 0.5f : 0.0f, 0.0f), Vector2(right ? 1.0f : 0.5f, 1.0f));
        area.SetSizeDelta(Vector2::zero);
        area.gameObject().AddComponent<engine::ui::Image>()->SetColor(engine::Color(1, 1, 1, 0));
        engine::ui::RectTransform& base = Rect(name + "Base", area.transform());
        base.SetAnchors(Vector2::zero, Vector2::zero);
        base.SetSizeDelta(_layout.baseSize);
        base.SetAnchoredPosition(_layout.rest);
        engine::ui::RectTransform& dot = Rect(name + "Dot", base.transform());
        dot.SetSizeDelta(_layout.dotSize);
        auto* stick = area.gameObject().AddComponent<Joystick>();
        stick->IsRight = right;
        stick->JoystickFolder = &base;
        stick->JoystickDot = &dot;
        stick->c = scaler;
        return stick;
    }

    engine::ui::CanvasScaler* scaler = nullptr;

private:
    static engine::ui::RectTransform& Rect(const std::string& name, engine::Transform& parent) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->transform().SetParent(&parent, false);
        return engine::ui::RequireRectTransform(*object);
    }

    StickLayout _layout;
};

// Works a scene's sticks as a finger would, through the interface's event system (added to
// the engine with this as its pointer source): a press in the middle of the stick's area, then
// a drag far past its edge in a direction, which pushes the stick full that way.
class StickPusher {
public:
    explicit StickPusher(engine::Engine& engine) { engine::ui::EventSystem::Ensure(engine).SetInputSource(&_source); }

    // Press and drag: two frames of `step`.
    template <class StepFn>
    void Push(Joystick& stick, engine::Vector2 direction, StepFn step) {
        const int id = Id(stick);
        auto* area = stick.gameObject().GetComponent<engine::ui::RectTransform>();
        const engine::Vector2 at = area ? area->screenRect().center() : engine::Vector2::zero;
        _source.Press(id, at);
        step();
        _source.Move(id, at + direction.normalized() * 400.0f);
        step();
    }
    void Release(Joystick& stick) { _source.Release(Id(stick)); }

private:
    static int Id(const Joystick& stick) { return stick.IsRight ? 1 : 0; }
    engine::ui::ManualInputSource _source;
};

}  // namespace testsupport
