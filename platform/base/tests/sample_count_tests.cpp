#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "platform/base/sample_count.hpp"

namespace platform {
namespace {

constexpr auto most = std::numeric_limits<std::int64_t>::max();
constexpr auto least = std::numeric_limits<std::int64_t>::min();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(SampleCount, EveryLengthHasOneWholeCount) {
    struct Case {
        double seconds, rate;
        std::int64_t towardZero, nearest;
    };
    for (const auto& c : {Case{0.5, 16000, 8000, 8000},
                          Case{0.00005, 16000, 0, 1},            // 0.8 of a sample
                          Case{-0.00006, 16000, 0, -1},          // -0.96
                          Case{0.00390625, 16000, 62, 63},       // 62.5: halves away from zero
                          Case{-0.00390625, 16000, -62, -63},
                          Case{10.0, 16001, 160010, 160010},
                          Case{nan, 16000, 0, 0},
                          Case{infinity, 16000, most, most},
                          Case{-infinity, 16000, least, least},
                          Case{1e300, 16000, most, most},
                          Case{-1e300, 16000, least, least},
                          Case{0x1p63 / 16000, 16000, most, most},  // 2^63 itself is past the range
                          Case{0x1p62 / 16000, 16000, std::int64_t{1} << 62, std::int64_t{1} << 62}}) {
        EXPECT_EQ(sampleCount(c.seconds, c.rate), c.towardZero) << c.seconds << " s at " << c.rate;
        EXPECT_EQ(sampleCount(c.seconds, c.rate, SampleRounding::nearest), c.nearest) << c.seconds << " s at " << c.rate;
    }
}

TEST(SampleCount, TheProductKeepsTheArgumentsPrecision) {
    // 435970.49 in double, 435970.5 once multiplied in single precision.
    EXPECT_EQ(sampleCount(27.24815559387207f, 16000.0f, SampleRounding::nearest), 435971);
    EXPECT_EQ(sampleCount(double(27.24815559387207f), 16000.0, SampleRounding::nearest), 435970);
    EXPECT_EQ(sampleCount(std::numeric_limits<float>::infinity(), 16000.0f), most);
    EXPECT_EQ(sampleCount(1e30f, 16000.0f), most);
}

// Lengths from outside that are no lengths are refused, naming what they are; the rest count as
// above.
TEST(SampleCount, ACheckedCountRefusesWhatIsNoLength) {
    struct Case {
        float seconds;
        std::int64_t least, most;
        std::int64_t count;   // when `refusal` is empty
        std::string refusal;  // after "clip of "
    };
    const float infinite = std::numeric_limits<float>::infinity();
    for (const auto& c : {Case{1.0f, 0, most, 16000, ""},
                          Case{0.00005f, 0, most, 0, ""},
                          Case{-0.5f, least, most, -8000, ""},
                          Case{std::numeric_limits<float>::quiet_NaN(), least, most, 0,
                               "nan s is not a length from -9223372036854775808 to 9223372036854775807 samples"},
                          Case{infinite, 0, most, 0, "inf s is not a length from 0 to 9223372036854775807 samples"},
                          Case{-infinite, least, most, 0,
                               "-inf s is not a length from -9223372036854775808 to 9223372036854775807 samples"},
                          Case{1e30f, 0, most, 0, "1e+30 s is not a length from 0 to 9223372036854775807 samples"},
                          Case{-0.5f, 0, most, 0, "-0.5 s is not a length from 0 to 9223372036854775807 samples"},
                          Case{2.0f, 0, 16000, 0, "2.0 s is not a length from 0 to 16000 samples"}}) {
        try {
            EXPECT_EQ(checkedSampleCount(c.seconds, 16000.0f, "clip", c.least, c.most), c.count) << c.seconds;
            EXPECT_TRUE(c.refusal.empty()) << c.seconds << " counted";
        } catch (const std::out_of_range& error) {
            EXPECT_EQ(std::string(error.what()), "clip of " + c.refusal) << c.seconds;
        }
    }
}

TEST(SampleCount, WholeSamplesFollowTheSameRule) {
    EXPECT_EQ(wholeSamples(-2.5), -2);
    EXPECT_EQ(wholeSamples(-2.5, SampleRounding::nearest), -3);
    EXPECT_EQ(wholeSamples(nan, SampleRounding::nearest), 0);
}

}  // namespace
}  // namespace platform
