/*
 * Moves jobs from a queue through worker threads to a finished list, which the owner empties with
 * RunFinished. One mutex guards both lists and the stop flag, and is released while work or a done
 * callback runs.
 */
#include "backend/service/PasswordWorkers.h"

#include "backend/service/Log.h"

namespace backend {

PasswordWorkers::PasswordWorkers(int threads) {
    for (int i = 0; i < threads; ++i) {
        _threads.emplace_back([this] { Serve(); });
    }
}

PasswordWorkers::~PasswordWorkers() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so a worker about to sleep cannot miss the wake-up.
        _stopping = true;
        _queued.clear();
    }
    _wake.notify_all();
    for (auto& thread : _threads) {
        thread.join();
    }
}

void PasswordWorkers::Submit(std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(_mutex);
        _queued.push_back(Job{std::move(work), std::move(done)});
    }
    _wake.notify_one();
}

std::size_t PasswordWorkers::RunFinished() {
    std::vector<Job> finished;
    {
        std::lock_guard lock(_mutex);
        // Swapping the list out lets a done callback call Submit without deadlocking.
        finished.swap(_finished);
    }
    for (auto& job : finished) {
        job.Done();
    }
    return finished.size();
}

void PasswordWorkers::Serve() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_queued.empty(); });
        if (_stopping) {
            return;
        }
        auto job = std::move(_queued.front());
        _queued.pop_front();
        lock.unlock();
        try {
            job.Work();
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("password work failed: ") + error.what());
        }
        lock.lock();
        // A job whose work threw a standard exception still gets its done call.
        _finished.push_back(std::move(job));
    }
}

}  // namespace backend
