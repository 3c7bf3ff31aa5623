// Joining the token streams of overlapping windows.
#include <gtest/gtest.h>

#include "kestrune/asr/shared/token_stream_merge.hpp"

namespace kestrune::asr {
namespace {

struct MergeCase {
    std::vector<std::int64_t> prefix, suffix;
    std::size_t windowTokens;
    std::vector<std::int64_t> expected;
};

TEST(TokenStreamMergeTest, KeepsTheLongestSharedRunOnce) {
    std::vector<std::int64_t> longPrefix;
    for (std::int64_t i = 0; i < 40; ++i) longPrefix.push_back(100 + i);
    std::vector<std::int64_t> longExpected = longPrefix;
    longExpected.insert(longExpected.end(), {100, 101, 102, 103, 7});
    const std::vector<MergeCase> cases = {
        {{1, 2, 3, 4, 5, 6}, {3, 4, 5, 6, 7, 8}, 32, {1, 2, 3, 4, 5, 6, 7, 8}},
        {{1, 2, 3, 4, 5, 6}, {4, 5, 6, 7, 8}, 32, {1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8}},
        {{1, 2, 3, 4, 9}, {1, 2, 3, 4, 5}, 32, {1, 2, 3, 4, 9, 5}},
        {{8, 9, 10, 11, 12, 13}, {10, 11, 12, 13, 20, 21}, 32, {8, 9, 10, 11, 12, 13, 20, 21}},
        {{8, 9, 10, 11, 12, 13}, {11, 12, 13, 20, 21}, 32, {8, 9, 10, 11, 12, 13, 11, 12, 13, 20, 21}},
        // Two runs of four in the head: the first one found (earliest in the tail) is cut at.
        {{5, 6, 7, 8, 1, 2, 3, 4}, {1, 2, 3, 4, 0, 5, 6, 7, 8, 9}, 32, {5, 6, 7, 8, 1, 2, 3, 4, 9}},
        // A repetition beyond the last 32 ids of the prefix is out of reach.
        {longPrefix, {100, 101, 102, 103, 7}, 32, longExpected},
        {{}, {1, 2}, 32, {1, 2}},
        {{1, 2}, {}, 32, {1, 2}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 0, {1, 2, 3, 4, 1, 2, 3, 4}},
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const auto& c = cases[row];
        EXPECT_EQ(mergeTokenStreams(c.prefix, c.suffix, c.windowTokens, 4), c.expected) << "row " << row;
    }
}

}  // namespace
}  // namespace kestrune::asr
