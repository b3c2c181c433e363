#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

// Threads for the slow password hashing, so the thread that owns the service keeps answering.
// Work runs on a worker; its `done` runs later inside RunFinished(), on the owner's thread.
class PasswordWorkers {
public:
    explicit PasswordWorkers(int threads);
    // Finishes the work under way; queued work and unrun `done`s are dropped.
    ~PasswordWorkers();
    PasswordWorkers(const PasswordWorkers&) = delete;
    PasswordWorkers& operator=(const PasswordWorkers&) = delete;

    void Submit(std::function<void()> work, std::function<void()> done);
    // Runs the `done` of every finished piece of work; returns how many ran.
    std::size_t RunFinished();

private:
    struct Job {
        std::function<void()> Work;
        std::function<void()> Done;
    };
    void Serve();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queued;
    std::vector<Job> _finished;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace backend
