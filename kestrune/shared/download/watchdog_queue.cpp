#include "kestrune/shared/download/watchdog_queue.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace kestrune {
namespace {

using Clock = std::chrono::steady_clock;

// One thread, timers ordered by deadline; ticks run one at a time on the thread.
class ThreadWatchdogQueue : public WatchdogQueue, public std::enable_shared_from_this<ThreadWatchdogQueue> {
public:
    struct Entry {
        Clock::duration interval;
        std::function<void()> tick;
    };

    class ThreadTimer : public Timer {
    public:
        ThreadTimer(std::weak_ptr<ThreadWatchdogQueue> queue, int id) : queue_(std::move(queue)), id_(id) {}
        void cancel() override {
            if (auto queue = queue_.lock()) queue->remove(id_);
        }

    private:
        std::weak_ptr<ThreadWatchdogQueue> queue_;
        int id_;
    };

    ThreadWatchdogQueue() : thread_([this] { run(); }) { thread_.detach(); }

    std::shared_ptr<Timer> repeat(double interval, std::function<void()> tick) override {
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        std::lock_guard guard(lock_);
        const int id = nextId_++;
        entries_[id] = Entry{step, std::move(tick)};
        deadlines_.emplace(Clock::now() + step, id);
        wake_.notify_all();
        return std::make_shared<ThreadTimer>(weak_from_this(), id);
    }

    void remove(int id) {
        std::unique_lock guard(lock_);
        entries_.erase(id);
        // A tick that is running now finishes before cancel() returns.
        ticked_.wait(guard, [&] { return running_ != id || std::this_thread::get_id() == thread_id_; });
    }

private:
    void run() {
        std::unique_lock guard(lock_);
        thread_id_ = std::this_thread::get_id();
        for (;;) {
            if (deadlines_.empty()) {
                wake_.wait(guard);
                continue;
            }
            const auto [deadline, id] = *deadlines_.begin();
            if (Clock::now() < deadline) {
                wake_.wait_until(guard, deadline);
                continue;
            }
            deadlines_.erase(deadlines_.begin());
            const auto found = entries_.find(id);
            if (found == entries_.end()) continue;
            deadlines_.emplace(deadline + found->second.interval, id);
            auto tick = found->second.tick;
            running_ = id;
            guard.unlock();
            tick();
            guard.lock();
            running_ = -1;
            ticked_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, ticked_;
    std::map<int, Entry> entries_;
    std::multimap<Clock::time_point, int> deadlines_;
    int nextId_ = 0;
    int running_ = -1;
    std::thread::id thread_id_;
    std::thread thread_;
};

std::mutex& installLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<WatchdogQueue>& installed() {
    static std::shared_ptr<WatchdogQueue> queue;
    return queue;
}

}  // namespace

std::shared_ptr<WatchdogQueue> WatchdogQueue::shared() {
    std::lock_guard guard(installLock());
    if (installed()) return installed();
    // Kept for the life of the process, like the transfers that use it.
    // Never destroyed: its detached thread runs until the process ends.
    static const auto* thread = new std::shared_ptr<ThreadWatchdogQueue>(std::make_shared<ThreadWatchdogQueue>());
    return *thread;
}

std::shared_ptr<WatchdogQueue> WatchdogQueue::install(std::shared_ptr<WatchdogQueue> queue) {
    std::lock_guard guard(installLock());
    auto previous = std::move(installed());
    installed() = std::move(queue);
    return previous;
}

}  // namespace kestrune
