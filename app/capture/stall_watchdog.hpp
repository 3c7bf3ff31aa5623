#pragma once

#include "app/capture/serial_queue.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace quorvane::capture {

// Every second on the owner's queue: reports the current segment's first write
// error, or else a callback stream that stopped for more than 2 s. No latch: each
// tick reports again while the condition holds.
class StallWatchdog {
public:
    static constexpr double stallTimeout = 2.0;

    StallWatchdog(SerialQueue& queue, std::function<uint64_t()> lastHostTime,
                  std::function<int32_t()> writeError, std::function<void()> onStall,
                  std::function<void(int32_t)> onWriteError);
    ~StallWatchdog();
    StallWatchdog(const StallWatchdog&) = delete;
    StallWatchdog& operator=(const StallWatchdog&) = delete;

    void cancel() noexcept;

private:
    std::shared_ptr<QueueTimer> timer_;
};

}  // namespace quorvane::capture
