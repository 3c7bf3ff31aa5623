// One process-wide thread at the lowest scheduling priority that runs jobs in order, off
// the caller's path: the decode loop hands it each step's progress callback and never waits.
//
//   LowPriorityWorker::shared().post([progress, callback] { callback(progress); });
//
// Jobs must own copies of everything they use: they may run after the poster has returned.
#pragma once

#include <condition_variable>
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

    void post(std::function<void()> job);
    // Blocks until every job posted so far has run; for tests that must see a job's effect.
    void waitUntilIdle();

private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace osmilune
