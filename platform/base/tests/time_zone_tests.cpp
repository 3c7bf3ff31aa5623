#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/time_zone.hpp"

namespace platform {
namespace {

using namespace std::chrono;

Date utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    return Date{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s}};
}

struct CivilCase {
    const char* zone;
    Date instant;
    CivilTime expected;
};

class TimeZoneCivil : public testing::TestWithParam<CivilCase> {};

TEST_P(TimeZoneCivil, FollowsTheZoneRules) {
    const auto zone = TimeZone::named(GetParam().zone);
    ASSERT_TRUE(zone) << GetParam().zone;
    EXPECT_EQ(zone->civilTime(GetParam().instant), GetParam().expected) << GetParam().zone;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeZoneCivil,
    testing::Values(
        CivilCase{"UTC", utc(2026, 3, 3, 6, 5, 9), {2026, 3, 3, 6, 5, 9}},
        CivilCase{"Europe/Berlin", utc(2026, 1, 15, 12, 0), {2026, 1, 15, 13, 0, 0}},   // winter time
        CivilCase{"Europe/Berlin", utc(2026, 7, 15, 12, 0), {2026, 7, 15, 14, 0, 0}},   // summer time
        CivilCase{"America/Los_Angeles", utc(2026, 1, 1, 0, 30), {2025, 12, 31, 16, 30, 0}},  // previous year
        CivilCase{"Asia/Kolkata", utc(2026, 3, 3, 18, 30), {2026, 3, 4, 0, 0, 0}},
        CivilCase{"Pacific/Chatham", utc(2026, 1, 1, 0, 0), {2026, 1, 1, 13, 45, 0}}));

TEST(TimeZoneTest, UnknownNamesAreRefused) {
    EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons"));
    EXPECT_FALSE(TimeZone::named(""));
}

TEST(TimeZoneTest, CurrentFollowsTheTzVariable) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "Asia/Tokyo", 1);
    const TimeZone zone = TimeZone::current();
    if (previous) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
    EXPECT_EQ(zone.identifier(), "Asia/Tokyo");
    EXPECT_EQ(zone.offsetFromUtc(utc(2026, 3, 3, 0, 0)), hours{9});
}

}  // namespace
}  // namespace platform
