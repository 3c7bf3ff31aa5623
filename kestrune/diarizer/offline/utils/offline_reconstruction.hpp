// The last stage of the offline diarizer: maps every window's local speakers, through their
// clusters, onto one frame grid of the recording, gives each frame as many clusters as it has
// speakers (those with the most votes), and cuts, merges and de-overlaps the speaker turns.
//
//   OfflineReconstruction reconstruction(config);
//   auto segments = reconstruction.buildSegments(segmentation, chunkClusters, centroids, {});
//   auto speakers = reconstruction.buildSpeakerDatabase(segments);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/diarizer/offline/diarization_result.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"
#include "kestrune/diarizer/offline/segmentation/segmentation_output.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {

class OfflineReconstruction {
public:
    // Embeds the audio between two times in seconds; nothing when it cannot.
    using SpanEmbedder = std::function<std::optional<std::vector<float>>(double startSeconds, double endSeconds)>;

    explicit OfflineReconstruction(OfflineDiarizerConfig config) : config_(std::move(config)) {}

    // `hardClusters`: the cluster of each local speaker of each window; a value outside the
    // centroid range (-2 marks an unassigned speaker) gives no vote. Sorted by start; speaker
    // "S<k + 1>" carries centroid k. Never fails.
    std::vector<TimedSpeakerSegment> buildSegments(const SegmentationOutput& segmentation,
                                                   const std::vector<std::vector<std::int64_t>>& hardClusters,
                                                   const std::vector<std::vector<double>>& centroids,
                                                   const SpanEmbedder& spanEmbedder) const;

    // The mean embedding of each speaker id among the segments.
    std::map<std::string, std::vector<float>> buildSpeakerDatabase(const std::vector<TimedSpeakerSegment>& segments) const;

private:
    void applyZeroVoteReembed(std::vector<std::vector<std::int64_t>>& perFrameClusters,
                              const std::vector<std::int64_t>& speakerCountPerFrame,
                              const std::vector<std::vector<double>>& activationSums, double frameDuration,
                              const std::vector<std::vector<double>>& centroids, const SpanEmbedder& spanEmbedder) const;
    std::vector<TimedSpeakerSegment> mergeSegments(std::vector<TimedSpeakerSegment> segments, double gapThreshold) const;
    std::vector<TimedSpeakerSegment> sanitize(std::vector<TimedSpeakerSegment> segments) const;
    std::vector<TimedSpeakerSegment> excludeOverlaps(const std::vector<TimedSpeakerSegment>& segments) const;

    OfflineDiarizerConfig config_;
    AppLogger logger_{"OfflineReconstruction"};
};

}  // namespace kestrune::diarizer
