// The centroid-linkage routine: argument checks, small worked cases, and agreement with a naive
// all-pairs reference on random points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kestrune/fast_cluster_wrapper/fast_cluster_wrapper.h"

namespace {

using Rows = std::vector<std::vector<double>>;

Rows link(const std::vector<double>& points, std::uint64_t n, std::uint64_t d) {
    std::vector<double> out(4 * (n - 1), -7);
    EXPECT_EQ(fastcluster_compute_centroid_linkage(points.data(), n, d, out.data(), out.size()), 0u);
    Rows rows;
    for (std::uint64_t k = 0; k + 1 < n; ++k) rows.push_back({out.begin() + 4 * k, out.begin() + 4 * k + 4});
    return rows;
}

// Every step merges the closest pair of current centroids; ties go to the lowest ids.
Rows naiveCentroidLinkage(const std::vector<double>& points, int n, int d) {
    std::vector<std::vector<double>> centroid;
    std::vector<double> size;
    std::vector<bool> active;
    for (int i = 0; i < n; ++i) {
        centroid.emplace_back(points.begin() + i * d, points.begin() + (i + 1) * d);
        size.push_back(1);
        active.push_back(true);
    }
    Rows rows;
    for (int step = 0; step < n - 1; ++step) {
        double best = std::numeric_limits<double>::infinity();
        int bestI = -1, bestJ = -1;
        for (std::size_t i = 0; i < centroid.size(); ++i) {
            for (std::size_t j = i + 1; j < centroid.size(); ++j) {
                if (!active[i] || !active[j]) continue;
                double sum = 0;
                for (int k = 0; k < d; ++k) sum += (centroid[i][k] - centroid[j][k]) * (centroid[i][k] - centroid[j][k]);
                if (sum < best) {
                    best = sum;
                    bestI = static_cast<int>(i);
                    bestJ = static_cast<int>(j);
                }
            }
        }
        std::vector<double> merged(d);
        for (int k = 0; k < d; ++k) {
            merged[k] = (centroid[bestI][k] * size[bestI] + centroid[bestJ][k] * size[bestJ]) / (size[bestI] + size[bestJ]);
        }
        active[bestI] = active[bestJ] = false;
        centroid.push_back(merged);
        size.push_back(size[bestI] + size[bestJ]);
        active.push_back(true);
        rows.push_back({double(bestI), double(bestJ), std::sqrt(best), size.back()});
    }
    return rows;
}

TEST(CentroidLinkage, ArgumentChecksInOrder) {
    const std::vector<double> points{0, 1, 2, 3};
    std::vector<double> out(8, 42);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> withNan{0, nan, 3};
    struct Case {
        const char* name;
        const double* data;
        std::uint64_t n, d;
        double* out;
        std::uint64_t outLen;
        fastcluster_wrapper_status status;
    };
    const Case cases[] = {
        {"data null", nullptr, 2, 1, out.data(), 8, 1},
        {"out null", points.data(), 2, 1, nullptr, 8, 1},
        {"n 0 whatever else", points.data(), 0, 0, out.data(), 0, 0},
        {"n 1, d 0", points.data(), 1, 0, out.data(), 8, 1},
        {"n 1", points.data(), 1, 4, out.data(), 0, 0},
        {"n too large", points.data(), std::uint64_t{1} << 31, 1, out.data(), 8, 2},
        {"d too large", points.data(), 2, std::uint64_t{1} << 31, out.data(), 8, 2},
        {"outLen 4n - 5", points.data(), 4, 1, out.data(), 11, 3},
        {"NaN coordinate", withNan.data(), 3, 1, out.data(), 8, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fastcluster_compute_centroid_linkage(c.data, c.n, c.d, c.out, c.outLen), c.status) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(out, std::vector<double>(8, 42)) << c.name << ": out untouched";
        }
    }
}

TEST(CentroidLinkage, SmallWorkedCases) {
    EXPECT_EQ(link({0, 0, 3, 4}, 2, 2), (Rows{{0, 1, 5, 2}}));
    EXPECT_EQ(link({0, 1, 10}, 3, 1), (Rows{{0, 1, 1, 2}, {2, 3, 9.5, 3}}));
    EXPECT_EQ(link({2, 2, 2}, 3, 1), (Rows{{0, 1, 0, 2}, {2, 3, 0, 3}})) << "duplicates merge at 0, lowest ids first";

    const auto triangle = link({0, 0, 1, 0, 0.5, std::sqrt(3.0) / 2}, 3, 2);
    ASSERT_EQ(triangle.size(), 2u);
    EXPECT_NEAR(triangle[0][2], 1, 1e-12);
    EXPECT_NEAR(triangle[1][2], 0.8660254, 1e-7) << "an inversion stays in merge order";
    EXPECT_EQ(triangle[1][3], 3);
}

TEST(CentroidLinkage, MatchesTheNaiveReferenceOnRandomPoints) {
    constexpr int n = 300, d = 16;
    std::mt19937_64 random(20261217);
    std::normal_distribution<double> normal;
    std::vector<double> points(n * d);
    for (double& x : points) x = normal(random);

    const auto actual = link(points, n, d);
    const auto expected = naiveCentroidLinkage(points, n, d);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        ASSERT_EQ(actual[k][0], expected[k][0]) << "row " << k;
        ASSERT_EQ(actual[k][1], expected[k][1]) << "row " << k;
        ASSERT_NEAR(actual[k][2], expected[k][2], 1e-9 * expected[k][2]) << "row " << k;
        ASSERT_EQ(actual[k][3], expected[k][3]) << "row " << k;
    }
    EXPECT_EQ(actual.back()[3], n);
}

}  // namespace
