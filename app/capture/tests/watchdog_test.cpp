#include "app/capture/host_time.hpp"
#include "app/capture/manual_clock.hpp"
#include "app/capture/serial_queue.hpp"
#include "app/capture/silence_watchdog.hpp"
#include "app/capture/stall_watchdog.hpp"

#include <atomic>
#include <gtest/gtest.h>

namespace quorvane::capture {
namespace {

double secondsSince(const ManualClock& clock, uint64_t origin) { return HostTime::delta(clock.now(), origin); }

TEST(StallWatchdog, AWriteErrorIsReportedEveryTickAheadOfAStall) {
    ManualClock clock;
    SerialQueue queue("stall", clock);
    std::vector<int32_t> errors;
    int stalls = 0;
    StallWatchdog watchdog(queue, [] { return uint64_t{0}; }, [] { return int32_t{-50}; },
                           [&] { ++stalls; }, [&](int32_t code) { errors.push_back(code); });
    clock.advance(3.5);
    EXPECT_EQ(errors, (std::vector<int32_t>{-50, -50, -50}));
    EXPECT_EQ(stalls, 0);
}

TEST(StallWatchdog, ReportsAStallOnceTheLastBufferIsOverTwoSecondsOld) {
    ManualClock clock;
    SerialQueue queue("stall", clock);
    const uint64_t origin = clock.now();
    std::vector<double> stallTimes;
    StallWatchdog watchdog(queue, [&] { return origin; }, [] { return int32_t{0}; },
                           [&] { stallTimes.push_back(secondsSince(clock, origin)); }, [](int32_t) {});
    clock.advance(4.5);
    // At 2 s the buffer is exactly 2 s old: not yet a stall.
    EXPECT_EQ(stallTimes, (std::vector<double>{3, 4}));
    watchdog.cancel();
    clock.advance(3);
    EXPECT_EQ(stallTimes.size(), 2u);
}

struct SilenceRun {
    ManualClock clock;
    SerialQueue queue{"silence", clock};
    uint64_t origin = clock.now();
    std::atomic<bool> playing{true};
    SilenceWatchdog::Segment segment{origin, {}};
    std::vector<std::pair<int, double>> reports;  // strike, seconds after creation
    SilenceWatchdog watchdog{queue, [this] { return std::optional(segment); }, [this] { return playing.load(); },
                             [this](int strikes) { reports.emplace_back(strikes, secondsSince(clock, origin)); }};
};

TEST(SilenceWatchdog, BacksOffFromTwentyToThreeHundredTwentySeconds) {
    SilenceRun run;
    run.clock.advance(970);
    const std::vector<std::pair<int, double>> expected{{1, 24}, {2, 68}, {3, 152}, {4, 316}, {5, 640}, {6, 964}};
    EXPECT_EQ(run.reports, expected);
}

TEST(SilenceWatchdog, APauseInPlayingStartsTheCountAfresh) {
    SilenceRun run;
    run.clock.advance(10);
    run.playing = false;
    run.clock.advance(2);  // tick at 12 clears the playing time
    run.playing = true;
    run.clock.advance(40);
    // Playing seen again from the tick at 14, so the first report needs 14 + 20 < t.
    ASSERT_FALSE(run.reports.empty());
    EXPECT_EQ(run.reports.front(), (std::pair<int, double>{1, 36}));
}

TEST(SilenceWatchdog, SoundInTheSegmentResetsTheBackOff) {
    SilenceRun run;
    run.clock.advance(25);
    ASSERT_EQ(run.reports.size(), 1u);
    run.queue.sync([&] {
        run.segment.stats.peak = 0.5f;
        run.segment.stats.lastNonSilentHostTime = run.origin + HostTime::ticks(30);
    });
    run.clock.advance(30);
    // Silent again from 30 s; playing counted from the tick at 26: strike 1 again at 52.
    ASSERT_EQ(run.reports.size(), 2u);
    EXPECT_EQ(run.reports[1], (std::pair<int, double>{1, 52}));
}

TEST(SilenceWatchdog, NoSegmentChangesNothing) {
    ManualClock clock;
    SerialQueue queue("silence", clock);
    int reports = 0;
    SilenceWatchdog watchdog(queue, [] { return std::optional<SilenceWatchdog::Segment>(); },
                             [] { return true; }, [&](int) { ++reports; });
    clock.advance(100);
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace quorvane::capture
