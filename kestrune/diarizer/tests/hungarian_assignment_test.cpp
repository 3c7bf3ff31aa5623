// Optimal assignments: small worked cases, rectangular matrices, odd scores, and the brute-force
// optimum on random matrices; per-window assignment through ConstrainedClusterAssignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>

#include "kestrune/diarizer/hungarian_assignment.hpp"
#include "kestrune/diarizer/offline/clustering/constrained_cluster_assignment.hpp"
#include "kestrune/diarizer/tests/test_values.hpp"

namespace kestrune::diarizer {
namespace {

using testing::infinity;
using testing::nan;
using Assignment = std::vector<std::int64_t>;
using Scores = std::vector<std::vector<double>>;

TEST(HungarianAssignment, Solve) {
    EXPECT_EQ(HungarianAssignment::solve({4, 1, 2, 3}, 2), (Assignment{1, 0}));
    EXPECT_EQ(HungarianAssignment::solve({1, 1, 1, 1}, 2), (Assignment{0, 1})) << "ties go to the lowest column";
    EXPECT_EQ(HungarianAssignment::solve({}, 0), Assignment{});
    EXPECT_EQ(HungarianAssignment::solve({7}, 1), Assignment{0});
}

TEST(HungarianAssignment, MaxScoreAssignment) {
    struct Case {
        const char* name;
        Scores scores;
        Assignment expected;
    };
    const Case cases[] = {
        {"joint total beats the greedy pick", {{0.9, 0.1}, {0.8, 0.7}}, {0, 1}},
        {"no rows", {}, {}},
        {"no columns", {{}, {}}, {-1, -1}},
        {"more rows than columns", {{0.9, 0.1}, {0.8, 0.7}, {0.85, 0.0}}, {0, 1, -1}},
        {"more columns than rows", {{0.1, 0.2, 0.9}}, {2}},
        {"NaN counts as the lowest score less 1", {{nan, 0.5}, {0.1, 0.4}}, {1, 0}},
        {"infinity too", {{infinity, 0.5}, {0.1, 0.4}}, {1, 0}},
        {"no finite score at all", {{nan, nan}, {nan, nan}}, {0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(HungarianAssignment::maxScoreAssignment(c.scores), c.expected) << c.name;
}

TEST(HungarianAssignment, ReachesTheBruteForceOptimum) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> score(-1, 1);
    for (int trial = 0; trial < 40; ++trial) {
        Scores scores(6, std::vector<double>(6));
        for (auto& row : scores) {
            for (double& value : row) value = score(random);
        }
        std::vector<int> permutation(6);
        std::iota(permutation.begin(), permutation.end(), 0);
        double best = -infinity;
        do {
            double total = 0;
            for (int r = 0; r < 6; ++r) total += scores[r][permutation[r]];
            best = std::max(best, total);
        } while (std::next_permutation(permutation.begin(), permutation.end()));

        const auto assignment = HungarianAssignment::maxScoreAssignment(scores);
        double total = 0;
        std::vector<bool> taken(6);
        for (int r = 0; r < 6; ++r) {
            ASSERT_GE(assignment[r], 0);
            ASSERT_FALSE(taken[assignment[r]]) << "a column used twice";
            taken[assignment[r]] = true;
            total += scores[r][assignment[r]];
        }
        EXPECT_NEAR(total, best, 6e-6) << "trial " << trial;
    }
}

TEST(ConstrainedClusterAssignment, OneClusterPerLocalSpeakerOfAWindow) {
    const Scores scores{{0.9, 0.2}, {0.8, 0.3}, {0.9, 0.2}, {0.7, 0.6}, {0.5, 0.4}, {0.95, 0.3}};
    const Assignment chunks{0, 0, 1, 2, 2, 2};
    // Window 0: both prefer cluster 0, so the weaker claim moves. Window 2 has three speakers
    // and two clusters: one is left out (-2).
    EXPECT_EQ(ConstrainedClusterAssignment::assign(scores, chunks), (Assignment{0, 1, 0, 1, -2, 0}));
    EXPECT_EQ(ConstrainedClusterAssignment::assign({}, {}), Assignment{});
}

}  // namespace
}  // namespace kestrune::diarizer
