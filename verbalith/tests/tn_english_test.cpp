#include <gtest/gtest.h>

#include <map>

#include "verbalith/tn/en/cardinal.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/whitelist.hpp"

namespace verbalith::tn::en {
namespace {

TEST(ChunkToWords, SpeaksGroupsWithoutAnd) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, ""}, {7, "seven"}, {19, "nineteen"}, {20, "twenty"}, {42, "forty two"}, {100, "one hundred"},
        {115, "one hundred fifteen"}, {342, "three hundred forty two"}, {999, "nine hundred ninety nine"}};
    for (const auto& [n, words] : cases) EXPECT_EQ(chunk_to_words(n), words) << n;
}

TEST(NumberToWords, CoversTheWholeSigned64BitRange) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "zero"},
        {-42, "minus forty two"},
        {2'500, "two thousand five hundred"},
        {123'000, "one hundred twenty three thousand"},
        {1'000'000'001, "one billion one"},
        {300'000, "three hundred thousand"},
        {INT64_MAX, "nine quintillion two hundred twenty three quadrillion three hundred seventy two trillion "
                    "thirty six billion eight hundred fifty four million seven hundred seventy five thousand "
                    "eight hundred seven"},
        {INT64_MIN, "minus nine quintillion two hundred twenty three quadrillion three hundred seventy two "
                    "trillion thirty six billion eight hundred fifty four million seven hundred seventy five "
                    "thousand eight hundred eight"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(number_to_words(n), words) << static_cast<long long>(n);
}

TEST(NumberToWordsAnd, UsesAndOnlyInsideTheLastGroupWithHundredsAndARemainder) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "zero"},
        {300, "three hundred"},
        {105, "one hundred and five"},
        {1'142, "one thousand one hundred and forty two"},
        {1'100'000, "one million one hundred thousand"},
        {2'024, "two thousand twenty four"},
        {1'005, "one thousand five"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(number_to_words_and(n), words) << n;
    const UInt128 quintillion = 1'000'000'000'000'000'000ULL;
    EXPECT_EQ(number_to_words_and(quintillion * 999 + 1), "nine hundred ninety nine quintillion one");
    EXPECT_EQ(number_to_words_and(quintillion * 1000), std::nullopt);
}

TEST(SpellDigits, DropsEverythingButDigits) {
    EXPECT_EQ(spell_digits("1-2"), "one two");
    EXPECT_EQ(spell_digits("a0 9"), "zero nine");
    EXPECT_EQ(spell_digits("none"), "");
}

TEST(TnCardinal, ReadsWrittenIntegers) {
    const std::map<std::string, std::optional<std::string>> cases = {
        {"1,234", "one thousand two hundred and thirty four"},
        {"1234", "one thousand two hundred and thirty four"},
        {"2024", "two thousand twenty four"},
        {"-05", "minus five"},
        {"-0", "minus zero"},
        {"0", "zero"},
        {"00", "zero zero"},
        {"007", "zero zero seven"},
        {"0123", "zero one two three"},
        {"0,123", "one hundred and twenty three"},
        {"10,000", "ten thousand"},
        {"10000", "one zero zero zero zero"},
        {"12345", "one two three four five"},
        {"1,2,3", "one hundred and twenty three"},
        {"  42 ", "forty two"},
        {"4 2", std::nullopt},
        {"+5", std::nullopt},
        {"5.0", std::nullopt},
        {"1e3", std::nullopt},
        {"\xD9\xA3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
        {",,", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        // 10^21 and beyond have no words; 2^128 does not fit at all.
        {"1,000,000,000,000,000,000,000", std::nullopt},
        {"-999,999,999,999,999,999,999", "minus nine hundred ninety nine quintillion nine hundred ninety nine "
                                         "quadrillion nine hundred ninety nine trillion nine hundred ninety nine "
                                         "billion nine hundred ninety nine million nine hundred ninety nine "
                                         "thousand nine hundred and ninety nine"},
        {"340,282,366,920,938,463,463,374,607,431,768,211,456", std::nullopt},
    };
    for (const auto& [span, spoken] : cases) EXPECT_EQ(cardinal::parse(span), spoken) << span;
}

TEST(TnWhitelist, LooksUpExactlyThenMergesInitials) {
    const std::map<std::string, std::optional<std::string>> cases = {
        {"Dr.", "doctor"},      {"Dr", "doctor"},    {" e.g. ", "for example"},   {"401(k)", "four oh one k"},
        {"tv", "TV"},           {"ssn", "SSN"},      {"in.", std::nullopt},      {"St.", "saint"},
        {"dr.", std::nullopt},  {"DR.", std::nullopt}, {"TV", std::nullopt},     {"eg", std::nullopt},
        {"401k", std::nullopt}, {"in", std::nullopt},  {"Prof", std::nullopt},
        {"U.S.", "US"},         {"U.S.A", "USA"},    {"U. S. A.", "USA"},         {"J. R. R.", "JRR"},
        {"A.", std::nullopt},   {"USA", std::nullopt}, {"U.Sa.", std::nullopt},   {"u.s.", std::nullopt},
    };
    for (const auto& [span, spoken] : cases) EXPECT_EQ(whitelist::parse(span), spoken) << span;
}

TEST(SharedSteps, CommaRemovalAndDigitsOnly) {
    EXPECT_EQ(remove_commas("1,234,567"), "1234567");
    EXPECT_EQ(remove_commas("1.234,5"), "1.2345");
    EXPECT_TRUE(is_digits_only(""));
    EXPECT_TRUE(is_digits_only("0123"));
    EXPECT_FALSE(is_digits_only("12a"));
}

TEST(SharedSteps, GatherUnitsKeepsAcceptedPairsInMapOrder) {
    const std::map<std::string, int> units = {{"g", 1}, {"kg", 2}, {"m", 3}};
    const auto endsWith = [](std::string_view span, std::string_view key) { return span.ends_with(key); };
    const auto kept = gather_units(units, "5 kg", endsWith);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].first, "g");
    EXPECT_EQ(kept[1], (std::pair<std::string, int>{"kg", 2}));
}

}  // namespace
}  // namespace verbalith::tn::en
