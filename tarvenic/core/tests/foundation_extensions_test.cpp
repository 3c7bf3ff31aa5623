#include "tarvenic/core/foundation_extensions.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace tarvenic {
namespace {

TEST(Batched, CutsIntoPiecesOfTheSize) {
    EXPECT_EQ(batched(std::vector<int>{1, 2, 3, 4, 5}, 2),
              (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {5}}));
    EXPECT_TRUE(batched(std::vector<int>{}, 2).empty());
}

TEST(OrderedSet, KeepsFirstOccurrences) {
    EXPECT_EQ(orderedSet(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
}

struct TrimCase {
    const char* text;
    const char* character;
    int upto;
    const char* expected;
};
class TrimmingFromEnd : public testing::TestWithParam<TrimCase> {};
TEST_P(TrimmingFromEnd, RemovesAtMostTheCount) {
    const TrimCase c = GetParam();
    EXPECT_EQ(trimmingFromEnd(c.text, c.character, c.upto), c.expected) << c.text;
}
INSTANTIATE_TEST_SUITE_P(Table, TrimmingFromEnd, testing::Values(
    TrimCase{"a///", "/", 2, "a/"},
    TrimCase{"//", "/", 2, ""},
    TrimCase{"abc", "/", 2, "abc"},
    TrimCase{"a//", "/", 0, "a//"},
    // precomposed é trimmed by its decomposed form; a combining mark is not a lone "e"
    TrimCase{"cafe\xC3\xA9\xC3\xA9", "e\xCC\x81", 1, "cafe\xC3\xA9"},
    TrimCase{"cafe\xCC\x81", "e", 1, "cafe\xCC\x81"}));

TEST(Rounded, HalvesAwayFromZero) {
    EXPECT_FLOAT_EQ(rounded(1.234f, 2), 1.23f);
    EXPECT_FLOAT_EQ(rounded(2.5f, 0), 3.0f);
    EXPECT_FLOAT_EQ(rounded(-2.5f, 0), -3.0f);
    EXPECT_FLOAT_EQ(rounded(1234.0f, -2), 1200.0f);
}

TEST(ResolveAbsolutePath, AbsoluteTildeAndRelative) {
    EXPECT_EQ(resolveAbsolutePath("/usr/share"), "/usr/share");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(resolveAbsolutePath("~/models"), std::string(home) + "/models");
    EXPECT_EQ(resolveAbsolutePath("name"), (std::filesystem::current_path() / "name").string());
}

// One token per whitespace-separated word.
std::vector<int> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> tokens;
    for (std::string word; in >> word;) tokens.push_back(1);
    return tokens;
}

struct BoundaryCase {
    const char* text;
    int minTokens;
    std::optional<std::string> expected;
};
class LastNaturalBoundary : public testing::TestWithParam<BoundaryCase> {};
TEST_P(LastNaturalBoundary, FindsTheLongestBreakWithEnoughTokens) {
    const BoundaryCase c = GetParam();
    EXPECT_EQ(lastNaturalBoundary(c.text, c.minTokens, words), c.expected) << c.text;
}
INSTANTIATE_TEST_SUITE_P(Table, LastNaturalBoundary, testing::Values(
    // the unfinished last sentence is skipped
    BoundaryCase{"One two three. Four five", 2, "One two three. "},
    BoundaryCase{"One two three. Four five.", 2, "One two three. Four five."},
    BoundaryCase{"One two three. Four \"five.\"", 2, "One two three. Four \"five.\""},
    BoundaryCase{"One two three. Four five\n", 2, "One two three. Four five\n"},
    // no sentence long enough: clause separators followed by a space, then the last space
    BoundaryCase{"Alpha beta, gamma delta epsilon", 2, "Alpha beta,"},
    BoundaryCase{"Alpha beta,gamma delta", 2, "Alpha beta,gamma"},
    BoundaryCase{"Hello", 1, std::nullopt},
    BoundaryCase{"Short. Tiny", 5, std::nullopt}));

TEST(ProcessInfo, UnknownNameIsEmpty) {
    EXPECT_EQ(ProcessInfo::stringFromSysctl("no.such.name"), "");
    EXPECT_EQ(ProcessInfo::hwModel(), ProcessInfo::stringFromSysctl("hw.model"));
}

}  // namespace
}  // namespace tarvenic
