// The package's neural voice-activity detector. It owns the unified model
// ("silero-vad-unified-256ms-v6.2.1.mlmodelc"), which scores 4096 samples of 16 kHz mono audio
// (256 ms) at a time together with the last 64 samples of the previous chunk and a recurrent
// state of two 128-value vectors; results come one per chunk with the state carried forward.
// Offline speech segmentation and streaming speech events are built on the per-chunk scores.
//
//   kestrune::VadManager vad;                               // downloads the model when needed
//   auto segments = vad.segmentSpeech(samples16k);
//   auto step = vad.processStreamingChunk(chunk, state);    // state = step.state next time
//
// A serial object: its operations run one at a time (one lock around each).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/vad/vad_config.hpp"
#include "kestrune/vad/vad_error.hpp"
#include "kestrune/vad/vad_segment.hpp"
#include "kestrune/vad/vad_segmentation_config.hpp"
#include "kestrune/vad/vad_state.hpp"
#include "kestrune/vad/vad_stream.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

class VadManager {
public:
    static constexpr std::int64_t sampleRate = 16000;
    static constexpr std::int64_t chunkSize = 4096;

    // Loads the model from $XDG_DATA_HOME/Kestrune/Models/silero-vad, downloading it when
    // needed. Download, load and VadError failures propagate; no manager is made.
    explicit VadManager(VadConfig config = VadConfig::defaultConfig(), const DownloadProgressHandler& progressHandler = {});
    // The same with `modelDirectory` as the base folder (its "Models" sub-folder holds the cache).
    VadManager(VadConfig config, const std::filesystem::path& modelDirectory,
               const DownloadProgressHandler& progressHandler = {});
    // Takes the caller's model; no loading. A null model leaves the manager unavailable.
    VadManager(VadConfig config, std::shared_ptr<platform::ml::Model> vadModel);

    bool isAvailable() const;
    const VadConfig& config() const { return config_; }
    const VadConfig& currentConfig() const { return config_; }

    // 16 kHz mono results, one per 4096-sample chunk.
    std::vector<VadResult> process(const std::filesystem::path& audioFile);
    std::vector<VadResult> process(const platform::audio::PcmBuffer& buffer);
    std::vector<VadResult> process(std::span<const float> samples);  // already 16 kHz mono

    // Scores one chunk (padded with its last sample or cut to 4096). Without a state, zeros.
    VadResult processChunk(std::span<const float> chunk, const std::optional<VadState>& inputState = std::nullopt);
    // Consecutive 4096-sample chunks with the state carried; [] for no samples (no model needed).
    std::vector<VadResult> processAudioSamples(std::span<const float> samples);

    // Offline segmentation: scores the samples, then segments the scores.
    std::vector<VadSegment> segmentSpeech(std::span<const float> samples,
                                          const VadSegmentationConfig& config = VadSegmentationConfig::defaultConfig());
    // For callers that already have the per-chunk results.
    std::vector<VadSegment> segmentSpeech(const std::vector<VadResult>& results, std::int64_t totalSamples,
                                          const VadSegmentationConfig& config = VadSegmentationConfig::defaultConfig()) const;
    // One slice of the input per segment.
    std::vector<std::vector<float>> segmentSpeechAudio(
        std::span<const float> samples, const VadSegmentationConfig& config = VadSegmentationConfig::defaultConfig());

    // One step of the streaming state machine; events carry seconds rounded to `timeResolution`
    // decimal places when `returnSeconds` is set.
    VadStreamResult processStreamingChunk(std::span<const float> chunk, const VadStreamState& state,
                                          const VadSegmentationConfig& config = VadSegmentationConfig::defaultConfig(),
                                          bool returnSeconds = false, int timeResolution = 1);

private:
    struct SpeechRange {
        std::int64_t start, end;
    };
    struct UnifiedOutput {
        float probability;
        std::vector<float> hiddenState, cellState;
    };

    void loadUnifiedModel(const std::optional<std::filesystem::path>& directory,
                          const DownloadProgressHandler& progressHandler);
    static std::filesystem::path getDefaultBaseDirectory();
    VadResult processChunkLocked(std::span<const float> chunk, const std::optional<VadState>& inputState);
    std::vector<VadResult> processAudioSamplesLocked(std::span<const float> samples);
    UnifiedOutput processUnifiedModel(std::span<const float> chunk, const VadState& inputState,
                                      const platform::ml::Model& model);
    static std::optional<platform::ml::MultiArray> featureValue(const platform::ml::FeatureProvider& provider,
                                                                const std::vector<std::string>& matchingSubstrings);
    float speechThreshold(const VadSegmentationConfig& config) const;
    std::vector<SpeechRange> detectSpeechSampleRanges(const std::vector<float>& probabilities,
                                                      std::int64_t audioLengthSamples, float threshold,
                                                      const VadSegmentationConfig& config) const;

    AppLogger logger_{"VadManager"};
    VadConfig config_;
    AudioConverter audioConverter_;
    ANEMemoryOptimizer memoryOptimizer_;
    std::shared_ptr<platform::ml::Model> vadModel_;
    mutable std::mutex lock_;
};

}  // namespace kestrune
