#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/tts/chatterbox/pipeline/chatterbox_alignment_analyzer.hpp"

using kestrune::tts::ChatterboxAlignmentAnalyzer;
using Rows = std::vector<std::vector<float>>;

namespace {

constexpr int64_t eos = 6562;
constexpr float low = -32768.0f;
constexpr float high = 32768.0f;

// An attention row over `length` positions with the given (text column, weight) pairs.
std::vector<float> row(const ChatterboxAlignmentAnalyzer& analyzer, std::vector<std::pair<int64_t, float>> weights,
                       int64_t length = -1) {
    std::vector<float> values(size_t(length < 0 ? analyzer.textEnd + 4 : length), 0.01f);
    for (auto [column, weight] : weights) values[size_t(analyzer.textStart + column)] = weight;
    return values;
}

std::vector<float> logits() { return std::vector<float>(8194, 0.25f); }

bool forced(const std::vector<float>& l) {
    return l[eos] == high && std::all_of(l.begin(), l.end(), [](float v) { return v == low || v == high; });
}

TEST(ChatterboxAlignmentAnalyzer, HoldsBackTheEndWhileTheTextIsNotSpoken) {
    struct Case {
        int64_t textLength, framePos, peak;
        bool heldBack;
    } cases[] = {
        {20, 4, 4, true},     // 4 < 17
        {20, 17, 17, false},  // the end of the text is reached
        {20, 20, 16, true},
        {5, 4, 0, false},  // texts under 6 tokens are never held back
        {6, 4, 2, true},
        {6, 4, 3, false},
    };
    for (const auto& c : cases) {
        ChatterboxAlignmentAnalyzer analyzer(34, 34 + c.textLength);
        analyzer.currFramePos = c.framePos;
        analyzer.textPosition = c.peak;
        auto l = logits();
        analyzer.step(l, {row(analyzer, {{c.peak, 0.9f}})}, 3);
        EXPECT_EQ(l[eos], c.heldBack ? low : 0.25f) << c.textLength << " peak " << c.peak;
        EXPECT_EQ(l[eos - 1], 0.25f);
        EXPECT_EQ(analyzer.currFramePos, c.framePos + 1);
    }
}

TEST(ChatterboxAlignmentAnalyzer, AcceptsMovesFromThreeBackToSixAhead) {
    struct Case {
        int64_t from, peak, to;
    } cases[] = {{5, 12, 5}, {5, 11, 11}, {5, 2, 2}, {5, 1, 5}, {5, 5, 5}};
    for (const auto& c : cases) {
        ChatterboxAlignmentAnalyzer analyzer(0, 30);
        analyzer.currFramePos = 12;
        analyzer.textPosition = c.from;
        auto l = logits();
        analyzer.step(l, {row(analyzer, {{c.peak, 0.7f}})}, std::nullopt);
        EXPECT_EQ(analyzer.textPosition, c.to) << c.from << " -> " << c.peak;
    }
}

TEST(ChatterboxAlignmentAnalyzer, CutsRowsToTheTextColumnsSeenSoFar) {
    ChatterboxAlignmentAnalyzer analyzer(2, 7);
    auto l = logits();
    // Rows shorter than the text are padded; at the first step only the first text column counts.
    analyzer.step(l, {row(analyzer, {{0, 0.1f}, {3, 0.9f}}), row(analyzer, {{1, 0.8f}}, 5)}, 6561);
    ASSERT_EQ(analyzer.alignment.size(), 2u);
    EXPECT_EQ(analyzer.alignment[0], (std::vector<float>{0.1f, 0, 0, 0, 0}));
    EXPECT_EQ(analyzer.alignment[1], (std::vector<float>{0.01f, 0, 0, 0, 0}));
    EXPECT_EQ(analyzer.textPosition, 0);
    analyzer.step(l, {row(analyzer, {{1, 0.8f}, {2, 0.9f}})}, 5);
    EXPECT_EQ(analyzer.alignment[2], (std::vector<float>{0.01f, 0.8f, 0, 0, 0}));
    EXPECT_EQ(analyzer.textPosition, 1);
    EXPECT_EQ(analyzer.generatedTokens, (std::vector<int64_t>{6561, 5}));
}

TEST(ChatterboxAlignmentAnalyzer, ForcesTheEndWhenAttentionLingersOnTheTail) {
    ChatterboxAlignmentAnalyzer analyzer(10, 16);  // 6 text tokens
    analyzer.currFramePos = 10;
    auto l = logits();
    analyzer.step(l, {row(analyzer, {{5, 2.5f}})}, 1);
    EXPECT_TRUE(analyzer.complete);
    EXPECT_EQ(analyzer.completedAt, 1);  // no rows after it yet
    EXPECT_EQ(l[eos], 0.25f);
    analyzer.step(l, {row(analyzer, {{5, 2.5f}})}, 2);
    EXPECT_EQ(l[eos], 0.25f);  // 2.5 on the last column since completion
    analyzer.step(l, {row(analyzer, {{5, 2.5f}})}, 3);
    EXPECT_TRUE(forced(l));  // 5.0 reaches the limit
    EXPECT_EQ(analyzer.completedAt, 1);
}

TEST(ChatterboxAlignmentAnalyzer, ForcesTheEndWhenAttentionReturnsToEarlierText) {
    ChatterboxAlignmentAnalyzer analyzer(0, 10);
    analyzer.currFramePos = 10;
    analyzer.textPosition = 7;
    auto l = logits();
    analyzer.step(l, {row(analyzer, {{6, 2.6f}})}, 1);  // 6 is short of the end at 7
    EXPECT_FALSE(analyzer.complete);
    analyzer.step(l, {row(analyzer, {{7, 2.6f}})}, 2);
    ASSERT_TRUE(analyzer.complete);
    // Rows since completion whose maxima over the first five columns sum past 5.0, away from the tail.
    for (int k = 0; k < 2; ++k) {
        l = logits();
        analyzer.step(l, {row(analyzer, {{1, 2.5f}, {6, 2.6f}})}, 10 + k);
        EXPECT_FALSE(forced(l)) << k;  // 2.5, then exactly 5.0: not past the limit
    }
    l = logits();
    analyzer.step(l, {row(analyzer, {{1, 2.5f}, {6, 2.6f}})}, 20);
    EXPECT_TRUE(forced(l));
}

TEST(ChatterboxAlignmentAnalyzer, ForcesTheEndOnARepeatedToken) {
    struct Case {
        std::vector<int64_t> history;
        std::optional<int64_t> next;
        bool forced;
    } cases[] = {
        {{7, 9}, 9, true},
        {{9}, 9, false},  // two tokens only
        {{7, 9, 9}, std::nullopt, true},  // no new token: the history is still tested
        {{9, 9, 8}, 7, false},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 8, true},
    };
    for (const auto& c : cases) {
        ChatterboxAlignmentAnalyzer analyzer(0, 20);
        analyzer.generatedTokens = c.history;
        auto l = logits();
        analyzer.step(l, {row(analyzer, {{0, 0.9f}})}, c.next);
        EXPECT_EQ(forced(l), c.forced) << testing::PrintToString(c.history);
        EXPECT_LE(analyzer.generatedTokens.size(), 8u);
    }
}

TEST(ChatterboxAlignmentAnalyzer, ForcingOverridesHoldingBack) {
    ChatterboxAlignmentAnalyzer analyzer(0, 20);
    analyzer.currFramePos = 5;
    analyzer.generatedTokens = {4, 4};
    auto l = logits();
    analyzer.step(l, {row(analyzer, {{2, 0.9f}})}, 4);  // would hold back: 2 < 17
    EXPECT_TRUE(forced(l));
}

}  // namespace
