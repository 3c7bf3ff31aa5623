#pragma once

#include "app/capture/clock.hpp"
#include "app/capture/track_stats.hpp"

#include <cstdint>

namespace quorvane::capture {

// What an audio callback counts: the same figures into its segment's and its
// track's counters. Bound by value into the callback, so the callback works only
// on what it was bound to, never on the capture's fields.
struct TapCounters {
    TrackStats* segment = nullptr;
    TrackStats* track = nullptr;
    Clock* clock = nullptr;

    // First action of every callback, before the buffer is looked at.
    void countCallback() const noexcept;
    // A buffer of `frames` interleaved frames, stamped with the host time of its first frame.
    void record(const float* samples, int64_t frames, uint32_t channels, double sampleRate) const noexcept;
    void recordWrite(int64_t frames, int32_t status) const noexcept;
};

}  // namespace quorvane::capture
