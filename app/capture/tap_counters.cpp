#include "app/capture/tap_counters.hpp"

#include "app/capture/host_time.hpp"

#include <algorithm>

namespace quorvane::capture {

void TapCounters::countCallback() const noexcept {
    segment->countCallback();
    track->countCallback();
}

void TapCounters::record(const float* samples, int64_t frames, uint32_t channels,
                         double sampleRate) const noexcept {
    const float peak = peakOf(samples, static_cast<size_t>(std::max<int64_t>(frames, 0)) * channels);
    const uint64_t hostTime = bufferStart(clock->now(), frames, sampleRate);
    segment->record(hostTime, frames, peak);
    track->record(hostTime, frames, peak);
}

void TapCounters::recordWrite(int64_t frames, int32_t status) const noexcept {
    segment->recordWrite(frames, status);
    track->recordWrite(frames, status);
}

}  // namespace quorvane::capture
