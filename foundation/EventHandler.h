#pragma once
// A plain subscriber list: EventHandler<> for callbacks without arguments, EventHandler<T>
// for callbacks taking one T. Unlike engine::Event, subscriptions are not tied to an object's
// life and duplicates are kept.
#include <functional>
#include <vector>

namespace Extentions::Patterns {

template <class... T>
class EventHandler {
    static_assert(sizeof...(T) <= 1, "EventHandler takes no argument or one");

public:
    using Callback = std::function<void(T...)>;

    void Subscribe(Callback callback) { Subscribers.push_back(std::move(callback)); }

    // Every subscriber in subscription order.
    void Notify(const T&... info) {
        // Over a copy: a callback may subscribe more while the list runs.
        const std::vector<Callback> current = Subscribers;
        for (const Callback& callback : current)
            if (callback) callback(info...);
    }

    std::vector<Callback> Subscribers;
};

}  // namespace Extentions::Patterns
