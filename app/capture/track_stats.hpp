#pragma once

#include <cstdint>
#include <mutex>

namespace quorvane::capture {

// Counters and host times of one track or one segment. Written from the audio
// callbacks, read from the control queues and the session; every access is one
// short locked section without allocation.
class TrackStats {
public:
    struct Snapshot {
        uint64_t firstHostTime = 0;          // first recorded buffer; 0 = none yet
        uint64_t lastNonSilentHostTime = 0;  // latest buffer with a peak above 0
        uint64_t lastHostTime = 0;           // latest recorded buffer
        int64_t frames = 0;                  // frames of all recorded buffers
        int64_t writtenFrames = 0;           // frames whose write returned status 0
        int64_t failedWrites = 0;
        int32_t firstWriteError = 0;         // status of the first failed write
        float peak = 0;                      // largest buffer peak, full scale 1.0
        int64_t callbacks = 0;               // callbacks seen, usable or not
    };

    void record(uint64_t hostTime, int64_t frames, float peak) noexcept;
    void recordWrite(int64_t frames, int32_t status) noexcept;
    // First action of every audio callback, before the buffer is looked at.
    void countCallback() noexcept;
    Snapshot snapshot() const noexcept;

    static bool isStalled(uint64_t lastHostTime, uint64_t now, double timeout) noexcept;

private:
    mutable std::mutex mutex_;
    Snapshot state_;
};

// Largest absolute value of `count` float samples; 0 for none.
float peakOf(const float* samples, size_t count) noexcept;

}  // namespace quorvane::capture
