/*
 * Polls conditions and clocks once per resumption, reporting through callbacks and suspending
 * until the next frame or the end of a wait. Except for RepeatCoroutine, which has no exit of its
 * own, each task ends by reporting an outcome and returning. Empty callbacks are skipped.
 */
#include "foundation/Coroutines.h"

namespace Utility::Coroutines {

using engine::Task;
using engine::Time;

Task CoroutineHelper::TrackDistance(engine::GameObject* first, engine::GameObject* second, float timeToStay,
                                    float maxDistance, std::function<void(CoroutineStatus, float)> callback) {
    // Handles, not pointers: either object may be destroyed while the watch runs.
    engine::Ref<engine::GameObject> a(first);
    engine::Ref<engine::GameObject> b(second);
    // Capturing by reference holds across suspensions because the coroutine frame keeps its own
    // copy of the callback parameter.
    auto report = [&callback](CoroutineStatus status, float timer) {
        if (callback) callback(status, timer);
    };
    float timer = 1.0f;
    while (true) {
        // The first step already subtracts a frame: with timeToStay 2 and frames of 0.5 s the
        // timer reads 0.75, 0.5, 0.25, 0, so the fourth step can succeed.
        timer -= Time::deltaTime() / timeToStay;
        if (!a || !b) {
            report(CoroutineStatus::OnFailed, timer);
            co_return;
        }
        const float distance = engine::Vector3::Distance(a->transform().position(), b->transform().position());
        report(CoroutineStatus::OnTick, timer);
        // Tested whatever the timer says, so being too far on the last step still fails.
        if (distance > maxDistance) {
            report(CoroutineStatus::OnFailed, timer);
            co_return;
        }
        if (distance < maxDistance && timer <= 0.0f) {
            report(CoroutineStatus::OnSuccess, timer);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

Task CoroutineHelper::AwaitCoroutine(float delay, std::function<bool()> func, std::function<void(bool)> onEnd) {
    const float deadline = Time::time() + delay;
    while (true) {
        // From the deadline on func is no longer called, so a delay of 0 ends with false without
        // asking it once.
        if (Time::time() < deadline) {
            if (func && func()) {
                if (onEnd) onEnd(true);
                co_return;
            }
            co_await engine::NextFrame{};
        } else {
            if (onEnd) onEnd(false);
            co_return;
        }
    }
}

Task CoroutineHelper::RepeatCoroutine(float callRate, std::function<void()> action, bool useUnscaled) {
    while (true) {
        if (useUnscaled)
            co_await engine::WaitForSecondsRealtime{callRate};
        else
            co_await engine::WaitForSeconds{callRate};
        // The next wait starts only after the action returns, so the action's own running time
        // adds to the interval.
        if (action) action();
    }
}

Task CoroutineHelper::WaitUntil(std::function<bool()> condition, std::function<void(CoroutineStatus)> callback,
                                float maxTime) {
    auto report = [&callback](CoroutineStatus status) {
        if (callback) callback(status);
    };
    if (!condition) {
        report(CoroutineStatus::OnFailed);
        co_return;
    }
    float elapsed = 0.0f;
    while (true) {
        report(CoroutineStatus::OnTick);
        // Tested before time is counted, so even a maxTime of 0 gives the condition one chance.
        if (condition()) {
            report(CoroutineStatus::OnSuccess);
            co_return;
        }
        elapsed += Time::deltaTime();
        if (maxTime <= elapsed) {
            report(CoroutineStatus::OnFailed);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace Utility::Coroutines
