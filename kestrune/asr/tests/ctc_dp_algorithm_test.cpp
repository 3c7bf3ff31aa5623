#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_dp_algorithm.hpp"

namespace kestrune::asr {
namespace {

using Detection = CtcDPAlgorithm::Detection;
using Matrix = std::vector<std::vector<float>>;
constexpr float unreachable = std::numeric_limits<float>::lowest();

// Class 0 is the term's token, class 1 the blank (log-probability -0.1 everywhere).
Matrix frames(std::vector<float> token) {
    Matrix matrix;
    for (float value : token) matrix.push_back({value, -0.1f});
    return matrix;
}

TEST(CtcDPAlgorithm, SingleTokenStaysThroughBlankAndPeaksAtItsBestFrame) {
    const Matrix matrix = frames({-5, -1, -4});
    const auto table = CtcDPAlgorithm::fillDPTable(matrix, {0}, 1);
    const float expected[] = {unreachable, -5, -1, -1 + -0.1f};
    for (int t = 0; t <= 3; ++t) EXPECT_EQ(table.dp[t][1], expected[t]) << "row " << t;
    for (int t = 0; t <= 3; ++t) EXPECT_EQ(table.dp[t][0], 0) << "row " << t;
    EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, {0}, -15, false, 1), (std::vector<Detection>{{-1, 1, 2}}));
    // Above every score nothing is found, also by the best-row fallback.
    EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, {0}, -0.5f, false, 1).empty());
}

TEST(CtcDPAlgorithm, RepeatedTokensNeedABlankFrameBetweenThem) {
    const auto table = CtcDPAlgorithm::fillDPTable(frames({-1, -1}), {0, 0}, 1);
    EXPECT_EQ(table.dp[2][2], unreachable);
    const auto longer = CtcDPAlgorithm::fillDPTable(frames({-1, -1, -1}), {0, 0}, 1);
    EXPECT_EQ(longer.dp[3][2], -1 + (-0.1f + -1));
}

TEST(CtcDPAlgorithm, WildcardsAbsorbFramesForFree) {
    const auto table = CtcDPAlgorithm::fillDPTable(frames({-3, -3, -3}), {-1}, 1);
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(table.dp[t][1], 0) << "row " << t;
    EXPECT_EQ(CtcDPAlgorithm::nonWildcardCount({-1, 4, -1, 5}), 2);
    // token, wildcard over frames 1-2, token: the two tokens score -1 each, normalised by 2.
    const Matrix matrix = {{-1, -9, -9}, {-9, -9, -9}, {-9, -9, -9}, {-9, -1, -9}};
    const auto found = CtcDPAlgorithm::ctcWordSpotMultiple(matrix, {0, -1, 1}, -15, false, 2);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back(), (Detection{-1, 0, 4}));
}

TEST(CtcDPAlgorithm, OutOfRangeIdsMakeTokensUnreachableAndBlanksFree) {
    const auto table = CtcDPAlgorithm::fillDPTable(frames({-1, -1, -1}), {7, 0}, 1);
    for (int t = 0; t <= 3; ++t) EXPECT_EQ(table.dp[t][2], unreachable) << "row " << t;
    const auto freeBlank = CtcDPAlgorithm::fillDPTable(frames({-2, -2}), {0}, 99);
    EXPECT_EQ(freeBlank.dp[2][1], -2);
}

TEST(CtcDPAlgorithm, NothingToFindGivesNoDetections) {
    EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(frames({-1, -1}), {}, -15, true, 1).empty());
    EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple({}, {0}, -15, true, 1).empty());
    EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(frames({-1}), {0, 0}, -15, true, 1).empty());
}

TEST(CtcDPAlgorithm, SeparatePeaksAreReportedApart) {
    // The token peaks over frame 1 and over frame 3; the paths do not touch.
    const Matrix matrix = {{-9, -0.5f}, {-2, -9}, {-9, -9}, {-1, -9}};
    const std::vector<Detection> expected = {{-2, 1, 2}, {-1, 3, 4}};
    EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, {0}, -15, false, 1), expected);
    EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, {0}, -15, true, 1), expected);
}

TEST(CtcDPAlgorithm, OverlappingOrTouchingDetectionsMergeIntoTheBetterOne) {
    const struct {
        std::vector<Detection> found, merged;
    } cases[] = {
        {{{-2, 10, 20}, {-1, 20, 30}}, {{-1, 20, 30}}},
        {{{-1, 10, 20}, {-2, 20, 30}}, {{-1, 10, 30}}},
        {{{-1, 10, 20}, {-2, 21, 30}}, {{-1, 10, 20}, {-2, 21, 30}}},
        // Sorted by start first; equal starts keep their order and the later joins the earlier.
        {{{-3, 40, 45}, {-2, 5, 8}}, {{-2, 5, 8}, {-3, 40, 45}}},
        {{{-2, 5, 9}, {-2, 5, 12}}, {{-2, 5, 12}}},
        {{{-2, 5, 12}, {-1, 7, 9}, {-3, 11, 15}}, {{-1, 7, 15}}},
        {{}, {}},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        EXPECT_EQ(CtcDPAlgorithm::mergeOverlapping(cases[row].found), cases[row].merged) << "row " << row;
    }
}

}  // namespace
}  // namespace kestrune::asr
