#pragma once
// Feeds the event system from the input module: the mouse as pointer -1 (left button), real
// touches by finger id, and Backspace / Return / Escape / Delete / arrows / Home / End as keys
// for the selected input field. The input module reports no typed text, so nothing is typed
// through this source.
#include "engine/ui/EventSystem.h"

namespace engine::ui {

class InputModuleSource : public IUIInputSource {
public:
    void PollPointers(std::vector<PointerSample>& out) override;
    std::vector<UIKey> TakeKeys() override;
};

}  // namespace engine::ui
