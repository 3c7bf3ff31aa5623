#include "app/capture/track_stats.hpp"

#include "app/capture/host_time.hpp"

#include <cmath>

namespace quorvane::capture {

void TrackStats::record(uint64_t hostTime, int64_t frames, float peak) noexcept {
    std::lock_guard lock(mutex_);
    if (state_.firstHostTime == 0) state_.firstHostTime = hostTime;
    if (peak > 0) state_.lastNonSilentHostTime = hostTime;
    state_.lastHostTime = hostTime;
    state_.frames += frames;
    if (peak > state_.peak) state_.peak = peak;  // a NaN peak compares false and is kept out
}

void TrackStats::recordWrite(int64_t frames, int32_t status) noexcept {
    std::lock_guard lock(mutex_);
    if (status == 0) {
        state_.writtenFrames += frames;
        return;
    }
    if (state_.failedWrites == 0) state_.firstWriteError = status;
    ++state_.failedWrites;
}

void TrackStats::countCallback() noexcept {
    std::lock_guard lock(mutex_);
    ++state_.callbacks;
}

TrackStats::Snapshot TrackStats::snapshot() const noexcept {
    std::lock_guard lock(mutex_);
    return state_;
}

bool TrackStats::isStalled(uint64_t lastHostTime, uint64_t now, double timeout) noexcept {
    if (lastHostTime == 0) return false;
    return HostTime::delta(now, lastHostTime) > timeout;
}

float peakOf(const float* samples, size_t count) noexcept {
    float peak = 0;
    for (size_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        if (magnitude > peak) peak = magnitude;
    }
    return peak;
}

}  // namespace quorvane::capture
