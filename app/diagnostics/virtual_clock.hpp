#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "app/diagnostics/clock.hpp"

namespace quorvane::diagnostics {

// A clock that moves only when told to; work runs inside advance(). Not thread-safe.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(platform::Date start) : start_(start), now_(start) {}

    platform::Date now() const override { return now_ + dateSet_; }
    std::chrono::nanoseconds uptime() const override { return now_ - start_; }
    std::unique_ptr<Scheduled> after(std::chrono::milliseconds delay, std::chrono::milliseconds tolerance,
                                     std::function<void()> work) override;

    // Moves the clock forward, running the work that falls due in time order,
    // each with now() at its due time (work scheduled meanwhile runs too when due).
    void advance(std::chrono::milliseconds duration);
    // Whether any work is still waiting.
    bool hasScheduledWork() const;
    // The system's date set by hand or by a time sync: now() moves by `by`, the
    // waits and uptime() do not.
    void jump(std::chrono::milliseconds by) { dateSet_ += by; }

private:
    struct Entry;
    class Token;

    platform::Date start_;
    // Where time has passed to; the waits count on it.
    platform::Date now_;
    std::chrono::milliseconds dateSet_{0};
    std::multimap<platform::Date, std::shared_ptr<Entry>> scheduled_;
};

}  // namespace quorvane::diagnostics
