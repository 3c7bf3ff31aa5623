#include "app/library/library_date.hpp"

#include <gtest/gtest.h>

namespace quorvane::library {
namespace {

using namespace std::chrono;

TEST(LibraryDate, WritesUtcWithFlooredMillisecondsSoTextOrderIsTimeOrder) {
    const platform::Date instant = sys_days{year{2026} / 3 / 3} + hours{6} + minutes{5} + seconds{9} + microseconds{250999};
    EXPECT_EQ(formatLibraryDate(instant), "2026-03-03 06:05:09.250");
    EXPECT_EQ(parseLibraryDate("2026-03-03 06:05:09.250"), floor<milliseconds>(instant));
    const platform::Date before1970 = sys_days{year{1969} / 12 / 31} + hours{23} + minutes{59} + seconds{59} + microseconds{999500};
    EXPECT_EQ(formatLibraryDate(before1970), "1969-12-31 23:59:59.999");
    EXPECT_LT(formatLibraryDate(before1970), formatLibraryDate(instant));
}

TEST(LibraryDate, RefusesAnythingButTheExactForm) {
    for (const char* text : {"2026-03-03T06:05:09.250", "2026-03-03 06:05:09", "2026-02-30 06:05:09.250",
                             "2026-03-03 24:00:00.000", "2026-3-03 06:05:09.2500", ""}) {
        EXPECT_FALSE(parseLibraryDate(text)) << text;
    }
}

}  // namespace
}  // namespace quorvane::library
