// Offline Parakeet Unified transcription: a clip is cut into windows of almost 15 s overlapping
// by 2 s, each window is encoded once and decoded greedily from a fresh decoder state, and the
// windows' tokens are merged into one stream (overlap matching, then seam word duplicates
// removed) from which the text and token timings come. Optionally a vocabulary boosting session
// rescores the text. As a streaming recognizer it only buffers: finish() transcribes everything
// appended. Calls are serialized by the recognizer's lock.
//
//   UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
//   manager.loadModelsFrom(folder);
//   std::string text = manager.transcribe(samples);
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/vocabulary_boosting_session.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/parakeet/unified/unified_config.hpp"
#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

// The windows of a clip: W = whole frames of at most 15 s, an overlap of 2 s in whole frames (at
// most half a window), stride W - overlap. Needs 0 < frameSamples <= 15 x sampleRate.
struct UnifiedBatchLayout {
    UnifiedConfig config;

    std::int64_t windowSamples() const { return 15 * config.sampleRate / config.frameSamples * config.frameSamples; }
    std::int64_t overlapSamples() const {
        return std::min(windowSamples() / 2, 2 * config.sampleRate) / config.frameSamples * config.frameSamples;
    }
    std::int64_t strideSamples() const { return windowSamples() - overlapSamples(); }
    // No window that would hold nothing but overlap.
    std::vector<std::int64_t> chunkStarts(std::int64_t totalSamples) const;
};

class UnifiedAsrManager : public StreamingAsrManager {
public:
    struct TranscriptionWithTimings {
        std::string text;
        std::vector<TokenTiming> tokenTimings;
    };

    UnifiedAsrManager(std::optional<platform::ml::ModelConfiguration> configuration, UnifiedConfig config,
                      UnifiedEncoderPrecision encoderPrecision);

    std::string displayName() const override { return "Parakeet Unified 0.6B (offline 15s batch)"; }
    void loadModels() override { loadModels(std::nullopt, std::nullopt, {}); }
    void loadModels(const std::optional<std::filesystem::path>& to,
                    const std::optional<platform::ml::ModelConfiguration>& configuration,
                    const DownloadProgressHandler& progressHandler);
    void loadModelsFrom(const std::filesystem::path& folder);
    void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                     const std::optional<VocabularyRescorer::Config>& config = std::nullopt);

    // 16 kHz mono samples.
    std::string transcribe(const std::vector<float>& samples);
    std::string transcribe(const platform::audio::PcmBuffer& buffer);
    // The timings are those of the decoded tokens, before any rescoring.
    TranscriptionWithTimings transcribeWithTimings(const std::vector<float>& samples);

    // A token's end is clipped to the next token's start, the last one's to the clip's end.
    static std::vector<TokenTiming> tokenTimings(const TokenTuples& tokens, double secondsPerFrame,
                                                 const Vocabulary& vocabulary,
                                                 std::optional<double> clipDuration);

    void appendAudio(const platform::audio::PcmBuffer& buffer) override;
    void processBufferedAudio() override {}
    // Transcribes the whole buffer; on failure the buffer stays.
    std::string finish() override;
    void reset() override;
    void cleanup() override;
    std::string getPartialTranscript() override;
    void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;

    const UnifiedConfig& config() const { return config_; }
    UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
    const UnifiedBatchLayout& layout() const { return layout_; }
    platform::ml::ModelConfiguration mlConfiguration();
    void setMlConfiguration(const platform::ml::ModelConfiguration& configuration);

private:
    TokenTuples decodedTokens(const std::vector<float>& samples);
    TokenTuples transcribeWindow(const std::vector<float>& samples, std::int64_t chunkStart, std::int64_t chunkEnd);
    std::string transcribeLocked(const std::vector<float>& samples);
    void resetLocked();

    AppLogger logger_{"UnifiedOffline"};
    std::optional<UnifiedModels> models_;
    AudioConverter audioConverter_;
    UnifiedConfig config_;
    UnifiedEncoderPrecision encoderPrecision_;
    UnifiedBatchLayout layout_;
    std::vector<float> bufferedSamples_;
    std::string lastTranscript_;
    PartialTranscriptCallback partialCallback_;
    std::shared_ptr<VocabularyBoostingSession> vocabularyBoosting_;
    platform::ml::ModelConfiguration mlConfiguration_;
    std::recursive_mutex lock_;
};

}  // namespace kestrune::asr
