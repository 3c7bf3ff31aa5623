#include "app/capture/serial_queue.hpp"

#include "app/capture/host_time.hpp"

#include <chrono>

namespace quorvane::capture {

SerialQueue::SerialQueue(std::string label, Clock& clock) : label_(std::move(label)), clock_(clock) {
    thread_ = std::thread([this] { run(); });
    clock_.attach(this);
}

SerialQueue::~SerialQueue() { shutdown(); }

void SerialQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    clock_.detach(this);
    wakeUp_.notify_all();
    if (thread_.joinable()) {
        if (isCurrent())
            thread_.detach();
        else
            thread_.join();
    }
    std::lock_guard lock(mutex_);
    tasks_.clear();
    timers_.clear();
    idle_.notify_all();
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    wakeUp_.notify_one();
}

std::shared_ptr<QueueTimer> SerialQueue::schedule(uint64_t deadline, uint64_t interval,
                                                  std::function<void()> f) {
    auto timer = std::make_shared<QueueTimer>();
    timer->handler_ = std::move(f);
    timer->interval_ = interval;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) timers_.emplace(deadline, timer);
    }
    wakeUp_.notify_one();
    return timer;
}

std::shared_ptr<QueueTimer> SerialQueue::asyncAfter(double seconds, std::function<void()> task) {
    return schedule(clock_.now() + HostTime::ticks(seconds), 0, std::move(task));
}

std::shared_ptr<QueueTimer> SerialQueue::makeTimer(double first, double interval,
                                                   std::function<void()> tick) {
    return schedule(clock_.now() + HostTime::ticks(first), HostTime::ticks(interval), std::move(tick));
}

std::optional<uint64_t> SerialQueue::nextDeadline() {
    std::lock_guard lock(mutex_);
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second->isCancelled()) {
            it = timers_.erase(it);
            continue;
        }
        return it->first;
    }
    return std::nullopt;
}

void SerialQueue::wake() {
    std::lock_guard lock(mutex_);
    wakeUp_.notify_all();
}

void SerialQueue::waitIdle() {
    if (isCurrent()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] {
        if (stopping_) return true;
        if (busy_ || !tasks_.empty()) return false;
        return timers_.empty() || timers_.begin()->first > clock_.now();
    });
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        std::function<void()> work;
        if (!timers_.empty() && timers_.begin()->first <= clock_.now()) {
            auto node = timers_.extract(timers_.begin());
            auto timer = node.mapped();
            if (timer->isCancelled()) continue;
            if (timer->interval_ > 0) {
                node.key() += timer->interval_;
                timers_.insert(std::move(node));
            }
            work = [timer] {
                if (!timer->isCancelled()) timer->handler_();
            };
        } else if (!tasks_.empty()) {
            work = std::move(tasks_.front());
            tasks_.pop_front();
        } else {
            idle_.notify_all();
            if (timers_.empty() || clock_.isManual()) {
                wakeUp_.wait(lock);
            } else {
                const uint64_t deadline = timers_.begin()->first;
                const uint64_t now = clock_.now();
                if (deadline > now) {
                    wakeUp_.wait_for(lock, std::chrono::duration<double>(HostTime::delta(deadline, now)));
                }
            }
            continue;
        }
        busy_ = true;
        lock.unlock();
        try {
            work();
        } catch (...) {
            // A task has nobody to report to; the queue must keep serving the others.
        }
        work = nullptr;
        lock.lock();
        busy_ = false;
    }
    idle_.notify_all();
}

}  // namespace quorvane::capture
