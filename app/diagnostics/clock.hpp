#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/base/date.hpp"

namespace quorvane::diagnostics {

// Time for the parts that wait: the current date, and work run once after a
// delay on the main thread. The tree had no injectable clock of this kind (the
// capture's counts host ticks for its queues): the application runs on
// EventLoopClock, tests on VirtualClock, so waits of minutes take no time.
class Clock {
public:
    // Destroying it cancels the work if it has not run yet.
    class Scheduled {
    public:
        virtual ~Scheduled() = default;
    };

    virtual ~Clock() = default;
    virtual platform::Date now() const = 0;
    // The time since a fixed start that only time passing moves (a change of the
    // system's date does not): what a run's length is counted on.
    virtual std::chrono::nanoseconds uptime() const = 0;
    // Runs `work` once, `delay` from now, give or take `tolerance`.
    virtual std::unique_ptr<Scheduled> after(std::chrono::milliseconds delay, std::chrono::milliseconds tolerance,
                                             std::function<void()> work) = 0;
};

}  // namespace quorvane::diagnostics
