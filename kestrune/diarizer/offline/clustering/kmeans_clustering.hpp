// Lloyd's k-means on unit-length embeddings into an exact number of clusters, with a seeded
// generator so the same input always gives the same answer. Used when VBx finds a speaker
// count outside the allowed bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::diarizer {

struct KMeansClustering {
    KMeansClustering() = delete;

    // 64-bit linear congruential generator; the new state is the output.
    struct SeededRNG {
        explicit SeededRNG(std::optional<std::uint64_t> seed = std::nullopt) : state(seed.value_or(0)) {}
        std::uint64_t next();
        // Uniform in [0, bound) for bound >= 1, by a 128-bit product with rejection.
        std::uint64_t bounded(std::uint64_t bound);
        // Front to back; fewer than two elements draw nothing.
        template <class T>
        void shuffle(std::vector<T>& values) {
            if (values.size() < 2) return;
            std::uint64_t amount = values.size();
            std::size_t i = 0;
            while (amount > 1) {
                const auto j = i + static_cast<std::size_t>(bounded(amount));
                --amount;
                if (i != j) std::swap(values[i], values[j]);
                ++i;
            }
        }

        std::uint64_t state;
    };

    struct Result {
        std::vector<std::int64_t> clusters;
        std::vector<std::vector<double>> centroids;  // in the unit-length space
    };

    // One run. At least as many clusters as embeddings gives every embedding its own cluster
    // with the raw embeddings as centroids; no clusters gives all zeros and no centroids.
    static Result clusterWithCentroids(const std::vector<std::vector<double>>& embeddings, std::int64_t numClusters,
                                       std::int64_t maxIterations, std::optional<std::uint64_t> seed);
    // nInit runs with seeds baseSeed, baseSeed + 1, ...; the run of strictly smallest inertia wins.
    static Result clusterWithCentroidsNInit(const std::vector<std::vector<double>>& embeddings,
                                            std::int64_t numClusters, std::int64_t maxIterations, std::int64_t nInit,
                                            std::uint64_t baseSeed);
};

}  // namespace kestrune::diarizer
