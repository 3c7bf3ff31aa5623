#include "osmilune/core/text/language_logits_filter.hpp"
#include "osmilune/core/text/suppress_blank_filter.hpp"
#include "osmilune/core/text/suppress_tokens_filter.hpp"
#include "osmilune/core/text/timestamp_rules_filter.hpp"
#include "test_support/hub/log_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace osmilune {
namespace {

using platform::ml::Float16;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

// A small vocabulary: text 0 ... 9, end 10, transcribe 11, translate 12, no-timestamps 13,
// timestamps from 14 (0.00 s) to 23.
constexpr std::int64_t vocabulary = 24;
constexpr std::int64_t t0 = 14;  // 0.00 s

SpecialTokens tinyTokens() {
    SpecialTokens tokens;
    tokens.whitespaceToken = 2;
    tokens.endToken = 10;
    tokens.specialTokenBegin = 10;
    tokens.transcribeToken = 11;
    tokens.translateToken = 12;
    tokens.noTimestampsToken = 13;
    tokens.timeTokenBegin = t0;
    tokens.startOfTranscriptToken = 9;
    return tokens;
}

MultiArray logits(float value = 0.0f, std::int64_t count = vocabulary) {
    MultiArray array({1, 1, count}, MultiArrayDataType::Float16);
    array.fill(value);
    return array;
}

// The ids whose logit is minus infinity.
std::set<std::int64_t> suppressed(const MultiArray& array) {
    std::set<std::int64_t> ids;
    const Float16* data = array.data<Float16>();
    for (std::int64_t i = 0; i < array.count(); ++i) {
        if (data[i].bits == 0xFC00) ids.insert(i);
    }
    return ids;
}

std::set<std::int64_t> range(std::int64_t begin, std::int64_t end) {
    std::set<std::int64_t> ids;
    for (std::int64_t i = begin; i < end; ++i) ids.insert(i);
    return ids;
}

std::set<std::int64_t> unite(std::set<std::int64_t> a, const std::set<std::int64_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST(SuppressTokensFilter, SuppressesListedIdsInsideTheVocabularyAndLogsNegativeIdsOnce) {
    tarvenic::hub::testing_support::LogLines log;
    SuppressTokensFilter filter({-1, 5, vocabulary, 1000});
    EXPECT_EQ(log.all(), std::vector<std::string>{
                             "SuppressTokensFilter: ignoring negative ids in suppressTokens; the -1 sentinel "
                             "(suppress default non-speech tokens) is not supported"});
    ASSERT_EQ(filter.suppressTokenIndexes.size(), 4u);
    EXPECT_EQ(filter.suppressTokenIndexes[0], (std::vector<std::int64_t>{0, 0, -1}));
    for (std::vector<std::int64_t> tokens : {std::vector<std::int64_t>{9}, {9, 3, 4}}) {
        auto array = logits();
        filter.filterLogits(array, tokens);
        EXPECT_EQ(suppressed(array), std::set<std::int64_t>{5});
    }
    EXPECT_EQ(log.all().size(), 1u) << "logged at creation only";

    SuppressTokensFilter plain({1, 2});
    EXPECT_EQ(log.all().size(), 1u) << "no negative ids, no log line";
}

TEST(SuppressBlankFilter, ActsOnlyAtTheFirstSampledPosition) {
    SuppressBlankFilter filter(tinyTokens(), 3);
    struct Case {
        std::vector<std::int64_t> tokens;
        std::set<std::int64_t> expected;
    };
    for (const Case& c : {Case{{9, 11, 13}, {2, 10}}, Case{{9, 11}, {}}, Case{{9, 11, 13, 4}, {}}}) {
        auto array = logits();
        filter.filterLogits(array, c.tokens);
        EXPECT_EQ(suppressed(array), c.expected) << c.tokens.size() << " tokens";
    }
}

TEST(LanguageLogitsFilter, KeepsOnlyLanguageTokensFromSampleBeginOn) {
    LanguageLogitsFilter filter({3, 7}, vocabulary, 1);
    ASSERT_EQ(filter.nonLanguageTokenIndexes.size(), static_cast<std::size_t>(vocabulary - 2));
    EXPECT_EQ(filter.nonLanguageTokenIndexes.front(), (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(filter.nonLanguageTokenIndexes[3], (std::vector<std::int64_t>{0, 0, 4}));
    const auto everyOther = [] {
        auto all = range(0, vocabulary);
        all.erase(3);
        all.erase(7);
        return all;
    }();
    for (std::size_t count : {1u, 2u, 5u}) {
        auto array = logits();
        filter.filterLogits(array, std::vector<std::int64_t>(count, 9));
        EXPECT_EQ(suppressed(array), everyOther) << count << " tokens";
    }
    auto untouched = logits();
    filter.filterLogits(untouched, {});
    EXPECT_TRUE(suppressed(untouched).empty());

    // A filter wider than the logits writes nothing past them.
    LanguageLogitsFilter wide({3}, vocabulary + 50, 0);
    auto small = logits();
    wide.filterLogits(small, {});
    EXPECT_EQ(suppressed(small).size(), static_cast<std::size_t>(vocabulary - 1));
}

struct TimestampCase {
    const char* name;
    std::vector<std::int64_t> sampled;  // after the prompt [sot, transcribe]
    std::set<std::int64_t> expected;
};

class TimestampRules : public testing::TestWithParam<TimestampCase> {};

TEST_P(TimestampRules, SuppressesWhatMayNotComeNext) {
    const auto& c = GetParam();
    TimestampRulesFilter filter(tinyTokens(), 2, std::nullopt, false);
    auto array = logits(-20.0f);
    // Clear favourites among text and the end token: no forced timestamp.
    array.setValue(4, 10.0f);
    array.setValue(10, 10.0f);
    std::vector<std::int64_t> tokens{9, 11};
    tokens.insert(tokens.end(), c.sampled.begin(), c.sampled.end());
    filter.filterLogits(array, tokens);
    EXPECT_EQ(suppressed(array), unite(c.expected, {13})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TimestampRules,
    testing::Values(TimestampCase{"first sampled position: any timestamp may come", {}, {}},
                    TimestampCase{"text then timestamp: text closed, earlier timestamps too", {4, t0 + 3},
                                  unite(range(0, 10), range(t0, t0 + 3))},
                    TimestampCase{"a timestamp pair: no timestamp may follow", {t0 + 1, t0 + 3}, range(t0, vocabulary)},
                    TimestampCase{"timestamp then text: up to and including it", {t0 + 3, 4}, range(t0, t0 + 4)},
                    TimestampCase{"a single sampled timestamp is a completed pair", {t0 + 3}, range(t0, vocabulary)},
                    TimestampCase{"plain text", {4, 5}, {}}),
    [](const testing::TestParamInfo<TimestampCase>& info) { return "case" + std::to_string(info.index); });

TEST(TimestampRulesFilter, MultilingualBeginFollowsTheTaskTokenAmongTheFirstThree) {
    TimestampRulesFilter filter(tinyTokens(), 1, 50, true);
    // [sot, language, transcribe]: begin is max(1, 3) = 3; at 3 tokens only no-timestamps goes.
    auto atBegin = logits(-20.0f);
    atBegin.setValue(4, 10.0f);
    filter.filterLogits(atBegin, {9, 0, 11});
    EXPECT_EQ(suppressed(atBegin), std::set<std::int64_t>{13});

    // A previous-text prompt in front: no task token among the first three, nothing changes.
    auto prompted = logits(-20.0f);
    filter.filterLogits(prompted, {5, 6, 7, 9, 0, 11, t0 + 2});
    EXPECT_TRUE(suppressed(prompted).empty());

    // Translate counts as a task token too.
    auto translating = logits(-20.0f);
    translating.setValue(4, 10.0f);
    filter.filterLogits(translating, {9, 12});
    EXPECT_EQ(suppressed(translating), std::set<std::int64_t>{13});

    // Fewer tokens than the given begin changes nothing.
    TimestampRulesFilter later(tinyTokens(), 4, std::nullopt, true);
    auto early = logits();
    later.filterLogits(early, {9, 0, 11});
    EXPECT_TRUE(suppressed(early).empty());
}

TEST(TimestampRulesFilter, ForcesATimestampOnlyWhenTheTimestampsAreStrictlyMoreProbable) {
    TimestampRulesFilter filter(tinyTokens(), 2, std::nullopt, false);
    // Equal logits: ten timestamps together beat any single token.
    auto favoured = logits(0.0f);
    filter.filterLogits(favoured, {9, 11});
    EXPECT_EQ(suppressed(favoured), range(0, t0));

    // One timestamp exactly as probable as the best other token: no forcing.
    auto tie = logits(-60000.0f);
    for (std::int64_t t = t0; t < vocabulary; ++t) tie.setValue(t, -std::numeric_limits<float>::infinity());
    tie.setValue(4, 3.0f);
    tie.setValue(t0 + 5, 3.0f);
    filter.filterLogits(tie, {9, 11});
    EXPECT_EQ(suppressed(tie), unite(unite(range(t0, t0 + 5), range(t0 + 6, vocabulary)), {13}));
}

TEST(TimestampRulesFilter, NeverWritesOutsideSmallLogits) {
    // A vocabulary that ends before the timestamps and the end token.
    TimestampRulesFilter filter(tinyTokens(), 2, std::nullopt, false);
    auto small = logits(0.0f, 8);
    filter.filterLogits(small, {9, 11, 4, t0 + 3});
    EXPECT_EQ(suppressed(small), range(0, 8));
    auto other = MultiArray({vocabulary}, MultiArrayDataType::Float16);
    filter.filterLogits(other, {9, 11, t0});
    EXPECT_TRUE(suppressed(other).empty()) << "another shape is left alone";
}

}  // namespace
}  // namespace osmilune
