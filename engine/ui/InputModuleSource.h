#pragma once
// Feeds the event system from the input module: the mouse as pointer -1 (left button), real
// touches by finger id, the text typed in the frame, and Backspace / Return / Escape / Delete /
// arrows / Home / End as keys for the selected input field.
#include "engine/ui/EventSystem.h"

namespace engine::ui {

class InputModuleSource : public IUIInputSource {
public:
    void PollPointers(std::vector<PointerSample>& out) override;
    std::string TakeTextInput() override;
    std::vector<UIKey> TakeKeys() override;

private:
    // The input frame text and keys were last taken in: a second pass over the same frame
    // (an extra Process call) must not type them twice.
    long long _textFrame = -1;
    long long _keysFrame = -1;
    long long _clickFrame = -1;
};

}  // namespace engine::ui
