#include <gtest/gtest.h>

#include "platform/base/date.hpp"

namespace platform {
namespace {

using namespace std::chrono;

Date at(int y, unsigned mo, unsigned d, int h, int mi, int s, nanoseconds fraction = {}) {
    return Date{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + fraction};
}

TEST(Iso8601, WritesUtcToTheWholeSecond) {
    EXPECT_EQ(formatIso8601(at(2026, 3, 3, 6, 5, 9)), "2026-03-03T06:05:09Z");
    EXPECT_EQ(formatIso8601(at(2026, 3, 3, 6, 5, 9, milliseconds{999})), "2026-03-03T06:05:09Z");
    // Before 1970 the fraction is cut towards the past, not towards zero.
    EXPECT_EQ(formatIso8601(at(1969, 12, 31, 23, 59, 59, milliseconds{500})), "1969-12-31T23:59:59Z");
    EXPECT_EQ(formatIso8601WithFraction(at(2026, 3, 3, 6, 5, 9, milliseconds{250})), "2026-03-03T06:05:09.25Z");
    EXPECT_EQ(formatIso8601WithFraction(at(2026, 3, 3, 6, 5, 9)), "2026-03-03T06:05:09Z");
}

struct ParseCase {
    const char* text;
    std::optional<Date> expected;
};

class Iso8601Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Iso8601Parse, ReadsOnlyWellFormedText) { EXPECT_EQ(parseIso8601(GetParam().text), GetParam().expected) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    Table, Iso8601Parse,
    testing::Values(ParseCase{"2026-03-03T06:05:09Z", at(2026, 3, 3, 6, 5, 9)},
                    ParseCase{"2026-03-03T06:05:09.123456789Z", at(2026, 3, 3, 6, 5, 9, nanoseconds{123456789})},
                    ParseCase{"2026-03-03T07:05:09+01:00", at(2026, 3, 3, 6, 5, 9)},
                    ParseCase{"2026-03-03T00:35:09-0530", at(2026, 3, 3, 6, 5, 9)},
                    ParseCase{"2024-02-29T00:00:00Z", at(2024, 2, 29, 0, 0, 0)},
                    ParseCase{"2026-02-29T00:00:00Z", std::nullopt}, ParseCase{"2026-03-03T24:00:00Z", std::nullopt},
                    ParseCase{"2026-03-03T06:05:09", std::nullopt}, ParseCase{"2026-03-03 06:05:09Z", std::nullopt},
                    ParseCase{"2026-03-03t06:05:09z", std::nullopt}, ParseCase{"2026-03-03T06:05Z", std::nullopt},
                    ParseCase{"2026-03-03T06:05:09.Z", std::nullopt}, ParseCase{"2026-03-03T06:05:09Zx", std::nullopt},
                    ParseCase{"9999-01-01T00:00:00Z", std::nullopt}, ParseCase{"", std::nullopt}));

TEST(Iso8601, RoundTripsThroughText) {
    const Date date = at(2031, 12, 31, 23, 59, 58, nanoseconds{1});
    EXPECT_EQ(parseIso8601(formatIso8601WithFraction(date)), date);
    EXPECT_EQ(parseIso8601(formatIso8601(date)), wholeSeconds(date));
}

}  // namespace
}  // namespace platform
