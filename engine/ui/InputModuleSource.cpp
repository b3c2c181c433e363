#include "engine/ui/InputModuleSource.h"

#include "engine/input/InputSystem.h"

namespace engine::ui {

void InputModuleSource::PollPointers(std::vector<PointerSample>& out) {
    InputSystem* input = InputSystem::Current();
    if (!input) return;
    const InputState& s = input->state();
    const Vector3 mouse = s.mousePosition();
    const bool mouseDown = s.GetKey(KeyCode::Mouse0);
    const bool mouseUp = s.GetKeyUp(KeyCode::Mouse0);
    if (s.mousePresent()) out.push_back(PointerSample{-1, Vector2(mouse.x, mouse.y), mouseDown});
    // Without real touches the input module lets the mouse stand in for finger 0; that one
    // is the mouse pointer already.
    const auto& touches = s.touches();
    const bool emulated = (mouseDown || mouseUp) && touches.size() == 1 &&
                          touches[0].position == Vector2(mouse.x, mouse.y);
    if (emulated) return;
    for (const Touch& t : touches) {
        const bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        out.push_back(PointerSample{t.fingerId, t.position, down});
    }
}

std::vector<UIKey> InputModuleSource::TakeKeys() {
    std::vector<UIKey> keys;
    InputSystem* input = InputSystem::Current();
    if (!input) return keys;
    const InputState& s = input->state();
    const std::pair<KeyCode, UIKey> map[] = {
        {KeyCode::Backspace, UIKey::Backspace}, {KeyCode::Delete, UIKey::Delete}, {KeyCode::Return, UIKey::Return},
        {KeyCode::Escape, UIKey::Escape},       {KeyCode::LeftArrow, UIKey::Left}, {KeyCode::RightArrow, UIKey::Right},
        {KeyCode::Home, UIKey::Home},           {KeyCode::End, UIKey::End}};
    for (const auto& [code, key] : map)
        if (s.GetKeyDown(code)) keys.push_back(key);
    return keys;
}

}  // namespace engine::ui
