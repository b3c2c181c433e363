#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace testsupport {

// Runs test code inside a frame, where destruction waits for the end of the frame as it does
// for hits from contacts and frame steps.
class FrameActions : public engine::Component {
public:
    std::vector<std::function<void()>> pending;
    void Update() override {
        auto due = std::move(pending);
        pending.clear();
        for (auto& action : due) action();
    }
};

}  // namespace testsupport
