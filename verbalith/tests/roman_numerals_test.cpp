// Roman numerals read and written by the one reader every language's taggers share.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "verbalith/itn/es/date.hpp"
#include "verbalith/itn/fr/ordinal.hpp"
#include "verbalith/tn/en/roman.hpp"
#include "verbalith/tn/es/roman.hpp"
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

// The same numerals written by the spoken-to-written centuries (Spanish in lower case,
// French with its ordinal mark) and read by the written-to-spoken taggers; a value
// without a usual form is written by neither.
TEST(RomanNumerals, BothDirectionsWriteAndReadTheSameNumerals) {
    const struct {
        const char* numeral;  // nullptr: no usual form
        const char* spanish;  // the century's number, spoken
        const char* french;   // the century's ordinal, spoken
        const char* english;  // after "Chapter"
    } cases[] = {
        {"IV", "cuatro", "quatri\xC3\xA8me", "four"},
        {"IX", "nueve", "neuvi\xC3\xA8me", "nine"},
        {"XIV", "catorce", "quatorzi\xC3\xA8me", "fourteen"},
        {"XIX", "diecinueve", "dix-neuvi\xC3\xA8me", "nineteen"},
        {"XXI", "veintiuno", "vingt et uni\xC3\xA8me", "twenty one"},
        {"XL", "cuarenta", "quaranti\xC3\xA8me", "forty"},
        {"XC", "noventa", "quatre-vingt-dixi\xC3\xA8me", "ninety"},
        {"MCMXCIV", "mil novecientos noventa y cuatro", "mille neuf cent quatre-vingt-quatorzi\xC3\xA8me",
         "one thousand nine hundred ninety four"},
        {"MMMCMXCIX", "tres mil novecientos noventa y nueve", "trois mille neuf cent quatre-vingt-dix-neuvi\xC3\xA8me",
         "three thousand nine hundred ninety nine"},
        {nullptr, "cuatro mil", "quatre milli\xC3\xA8me", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> spanish = itn::es::date::parse(std::string("siglo ") + c.spanish);
        const std::optional<std::string> french = itn::fr::ordinal::parse(std::string(c.french) + " si\xC3\xA8" "cle");
        if (c.numeral == nullptr) {
            EXPECT_EQ(spanish, std::nullopt) << c.spanish;
            EXPECT_EQ(french, std::nullopt) << c.french;
            continue;
        }
        std::string lower = c.numeral;
        for (char& letter : lower) letter = static_cast<char>(letter - 'A' + 'a');
        EXPECT_EQ(spanish, "siglo " + lower) << c.spanish;
        EXPECT_EQ(french, std::string(c.numeral) + "\u1D49 si\xC3\xA8" "cle") << c.french;
        EXPECT_EQ(en::roman::parse(std::string("Chapter ") + c.numeral), std::string("Chapter ") + c.english) << c.numeral;
    }
    // The Spanish written-to-spoken reader takes the numerals of 1 to 39 after "siglo".
    EXPECT_EQ(es::roman::parse("siglo XIV"), "siglo catorce");
    EXPECT_EQ(es::roman::parse("siglo XL"), std::nullopt);
}

}  // namespace
}  // namespace verbalith::tn
