/*
 * Runs coroutines on behalf of components. Start moves a task into an Entry and executes its first
 * step; Run then checks each live entry's wait and resumes those that are ready. Stopping only
 * flags an entry, and Purge destroys the flagged and finished ones later. That delay matters
 * because a task may stop itself or its owner, and its frame must outlive the step being executed;
 * _running marks that a step is in progress.
 */
#include "engine/core/TaskScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Log.h"

namespace engine {

struct TaskScheduler::Entry {
    std::uint64_t id;
    // Compared by address only; whether the owner still exists is asked of ownerLife, which can
    // outlast it.
    const Component* owner;
    std::shared_ptr<LifeState> ownerLife;
    Task::Handle root;
    bool stopped = false;
    // Destroying the root frame also frees nested tasks, since the awaiters that own them live in
    // the frames of their parents.
    ~Entry() {
        if (root) root.destroy();
    }
    bool Live() const { return !stopped && !ownerLife->destroyed && !root.done(); }
};

namespace detail {
// Clocks read zero when no engine is current.
long long TaskFrame() { return Engine::HasCurrent() ? Engine::Current().time().frameCount : 0; }
double TaskGameTime() { return Engine::HasCurrent() ? Engine::Current().time().time : 0.0; }
double TaskRealTime() { return Engine::HasCurrent() ? Engine::Current().time().realtime : 0.0; }
}  // namespace detail

namespace {
Task::Handle Innermost(Task::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

bool IsReady(const Task::promise_type& p, const TimeState& t, bool endOfFrame) {
    switch (p.wait) {
        case TaskWait::None: return !endOfFrame;
        case TaskWait::EndOfFrame: return endOfFrame;
        // The nested task's final awaiter resumes its parent directly, so the scheduler must not.
        case TaskWait::Child: return false;
        default: break;
    }
    // A wait entered in frame 10 can end in frame 11 at the earliest, even a wait of zero seconds.
    if (endOfFrame || t.frameCount <= p.suspendFrame) return false;
    switch (p.wait) {
        case TaskWait::NextFrame: return true;
        // The slack absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0, yet
        // should end a wait until 1.0.
        case TaskWait::GameTime: return t.time + 1e-9 >= p.until;
        case TaskWait::RealTime: return t.realtime + 1e-9 >= p.until;
        case TaskWait::Until: return p.predicate && p.predicate();
        default: return false;
    }
}
}  // namespace

TaskScheduler::TaskScheduler() = default;
TaskScheduler::~TaskScheduler() = default;

TaskHandle TaskScheduler::Start(Component& owner, Task task) {
    if (!task.valid()) return {};
    // An owner on its way out this frame would stop the task with it: nothing runs, and since
    // its last frame's code may still ask, that is no error.
    if (owner.IsAlive() && owner.IsDestroying() && owner.gameObject().activeInHierarchy()) return {};
    if (!owner.gameObject().activeInHierarchy() || !owner.IsAlive() || owner.IsDestroying()) {
        Log::Error("Coroutine couldn't be started because the the game object '" + owner.gameObject().name() +
                   "' is inactive!");
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = _nextId++;
    entry->owner = &owner;
    entry->ownerLife = owner.lifeState();
    entry->root = task.Release();
    Entry* raw = entry.get();
    // Listed before its first step, so code in that step can already stop it through its owner.
    // Entries are held by pointer, so `raw` survives growth of the list when the step starts
    // further tasks.
    _tasks.push_back(std::move(entry));
    owner._hasTasks = true;
    Resume(*raw);
    return TaskHandle{raw->id};
}

void TaskScheduler::Resume(Entry& entry) {
    if (entry.stopped || entry.root.done()) return;
    Task::Handle h = Innermost(entry.root);
    // An awaiter that sets no wait leaves None in place, which the next task phase takes as ready.
    h.promise().wait = TaskWait::None;
    // A task can start another one, which nests this call; restoring the outer entry keeps Purge
    // blocked until the outermost step returns.
    Entry* outer = _running;
    _running = &entry;
    h.resume();
    _running = outer;
    if (entry.root.done()) {
        // The promise has stored the exception instead of letting it out of resume(); it is
        // rethrown here so that RunGuarded can deal with it.
        if (auto error = entry.root.promise().error) {
            try {
                detail::RunGuarded([&] { std::rethrow_exception(error); });
            } catch (...) {
                Log::Exception("unknown exception in a task");
            }
        }
        entry.stopped = true;
    }
}

void TaskScheduler::Run(const TimeState& time, bool endOfFrame) {
    // Tasks started during the loop are appended and have already run their first step, so they
    // wait for a later phase.
    const std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = _tasks[i].get();
        if (!e->Live()) continue;
        Task::Handle inner = Innermost(e->root);
        bool ready = false;
        // Stays true if the predicate throws, and the task is then stopped instead of throwing
        // again every frame.
        bool failed = true;
        detail::RunGuarded([&] {
            ready = IsReady(inner.promise(), time, endOfFrame);
            failed = false;
        });
        if (failed) {
            e->stopped = true;
            continue;
        }
        if (ready) Resume(*e);
    }
    Purge();
}

void TaskScheduler::Purge() {
    if (_running) return;  // never destroy a frame that is executing
    std::erase_if(_tasks, [](const std::unique_ptr<Entry>& e) { return !e->Live(); });
}

void TaskScheduler::Clear() { _tasks.clear(); }

void TaskScheduler::Stop(TaskHandle handle) {
    // Ids start at 1, so an empty handle matches nothing.
    for (auto& e : _tasks)
        if (e->id == handle.id) e->stopped = true;
    Purge();
}

void TaskScheduler::StopOwnedBy(const Component& owner) {
    // Most components never start a task: no scan for them.
    if (!owner._hasTasks) return;
    for (auto& e : _tasks)
        if (e->owner == &owner) e->stopped = true;
    Purge();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
    for (const auto& e : _tasks)
        if (e->id == handle.id) return e->Live();
    return false;
}

std::size_t TaskScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(_tasks.begin(), _tasks.end(), [](const std::unique_ptr<Entry>& e) { return e->Live(); }));
}

}  // namespace engine
