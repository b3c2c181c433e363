#pragma once
// Frame-stepped tasks on C++20 coroutines.
//
//   engine::Task Blink() { while (true) { Toggle(); co_await engine::WaitForSeconds{0.5f}; } }
//   StartCoroutine(Blink());
//
// The first step runs synchronously inside StartCoroutine. Waits resume in the frame's task
// phase (after Update), never in the frame they were entered; WaitForEndOfFrame resumes after
// rendering. A task dies with its component and when its object is deactivated.
//
// Every awaiter here has a constructor on purpose: GCC 12 destroys an aggregate-initialised
// temporary in a co_await operand twice, which breaks awaiters that own anything. Awaiters
// written elsewhere must do the same. The same compiler also destroys a lambda written inside
// the operand twice, so a predicate that captures a handle or a shared pointer is named first:
//   auto ready = [target] { return !target; };
//   co_await WaitUntil(ready);
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class AsyncOperation;
class Component;

enum class TaskWait { None, NextFrame, GameTime, RealTime, Until, EndOfFrame, Child };

class Task {
public:
    struct promise_type {
        TaskWait wait = TaskWait::None;
        double until = 0.0;
        long long suspendFrame = 0;
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> child;   // the nested task this one waits for
        std::coroutine_handle<promise_type> parent;  // resumed when this one finishes
        std::exception_ptr error;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto p = h.promise().parent) return p;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    ~Task() {
        if (_h) _h.destroy();
    }

    bool valid() const { return static_cast<bool>(_h); }
    Handle h() const { return _h; }
    Handle Release() { return std::exchange(_h, {}); }

    // Awaiting a task runs it as a nested step of the awaiting one.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    Handle _h;
};

struct Task::Awaiter {
    explicit Awaiter(Task t) : task(std::move(t)) {}
    Task task;
    bool await_ready() const noexcept { return !task.h() || task.h().done(); }
    bool await_suspend(Handle parent) {
        task.h().resume();  // the nested task's first step, synchronously
        if (task.h().done()) return false;
        task.h().promise().parent = parent;
        parent.promise().child = task.h();
        parent.promise().wait = TaskWait::Child;
        return true;
    }
    void await_resume() {
        if (task.h()) {
            if (auto error = task.h().promise().error) std::rethrow_exception(error);
        }
    }
};

inline Task::Awaiter Task::operator co_await() && { return Awaiter{std::move(*this)}; }

namespace detail {
// Filled in by the engine: frame count and clocks for the wait awaiters.
long long TaskFrame();
double TaskGameTime();
double TaskRealTime();
}  // namespace detail

struct NextFrame {
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        h.promise().wait = TaskWait::NextFrame;
        h.promise().suspendFrame = detail::TaskFrame();
    }
    void await_resume() const noexcept {}
};

// Game time: stretched by the time scale.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        h.promise().wait = TaskWait::GameTime;
        h.promise().until = detail::TaskGameTime() + seconds;
        h.promise().suspendFrame = detail::TaskFrame();
    }
    void await_resume() const noexcept {}
};

// Real time: unaffected by the time scale.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        h.promise().wait = TaskWait::RealTime;
        h.promise().until = detail::TaskRealTime() + seconds;
        h.promise().suspendFrame = detail::TaskFrame();
    }
    void await_resume() const noexcept {}
};

// Checked when entered, then once per frame in the task phase.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Task::Handle h) {
        h.promise().wait = TaskWait::Until;
        h.promise().predicate = std::move(predicate);
        h.promise().suspendFrame = detail::TaskFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    void await_suspend(Task::Handle h) {
        h.promise().wait = TaskWait::Until;
        auto p = std::move(predicate);
        h.promise().predicate = [p] { return !p(); };
        h.promise().suspendFrame = detail::TaskFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    WaitForEndOfFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        h.promise().wait = TaskWait::EndOfFrame;
        h.promise().suspendFrame = detail::TaskFrame();
    }
    void await_resume() const noexcept {}
};

// Identifies a started task; empty when the start was refused or the task ended at once.
struct TaskHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TaskHandle&) const = default;
};

}  // namespace engine
