#pragma once
// Runs one step of game code for the engine: an exception it throws is logged, and the frame
// goes on with the next step.
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine::detail {

// Inlined: it wraps every component call of the frame loop.
template <class F>
[[gnu::always_inline]] inline void RunGuarded(F&& step, std::string_view failure = {}) {
    try {
        step();
    } catch (const std::exception& e) {
        Log::Exception(std::string(failure) + e.what());
    }
}

}  // namespace engine::detail
