#include "app/capture/silence_watchdog.hpp"

#include "app/capture/host_time.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::capture {

SilenceWatchdog::SilenceWatchdog(SerialQueue& queue, std::function<std::optional<Segment>()> segment,
                                 std::function<bool()> someonePlaying,
                                 std::function<void(int)> onSilence) {
    Clock& clock = queue.clock();
    auto state = std::make_shared<State>();
    timer_ = queue.makeTimer(2.0, 2.0, [&clock, state, segment = std::move(segment),
                                        someonePlaying = std::move(someonePlaying),
                                        onSilence = std::move(onSilence)] {
        const auto current = segment();
        if (!current) return;
        const uint64_t now = clock.now();
        const uint64_t silentSince = std::max(current->start, current->stats.lastNonSilentHostTime);
        const bool playing = someonePlaying();
        if (current->stats.peak > 0) state->strikes = 0;
        if (!playing) {
            state->playingSince = 0;
            return;
        }
        if (state->playingSince == 0) state->playingSince = now;
        const double threshold = baseThreshold * std::pow(2.0, std::min(state->strikes, 4));
        if (HostTime::delta(now, silentSince) > threshold &&
            HostTime::delta(now, state->playingSince) > threshold) {
            state->strikes += 1;
            state->playingSince = 0;
            onSilence(state->strikes);
        }
    });
}

SilenceWatchdog::~SilenceWatchdog() { cancel(); }

void SilenceWatchdog::cancel() noexcept {
    if (timer_) timer_->cancel();
}

}  // namespace quorvane::capture
