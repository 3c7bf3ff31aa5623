#include "kestrune/diarizer/offline/utils/offline_reconstruction.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kestrune/diarizer/offline/utils/zero_vote_reembedder.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using Segments = std::vector<TimedSpeakerSegment>;

// The open turn of one cluster while the frames are walked.
struct Accumulator {
    double start = 0;
    double end = 0;
    double scoreSum = 0;
    std::int64_t frameCount = 0;
};

float clampedQuality(double value) {
    if (value <= 0) return 0;
    if (value > 1) return 1;
    return static_cast<float>(value);
}

void sortByStart(Segments& segments) {
    std::stable_sort(segments.begin(), segments.end(), [](const TimedSpeakerSegment& a, const TimedSpeakerSegment& b) {
        return a.startTimeSeconds < b.startTimeSeconds;
    });
}

}  // namespace

Segments OfflineReconstruction::buildSegments(const SegmentationOutput& segmentation,
                                              const std::vector<std::vector<std::int64_t>>& hardClusters,
                                              const std::vector<std::vector<double>>& centroids,
                                              const SpanEmbedder& spanEmbedder) const {
    const double fd = segmentation.frameDuration;
    if (segmentation.numChunks < 1 || segmentation.numFrames < 1 || !(fd > 0)) return {};

    const auto offsetOf = [&](std::int64_t window) {
        return window < static_cast<std::int64_t>(segmentation.chunkOffsets.size())
                   ? segmentation.chunkOffsets[static_cast<std::size_t>(window)]
                   : config_.segmentation.windowDurationSeconds * static_cast<double>(window);
    };
    double maxEnd = 0;
    for (std::int64_t w = 0; w < segmentation.numChunks; ++w) {
        maxEnd = std::max(maxEnd, offsetOf(w) + static_cast<double>(segmentation.numFrames) * fd);
    }
    const auto frames = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(maxEnd / fd)), 1);
    const auto T = static_cast<std::size_t>(frames);
    const std::size_t N = centroids.size();
    const std::size_t K = std::max<std::size_t>(N, 1);
    const double mergeGap = std::max(config_.postProcessing.minGapDurationSeconds, config_.segmentation.minDurationOff);

    std::vector<std::vector<double>> activationSums(T, std::vector<double>(K, 0.0));
    std::vector<std::vector<double>> activationCounts(T, std::vector<double>(K, 0.0));
    std::vector<double> speakerCountSums(T, 0.0), coverage(T, 0.0);

    const auto windows = std::min<std::int64_t>(segmentation.numChunks,
                                                static_cast<std::int64_t>(segmentation.speakerWeights.size()));
    const std::vector<std::int64_t> unassigned(static_cast<std::size_t>(std::max<std::int64_t>(segmentation.numSpeakers, 0)), -2);
    for (std::int64_t w = 0; w < windows; ++w) {
        const auto& weights = segmentation.speakerWeights[static_cast<std::size_t>(w)];
        if (weights.empty()) continue;
        const auto& clusters =
            w < static_cast<std::int64_t>(hardClusters.size()) ? hardClusters[static_cast<std::size_t>(w)] : unassigned;
        const double offset = offsetOf(w);
        for (std::size_t f = 0; f < weights.size(); ++f) {
            const double position = std::round((offset + fd * static_cast<double>(f)) / fd);
            const auto g = static_cast<std::size_t>(std::clamp(position, 0.0, static_cast<double>(frames - 1)));
            const auto& v = weights[f];
            std::vector<double> votes(K, 0.0);
            for (std::size_t s = 0; s < v.size() && s < clusters.size(); ++s) {
                const std::int64_t k = clusters[s];
                if (k >= 0 && k < static_cast<std::int64_t>(K)) {
                    auto& vote = votes[static_cast<std::size_t>(k)];
                    vote = std::max(vote, static_cast<double>(v[s]));
                }
            }
            double total = 0;
            for (const float value : v) total += value;
            speakerCountSums[g] += total;
            coverage[g] += 1;
            for (std::size_t k = 0; k < K; ++k) {
                if (votes[k] > 0) {
                    activationSums[g][k] += votes[k];
                    activationCounts[g][k] += 1;
                }
            }
        }
    }

    std::vector<std::vector<double>> meanActivations(T, std::vector<double>(K, 0.0));
    for (std::size_t g = 0; g < T; ++g) {
        for (std::size_t k = 0; k < K; ++k) {
            if (activationCounts[g][k] != 0) meanActivations[g][k] = activationSums[g][k] / activationCounts[g][k];
        }
    }

    const auto countLimit = static_cast<double>(std::min<std::int64_t>(segmentation.numSpeakers, static_cast<std::int64_t>(K)));
    std::vector<std::int64_t> speakerCountPerFrame(T, 0);
    std::map<std::int64_t, std::int64_t> histogram;
    for (std::size_t g = 0; g < T; ++g) {
        if (!(coverage[g] > 0)) continue;
        const double rounded = std::nearbyint(speakerCountSums[g] / coverage[g]);  // halves to even
        speakerCountPerFrame[g] = static_cast<std::int64_t>(std::clamp(rounded, 0.0, std::max(countLimit, 0.0)));
        ++histogram[speakerCountPerFrame[g]];
    }
    if (!histogram.empty()) {
        std::string text;
        for (const auto& [count, framesWithCount] : histogram) {
            if (!text.empty()) text += ", ";
            text += std::to_string(count) + ":" + std::to_string(framesWithCount);
        }
        logger_.debug("Speaker-count histogram " + text);
    }

    std::vector<std::vector<std::int64_t>> perFrameClusters(T);
    std::vector<std::size_t> order(K);
    for (std::size_t g = 0; g < T; ++g) {
        const std::int64_t n = speakerCountPerFrame[g];
        if (n <= 0) continue;
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return activationSums[g][a] > activationSums[g][b]; });
        for (std::size_t i = 0; i < std::min(static_cast<std::size_t>(n), K); ++i) {
            perFrameClusters[g].push_back(static_cast<std::int64_t>(order[i]));
        }
    }

    if (config_.zeroVoteReembed.enabled && spanEmbedder && N > 0) {
        applyZeroVoteReembed(perFrameClusters, speakerCountPerFrame, activationSums, fd, centroids, spanEmbedder);
    }

    Segments raw;
    const auto emit = [&](std::int64_t k, const Accumulator& turn, double end) {
        const double quality = turn.frameCount > 0 ? turn.scoreSum / static_cast<double>(turn.frameCount) : turn.scoreSum;
        std::vector<float> embedding;
        if (k >= 0 && static_cast<std::size_t>(k) < N) {
            const auto& centroid = centroids[static_cast<std::size_t>(k)];
            embedding.assign(centroid.begin(), centroid.end());
        } else if (N > 0) {
            embedding.assign(centroids.front().size(), 0.0f);
        }
        raw.emplace_back("S" + std::to_string(k + 1), std::move(embedding), static_cast<float>(turn.start),
                         static_cast<float>(end), clampedQuality(quality));
    };
    std::map<std::int64_t, Accumulator> open;
    for (std::size_t g = 0; g < T; ++g) {
        const double t0 = fd * static_cast<double>(g);
        const double t1 = fd + t0;
        const auto& active = perFrameClusters[g];
        for (auto it = open.begin(); it != open.end();) {
            if (std::find(active.begin(), active.end(), it->first) != active.end()) {
                ++it;
                continue;
            }
            if (it->second.start < t0) emit(it->first, it->second, t0);
            it = open.erase(it);
        }
        for (const std::int64_t k : active) {
            const double score =
                k >= 0 && static_cast<std::size_t>(k) < K ? meanActivations[g][static_cast<std::size_t>(k)] : 0.0;
            const auto found = open.find(k);
            if (found == open.end()) {
                open.emplace(k, Accumulator{t0, t1, score, 1});
            } else {
                found->second.end = t1;
                found->second.scoreSum += score;
                found->second.frameCount += 1;
            }
        }
    }
    for (const auto& [k, turn] : open) {
        if (turn.start < turn.end) emit(k, turn, turn.end);
    }

    return sanitize(mergeSegments(std::move(raw), mergeGap));
}

