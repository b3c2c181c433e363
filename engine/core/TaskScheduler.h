#pragma once
// The engine's tasks: started by a component, resumed in the frame's task phases when their
// wait is over, stopped with their component.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Task.h"

namespace engine {

class Component;
struct TimeState;

class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task's first step at once; refused (with an error) on an inactive or dying owner.
    TaskHandle Start(Component& owner, Task task);
    void Stop(TaskHandle handle);
    void StopOwnedBy(const Component& owner);
    bool IsRunning(TaskHandle handle) const;
    std::size_t runningCount() const;

    // Resumes every task whose wait is over: in the task phase, or after rendering.
    void Run(const TimeState& time, bool endOfFrame);
    // Frees finished and stopped tasks, unless a task is executing.
    void Purge();
    void Clear();

private:
    struct Entry;
    void Resume(Entry& entry);

    std::vector<std::unique_ptr<Entry>> _tasks;
    std::uint64_t _nextId = 1;
    Entry* _running = nullptr;
};

}  // namespace engine
