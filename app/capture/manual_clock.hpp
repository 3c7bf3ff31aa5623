#pragma once

#include "app/capture/clock.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace quorvane::capture {

// A clock that moves only when told to. advance() moves it from deadline to
// deadline, letting every attached queue run what fell due at that very time before
// it goes on, so timers fire "on time" however far the clock jumps.
class ManualClock : public Clock {
public:
    explicit ManualClock(uint64_t start = 1'000'000'000) : now_(start) {}

    uint64_t now() const noexcept override;
    // Passes the time at once (the sleeping thread sees the clock moved) and runs
    // the hook, so tests can change the world "during" a sleep.
    void sleep(double seconds) override;
    bool isManual() const noexcept override { return true; }
    void attach(SerialQueue* queue) override;
    void detach(SerialQueue* queue) override;

    void advance(double seconds);
    void onSleep(std::function<void(double)> hook);

private:
    void runDue();

    mutable std::mutex mutex_;
    uint64_t now_;
    std::vector<SerialQueue*> queues_;
    std::function<void(double)> sleepHook_;
};

}  // namespace quorvane::capture