void OfflineReconstruction::applyZeroVoteReembed(std::vector<std::vector<std::int64_t>>& perFrameClusters,
                                                 const std::vector<std::int64_t>& speakerCountPerFrame,
                                                 const std::vector<std::vector<double>>& activationSums,
                                                 double frameDuration,
                                                 const std::vector<std::vector<double>>& centroids,
                                                 const SpanEmbedder& spanEmbedder) const {
    const auto runs = ZeroVoteReembedder::detectRuns(speakerCountPerFrame, activationSums, frameDuration,
                                                     config_.zeroVoteReembed.minDurationSeconds);
    for (const auto& [lo, hi] : runs) {
        const double start = frameDuration * static_cast<double>(lo);
        const double end = frameDuration * static_cast<double>(hi);
        const std::string span =
            "Zero-vote re-embed [" + platform::fixedText(start, 2) + "s\u2013" + platform::fixedText(end, 2) + "s]: ";
        std::optional<ZeroVoteReembedder::Assignment> assignment;
        if (const auto embedding = spanEmbedder(start, end)) {
            assignment = ZeroVoteReembedder::assignment(std::vector<double>(embedding->begin(), embedding->end()),
                                                        centroids);
        }
        if (!assignment) {
            logger_.warning(span + "embedding failed; keeping tie-break assignment");
            continue;
        }
        for (std::int64_t f = lo; f < hi; ++f) perFrameClusters[static_cast<std::size_t>(f)] = {assignment->clusterIndex};
        std::string cosines;
        for (const double cosine : assignment->cosines) {
            if (!cosines.empty()) cosines += ", ";
            cosines += platform::fixedText(cosine, 3);
        }
        logger_.info(span + "assigned S" + std::to_string(assignment->clusterIndex + 1) + " (cosines [" + cosines + "])");
    }
}

