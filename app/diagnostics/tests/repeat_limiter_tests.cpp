#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/diagnostics/repeat_limiter.hpp"

namespace quorvane::diagnostics {
namespace {

using Level = RepeatLimiter::Level;

struct KindCase {
    const char* line;
    const char* kind;
};
class RepeatKind : public testing::TestWithParam<KindCase> {};
TEST_P(RepeatKind, LinesDifferingOnlyInTheirNumbersAreOneKind) {
    EXPECT_EQ(RepeatLimiter::kindOf(GetParam().line), GetParam().kind);
}
INSTANTIATE_TEST_SUITE_P(
    Lines, RepeatKind,
    testing::Values(KindCase{"[caf @ 0x55ac93015fc0] skipping CAF chunk: 00000000 ([0][0][0][0]), size 0",
                             "[caf @ #x#] skipping CAF chunk: # ([#][#][#][#]), size #"},
                    KindCase{"[aac @ 0x5590] Packet corrupt (stream = 0, dts = 1024)",
                             "[aac @ #x#] Packet corrupt (stream = #, dts = #)"},
                    KindCase{"decoded a face of a cafe", "decoded a face of a cafe"},
                    KindCase{"", ""}));

// A flood of one kind: its first line as it is, five at debug level, the rest left out and
// counted, the count told with the first line of the next window. Another kind has its own.
TEST(RepeatLimiter, AFloodOfOneKindKeepsAFewLinesAndCountsTheRest) {
    auto time = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    RepeatLimiter repeats([&] { return time; });
    std::vector<Level> levels;
    for (int i = 0; i < 1000; ++i) {
        const auto said = repeats.admit("[caf @ 0x55ac] skipping CAF chunk: size " + std::to_string(i));
        EXPECT_EQ(said.leftOutBefore, 0);
        levels.push_back(said.level);
        if (i == 500) {
            EXPECT_EQ(repeats.admit("[aac @ 0x55ac] Packet corrupt").level, Level::asIs);
        }
    }
    EXPECT_EQ(std::count(levels.begin(), levels.end(), Level::asIs), 1);
    EXPECT_EQ(levels.front(), Level::asIs);
    EXPECT_EQ(std::count(levels.begin(), levels.begin() + 6, Level::debug), 5);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), Level::leftOut), 994);

    time += RepeatLimiter::window - std::chrono::seconds(1);
    EXPECT_EQ(repeats.admit("[caf @ 0x1] skipping CAF chunk: size 1").level, Level::leftOut);
    time += std::chrono::seconds(1);
    const auto next = repeats.admit("[caf @ 0x1] skipping CAF chunk: size 1");
    EXPECT_EQ(next.level, Level::asIs);
    EXPECT_EQ(next.leftOutBefore, 995);
    EXPECT_EQ(repeats.admit("[caf @ 0x1] skipping CAF chunk: size 2").level, Level::debug);
}

}  // namespace
}  // namespace quorvane::diagnostics
