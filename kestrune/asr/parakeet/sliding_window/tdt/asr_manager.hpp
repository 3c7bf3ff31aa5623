// The offline recognizer for the Parakeet token-and-duration transducer models: one installed
// model set with its vocabulary and punctuation ids, the configuration and a progress emitter.
// Every operation runs under the recognizer's own lock, one at a time; decoder state belongs to
// the callers. Clones share the loaded models so that workers decode in parallel.
//
//   auto recognizer = AsrManager::make(ASRConfig::defaultConfig(), models);
//   auto worker = recognizer->makeWorkerClone();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/asr_config.hpp"
#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_token_postprocessing.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_hypothesis.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/inference_length_policy.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/progress_emitter.hpp"
#include "kestrune/shared/token_language_filter.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune::asr {

// Everything of one recognition pass beside the samples and the decoder state.
struct InferencePass {
    std::optional<std::int64_t> originalLength;     // real samples in the buffer; all when absent
    std::optional<std::int64_t> actualAudioFrames;  // frames to decode; the real samples' frames when absent
    std::int64_t contextFrameAdjustment = 0;
    bool isLastChunk = false;
    std::int64_t globalFrameOffset = 0;
    std::optional<Language> language;  // read by the v3 family's filters only
    std::optional<std::int64_t> emitTokensAfterGlobalFrame;
    std::optional<std::int64_t> initialTimeIndexOverride;
    std::stop_token stopToken;
};

struct InferenceOutput {
    TdtHypothesis hypothesis;
    std::int64_t encoderSequenceLength = 0;  // valid frames as the encoder reported them
};

class AsrManager : public std::enable_shared_from_this<AsrManager> {
public:
    static std::shared_ptr<AsrManager> make(ASRConfig config, std::optional<AsrModels> models = std::nullopt);

    // Absent without a model set; the clone shares the loaded models.
    std::shared_ptr<AsrManager> makeWorkerClone();
    ProgressEmitter::Stream transcriptionProgressStream();
    bool isAvailable();
    void loadModels(const AsrModels& models);
    // "audio_signal" (from the shared array cache; the caller hands it back) and "audio_length".
    std::shared_ptr<platform::ml::DictionaryFeatureProvider> preparePreprocessorInput(
        const std::vector<float>& samples, std::optional<std::int64_t> actualLength);
    void reset();
    void cleanup();
    std::string convertTokensToText(const std::vector<std::int64_t>& tokenIds);
    // The token functions over this recognizer's vocabulary, boundary search and logger.
    float calculateConfidence(std::int64_t tokenCount, bool isEmpty, const std::vector<float>& tokenConfidences) const;
    std::vector<TokenTiming> createTokenTimings(const std::vector<std::int64_t>& tokenIds,
                                                const std::vector<std::int64_t>& timestamps,
                                                const std::vector<float>& confidences,
                                                const std::vector<std::int64_t>& tokenDurations);
    // The search's boundarySearchFrames is replaced by the configuration's.
    DuplicateRemoval removeDuplicateTokenSequence(const std::vector<std::int64_t>& previous,
                                                  const std::vector<std::int64_t>& current,
                                                  DuplicateSearch search) const;

