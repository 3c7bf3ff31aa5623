// K-means: the generator's exact sequence and the deterministic fallback clustering.
#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/diarizer/offline/clustering/kmeans_clustering.hpp"

namespace kestrune::diarizer {
namespace {

using Embeddings = std::vector<std::vector<double>>;
using Labels = std::vector<std::int64_t>;

TEST(SeededRNG, SequenceBoundedDrawAndShuffle) {
    EXPECT_EQ(KMeansClustering::SeededRNG(0).next(), 1442695040888963407ULL);
    EXPECT_EQ(KMeansClustering::SeededRNG(1).next(), 7806831264735756412ULL);
    EXPECT_EQ(KMeansClustering::SeededRNG().next(), 1442695040888963407ULL);

    // Without a rejection the draw is the high half of next() x bound.
    KMeansClustering::SeededRNG reference(5), rng(5);
    for (std::uint64_t bound : {1ULL, 2ULL, 10ULL, 1000003ULL}) {
        const auto expected = static_cast<std::uint64_t>((static_cast<unsigned __int128>(reference.next()) * bound) >> 64);
        EXPECT_EQ(rng.bounded(bound), expected) << bound;
    }

    std::vector<int> one{7};
    KMeansClustering::SeededRNG quiet(3);
    quiet.shuffle(one);
    EXPECT_EQ(quiet.state, 3u) << "fewer than two elements draw nothing";

    std::vector<int> values{0, 1, 2, 3, 4};
    KMeansClustering::SeededRNG shuffler(9), draws(9);
    std::vector<int> expected{0, 1, 2, 3, 4};
    for (std::size_t i = 0, amount = 5; amount > 1; ++i, --amount) {
        std::swap(expected[i], expected[i + draws.bounded(amount)]);
    }
    shuffler.shuffle(values);
    EXPECT_EQ(values, expected);
}

TEST(KMeansClustering, EnoughClustersForEveryEmbeddingOrNone) {
    const Embeddings embeddings{{3, 4}, {1, 0}, {0, 2}, {5, 5}};
    for (const std::int64_t clusters : {4, 9}) {
        const auto result = KMeansClustering::clusterWithCentroids(embeddings, clusters, 100, 0);
        EXPECT_EQ(result.clusters, (Labels{0, 1, 2, 3}));
        EXPECT_EQ(result.centroids, embeddings) << "raw, not normalised";
    }
    const auto none = KMeansClustering::clusterWithCentroids(embeddings, 0, 100, 0);
    EXPECT_EQ(none.clusters, (Labels{0, 0, 0, 0}));
    EXPECT_TRUE(none.centroids.empty());
    EXPECT_TRUE(KMeansClustering::clusterWithCentroids({}, 2, 100, 0).clusters.empty());
}

TEST(KMeansClustering, TwoTightGroupsEndInOneClusterEach) {
    Embeddings embeddings;
    for (int i = 0; i < 6; ++i) {
        const double wobble = 0.01 * i;
        embeddings.push_back(i % 2 ? std::vector<double>{10 + wobble, 0.1, 0} : std::vector<double>{0, 0.1, 7 - wobble});
    }
    embeddings.push_back({1e-12, 0, 0});  // below the normalisation floor, still clustered

    const auto first = KMeansClustering::clusterWithCentroidsNInit(embeddings, 2, 100, 10, 0);
    ASSERT_EQ(first.clusters.size(), embeddings.size());
    ASSERT_EQ(first.centroids.size(), 2u);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(first.clusters[i], first.clusters[i % 2]) << i;
    EXPECT_NE(first.clusters[0], first.clusters[1]);
    for (const auto& centroid : first.centroids) {
        double norm = 0;
        for (const double v : centroid) norm += v * v;
        EXPECT_LE(std::sqrt(norm), 1.0 + 1e-12) << "centroids live in the unit-length space";
    }

    const auto again = KMeansClustering::clusterWithCentroidsNInit(embeddings, 2, 100, 10, 0);
    EXPECT_EQ(again.clusters, first.clusters);
    EXPECT_EQ(again.centroids, first.centroids);
    const auto single = KMeansClustering::clusterWithCentroidsNInit(embeddings, 2, 100, 1, 4);
    const auto seeded = KMeansClustering::clusterWithCentroids(embeddings, 2, 100, 4);
    EXPECT_EQ(single.clusters, seeded.clusters) << "one run uses the base seed";
}

}  // namespace
}  // namespace kestrune::diarizer
