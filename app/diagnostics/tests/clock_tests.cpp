#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "app/diagnostics/tests/test_date.hpp"
#include "app/diagnostics/virtual_clock.hpp"
#include "app/diagnostics/event_loop_clock.hpp"

namespace quorvane::diagnostics {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClockTest, RunsWorkInTimeOrderAtItsDueTime) {
    VirtualClock clock(at("2026-12-15T06:55:03Z"));
    std::vector<std::string> ran;
    auto late = clock.after(10s, 1s, [&] { ran.push_back("late at " + platform::formatIso8601(clock.now())); });
    auto early = clock.after(2s, 1s, [&] {
        ran.push_back("early at " + platform::formatIso8601(clock.now()));
        // Scheduled while running: due within this advance, so it runs in it.
        static std::unique_ptr<Clock::Scheduled> chained;
        chained = clock.after(3s, 1s, [&] { ran.push_back("chained at " + platform::formatIso8601(clock.now())); });
    });
    auto cancelled = clock.after(1s, 1s, [&] { ran.push_back("cancelled"); });
    cancelled.reset();

    clock.advance(6s);
    EXPECT_EQ(ran, (std::vector<std::string>{"early at 2026-12-15T06:55:05Z", "chained at 2026-12-15T06:55:08Z"}));
    EXPECT_EQ(clock.now(), at("2026-12-15T06:55:09Z"));
    EXPECT_TRUE(clock.hasScheduledWork());
    clock.advance(4s);
    EXPECT_EQ(ran.back(), "late at 2026-12-15T06:55:13Z");
    EXPECT_FALSE(clock.hasScheduledWork());
}

TEST(EventLoopClockTest, RunsWorkFromTheEventLoopAndNeverCancelledWork) {
    int argc = 1;
    char name[] = "clock_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EventLoopClock clock;
    std::vector<std::string> ran;
    auto cancelled = clock.after(1ms, 0ms, [&] { ran.push_back("cancelled"); });
    auto first = clock.after(5ms, 0ms, [&] { ran.push_back("first"); });
    std::unique_ptr<Clock::Scheduled> second;
    second = clock.after(20ms, 0ms, [&] {
        ran.push_back("second");
        second.reset();  // work may drop its own handle
        QCoreApplication::quit();
    });
    cancelled.reset();
    QTimer::singleShot(10s, &application, [] { QCoreApplication::exit(1); });  // a stuck clock fails, not hangs
    EXPECT_EQ(application.exec(), 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace quorvane::diagnostics
