#include "app/capture/stall_watchdog.hpp"

#include "app/capture/track_stats.hpp"

namespace quorvane::capture {

StallWatchdog::StallWatchdog(SerialQueue& queue, std::function<uint64_t()> lastHostTime,
                             std::function<int32_t()> writeError, std::function<void()> onStall,
                             std::function<void(int32_t)> onWriteError) {
    Clock& clock = queue.clock();
    timer_ = queue.makeTimer(1.0, 1.0, [&clock, lastHostTime = std::move(lastHostTime),
                                        writeError = std::move(writeError),
                                        onStall = std::move(onStall),
                                        onWriteError = std::move(onWriteError)] {
        if (const int32_t code = writeError(); code != 0) {
            onWriteError(code);
            return;
        }
        if (TrackStats::isStalled(lastHostTime(), clock.now(), stallTimeout)) onStall();
    });
}

StallWatchdog::~StallWatchdog() { cancel(); }

void StallWatchdog::cancel() noexcept {
    if (timer_) timer_->cancel();
}

}  // namespace quorvane::capture
