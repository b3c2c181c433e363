#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

// Threads for the slow password hashing, so the thread that owns the service keeps answering.
// Work runs on a worker; its `done` runs later inside RunFinished(), on the owner's thread.
// Work is queued per key (a connection): the keys take turns, the one served longest ago (or
// never) first, so that a connection keeping its queue full cannot make another wait for all
// of it.
class PasswordWorkers {
public:
    explicit PasswordWorkers(int threads);
    // Finishes the work under way; queued work and unrun `done`s are dropped.
    ~PasswordWorkers();
    PasswordWorkers(const PasswordWorkers&) = delete;
    PasswordWorkers& operator=(const PasswordWorkers&) = delete;

    void Submit(std::uint64_t key, std::function<void()> work, std::function<void()> done);
    // Drops the key's work that has not started (its `done` never runs); returns how much.
    std::size_t Cancel(std::uint64_t key);
    // Runs the `done` of every finished piece of work; returns how many ran.
    std::size_t RunFinished();

private:
    struct Job {
        std::function<void()> Work;
        std::function<void()> Done;
    };
    struct Queue {
        std::deque<Job> Jobs;
        std::uint64_t LastServed = 0;  // 0: never
        std::uint64_t Arrived = 0;
    };
    void Serve();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::map<std::uint64_t, Queue> _queued;  // only keys with work waiting
    // Turns handed out, so that "longest ago" compares.
    std::uint64_t _turn = 0;
    std::map<std::uint64_t, std::uint64_t> _lastServed;  // key -> its last turn, until cancelled
    std::vector<Job> _finished;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace backend