Segments OfflineReconstruction::mergeSegments(Segments segments, double gapThreshold) const {
    if (segments.empty()) return {};
    sortByStart(segments);
    Segments merged;
    TimedSpeakerSegment current = segments.front();
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const auto& next = segments[i];
        const double gap = static_cast<double>(next.startTimeSeconds) - static_cast<double>(current.endTimeSeconds);
        if (next.speakerId != current.speakerId || !(gap <= gapThreshold)) {
            merged.push_back(std::move(current));
            current = next;
            continue;
        }
        const double d1 = static_cast<double>(current.endTimeSeconds - current.startTimeSeconds);
        const double d2 = static_cast<double>(next.endTimeSeconds - next.startTimeSeconds);
        const double total = d1 + d2;
        const double quality = total > 0 ? (d1 * current.qualityScore + d2 * next.qualityScore) / total
                                         : static_cast<double>((current.qualityScore + next.qualityScore) * 0.5f);
        current = TimedSpeakerSegment(current.speakerId, current.embedding, current.startTimeSeconds,
                                      std::max(current.endTimeSeconds, next.endTimeSeconds), clampedQuality(quality));
    }
    merged.push_back(std::move(current));
    return merged;
}

Segments OfflineReconstruction::sanitize(Segments segments) const {
    sortByStart(segments);
    const float minimum = std::max(static_cast<float>(config_.embedding.minSegmentDurationSeconds),
                                   static_cast<float>(config_.segmentation.minDurationOn));
    Segments kept;
    for (auto& segment : segments) {
        if (segment.endTimeSeconds - segment.startTimeSeconds >= minimum) kept.push_back(std::move(segment));
    }
    return config_.postProcessing.exclusiveSegments ? excludeOverlaps(kept) : kept;
}

Segments OfflineReconstruction::excludeOverlaps(const Segments& segments) const {
    const auto minimum = static_cast<float>(config_.embedding.minSegmentDurationSeconds);
    Segments result;
    for (const auto& segment : segments) {
        const float s = segment.startTimeSeconds;
        const float e = segment.endTimeSeconds;
        const float kept = result.empty() ? s : std::max(s, result.back().endTimeSeconds);
        if (e <= kept || e - kept < minimum) continue;
        const float fraction = e - s > 0 ? (e - kept) / (e - s) : 1.0f;
        const float quality = std::max(std::min(fraction * segment.qualityScore, 1.0f), 0.0f);
        result.emplace_back(segment.speakerId, segment.embedding, kept, e, quality);
    }
    return result;
}

std::map<std::string, std::vector<float>> OfflineReconstruction::buildSpeakerDatabase(const Segments& segments) const {
    std::map<std::string, std::pair<std::vector<float>, std::int64_t>> sums;
    for (const auto& segment : segments) {
        auto [entry, isNew] = sums.try_emplace(segment.speakerId, segment.embedding, 1);
        if (isNew) continue;
        auto& [sum, count] = entry->second;
        for (std::size_t i = 0; i < sum.size() && i < segment.embedding.size(); ++i) sum[i] += segment.embedding[i];
        ++count;
    }
    std::map<std::string, std::vector<float>> database;
    for (auto& [speakerId, entry] : sums) {
        auto& [sum, count] = entry;
        const float scale = 1.0f / static_cast<float>(count);
        for (float& value : sum) value *= scale;
        database.emplace(speakerId, std::move(sum));
    }
    return database;
}

}  // namespace kestrune::diarizer
