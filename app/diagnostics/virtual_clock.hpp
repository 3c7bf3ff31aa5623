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
    explicit VirtualClock(platform::Date start) : now_(start) {}

    platform::Date now() const override { return now_; }
    std::unique_ptr<Scheduled> after(std::chrono::milliseconds delay, std::chrono::milliseconds tolerance,
                                     std::function<void()> work) override;

    // Moves the clock forward, running the work that falls due in time order,
    // each with now() at its due time (work scheduled meanwhile runs too when due).
    void advance(std::chrono::milliseconds duration);
    // Whether any work is still waiting.
    bool hasScheduledWork() const;

private:
    struct Entry;
    class Token;

    platform::Date now_;
    std::multimap<platform::Date, std::shared_ptr<Entry>> scheduled_;
};

}  // namespace quorvane::diagnostics
