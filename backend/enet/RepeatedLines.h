#pragma once

// Holds back log lines that repeat faster than anyone reads them (one per refused connection or
// malformed frame would let a client fill the disk), shared by the relay's and the service's logs.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace backend::detail {

class RepeatedLines {
public:
    using Clock = std::chrono::steady_clock;

    RepeatedLines(int burst, Clock::duration window) : _burst(burst), _window(window) {}

    // `line` when it may be written, carrying the count of the lines of its kind held back in the
    // window before; nothing when it is held back. The first `burst` lines of each kind in a
    // window pass.
    std::optional<std::string> Admit(std::string_view kind, std::string_view line, Clock::time_point now) {
        std::lock_guard lock(_mutex);
        auto it = _kinds.find(kind);
        if (it == _kinds.end()) {
            if (_kinds.size() >= kMaxKinds) {
                _kinds.clear();
            }
            it = _kinds.emplace(std::string(kind), Kind{now}).first;
        }
        Kind& state = it->second;
        if (now - state.WindowStart >= _window) {
            state.WindowStart = now;
            state.Passed = 0;
            state.Carried += state.HeldBack;
            state.HeldBack = 0;
        }
        if (state.Passed >= _burst) {
            ++state.HeldBack;
            return std::nullopt;
        }
        ++state.Passed;
        std::string text(line);
        if (state.Carried > 0) {
            text += " (" + std::to_string(state.Carried) + " more like it were not logged)";
            state.Carried = 0;
        }
        return text;
    }

private:
    static constexpr std::size_t kMaxKinds = 256;
    struct Kind {
        Clock::time_point WindowStart;
        int Passed = 0;
        std::size_t HeldBack = 0;
        std::size_t Carried = 0;
    };

    std::mutex _mutex;
    int _burst;
    Clock::duration _window;
    std::map<std::string, Kind, std::less<>> _kinds;
};

}  // namespace backend::detail
