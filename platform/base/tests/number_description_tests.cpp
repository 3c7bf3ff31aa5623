#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/base/number_description.hpp"

namespace platform {
namespace {

struct DoubleCase {
    double value;
    const char* text;
};

class DoubleDescription : public testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleDescription, MatchesMessageForm) { EXPECT_EQ(numberDescription(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, DoubleDescription,
    testing::Values(DoubleCase{2.5, "2.5"}, DoubleCase{0.0, "0.0"}, DoubleCase{-0.0, "-0.0"}, DoubleCase{3.0, "3.0"},
                    DoubleCase{48000.0, "48000.0"}, DoubleCase{0.1, "0.1"}, DoubleCase{0.0001, "0.0001"},
                    DoubleCase{0.00012, "0.00012"}, DoubleCase{1e-05, "1e-05"}, DoubleCase{-1.5e-07, "-1.5e-07"},
                    DoubleCase{123.456, "123.456"}, DoubleCase{1e15, "1000000000000000.0"},
                    DoubleCase{9007199254740992.0, "9007199254740992.0"}, DoubleCase{1e16, "1e+16"},
                    DoubleCase{1.7976931348623157e308, "1.7976931348623157e+308"}, DoubleCase{5e-324, "5e-324"},
                    DoubleCase{std::nan(""), "nan"}, DoubleCase{INFINITY, "inf"}, DoubleCase{-INFINITY, "-inf"}));

struct FloatCase {
    float value;
    const char* text;
};

class FloatDescription : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatDescription, UsesTheShortest32BitForm) { EXPECT_EQ(numberDescription(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Table, FloatDescription,
                         testing::Values(FloatCase{0.6f, "0.6"}, FloatCase{0.1f, "0.1"}, FloatCase{1.0f, "1.0"},
                                         FloatCase{16777216.0f, "16777216.0"}, FloatCase{1e8f, "1e+08"},
                                         FloatCase{3.4028235e38f, "3.4028235e+38"}, FloatCase{1e-05f, "1e-05"}));

TEST(JsonNumberText, DropsOnlyATrailingPointZero) {
    EXPECT_EQ(jsonNumberText(48000.0), "48000");
    EXPECT_EQ(jsonNumberText(-0.0), "-0");
    EXPECT_EQ(jsonNumberText(100.5), "100.5");
    EXPECT_EQ(jsonNumberText(1e16), "1e+16");
    EXPECT_EQ(jsonNumberText(0.25f), "0.25");
}

TEST(FixedText, RoundsLikePrintfButIgnoresTheLocale) {
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = saved ? saved : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; then the C locale stays
    EXPECT_EQ(fixedText(12.345, 1), "12.3");
    EXPECT_EQ(fixedText(0.05, 1), "0.1");  // 0.05 is slightly above a half in binary
    EXPECT_EQ(fixedText(2.25, 1), "2.2");  // an exact tie goes to even
    EXPECT_EQ(fixedText(-0.04, 1), "-0.0");
    EXPECT_EQ(fixedText(1e20, 0), "100000000000000000000");
    EXPECT_EQ(fixedText(3, 2), "3.00");
    EXPECT_EQ(fixedText(std::nan(""), 1), "nan");
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace platform