    // One pass over a window of at most 240,000 samples: preprocessor, encoder and greedy
    // decoding on the caller's state. For the v3 family an empty decode of audible speech is
    // tried again under other length declarations on copies of the state; the first credible
    // attempt replaces the result and the state. Throws ASRError and CancellationError.
    InferenceOutput executeMLInferenceWithTimings(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                                  const InferencePass& pass = {});
    // Transcription of 16 kHz mono samples: one window (at most 240,000 samples) on the caller's
    // state, longer audio in parallel chunks on fresh states (the caller's is then untouched),
    // inside a progress session. ASRError.notInitialized without models, invalidAudioData below
    // 0.3 s; every other failure passes through.
    ASRResult transcribe(const std::vector<float>& samples, TdtDecoderState& decoderState,
                         std::optional<Language> language = std::nullopt, std::stop_token stopToken = {});
    // Any buffer, converted to 16 kHz mono first.
    ASRResult transcribe(const platform::audio::PcmBuffer& buffer, TdtDecoderState& decoderState,
                         std::optional<Language> language = std::nullopt, std::stop_token stopToken = {});
    // A file, loaded whole, or read from disk when streaming is on and it is longer than the
    // streaming threshold.
    ASRResult transcribe(const std::filesystem::path& file, TdtDecoderState& decoderState,
                         std::optional<Language> language = std::nullopt, std::stop_token stopToken = {});
    // The samples `sourceFrames` frames at `sourceRate` give at `targetRate`, rounded up and held
    // at the largest count; none for a source rate that is not a positive number (the file's
    // decoding then reports what is wrong).
    static std::optional<std::int64_t> resampledLength(double sourceRate, std::int64_t sourceFrames,
                                                       std::int64_t targetRate);
    // Converted into a temporary sample file that is removed however the call ends.
    ASRResult transcribeDiskBacked(const std::filesystem::path& file, TdtDecoderState& decoderState,
                                   std::optional<Language> language = std::nullopt, std::stop_token stopToken = {});
    // The flow behind transcribe with samples, without the progress session.
    ASRResult transcribeWithState(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                  std::optional<Language> language = std::nullopt, std::stop_token stopToken = {});

    struct WindowTranscription {
        std::vector<std::int64_t> tokens;
        std::vector<std::int64_t> timestamps;  // local frames
        std::vector<float> confidences;
        std::int64_t encoderSequenceLength = 0;
        std::int64_t droppedPreviousTokens = 0;  // the caller removes this many of its tokens from the end
    };
    // One sliding window (at most 240,000 samples) after the tokens accumulated so far: only its
    // new tokens, the repeats of the previous windows removed; at the seam the previous trailing
    // word is decoded again from a fresh state and reconciled. `previousTokenTimestamps` are
    // global frames; `globalFrameOffset` is the window's first global frame.
    WindowTranscription transcribeChunk(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                        const std::vector<std::int64_t>& previousTokens,
                                        const std::optional<std::vector<std::int64_t>>& previousTokenTimestamps,
                                        std::int64_t globalFrameOffset, bool isLastChunk,
                                        std::optional<Language> language = std::nullopt);

    // One pass under a length policy, without the recovery.
    InferenceOutput runInference(const std::vector<float>& samples, InferenceLengthPolicy lengthPolicy,
                                 TdtDecoderState& decoderState, const InferencePass& pass = {});

    // Reports to this recognizer's emitter while it lives; does nothing after.
    std::function<void(double)> progressHandler();

    std::int64_t decoderLayerCount();
    std::optional<AsrModelVersion> modelVersion();
    std::int64_t parallelChunkConcurrency() const { return config_.parallelChunkConcurrency; }
    bool melChunkContext();
    bool dualDecodeArbitration() const { return config_.dualDecodeArbitration; }
    bool seamGapRepair() const { return config_.seamGapRepair; }
    double seamGapRepairMinGapSeconds() const { return config_.seamGapRepairMinGapSeconds; }
    const ASRConfig& config() const { return config_; }
    std::map<std::int64_t, std::string> vocabulary();
    std::set<int> punctuationTokenIds();
    platform::ml::PredictionOptions& predictionOptions();

private:
    explicit AsrManager(ASRConfig config);
    void install(const AsrModels& models);

    AppLogger logger_{"ASR"};
    const ASRConfig config_;
    const AudioConverter audioConverter_;
    std::mutex lock_;
    std::shared_ptr<platform::ml::Model> preprocessorModel_, encoderModel_, decoderModel_, jointModel_;
    std::optional<AsrModels> asrModels_;
    ProgressEmitter progressEmitter_;
    std::map<std::int64_t, std::string> vocabulary_;
    std::shared_ptr<const platform::ml::VocabularyGaps> vocabularyGaps_;
    std::set<int> punctuationTokenIds_;
    std::optional<platform::ml::PredictionOptions> predictionOptions_;
};

}  // namespace kestrune::asr
