#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/token_deduplication/sequence_matcher.hpp"

namespace kestrune::asr {
namespace {

using Tokens = std::vector<std::string>;

struct SuffixPrefixCase {
    Tokens previous, current;
    std::ptrdiff_t maxOverlap;
    std::optional<SequenceMatch> expected;
};

TEST(SequenceMatcher, SuffixPrefixPrefersTheLongestOverlapOfAtLeastTwo) {
    const SuffixPrefixCase cases[] = {
        {{"a", "b", "c"}, {"b", "c", "d"}, 3, SequenceMatch{1, 0, 2}},
        {{"x", "a"}, {"a", "y"}, 5, std::nullopt},
        {{"a", "b"}, {"a", "b"}, 1, std::nullopt},
        {{"a", "b", "a", "b"}, {"a", "b", "a", "b", "c"}, 4, SequenceMatch{0, 0, 4}},
        {{"a", "b", "a", "b"}, {"a", "b", "a", "b", "c"}, 3, SequenceMatch{2, 0, 2}},
        {{}, {"a", "b"}, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SequenceMatcher::findSuffixPrefixMatch(c.previous, c.current, c.maxOverlap, std::equal_to<>()),
                  c.expected)
            << ::testing::PrintToString(c.previous) << " / " << ::testing::PrintToString(c.current) << " max " << c.maxOverlap;
    }
}

struct BoundedCase {
    Tokens previous, current;
    std::ptrdiff_t maxSearchLength, boundarySearchFrames;
    std::optional<SequenceMatch> expected;
};

TEST(SequenceMatcher, BoundedSubstringSearchesTheTailAndTheFirstPositions) {
    const BoundedCase cases[] = {
        {{"x", "y", "p", "q"}, {"z", "p", "q", "r"}, 4, 2, SequenceMatch{2, 1, 2}},
        {{"x", "y", "p", "q"}, {"z", "p", "q", "r"}, 4, 1, std::nullopt},
        // The same run twice in the searched tail: the earlier occurrence wins.
        {{"p", "q", "x", "p", "q"}, {"p", "q", "z"}, 5, 1, SequenceMatch{0, 0, 2}},
        // Outside the last maxSearchLength elements nothing is found.
        {{"p", "q", "x", "y", "z"}, {"p", "q"}, 3, 1, std::nullopt},
        {{"p"}, {"p", "q"}, 4, 2, std::nullopt},
        {{"p", "q"}, {"p"}, 4, 2, std::nullopt},
        {{"a", "b", "c", "d"}, {"z", "b", "c", "d"}, 4, 3, SequenceMatch{1, 1, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SequenceMatcher::findBoundedSubstringMatch(c.previous, c.current, c.maxSearchLength,
                                                             c.boundarySearchFrames, std::equal_to<>()),
                  c.expected)
            << ::testing::PrintToString(c.previous) << " / " << ::testing::PrintToString(c.current);
    }
}

TEST(SequenceMatcher, LongestCommonSubsequenceReportsOneEntryPerPairAndStepsAlongRightOnTies) {
    const struct {
        Tokens left, right;
        std::vector<SequenceMatch> expected;
    } cases[] = {
        {{"a", "b", "c"}, {"a", "c"}, {{0, 0, 1}, {2, 1, 1}}},
        {{"a", "b"}, {"b", "a"}, {{1, 0, 1}}},
        {{"a", "b"}, {"c", "d"}, {}},
        {{"a", "b", "c"}, {"a", "b", "c"}, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SequenceMatcher::findLongestCommonSubsequence(c.left, c.right, std::equal_to<>()), c.expected)
            << ::testing::PrintToString(c.left) << " / " << ::testing::PrintToString(c.right);
    }
}

TEST(SequenceMatcher, TheMatcherGetsTheLeftElementFirst) {
    // Equal when the right element is exactly one more than the left: not symmetric.
    const auto oneMore = [](int left, int right) { return right == left + 1; };
    EXPECT_EQ(SequenceMatcher::findSuffixPrefixMatch(std::vector{5, 1, 2}, std::vector{2, 3, 9}, 3, oneMore),
              (SequenceMatch{1, 0, 2}));
    EXPECT_EQ(SequenceMatcher::findSuffixPrefixMatch(std::vector{2, 3, 9}, std::vector{5, 1, 2}, 3, oneMore),
              std::nullopt);
}

}  // namespace
}  // namespace kestrune::asr
