#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/ml/vocabulary_gaps.hpp"

namespace platform::ml {
namespace {

constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();

TEST(VocabularyGaps, CountsTheIdsWithoutAPieceFromThePiecesAlone) {
    struct Case {
        std::int64_t tokenCount;
        std::vector<std::int64_t> ids;
        std::int64_t coveredFrom;
        std::int64_t missing;
        std::string said;  // empty: nothing is said
    };
    const Case cases[] = {
        {4, {0, 1, 2, 3}, most, 0, ""},
        {4, {3, 0, 2, 1, 9}, most, 0, ""},  // an id past the width counts for nothing
        {4, {}, most, 4, "v.json has no piece for 4 of the model's 4 token ids (the first is 0)"},
        {4, {0, 1, 3}, most, 1, "v.json has no piece for 1 of the model's 4 token ids (the first is 2)"},
        {4, {0, 1, 2}, most, 1, "v.json has no piece for 1 of the model's 4 token ids (the first is 3)"},
        {4, {1, 1, 3, -3}, most, 2, "v.json has no piece for 2 of the model's 4 token ids (the first is 0)"},
        {10, {0, 2}, 3, 1, "v.json has no piece for 1 of the model's 10 token ids (the first is 1)"},
        {10, {0, 1, 2}, 3, 0, ""},
        {most, {0, 1, 2}, most, most - 3,
         "v.json has no piece for 9223372036854775804 of the model's 9223372036854775807 token ids (the first is 3)"},
        {0, {0, 1}, most, 0, ""},
        {-5, {}, most, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> said;
        const VocabularyGaps gaps("v.json", [&](const std::string& text) { said.push_back(text); });
        EXPECT_EQ(gaps.noteCoverage(c.tokenCount, c.ids, c.coveredFrom), c.missing) << c.tokenCount << " " << c.said;
        if (c.said.empty()) {
            EXPECT_TRUE(said.empty()) << c.tokenCount << ": " << (said.empty() ? "" : said.front());
        } else {
            ASSERT_EQ(said.size(), 1u) << c.said;
            EXPECT_EQ(said.front(), c.said + "; a text with them leaves them out");
        }
    }
}

}  // namespace
}  // namespace platform::ml
