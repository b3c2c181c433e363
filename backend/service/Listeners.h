#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/service/Log.h"

namespace backend {

// Keeps one listener registered; destroying it (or Reset) removes the listener, so a listener
// owned by an object dies with that object. Safe to outlive the list it came from.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : _cancel(std::exchange(other._cancel, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _cancel = std::exchange(other._cancel, {});
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto cancel = std::exchange(_cancel, {})) {
            cancel();
        }
    }
    bool Active() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

// A multicast list for one thread. Listeners run in subscription order; one that is removed
// while the list is being raised does not run afterwards; an exception thrown by a listener is
// logged and does not stop the others.
template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    [[nodiscard]] Subscription Subscribe(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{std::move(listener)});
        _state->entries.push_back(entry);
        std::weak_ptr<State> weakState = _state;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([weakState, weakEntry] {
            auto state = weakState.lock();
            auto removed = weakEntry.lock();
            if (!state || !removed) {
                return;
            }
            removed->listener = nullptr;
            std::erase(state->entries, removed);
        });
    }

    void Raise(Args... args) const {
        auto snapshot = _state->entries;
        for (const auto& entry : snapshot) {
            if (!entry->listener) {
                continue;
            }
            // A listener may remove itself while it runs; keep a copy alive for the call.
            Listener listener = entry->listener;
            try {
                listener(args...);
            } catch (const std::exception& error) {
                Log(LogLevel::Error, std::string("listener failed: ") + error.what());
            } catch (...) {
                Log(LogLevel::Error, "listener failed with an unknown exception");
            }
        }
    }

    std::size_t Count() const { return _state->entries.size(); }

private:
    struct Entry {
        Listener listener;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace backend
