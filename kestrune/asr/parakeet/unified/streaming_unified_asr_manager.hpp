// Live English transcription with the Parakeet Unified models. Audio of any format is buffered
// as 16 kHz samples; each due context window (left context, new chunk, look-ahead) is turned into
// normalized log-mel features, encoded whole by the cache-free encoder, and only its new frames
// are decoded by the stateful transducer decoder, so the windows read as one utterance. With a
// custom vocabulary the text is committed in segments of about 15 s rescored against a CTC
// keyword spotter. Calls are serialized by the recognizer's lock; the partial-transcript callback
// runs inside the call that changed the text.
//
//   StreamingUnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(7, 7), UnifiedEncoderPrecision::int8);
//   manager.loadModelsFrom(folder);
//   manager.appendAudio(buffer);
//   manager.processBufferedAudio();
//   std::string text = manager.finish();
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/vocabulary_boosting_session.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/parakeet/unified/unified_config.hpp"
#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/asr/parakeet/unified/unified_streaming_windower.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

class StreamingUnifiedAsrManager : public StreamingAsrManager {
public:
    // Without a configuration: low-precision accumulation allowed, CPU and Neural Engine.
    StreamingUnifiedAsrManager(std::optional<platform::ml::ModelConfiguration> configuration, UnifiedConfig config,
                               UnifiedEncoderPrecision encoderPrecision);

    std::string displayName() const override;
    void loadModels() override { loadModels(std::nullopt, std::nullopt, {}); }
    // Downloads the set into the models root when needed (one purge-and-retry on a failed load).
    void loadModels(const std::optional<std::filesystem::path>& to,
                    const std::optional<platform::ml::ModelConfiguration>& configuration,
                    const DownloadProgressHandler& progressHandler);
    // From a folder holding the encoder, decoder, joint decision and "vocab.json".
    void loadModelsFrom(const std::filesystem::path& folder);

    // Boosts the vocabulary in the audio appended from now on; the session's errors pass on and
    // change nothing.
    void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                     const std::optional<VocabularyRescorer::Config>& config = std::nullopt);

    void appendAudio(const platform::audio::PcmBuffer& buffer) override;
    void appendSamples(const std::vector<float>& samples);
    void processBufferedAudio() override;
    // Decodes the rest, the held-back look-ahead included; the stream stays finished until reset().
    std::string finish() override;
    std::string getPartialTranscript() override;
    void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;
    std::vector<TokenTiming> consumeTokenTimings();
    std::vector<WordTiming> consumeWordTimings();
    void reset() override;
    void cleanup() override;

    const UnifiedConfig& config() const { return config_; }
    UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
    platform::ml::ModelConfiguration mlConfiguration();
    void setMlConfiguration(const platform::ml::ModelConfiguration& configuration);

private:
    void process(bool isFinal);
    void processWindow(const UnifiedStreamingWindower::Plan& plan);
    void trimSamples();
    void commitBoostingSegment(bool force);
    std::string currentTranscript() const;
    void resetLocked();

    // One stream: the samples kept for the next windows (from a global position), where the
    // windows stand, the text and timings decoded, and the boosting segment being gathered.
    struct Stream {
        explicit Stream(const UnifiedConfig& config) : windower(config) {}
        std::vector<float> samples;
        std::int64_t samplesGlobalStart = 0;
        UnifiedStreamingWindower windower;
        std::string transcriptCache;
        std::vector<TokenTiming> pendingTokenTimings;
        std::string rescoredTranscript;
        std::vector<TokenTiming> vocabTimings;
        std::vector<float> vocabAudio;
        std::int64_t vocabAudioGlobalStart = 0;
    };

    AppLogger logger_{"UnifiedStreaming"};
    std::optional<UnifiedModels> models_;
    AudioConverter audioConverter_;
    UnifiedConfig config_;
    UnifiedEncoderPrecision encoderPrecision_;
    Stream stream_;
    PartialTranscriptCallback partialCallback_;
    std::shared_ptr<VocabularyBoostingSession> vocabularyBoosting_;
    double vocabSegmentSeconds_ = 15.0;
    double vocabPreRollSeconds_ = 1.0;
    platform::ml::ModelConfiguration mlConfiguration_;
    std::recursive_mutex lock_;
};

// Appends a timing to a list whose last timing may not end after its start: that end is clipped
// to the larger of its own start and the new start.
void appendClippedTiming(std::vector<TokenTiming>& timings, TokenTiming timing);

}  // namespace kestrune::asr
