#include "platform/unicode/regex.hpp"

#include <atomic>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace platform::unicode {
namespace {

std::vector<std::string> matchedTexts(const Regex& regex, std::string_view text) {
    std::vector<std::string> texts;
    for (const auto& match : regex.matches(text)) {
        texts.emplace_back(text.substr(match.range().lower, match.range().upper - match.range().lower));
    }
    return texts;
}

TEST(Regex, UnicodePropertiesAndLookaheadOverUtf8) {
    const Regex byteLevel(R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)");
    EXPECT_EQ(matchedTexts(byteLevel, "I'm h\xC3\xA9re  42!"),
              (std::vector<std::string>{"I", "'m", " h\xC3\xA9re", " ", " 42", "!"}));
}

TEST(Regex, ReportsByteRangesOfParticipatingGroupsOnly) {
    const Regex regex("a(b)?");
    const auto found = regex.matches("\xC3\xA9" "a");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].range(), (TextRange{2, 3}));
    ASSERT_EQ(found[0].groups.size(), 2u);
    EXPECT_FALSE(found[0].groups[1]);
}

// One match at a time, as the full list finds them, until the caller says no more.
TEST(Regex, HandsOverEachMatchUntilTold) {
    const Regex word(R"(\p{L}+)");
    const std::string text = "one, tw\xC3\xB6 and three";
    std::vector<TextRange> seen;
    word.forEachMatch(text, [&](const RegexMatch& match) {
        seen.push_back(match.range());
        return true;
    });
    EXPECT_EQ(seen, (std::vector<TextRange>{{0, 3}, {5, 9}, {10, 13}, {14, 19}}));
    seen.clear();
    word.forEachMatch(text, [&](const RegexMatch& match) {
        seen.push_back(match.range());
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<TextRange>{{0, 3}, {5, 9}}));
}

TEST(Regex, FirstMatchStaysInsideTheRegion) {
    const Regex regex("b+");
    EXPECT_EQ(regex.firstMatch("abbab", 2, 5)->range(), (TextRange{2, 3}));
    EXPECT_FALSE(regex.firstMatch("abbab", 3, 4));
}

TEST(Regex, ReplacesWithGroupTemplates) {
    EXPECT_EQ(Regex("(a)(b)").replacingMatches("xabyab", "$2$1"), "xbayba");
    EXPECT_EQ(Regex("a").replacingMatches("aa", "\\$1"), "$1$1");
}

TEST(Regex, EscapedPatternMatchesOnlyTheLiteral) {
    const std::string literal = "a.b|(c)*\\ d#\t<|x|>";
    const Regex regex(Regex::escapedPattern(literal));
    EXPECT_EQ(matchedTexts(regex, "zz" + literal + "a-b"), (std::vector<std::string>{literal}));
}

TEST(Regex, InvalidPatternThrows) {
    EXPECT_THROW(Regex("(a"), RegexError);
    EXPECT_THROW(Regex("[z-a]"), RegexError);
}

TEST(Regex, CatastrophicPatternEndsInsteadOfHanging) {
    const Regex regex("(a+)+b");
    const std::string text(40, 'a');
    EXPECT_TRUE(regex.matches(text).empty());
}

// Searches one after another with one expression, each after a search that ended otherwise
// than at its text's end (out of steps, told to stop, a longer text), and at once from threads:
// each finds what a fresh search finds.
TEST(Regex, EachSearchStartsAfreshWhateverTheLastOneLeft) {
    const Regex regex("(a+)+b|^x\\d");
    const std::string runaway(40, 'a');
    const std::pair<std::string, std::vector<std::string>> searches[] = {
        {runaway, {}},                          // ends out of steps
        {"aab x1", {"aab"}},                    // x1 is not at the start
        {"x1 ab", {"x1", "ab"}},
        {"ab ab ab ab ab ab ab ab x3 ab", {"ab", "ab", "ab", "ab", "ab", "ab", "ab", "ab", "ab"}},
        {"x2", {"x2"}},                         // shorter than the last
    };
    for (const auto& [text, expected] : searches) EXPECT_EQ(matchedTexts(regex, text), expected) << text;
    int seen = 0;
    regex.forEachMatch("ab ab ab", [&](const RegexMatch&) { return ++seen < 1; });
    EXPECT_EQ(matchedTexts(regex, "x4 ab"), (std::vector<std::string>{"x4", "ab"}));

    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k) {
                const auto& [text, expected] = searches[1 + (t + k) % 4];
                if (matchedTexts(regex, text) != expected) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace platform::unicode
