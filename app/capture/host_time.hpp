#pragma once

#include <cstdint>

namespace quorvane::capture {

// The host clock of the captures: CLOCK_MONOTONIC in ticks. The tick-to-seconds
// ratio is kept as a ratio (1/1 here) so that code reading host times never
// assumes nanoseconds.
struct HostTime {
    static uint64_t now() noexcept;
    // Seconds from b to a (positive when a is later). Does not allocate.
    static double delta(uint64_t a, uint64_t b) noexcept;
    static uint64_t ticks(double seconds) noexcept;
};

// Host time of the first frame of a buffer of `frames` that has just arrived: the
// audio was captured before its callback ran. Does not allocate.
uint64_t bufferStart(uint64_t now, int64_t frames, double sampleRate) noexcept;

}  // namespace quorvane::capture
