#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/string_utils.hpp"
#include "kestrune/shared/token_language_filter.hpp"

namespace kestrune {
namespace {

const std::string mark = "\u2581";

TEST(ASRConstants, EncoderFramesRoundUpAndMinimumSamplesTruncate) {
    const std::pair<std::int64_t, std::int64_t> frames[] = {{0, 0}, {1, 1}, {1280, 1}, {1281, 2}, {240000, 188}};
    for (auto [samples, expected] : frames) EXPECT_EQ(ASRConstants::calculateEncoderFrames(samples), expected) << samples;
    const std::pair<int, int> minimum[] = {{16000, 4800}, {22050, 6615}, {44100, 13230}, {0, 0}};
    for (auto [rate, expected] : minimum) EXPECT_EQ(ASRConstants::minimumRequiredSamples(rate), expected) << rate;
}

TEST(ASRConstants, PunctuationTokensAreSentenceEndsAfterAtMostOneMarkOrSpace) {
    const std::map<int, std::string> vocabulary = {
        {1, "."},          {2, mark + "."},      {3, " ?"},           {4, mark + "\uFF1F"}, {5, mark + ","},
        {6, mark + mark + "."}, {7, ".."},       {8, "." + mark},     {9, "\u3002"},        {10, "  !"},
        {11, "hello"},     {12, "!"},
    };
    EXPECT_EQ(ASRConstants::punctuationTokenIds(vocabulary), (std::set<int>{1, 2, 3, 4, 9, 12}));
    EXPECT_TRUE(ASRConstants::punctuationTokenIds({}).empty());
}

TEST(Language, CodesAreExactTwoLetterNames) {
    EXPECT_EQ(language("sr"), Language::serbian);
    EXPECT_EQ(script(Language::serbian), Script::cyrillic);
    EXPECT_EQ(language("EN"), std::nullopt);
    EXPECT_EQ(language("eng"), std::nullopt);
    EXPECT_EQ(allLanguages().size(), 28u);
    EXPECT_EQ(rawValue(allLanguages().back()), "el");
}

struct ScriptCase {
    const char* text;
    Script script;
    bool matches;
};

TEST(TokenLanguageFilter, ScriptsAllowTheirLettersDigitsAndAsciiPunctuation) {
    const ScriptCase cases[] = {
        {"hello, world 42", Script::latin, true},
        {"caf\u00e9 \u0151\u1e9e", Script::latin, true},
        {"\u043f\u0440\u0438\u0432\u0435\u0442", Script::latin, false},
        {"\u043c\u0438\u0440,", Script::cyrillic, true},
        {"m\u0438\u0440", Script::cyrillic, false},
        {"\u03ba\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 1", Script::greek, true},
        {"alpha", Script::greek, false},
        {"a\tb", Script::latin, false},
        {"\n", Script::cyrillic, false},
        {"\xC2\x85", Script::latin, false},
        {"\xFF", Script::latin, false},
        {"", Script::greek, true},
    };
    for (const auto& c : cases) EXPECT_EQ(TokenLanguageFilter::matches(c.text, c.script), c.matches) << c.text;
}

TEST(TokenLanguageFilter, PicksTheBestCandidateInTheScriptWithItsShareOfAllCandidates) {
    const std::map<int, std::string> vocabulary = {
        {10, mark + "\u043f\u0440\u0438\u0432\u0435\u0442"}, {20, mark + "hello"}, {30, mark}, {40, "a\tb"}};
    const auto choice = TokenLanguageFilter::filterTopK({10, 20}, {5.0f, 3.0f}, vocabulary, Script::latin);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->tokenId, 20);
    EXPECT_NEAR(choice->probability, std::exp(-2.0) / (1 + std::exp(-2.0)), 1e-6);

    EXPECT_EQ(TokenLanguageFilter::filterTopK({30, 10}, {1.0f, 2.0f}, vocabulary, Script::greek)->tokenId, 30)
        << "a bare word mark passes any script";
    EXPECT_EQ(TokenLanguageFilter::filterTopK({20, 30}, {2.0f, 2.0f}, vocabulary, Script::latin)->tokenId, 20)
        << "equal logits keep the earlier candidate";
    EXPECT_EQ(TokenLanguageFilter::filterTopK({20, 30, 10}, {1.0f, 2.0f}, vocabulary, Script::latin)->tokenId, 30)
        << "ids without a logit are ignored";
    EXPECT_EQ(TokenLanguageFilter::filterTopK({40, 99}, {1.0f, 2.0f}, vocabulary, Script::latin), std::nullopt);
    EXPECT_EQ(TokenLanguageFilter::filterTopK({}, {}, vocabulary, Script::latin), std::nullopt);
}

TEST(TokenLanguageFilter, NonFiniteLogitsGiveAZeroProbability) {
    const std::map<int, std::string> vocabulary = {{1, "a"}, {2, "b"}};
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(TokenLanguageFilter::filterTopK({1, 2}, {inf, 1.0f}, vocabulary, Script::latin)->probability, 0.0f);
    EXPECT_EQ(TokenLanguageFilter::filterTopK({1, 2}, {-inf, -inf}, vocabulary, Script::latin)->probability, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(TokenLanguageFilter::filterTopK({1, 2}, {nan, 1.0f}, vocabulary, Script::latin)->probability, 0.0f);
}

TEST(StringUtils, LevenshteinCountsUserPerceivedCharacters) {
    const std::tuple<const char*, const char*, std::size_t> cases[] = {
        {"book", "back", 2}, {"flaw", "lawn", 2}, {"", "abc", 3}, {"abc", "", 3},
        {"e\u0301", "\u00e9", 0}, {"\U0001F44D\U0001F3FD", "\U0001F44D", 1}, {"kitten", "sitting", 3}};
    for (auto [a, b, distance] : cases) EXPECT_EQ(StringUtils::levenshteinDistance(a, b), distance) << a << " / " << b;
    EXPECT_EQ(StringUtils::levenshteinDistance(std::vector<int>{1, 2, 3}, std::vector<int>{1, 3}), 1u);
}

}  // namespace
}  // namespace kestrune
