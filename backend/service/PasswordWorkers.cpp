/*
 * Runs queued jobs on worker threads and gives their completions back to the owner. Submit files a
 * job under its key, a worker in Serve picks a key and runs the job's Work, and RunFinished later
 * calls Done on the calling thread. One mutex guards the queues, the turn counter and the finished
 * list, and neither Work nor Done runs under it.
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
        _stopping = true;
        _queued.clear();
    }
    _wake.notify_all();
    for (auto& thread : _threads) {
        thread.join();
    }
}

void PasswordWorkers::Submit(std::uint64_t key, std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(_mutex);
        auto [it, added] = _queued.try_emplace(key);
        if (added) {
            it->second.Arrived = ++_turn;
            // A key's queue entry is erased when it runs empty, so its last turn is restored from
            // _lastServed; otherwise the key would look never served and jump ahead.
            it->second.LastServed = _lastServed.contains(key) ? _lastServed[key] : 0;
        }
        it->second.Jobs.push_back(Job{std::move(work), std::move(done)});
    }
    _wake.notify_one();
}

std::size_t PasswordWorkers::Cancel(std::uint64_t key) {
    std::lock_guard lock(_mutex);
    // Only queued jobs are dropped. One that is running or finished still gets its Done from
    // RunFinished.
    _lastServed.erase(key);
    auto it = _queued.find(key);
    if (it == _queued.end()) {
        return 0;
    }
    const auto dropped = it->second.Jobs.size();
    _queued.erase(it);
    return dropped;
}

std::size_t PasswordWorkers::RunFinished() {
    std::vector<Job> finished;
    {
        std::lock_guard lock(_mutex);
        // Taking the list out lets Done call Submit or Cancel without a deadlock.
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
        // The key whose turn came longest ago (or never); among equals, the first to queue.
        auto next = _queued.begin();
        for (auto it = _queued.begin(); it != _queued.end(); ++it) {
            const auto& q = it->second;
            const auto& best = next->second;
            // With keys last served at turns 3 and 7, the one at 3 is next; a new key has 0 and
            // precedes both.
            if (q.LastServed < best.LastServed || (q.LastServed == best.LastServed && q.Arrived < best.Arrived)) {
                next = it;
            }
        }
        auto job = std::move(next->second.Jobs.front());
        next->second.Jobs.pop_front();
        next->second.LastServed = ++_turn;
        _lastServed[next->first] = next->second.LastServed;
        if (next->second.Jobs.empty()) {
            _queued.erase(next);
        }
        lock.unlock();
        try {
            job.Work();
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("password work failed: ") + error.what());
        }
        lock.lock();
        // Reached after a caught exception too, so Done runs even when Work failed.
        _finished.push_back(std::move(job));
    }
}

}  // namespace backend
