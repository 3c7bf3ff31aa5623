// The first grouping of a recording's speaker embeddings: unit-length scaling, centroid
// linkage, and a top-down cut of the tree at a distance threshold. Cluster ids follow first
// appearance, so the first embedding is always in cluster 0.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrune/diarizer/offline/utils/diarization_signposter.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {

struct AHCClustering {
    AppLogger logger{"OfflineAHC"};
    platform::Signposter signposter = diarizationSignposter();

    // All embeddings as long as the first. The threshold is clamped to [0, 2] (NaN gives 0),
    // with a warning. When the linkage fails every embedding is its own cluster.
    std::vector<std::int64_t> cluster(const std::vector<std::vector<double>>& embeddingFeatures,
                                      double threshold) const;

private:
    double clampDistanceThreshold(double threshold) const;
    // The cut of a linkage result of `count` leaves; a node within the threshold (inclusive)
    // takes its whole subtree, the right subtree is visited first.
    static std::vector<std::int64_t> assignmentsFromDendrogram(const std::vector<double>& dendrogram,
                                                               std::int64_t count, double distanceThreshold);
};

}  // namespace kestrune::diarizer
