#include "engine/ui/InputModuleSource.h"

#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"

namespace engine::ui {

namespace {
// Whether this frame's input was taken already; marks it taken otherwise.
bool TakenThisFrame(long long& lastFrame) {
    const long long frame = Engine::Current().time().frameCount;
    if (frame == lastFrame) return true;
    lastFrame = frame;
    return false;
}
}  // namespace

void InputModuleSource::PollPointers(std::vector<PointerSample>& out) {
    InputSystem* input = InputSystem::Current();
    if (!input) return;
    const InputState& s = input->state();
    const Vector3 mouse = s.mousePosition();
    // A click on a tools window over the game is the window's, not the widgets' beneath it.
    const RenderSystem* rendering = RenderSystem::Current();
    const bool overlay = rendering && rendering->overlayWantsPointer();
    if (s.mousePresent() && !overlay) {
        const Vector2 at(mouse.x, mouse.y);
        const bool held = s.GetKey(KeyCode::Mouse0);
        // A press and a release inside one frame still click: the frame's transitions go out as
        // two samples, in the order they can have happened, once per input frame.
        if (s.GetKeyDown(KeyCode::Mouse0) && s.GetKeyUp(KeyCode::Mouse0) && !TakenThisFrame(_clickFrame))
            out.push_back(PointerSample{-1, at, !held});
        out.push_back(PointerSample{-1, at, held});
    }
    // Without real touches the input module lets the mouse stand in for finger 0; that one
    // is the mouse pointer already.
    if (!s.hasRealTouches()) return;
    for (const Touch& t : s.touches()) {
        const bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        out.push_back(PointerSample{t.fingerId, t.position, down});
    }
}

std::string InputModuleSource::TakeTextInput() {
    InputSystem* input = InputSystem::Current();
    // The input system is tested first, so a call made without one does not mark the frame as
    // taken.
    if (!input || TakenThisFrame(_textFrame)) return {};
    return input->state().inputString();
}

std::vector<UIKey> InputModuleSource::TakeKeys() {
    std::vector<UIKey> keys;
    InputSystem* input = InputSystem::Current();
    if (!input || TakenThisFrame(_keysFrame)) return keys;
    const InputState& s = input->state();
    const std::pair<KeyCode, UIKey> map[] = {
        {KeyCode::Backspace, UIKey::Backspace}, {KeyCode::Delete, UIKey::Delete},  {KeyCode::Return, UIKey::Return},
        {KeyCode::Escape, UIKey::Escape},       {KeyCode::LeftArrow, UIKey::Left}, {KeyCode::RightArrow, UIKey::Right},
        {KeyCode::Home, UIKey::Home},           {KeyCode::End, UIKey::End}};
    // Keys pressed in the same frame come out in table order, not in the order they were pressed.
    for (const auto& [code, key] : map)
        if (s.GetKeyDown(code)) keys.push_back(key);
    return keys;
}

}  // namespace engine::ui
