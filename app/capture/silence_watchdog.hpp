#pragma once

#include "app/capture/serial_queue.hpp"
#include "app/capture/track_stats.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane::capture {

// Every two seconds on the owner's queue: reports a segment that has delivered only
// zeros for longer than the threshold while another program kept playing for
// longer than the threshold too. The threshold doubles with each report (20, 40,
// 80, 160, then 320 s); any non-zero sample in the current segment resets it.
class SilenceWatchdog {
public:
    struct Segment {
        uint64_t start = 0;  // host time the segment started
        TrackStats::Snapshot stats;
    };

    static constexpr double baseThreshold = 20.0;

    SilenceWatchdog(SerialQueue& queue, std::function<std::optional<Segment>()> segment,
                    std::function<bool()> someonePlaying, std::function<void(int)> onSilence);
    ~SilenceWatchdog();
    SilenceWatchdog(const SilenceWatchdog&) = delete;
    SilenceWatchdog& operator=(const SilenceWatchdog&) = delete;

    void cancel() noexcept;

private:
    struct State {
        int strikes = 0;
        uint64_t playingSince = 0;  // 0 = nobody seen playing since the last reset
    };

    std::shared_ptr<QueueTimer> timer_;
};

}  // namespace quorvane::capture
