// Assigns the embeddings of each segmentation window to distinct clusters, maximising the
// window's total score, so two local speakers of one window never become one global speaker.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::diarizer {

struct ConstrainedClusterAssignment {
    ConstrainedClusterAssignment() = delete;

    // One score row per embedding (one column per centroid) and each embedding's window index,
    // of equal length. -2 marks an embedding left without a cluster (more local speakers in its
    // window than centroids).
    static std::vector<std::int64_t> assign(const std::vector<std::vector<double>>& scores,
                                            const std::vector<std::int64_t>& chunkIndices);
};

}  // namespace kestrune::diarizer
