// Runs of frames that hold one speaker but no cluster vote, and the centroid an embedding of
// such a run is closest to.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune::diarizer {

struct ZeroVoteReembedder {
    ZeroVoteReembedder() = delete;

    struct Assignment {
        std::int64_t clusterIndex = 0;
        std::vector<double> cosines;  // to every centroid, in centroid order
        bool operator==(const Assignment&) const = default;
    };

    using FrameRange = std::pair<std::int64_t, std::int64_t>;  // [first, end)

    // Maximal runs of frames with a speaker count of exactly 1 and an all-zero vote row, kept
    // when they last at least minDurationSeconds; ascending.
    static std::vector<FrameRange> detectRuns(const std::vector<std::int64_t>& speakerCountPerFrame,
                                              const std::vector<std::vector<double>>& activationSums,
                                              double frameDuration, double minDurationSeconds);

    // The first centroid of largest cosine; absent for an empty or non-finite embedding, no
    // centroids, a centroid of another length or a cosine that is not finite.
    static std::optional<Assignment> assignment(const std::vector<double>& embedding,
                                                const std::vector<std::vector<double>>& centroids);
};

}  // namespace kestrune::diarizer
