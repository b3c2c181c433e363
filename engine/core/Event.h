/*
 * Event and EventList both forward to a HandlerList, which keeps its slots in subscription order
 * and marks a removed slot before erasing it. Invoke walks the slots by index and holds back
 * erasing until the outermost call ends, so a handler may subscribe, unsubscribe or invoke again.
 * An owner is watched through its shared LifeState, so its death needs no unsubscribe.
 * ScopedSubscription keeps a plain pointer to its event, which must outlive it or be let go with
 * Reset first.
 */
#pragma once
// Multicast events. A subscription bound to an owner dies with it: the handler of a
// destroyed object never runs. Handlers added during an invoke wait for the next one;
// handlers removed during an invoke are skipped.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

using SubscriptionId = std::uint64_t;

namespace detail {
std::uint64_t NextSubscriptionId();

template <class... Args>
class HandlerList {
public:
    struct Slot {
        SubscriptionId id;
        std::function<void(Args...)> handler;
        std::shared_ptr<LifeState> owner;  // null: not bound to an object
        bool removed = false;
    };

    // The handler must not be empty: calling an empty std::function throws std::bad_function_call,
    // which ends the Invoke that reaches it.
    SubscriptionId Add(std::function<void(Args...)> handler, std::shared_ptr<LifeState> owner) {
        SubscriptionId id = NextSubscriptionId();
        _slots.push_back(Slot{id, std::move(handler), std::move(owner)});
        return id;
    }

    bool Remove(SubscriptionId id) {
        for (auto& slot : _slots) {
            if (slot.id == id && !slot.removed) {
                slot.removed = true;
                Compact();
                // Compact may have erased elements and so invalidated the loop's iterators;
                // nothing may touch the range after it.
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& slot : _slots) slot.removed = true;
        Compact();
    }

    // Dead owners are tested here as well, because their slots stay in the list until the next
    // Compact.
    bool Any() const {
        for (const auto& slot : _slots)
            if (!slot.removed && (!slot.owner || !slot.owner->destroyed)) return true;
        return false;
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& slot : _slots)
            if (!slot.removed && (!slot.owner || !slot.owner->destroyed)) ++n;
        return n;
    }

    // A throwing handler ends the pass: later handlers don't run and the exception reaches the
    // caller.
    template <class... CallArgs>
    void Invoke(CallArgs&&... args) {
        ++_invoking;
        // The count is fixed up front. With three slots, a handler that adds a fourth doesn't see
        // it run in this pass, though a nested Invoke takes its own count and reaches it.
        // Indexing, unlike iterators, survives the reallocation an Add can cause.
        const std::size_t count = _slots.size();
        try {
            for (std::size_t i = 0; i < count; ++i) {
                if (_slots[i].removed) continue;
                if (_slots[i].owner && _slots[i].owner->destroyed) {
                    _slots[i].removed = true;
                    continue;
                }
                // Copy: the handler may remove itself or add others while it runs.
                auto handler = _slots[i].handler;
                // Passed as lvalues, not forwarded, so that one handler can't move the arguments
                // away from the next.
                handler(args...);
            }
        } catch (...) {
            // Without this decrement the count would stay above zero and Compact would never erase
            // again.
            --_invoking;
            Compact();
            throw;
        }
        --_invoking;
        Compact();
    }

private:
    // Erasing shifts later slots down, which would make a running loop skip some. With two nested
    // invokes the inner one leaves _invoking at 1 and erases nothing; the outer one reaches 0 and
    // erases.
    void Compact() {
        if (_invoking > 0) return;
        std::erase_if(_slots, [](const Slot& s) { return s.removed || (s.owner && s.owner->destroyed); });
    }

    std::vector<Slot> _slots;
    int _invoking = 0;
};
}  // namespace detail

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // With no owner the handler stays until it is removed, so whatever it captures must live that
    // long.
    SubscriptionId Subscribe(Handler handler) { return _list.Add(std::move(handler), nullptr); }
    // Bound to the owner's liveness.
    SubscriptionId Subscribe(const Object& owner, Handler handler) {
        return _list.Add(std::move(handler), owner.lifeState());
    }
    bool Unsubscribe(SubscriptionId id) { return _list.Remove(id); }
    void Clear() { _list.Clear(); }
    bool HasSubscribers() const { return _list.Any(); }
    std::size_t SubscriberCount() const { return _list.Count(); }

    template <class... CallArgs>
    void Invoke(CallArgs&&... args) {
        _list.Invoke(std::forward<CallArgs>(args)...);
    }

private:
    detail::HandlerList<Args...> _list;
};

// Editor-style event list: listeners set up with the scene, plus ones added by code.
template <class... Args>
class EventList {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId AddListener(Handler handler) { return _list.Add(std::move(handler), nullptr); }
    SubscriptionId AddListener(const Object& owner, Handler handler) {
        return _list.Add(std::move(handler), owner.lifeState());
    }
    bool RemoveListener(SubscriptionId id) { return _list.Remove(id); }
    void RemoveAllListeners() { _list.Clear(); }
    std::size_t ListenerCount() const { return _list.Count(); }

    template <class... CallArgs>
    void Invoke(CallArgs&&... args) {
        _list.Invoke(std::forward<CallArgs>(args)...);
    }

private:
    detail::HandlerList<Args...> _list;
};

// Removes a subscription when it goes out of scope.
template <class EventT>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(EventT& event, SubscriptionId id) : _event(&event), _id(id) {}
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ScopedSubscription(ScopedSubscription&& o) noexcept : _event(o._event), _id(o._id) { o._event = nullptr; }
    ScopedSubscription& operator=(ScopedSubscription&& o) noexcept {
        if (this != &o) {
            // Drops the subscription held so far; overwriting _event first would leave it in the
            // list with no one to remove it.
            Reset();
            _event = o._event;
            _id = o._id;
            o._event = nullptr;
        }
        return *this;
    }
    ~ScopedSubscription() { Reset(); }
    void Reset() {
        if (_event) _event->Unsubscribe(_id);
        _event = nullptr;
    }

private:
    EventT* _event = nullptr;
    SubscriptionId _id = 0;
};

}  // namespace engine
