#include <gtest/gtest.h>

#include "kestrune/tts/ssml/say_as_interpreter.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

struct SayAsCase {
    std::string content;
    std::string interpretAs;
    std::optional<std::string> format;
    std::string expected;
};

TEST(SayAsInterpreter, SpeaksEachKindOrHandsTextBack) {
    const std::optional<std::string> none;
    const SayAsCase cases[] = {
        {"ABC", "characters", none, "A B C"},
        {"a b", "spell-out", none, "a   b"},
        {"", "characters", none, ""},
        {" 42 ", " Cardinal ", none, "forty-two"},
        {"1,234", "number", none, "one thousand two hundred thirty-four"},
        {"3.5", "cardinal", none, "thirty-five"},
        {"-7", "cardinal", none, "minus seven"},
        {"5-3", "cardinal", none, "5-3"},
        {"\u00BD", "cardinal", none, "\u00BD"},
        {"99999999999999999999", "cardinal", none, "99999999999999999999"},
        {"112", "ordinal", none, "one hundred twelfth"},
        {"40", "ordinal", none, "fortieth"},
        {"0", "ordinal", none, "zeroth"},
        {"21st", "ordinal", none, "twenty-first"},
        {"-3", "ordinal", none, "third"},
        {"100", "ordinal", none, "one hundredth"},
        {"1000000", "ordinal", none, "one millionth"},
        {"24", "ordinal", none, "twenty-fourth"},
        {"1013", "ordinal", none, "one thousand thirteenth"},
        {"1984", "year", none, "nineteen eighty-four"},
        {"2000", "year", none, "two thousand"},
        {"2005", "year", none, "two thousand five"},
        {"1905", "year", none, "nineteen oh five"},
        {"1900", "year", none, "nineteen hundred"},
        {"2100", "year", none, "twenty-one hundred"},
        {"2010", "year", none, "twenty ten"},
        {"999", "year", none, "nine hundred ninety-nine"},
        {" no digits ", "year", none, " no digits "},
        {"1990s", "year", none, "nineteen ninety"},
        // Verbalith's readings where our own tables once read otherwise.
        {"3000", "year", none, "three thousand"},
        {"1000", "year", none, "one thousand"},
        {"5/1", "fraction", none, "five over one"},
        {"1/21", "fraction", none, "one twenty-first"},
        {"7/32", "fraction", none, "seven thirty-seconds"},
        {"abc", "digits", none, ""},
        {"a1b2", "digits", none, "one two"},
        {"(555) 010-9999", "telephone", none, "five five five zero one zero nine nine nine nine"},
        {"12/25/2024", "date", none, "December twenty-fifth twenty twenty-four"},
        {"2024-12-25", "date", none, "2024-12-25"},
        {"2024-12-25", "date", "YMD", "twenty twenty-four December twenty-fifth"},
        {"25/12/2024", "date", "dmy", "twenty-fifth December twenty twenty-four"},
        {"12/25", "date", "md", "December twenty-fifth"},
        {"13", "date", "m", "13"},
        {"12/25", "date", none, "12/25"},
        {"12/25/2024", "date", "weird", "December twenty-fifth twenty twenty-four"},
        {"5'30\"", "time", none, "five minutes thirty seconds"},
        {"1'", "time", none, "one minute"},
        {"1\"", "time", none, "one second"},
        {"0'0\"", "time", none, "0'0\""},
        {"3:00", "time", none, "three o'clock"},
        {"9:05", "time", none, "nine oh five"},
        {"14:30", "time", none, "fourteen thirty"},
        {"25:61", "time", none, "twenty-five sixty-one"},
        {"10:30 PM", "time", none, "10:30 PM"},
        {"noon", "time", none, "noon"},
        {"3/4", "fraction", none, "three quarters"},
        {"1/4", "fraction", none, "one quarter"},
        {"2/3", "fraction", none, "two thirds"},
        {"3/20", "fraction", none, "three twentieths"},
        {"1/100", "fraction", none, "one one hundredth"},
        {"1 / 2", "fraction", none, "one half"},
        {"5/2", "fraction", none, "five halves"},
        {"1 1/2", "fraction", none, "one and one half"},
        {"1+1/2", "fraction", none, "one and one half"},
        {"3/0", "fraction", none, "3/0"},
        {"1/2/3", "fraction", none, "1/2/3"},
        {" hush ", "whisper", none, " hush "},
    };
    for (const auto& c : cases) {
        const auto format = c.format ? std::optional<std::string_view>(*c.format) : std::nullopt;
        EXPECT_EQ(SayAsInterpreter::interpret(c.content, c.interpretAs, format), c.expected)
            << c.content << " as " << c.interpretAs;
    }
}

TEST(SayAsInterpreter, SpellsEveryMagnitudeBelowTenToTheEighteenth) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "zero"},
        {19, "nineteen"},
        {21, "twenty-one"},
        {105, "one hundred five"},
        {1002003, "one million two thousand three"},
        {1000000000, "one billion"},
        {7000000000000, "seven trillion"},
        {999999999999999999,
         "nine hundred ninety-nine quadrillion nine hundred ninety-nine trillion nine hundred ninety-nine billion "
         "nine hundred ninety-nine million nine hundred ninety-nine thousand nine hundred ninety-nine"},
        {-1000000000000000, "minus one quadrillion"},
    };
    for (const auto& [value, words] : cases) EXPECT_EQ(SayAsInterpreter::cardinalWords(value), words) << value;
    // The most negative value must not overflow on its way to words.
    EXPECT_TRUE(SayAsInterpreter::cardinalWords(INT64_MIN).starts_with("minus nine quintillion"));
}

TEST(SayAsInterpreter, TrimsOnlyHorizontalSpace) {
    EXPECT_EQ(platform::unicode::trimmingSpacesAndTabs("\t\u00A0 x y \u3000"), "x y");
    EXPECT_EQ(platform::unicode::trimmingSpacesAndTabs("\nx\n"), "\nx\n");
    EXPECT_EQ(platform::unicode::trimmingSpacesAndTabs("   "), "");
}

}  // namespace
}  // namespace kestrune::tts
