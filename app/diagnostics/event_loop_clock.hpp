#pragma once

#include "app/diagnostics/clock.hpp"

namespace quorvane::diagnostics {

// The application's clock: the system date, and work run by the Qt event loop
// of the thread that scheduled it (the main thread). Delays count on
// CLOCK_BOOTTIME, so time spent asleep counts too.
class EventLoopClock : public Clock {
public:
    platform::Date now() const override;
    // CLOCK_BOOTTIME, as the delays.
    std::chrono::nanoseconds uptime() const override;
    std::unique_ptr<Scheduled> after(std::chrono::milliseconds delay, std::chrono::milliseconds tolerance,
                                     std::function<void()> work) override;
};

}  // namespace quorvane::diagnostics
