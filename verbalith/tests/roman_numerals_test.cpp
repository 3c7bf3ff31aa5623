// Roman numerals read and written by the one reader every language's taggers share.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "verbalith/tn/shared/roman_numerals.hpp"

namespace verbalith::tn {
namespace {

TEST(RomanNumerals, TheUsualFormReadsAndEveryOtherRunOnlyWhenAskedFor) {
    const struct {
        const char* numeral;
        std::optional<int> usual, anyRun;
    } cases[] = {
        {"I", 1, 1},          {"XIV", 14, 14},       {"XXXIX", 39, 39},  {"MCMXCIV", 1994, 1994},
        {"MMMCMXCIX", 3999, 3999},                   {"IIII", std::nullopt, 4},
        {"IC", std::nullopt, 99},                    {"MMMM", std::nullopt, 4000},
        {"xiv", std::nullopt, std::nullopt},         {"XIVa", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},            {"MMMMMMMMMMMMMMMM", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roman_value(c.numeral), c.usual) << c.numeral;
        EXPECT_EQ(roman_value(c.numeral, false), c.anyRun) << c.numeral;
    }
}

TEST(RomanNumerals, EveryValueIsWrittenInTheFormThatReadsBack) {
    for (int value = 1; value < 4000; ++value) EXPECT_EQ(roman_value(roman_numeral(value)), value) << value;
    EXPECT_EQ(roman_numeral(1987), "MCMLXXXVII");
    EXPECT_EQ(roman_numeral(4), "IV");
}

}  // namespace
}  // namespace verbalith::tn
