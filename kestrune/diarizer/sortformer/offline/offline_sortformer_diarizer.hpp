// Whole-recording diarization with the offline Sortformer model: log-mel frames cut into
// overlapping windows of 3,072 frames, each window's speaker columns matched to what earlier
// windows wrote by a permutation search over the overlap, the windows merged into one
// probability matrix, and a new finalized timeline built from it.
//
//   OfflineSortformerDiarizer diarizer;
//   diarizer.initializeFromHub(platform::ml::ComputeUnits::all);
//   auto timeline = diarizer.processComplete(samples, 48000.0);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "kestrune/diarizer/diarizer_timeline.hpp"
#include "kestrune/diarizer/sortformer/offline/offline_sortformer_models.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_mel_spectrogram.hpp"

namespace kestrune {

namespace SortformerSpeakerStitcher {
// The merged slot of each window column: the permutation that best matches the window's first
// `frames` rows to the merged rows (the first of equal scores in swap-recursion order). The
// identity when there is nothing to match.
std::vector<int> alignment(std::span<const float> global, std::span<const float> window, std::int64_t frames,
                           int numSpeakers);
}  // namespace SortformerSpeakerStitcher

class OfflineSortformerDiarizer {
public:
    // Without a timeline configuration: the model's 4 slots at 0.08 s with the default thresholds.
    explicit OfflineSortformerDiarizer(
        OfflineSortformerConfig config = OfflineSortformerConfig::offlineV2_1(),
        std::optional<diarizer::DiarizerTimelineConfig> timelineConfig = std::nullopt);
    virtual ~OfflineSortformerDiarizer() = default;

    const OfflineSortformerConfig& config() const { return config_; }
    bool isAvailable() const;

    // A failed load keeps the earlier model.
    void initialize(const std::filesystem::path& modelPath, platform::ml::ComputeUnits computeUnits);
    void initializeFromHub(platform::ml::ComputeUnits computeUnits, const DownloadProgressHandler& progressHandler = {},
                           std::stop_token stop = {});
    void initialize(OfflineSortformerModels models);

    // A new complete timeline of the recording; empty for no audio. Without a model
    // SortformerError::notInitialized, before any audio work.
    std::shared_ptr<diarizer::DiarizerTimeline> processComplete(std::span<const float> samples,
                                                                std::optional<double> sourceSampleRate = std::nullopt);
    std::shared_ptr<diarizer::DiarizerTimeline> processComplete(const std::filesystem::path& audioFile);

private:
    AppLogger logger_{"OfflineSortformerDiarizer"};
    const OfflineSortformerConfig config_;
    const diarizer::DiarizerTimelineConfig timelineConfig_;
    AudioMelSpectrogram melSpectrogram_;
    mutable std::mutex lock_;
    std::optional<OfflineSortformerModels> models_;
};

}  // namespace kestrune
