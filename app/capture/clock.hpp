#pragma once

#include <cstdint>

namespace quorvane::capture {

class SerialQueue;

// The time source of the captures' queues, timers and audio callbacks, in host
// ticks (see HostTime). Tests use ManualClock so watchdog schedules of minutes run
// without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t now() const noexcept = 0;
    // Blocks the calling thread for the given time.
    virtual void sleep(double seconds) = 0;
    // A manual clock wakes its queues itself; a real one lets them wait for deadlines.
    virtual bool isManual() const noexcept { return false; }
    virtual void attach(SerialQueue*) {}
    virtual void detach(SerialQueue*) {}

    // The host clock.
    static Clock& host();
};

}  // namespace quorvane::capture
