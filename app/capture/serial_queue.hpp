#pragma once

#include "app/capture/clock.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace quorvane::capture {

// A repeating or one-shot timer of a SerialQueue. cancel() stops it: a tick that has
// not started yet never runs.
class QueueTimer {
public:
    void cancel() noexcept { cancelled_ = true; }
    bool isCancelled() const noexcept { return cancelled_; }

private:
    friend class SerialQueue;
    std::function<void()> handler_;
    uint64_t interval_ = 0;  // 0 = one-shot
    std::atomic<bool> cancelled_{false};
};

// One thread running tasks and timers in order, on an injectable clock. Work still
// pending when the queue is destroyed is dropped, never run.
class SerialQueue {
public:
    explicit SerialQueue(std::string label, Clock& clock = Clock::host());
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    Clock& clock() const { return clock_; }
    bool isCurrent() const noexcept { return std::this_thread::get_id() == thread_.get_id(); }

    void async(std::function<void()> task);
    std::shared_ptr<QueueTimer> asyncAfter(double seconds, std::function<void()> task);
    // First tick `first` seconds from now, then every `interval` seconds after the
    // previous deadline.
    std::shared_ptr<QueueTimer> makeTimer(double first, double interval, std::function<void()> tick);

    // Runs f on the queue and returns its result (or rethrows its exception). On the
    // queue's own thread it runs f at once.
    template <class F>
    auto sync(F&& f) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (isCurrent()) return f();
        std::packaged_task<R()> task(std::forward<F>(f));
        auto result = task.get_future();
        auto shared = std::make_shared<std::packaged_task<R()>>(std::move(task));
        async([shared] { (*shared)(); });
        return result.get();
    }

    // Stops the thread; later work is dropped. Called by the destructor.
    void shutdown();

    // For manual clocks: the earliest pending timer deadline, a nudge to look at the
    // clock again, and a wait until nothing is due and nothing runs.
    std::optional<uint64_t> nextDeadline();
    void wake();
    void waitIdle();

private:
    void run();
    std::shared_ptr<QueueTimer> schedule(uint64_t deadline, uint64_t interval, std::function<void()> f);

    std::string label_;
    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    std::multimap<uint64_t, std::shared_ptr<QueueTimer>> timers_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quorvane::capture
