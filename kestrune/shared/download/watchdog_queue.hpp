// The one serial queue on which every transfer's stall check runs. Each transfer repeats a
// tick on it every stall window; tests install a queue of their own and tick it by hand, so
// stall windows pass without waiting.
#pragma once

#include <functional>
#include <memory>

namespace kestrune {

class WatchdogQueue {
public:
    class Timer {
    public:
        virtual ~Timer() = default;
        // After this returns the tick is not called again.
        virtual void cancel() = 0;
    };

    virtual ~WatchdogQueue() = default;
    // Calls `tick` every `interval` seconds, the first time one interval from now.
    virtual std::shared_ptr<Timer> repeat(double interval, std::function<void()> tick) = 0;

    // The installed queue, else one thread shared by all transfers, made on first use.
    static std::shared_ptr<WatchdogQueue> shared();
    // Returns the previous one; nullptr goes back to the thread.
    static std::shared_ptr<WatchdogQueue> install(std::shared_ptr<WatchdogQueue> queue);
};

}  // namespace kestrune
