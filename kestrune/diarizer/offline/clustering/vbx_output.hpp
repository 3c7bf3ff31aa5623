// What VBx clustering hands on: soft responsibilities, mixture weights, hard labels and, after
// a k-means fallback, the centroids and the cluster count that caused it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::diarizer {

struct VBxOutput {
    std::vector<std::vector<double>> gamma;                // N rows of S responsibilities
    std::vector<double> pi;                                // S mixture weights
    std::vector<std::vector<std::int64_t>> hardClusters;  // one row: a label per feature row
    std::vector<std::vector<double>> centroids;            // only after k-means re-clustering
    std::int64_t numClusters = 0;
    std::vector<double> elbos;  // one per iteration run
    bool wasAdjusted = false;
    std::optional<std::int64_t> originalClusterCount;

    static constexpr double activeClusterEpsilon = 1e-7;

    // Weights above the epsilon (NaN never counts); numClusters when pi is empty.
    std::int64_t activeClusterCount() const;
    // Distinct row-maximum positions of gamma (first on ties, NaN never wins);
    // activeClusterCount() when no row has values.
    std::int64_t assignedClusterCount() const;
};

}  // namespace kestrune::diarizer
