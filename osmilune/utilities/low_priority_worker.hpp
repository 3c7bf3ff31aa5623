// One process-wide thread at the lowest scheduling priority that runs jobs in order, off
// the caller's path: the decode loop hands it each step's progress callback and never waits.
//
//   LowPriorityWorker::shared().post([progress, callback] { callback(progress); });
//
// Jobs must own copies of everything they use: they may run after the poster has returned,
// unless the poster waits for its last job with waitUntilDone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace osmilune {

class LowPriorityWorker {
public:
    static LowPriorityWorker& shared();

    LowPriorityWorker();
    ~LowPriorityWorker();  // runs the jobs already posted, then stops
    LowPriorityWorker(const LowPriorityWorker&) = delete;
    LowPriorityWorker& operator=(const LowPriorityWorker&) = delete;

    // Returns the job's place in line for waitUntilDone.
    std::uint64_t post(std::function<void()> job);
    // Blocks until the job with this place in line, and so every job posted before it, has
    // run. Returns at once on the worker itself, which cannot wait for its own jobs.
    void waitUntilDone(std::uint64_t ticket);
    // Blocks until every job posted so far has run; for tests that must see a job's effect.
    void waitUntilIdle();

private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::uint64_t posted_ = 0;
    std::uint64_t finished_ = 0;
    std::thread thread_;
};

}  // namespace osmilune
