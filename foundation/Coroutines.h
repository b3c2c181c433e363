#pragma once
// Ready-made frame-stepped tasks for common timing patterns. Each builder only returns the
// task; the caller starts it on a component of its choice (StartCoroutine), which also decides
// how long it may run.
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/math/AnimationCurve.h"

namespace Utility::Coroutines {

class CoroutineHelper {
public:
    enum class CoroutineStatus : int { OnSuccess = 0, OnFailed = 1, OnTick = 2 };

    // A timer runs from 1 down by frame time / changeSpeed; each frame `predicate` gets `obj`
    // and the curve's value at the timer. The task ends at the resumption after the timer
    // reached 0, so the last call may see a timer at or below 0.
    template <class T>
    static engine::Task ChangeValueByCurve(T obj, engine::AnimationCurve curve, std::function<void(T, float)> predicate,
                                           float changeSpeed) {
        float timer = 1.0f;
        while (timer > 0.0f) {
            timer -= engine::Time::deltaTime() / changeSpeed;
            if (predicate) predicate(obj, curve.Evaluate(timer));
            co_await engine::NextFrame{};
        }
    }

    // `onStart`, a wait of game time (or real time with `useUnscaled`), then `onEnd`.
    template <class T>
    static engine::Task ChangeValueByTime(T obj, std::function<void(T)> onStart, float waitTime,
                                          std::function<void(T)> onEnd, bool useUnscaled) {
        if (onStart) onStart(obj);
        if (useUnscaled)
            co_await engine::WaitForSecondsRealtime{waitTime};
        else
            co_await engine::WaitForSeconds{waitTime};
        if (onEnd) onEnd(obj);
    }

    // Watches the distance between two objects while a timer runs from 1 down by frame time /
    // timeToStay. Each frame reports OnTick; farther than maxDistance reports OnFailed and ends;
    // nearer than maxDistance once the timer is used up reports OnSuccess and ends. Exactly at
    // maxDistance it neither fails nor succeeds. A tracked object that is destroyed fails the watch.
    static engine::Task TrackDistance(engine::GameObject* first, engine::GameObject* second, float timeToStay,
                                      float maxDistance, std::function<void(CoroutineStatus, float)> callback);

    // Deadline = game time now + delay. Before it, `func` returning true ends with onEnd(true);
    // at or after it, ends with onEnd(false). Checked at once and then once per frame.
    static engine::Task AwaitCoroutine(float delay, std::function<bool()> func, std::function<void(bool)> onEnd);

    // Forever: wait callRate seconds (real time with useUnscaled), then `action`.
    static engine::Task RepeatCoroutine(float callRate, std::function<void()> action, bool useUnscaled);

    // Each step (the first at once): OnTick; OnSuccess and end when the condition holds; else
    // the frame time is added to an elapsed counter and, once maxTime is at or below it,
    // OnFailed and end. Without a condition: OnFailed at once.
    static engine::Task WaitUntil(std::function<bool()> condition, std::function<void(CoroutineStatus)> callback,
                                  float maxTime);
};

}  // namespace Utility::Coroutines
