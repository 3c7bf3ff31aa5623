#include "osmilune/utilities/low_priority_worker.hpp"

#include "tarvenic/core/logging.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <exception>

namespace osmilune {

LowPriorityWorker& LowPriorityWorker::shared() {
    static LowPriorityWorker worker;
    return worker;
}

LowPriorityWorker::LowPriorityWorker() : thread_([this] { run(); }) {}

LowPriorityWorker::~LowPriorityWorker() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::uint64_t LowPriorityWorker::post(std::function<void()> job) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
        ticket = ++posted_;
    }
    changed_.notify_all();
    return ticket;
}

void LowPriorityWorker::waitUntilDone(std::uint64_t ticket) {
    if (std::this_thread::get_id() == thread_.get_id()) return;
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return finished_ >= ticket; });
}

void LowPriorityWorker::waitUntilIdle() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return jobs_.empty() && !busy_; });
}

void LowPriorityWorker::run() {
    // On Linux a thread's nice value is its own: this lowers only the worker.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        guard.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            tarvenic::Logging::error("Progress callback failed:", error.what());
        } catch (...) {
            tarvenic::Logging::error("Progress callback failed");
        }
        guard.lock();
        busy_ = false;
        ++finished_;
        changed_.notify_all();
    }
}

}  // namespace osmilune
