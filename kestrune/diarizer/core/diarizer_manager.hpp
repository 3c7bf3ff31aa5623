// The chunked online diarizer: cuts 16 kHz mono samples into chunks, segments each into three
// local speaker slots, embeds each slot over the frames where it speaks alone, matches the
// embeddings against a speaker database that outlives the call, and returns timed segments
// labelled with the database's ids. Runs synchronously on the caller's thread; calls on one
// instance must not overlap.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrune/diarizer/clustering/speaker_manager.hpp"
#include "kestrune/diarizer/core/audio_validation_result.hpp"
#include "kestrune/diarizer/core/diarizer_config.hpp"
#include "kestrune/diarizer/core/diarizer_models.hpp"
#include "kestrune/diarizer/extraction/embedding_extractor.hpp"
#include "kestrune/diarizer/offline/diarization_result.hpp"
#include "kestrune/diarizer/segmentation/segmentation_processor.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::diarizer {

class DiarizerManager {
public:
    static constexpr double frameStep = 0.016875;        // 270 samples at 16 kHz
    static constexpr double frameDuration = 0.0619375;   // 991 samples
    static constexpr std::int64_t modelInputSamples = 160000;

    struct ChunkTimings {
        double segmentation = 0, embeddingExtraction = 0, speakerClustering = 0;
    };
    using ProgressHandler = std::function<void(double)>;

    explicit DiarizerManager(DiarizerConfig config = {});
    virtual ~DiarizerManager() = default;

    bool isAvailable() const { return models_.has_value(); }
    std::shared_ptr<const platform::ml::Model> segmentationModel() const;
    const SegmentationProcessor& segmentationProcessor() const { return segmentationProcessor_; }

    std::shared_ptr<EmbeddingExtractor> embeddingExtractor;
    SpeakerManager speakerManager;

    void initialize(DiarizerModels models);
    void cleanup();

    bool validateEmbedding(const std::vector<float>& embedding) const;
    AudioValidationResult validateAudio(std::span<const float> samples) const;
    // Mode skip, permanent speakers preserved.
    void initializeKnownSpeakers(const std::vector<Speaker>& speakers);

    // The whole block as one speaker: the raw embedding. DiarizerError::notInitialized without
    // models or extractor.
    std::vector<float> extractSpeakerEmbedding(std::span<const float> samples) const;

    // Chunks of chunkDuration seconds every (chunkDuration - chunkOverlap) seconds; segment times
    // are atTime plus the position in the block. A step of zero or less, or chunks longer than
    // the 160,000 samples the segmentation model sees, is DiarizerError::processingFailed.
    DiarizationResult performCompleteDiarization(std::span<const float> samples,
                                                 std::int64_t sampleRate = ASRConstants::sampleRate, double atTime = 0,
                                                 const ProgressHandler& progressHandler = {});

private:
    struct SlidingWindow {
        double start, duration, step;
    };
    std::vector<TimedSpeakerSegment> processChunkWithSpeakerTracking(std::span<const float> chunk,
                                                                     double chunkOffset, const DiarizerModels& models,
                                                                     std::int64_t chunkSize,
                                                                     std::vector<float>& chunkBuffer,
                                                                     ChunkTimings& timings);
    static std::vector<float> calculateSpeakerActivities(const DecodedSegmentation& segments);
    std::vector<TimedSpeakerSegment> createTimedSegments(const DecodedSegmentation& binarizedSegments,
                                                         const SlidingWindow& slidingWindow,
                                                         const std::vector<std::vector<float>>& embeddings,
                                                         const std::vector<std::string>& speakerIds,
                                                         const std::vector<float>& speakerActivities) const;

    AppLogger logger_{"Diarizer"};
    DiarizerConfig config_;
    std::optional<DiarizerModels> models_;
    SegmentationProcessor segmentationProcessor_;
};

}  // namespace kestrune::diarizer
