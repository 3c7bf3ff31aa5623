#include "app/capture/manual_clock.hpp"

#include "app/capture/host_time.hpp"
#include "app/capture/serial_queue.hpp"

#include <algorithm>
#include <limits>

namespace quorvane::capture {

uint64_t ManualClock::now() const noexcept {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::sleep(double seconds) {
    std::function<void(double)> hook;
    {
        std::lock_guard lock(mutex_);
        now_ += HostTime::ticks(seconds);
        hook = sleepHook_;
    }
    if (hook) hook(seconds);
}

void ManualClock::onSleep(std::function<void(double)> hook) {
    std::lock_guard lock(mutex_);
    sleepHook_ = std::move(hook);
}

void ManualClock::attach(SerialQueue* queue) {
    std::lock_guard lock(mutex_);
    queues_.push_back(queue);
}

void ManualClock::detach(SerialQueue* queue) {
    std::lock_guard lock(mutex_);
    std::erase(queues_, queue);
}

void ManualClock::runDue() {
    std::vector<SerialQueue*> queues;
    {
        std::lock_guard lock(mutex_);
        queues = queues_;
    }
    for (auto* queue : queues) queue->wake();
    for (auto* queue : queues) queue->waitIdle();
}

void ManualClock::advance(double seconds) {
    uint64_t target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + HostTime::ticks(seconds);
    }
    for (;;) {
        runDue();
        std::vector<SerialQueue*> queues;
        {
            std::lock_guard lock(mutex_);
            queues = queues_;
        }
        uint64_t next = std::numeric_limits<uint64_t>::max();
        for (auto* queue : queues) {
            if (auto deadline = queue->nextDeadline()) next = std::min(next, *deadline);
        }
        std::lock_guard lock(mutex_);
        if (next > target) {
            now_ = std::max(now_, target);
            break;
        }
        now_ = std::max(now_, next);
    }
    runDue();
}

}  // namespace quorvane::capture
