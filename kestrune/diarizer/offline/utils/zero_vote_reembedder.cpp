#include "kestrune/diarizer/offline/utils/zero_vote_reembedder.hpp"

#include <algorithm>
#include <cmath>

namespace kestrune::diarizer {

std::vector<ZeroVoteReembedder::FrameRange> ZeroVoteReembedder::detectRuns(
    const std::vector<std::int64_t>& speakerCountPerFrame, const std::vector<std::vector<double>>& activationSums,
    double frameDuration, double minDurationSeconds) {
    std::vector<FrameRange> runs;
    if (!(frameDuration > 0)) return runs;
    const auto n = static_cast<std::int64_t>(std::min(speakerCountPerFrame.size(), activationSums.size()));
    const auto isZeroVote = [&](std::int64_t f) {
        const auto& row = activationSums[static_cast<std::size_t>(f)];
        return speakerCountPerFrame[static_cast<std::size_t>(f)] == 1 &&
               std::all_of(row.begin(), row.end(), [](double v) { return v == 0; });
    };
    std::int64_t f = 0;
    while (f < n) {
        if (!isZeroVote(f)) {
            ++f;
            continue;
        }
        const std::int64_t lo = f;
        while (f < n && isZeroVote(f)) ++f;
        if (frameDuration * static_cast<double>(f - lo) >= minDurationSeconds) runs.emplace_back(lo, f);
    }
    return runs;
}

std::optional<ZeroVoteReembedder::Assignment> ZeroVoteReembedder::assignment(
    const std::vector<double>& embedding, const std::vector<std::vector<double>>& centroids) {
    if (embedding.empty() || centroids.empty()) return std::nullopt;
    if (!std::all_of(embedding.begin(), embedding.end(), [](double v) { return std::isfinite(v); })) {
        return std::nullopt;
    }
    Assignment result;
    double best = 0;
    for (std::size_t i = 0; i < centroids.size(); ++i) {
        const auto& centroid = centroids[i];
        if (centroid.size() != embedding.size()) return std::nullopt;
        double dot = 0, embeddingNorm = 0, centroidNorm = 0;
        for (std::size_t k = 0; k < embedding.size(); ++k) {
            dot += embedding[k] * centroid[k];
            embeddingNorm += embedding[k] * embedding[k];
            centroidNorm += centroid[k] * centroid[k];
        }
        const double cosine = dot / std::sqrt(embeddingNorm * centroidNorm);
        if (!std::isfinite(cosine)) return std::nullopt;
        if (i == 0 || cosine > best) {
            best = cosine;
            result.clusterIndex = static_cast<std::int64_t>(i);
        }
        result.cosines.push_back(cosine);
    }
    return result;
}

}  // namespace kestrune::diarizer
