// Kestrune's multilingual streaming recognizer: live audio converted to 16 kHz mono, cut into
// fixed chunks, each run through a cache-aware streaming encoder (prompted with a language) and
// a transducer decoder, giving a growing transcript with token timings and the language the
// model tagged. Calls on one recognizer run one at a time (an internal lock); callbacks run on
// the calling thread inside the call that produced them.
//
//   StreamingNemotronMultilingualAsrManager asr;
//   asr.loadModels(folder);                  // metadata.json, tokenizer.json, encoder, step models
//   asr.setLanguage("de");
//   asr.process(samples);                    // every full chunk is decoded
//   std::string text = asr.finish();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_tokenizer.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_vocabulary_bias.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/shared_nemotron_multilingual_models.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_mel_extractor.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

class StreamingNemotronMultilingualAsrManager {
public:
    using ModelPointer = std::shared_ptr<platform::ml::Model>;
    using PartialCallback = std::function<void(const std::string&)>;

    struct DecodeStats {
        std::int64_t tokenCount = 0;
        std::optional<std::string> detectedLanguage;
        std::int64_t processedChunks = 0;
    };
    struct FinishedText {
        std::string text;
        std::vector<TokenTiming> timings;
    };

    // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
    explicit StreamingNemotronMultilingualAsrManager(
        std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt);
    virtual ~StreamingNemotronMultilingualAsrManager();
    StreamingNemotronMultilingualAsrManager(const StreamingNemotronMultilingualAsrManager&) = delete;
    StreamingNemotronMultilingualAsrManager& operator=(const StreamingNemotronMultilingualAsrManager&) = delete;

    // Settings. The language picks the encoder's prompt; with the forced prefix on, the decoder
    // is also seeded with the language's tag token. Seeding failures are only logged.
    void setPartialCallback(PartialCallback callback);
    void setLanguage(const std::optional<std::string>& language);
    void setForcedPrefix(bool enabled);
    bool forcedPrefixEnabled() const;
    void setPromptId(std::int64_t promptId);
    std::int64_t promptId() const;
    std::optional<std::string> detectedLanguage() const;
    NemotronMultilingualStreamingConfig config() const;
    platform::ml::ModelConfiguration mlConfiguration() const;
    bool appendTerminalPunctuation() const;
    void setAppendTerminalPunctuation(bool append);

    // Statistics: timers and chunk counts live as long as the recognizer; the two blank-span
    // counts restart with every state reset.
    std::uint64_t prepNanos() const;
    std::uint64_t encNanos() const;
    std::uint64_t decNanos() const;
    std::int64_t chunkCount() const;
    std::int64_t vadSkipCount() const;
    std::int64_t specWindowsTotal() const;
    std::int64_t specWindowsAllBlank() const;
    std::int64_t specWindowsHitNonBlank() const;
    std::int64_t detectedBlankSpanCount() const;
    std::int64_t blankRescueCount() const;

    // Reads metadata.json, the encoder, whichever step models the folder holds (fused models by
    // precedence: decoder_joint_argmax, decoder_joint_noencproj, decoder_joint) and tokenizer.json,
    // then resets the stream, makes prediction options and step buffers and warms the models up.
    // Never empties a model field. Errors pass on; what was assigned before stays, but for a
    // folder replaced while it loaded: then every model field is emptied.
    void loadModels(const std::filesystem::path& directory);

    // Terms to steer the step decoder towards; an empty list turns biasing off. May be set before
    // or after loading.
    void setCustomVocabulary(std::vector<CustomVocabularyTerm> terms);
    // "KESTRUNE_BIAS_LOG" set to anything but "", "0" or "false": one standard-error line per
    // step whose token the bias changed. Read once per process.
    static bool biasLogEnabled();
    static bool parseBiasLog(const char* value);
    // "bias-flip: '<blank>'(6.0) -> 'b'(-1.25)" and a line feed; logits in their shortest form.
    static std::string biasFlipLine(const std::string& greedyText, float greedyLogit, const std::string& chosenText,
                                    float chosenLogit);

    // Shared models: loaded once from a variant folder (compiled forms first, packages compiled),
    // refused when no decode path can run; then installed into any number of recognizers.
    static SharedNemotronMultilingualModels preloadShared(
        const std::filesystem::path& directory,
        const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt);
    void loadFromShared(const SharedNemotronMultilingualModels& shared);
    // "latin" for codes starting with en, es, fr, it, pt or de (any case), else "multilingual".
    static std::string languageDirectory(std::string_view languageCode);
    // The variant folder <base>/nemotron-multilingual/<family>/<chunk>ms, fetched (compiled models
    // only) unless its metadata.json is there; a cached vocabulary with a misplaced "<blank>" is
    // fetched again, and kept when that fails or brings no "tokenizer.json" back.
    static std::filesystem::path downloadVariant(const std::string& languageCode, std::int64_t chunkMs,
                                                 const std::optional<std::filesystem::path>& base = std::nullopt,
                                                 const DownloadProgressHandler& progressHandler = {});
    static SharedNemotronMultilingualModels downloadAndPreloadShared(
        const std::string& languageCode, std::int64_t chunkMs, const std::optional<std::filesystem::path>& base = std::nullopt,
        const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
        const DownloadProgressHandler& progressHandler = {});
    // "<blank>" under an integer id other than the configuration's blank; false for unreadable files.
    static bool tokenizerHasCorruptBlankEntry(const std::filesystem::path& tokenizerPath,
                                              const std::filesystem::path& metadataPath);

    // Audio intake. appendAudio only buffers; process decodes every full chunk buffered and
    // returns "" (text comes from the callback, getPartialTranscript or finish).
    void appendAudio(const platform::audio::PcmBuffer& buffer);
    std::string process(const platform::audio::PcmBuffer& buffer);
    std::string process(std::span<const float> samples);
    // Decodes everything still buffered (whole chunks, then the rest padded with zeros) and
    // returns the utterance's text. Caches, decoder state and frame base carry on.
    std::string finish();
    FinishedText finishWithTokenTimings();
    DecodeStats lastDecodeStats() const;
    std::string getPartialTranscript();
    std::vector<TokenTiming> getTokenTimings() const;
    // A new stream; models, settings and vocabulary stay.
    void reset();
    // Resets, then releases the models.
    void cleanup();
    // Capital first letter and a closing mark ("。" for zh and ja) unless one is there.
    static std::string tidyTerminalPunctuation(std::string_view text, const std::optional<std::string>& language);

    // Model bundles: the compiled form, else the package compiled once and kept beside it.
    std::filesystem::path locateModelBundle(const std::filesystem::path& directory, const std::string& compiled,
                                            const std::string& uncompiled) const;
    // The variable's compute units on a fresh configuration, or `base` when unset or unknown.
    static platform::ml::ModelConfiguration computeUnitOverride(const std::string& name,
                                                                const platform::ml::ModelConfiguration& base,
                                                                const AppLogger& logger);
    // Output backings for the model's fixed-shape array outputs except those fed back.
    static std::optional<platform::ml::PredictionOptions> makePredictionOptions(const ModelPointer& model);

    // Mel cache and step buffers. The pure forms take every size, for work off the recognizer.
    platform::ml::MultiArray prependMelCache(const platform::ml::MultiArray& chunkMel) const;
    platform::ml::MultiArray extractMelCache(const platform::ml::MultiArray& chunkMel) const;
    static platform::ml::MultiArray prependMelCachePure(const std::optional<platform::ml::MultiArray>& melCache,
                                                        const platform::ml::MultiArray& chunkMel,
                                                        std::int64_t totalMelFrames, std::int64_t melFeatures,
                                                        std::int64_t preEncodeCache);
    static platform::ml::MultiArray extractMelCachePure(const platform::ml::MultiArray& chunkMel,
                                                        std::int64_t melFeatures, std::int64_t preEncodeCache);
    static platform::ml::MultiArray sliceDecoderOutput(const platform::ml::MultiArray& decoderOut);
    static void fillEncoderStep(const platform::ml::MultiArray& destination, const platform::ml::MultiArray& encoded,
                                std::int64_t timeIndex);
    static platform::ml::MultiArray extractEncoderStep(const platform::ml::MultiArray& encoded, std::int64_t timeIndex);
    static void fillEncoderProjStep(const platform::ml::MultiArray& destination,
                                    const platform::ml::MultiArray& encoderProj, std::int64_t timeIndex);
    static platform::ml::MultiArray extractEncoderProjStep(const platform::ml::MultiArray& encoderProj,
                                                           std::int64_t timeIndex);

    // Speech gate, read once per process. The parsers are the pure rules behind them.
    static float vadRmsThreshold();
    static std::int64_t vadHangoverChunks();
    static float parseVadRmsThreshold(const char* value);
    static std::int64_t parseVadHangoverChunks(const char* value);
    // Blank-span rescue settings, read once per process, and their pure rules.
    static float rescueRmsThreshold();
    static bool blankRescueEnabled();
    static float parseRescueRmsThreshold(const char* value);
    static bool parseBlankRescueEnabled(const char* value);
    // A letter, mark or digit anywhere in the text.
    static bool containsLexicalContent(std::string_view text);
    // Presence-only switches, and the speculative one ("0", "false", "no" in any case turn it off).
    static bool smartSpeculativeEnabled();

protected:
    struct SpeechGate {
        float threshold = 0;  // 0: off
        std::int64_t hangoverChunks = 2;
    };
    // The process-wide gate settings; a seam for tests.
    virtual SpeechGate speechGate() const { return {vadRmsThreshold(), vadHangoverChunks()}; }
    // One chunk through the pipeline; `nextChunk` lets it work ahead on the following one.
    virtual void processChunk(const std::vector<float>& samples, const std::optional<std::vector<float>>& nextChunk);
    struct RescueSettings {
        bool enabled = true;
        float rmsThreshold = 0.0025f;  // 0 or less: off
    };
    // The process-wide rescue settings; a seam for tests.
    virtual RescueSettings rescueSettings() const { return {blankRescueEnabled(), rescueRmsThreshold()}; }
    bool blankRescueOn() const;
    // Blank-span tracking: spans of loud audio that gave no letter or digit are decoded again from
    // a fresh state and what they hold is merged in at its place in time.
    void updateRescueSpans(const std::vector<float>& chunk, std::int64_t chunkStartFrame);
    void closeSpanAndMaybeRescue();
    void rescueDecode(const std::vector<float>& span, std::int64_t spanStartFrame, std::int64_t spanEndFrame);
    // The custom vocabulary's bias against the current tokenizer, and the end of its matches.
    void rebuildVocabularyBias();
    void resetVocabularyMatch();
    void observeVocabularyToken(std::int64_t token);
    bool vocabularyBiasPrefersLogits() const;
    // decoder_joint from the model folder, for biasing when only the fused-argmax model is there.
    void loadLogitsStepDecoderForVocabulary();
    // The largest logit (lowest id on ties), unless a vocabulary candidate's boosted score beats it.
    std::int64_t selectToken(const platform::ml::MultiArray& logits);
    // The bias applied to a greedy choice over `count` scores read by `value`.
    std::int64_t applyBias(const std::function<float(std::int64_t)>& value, std::int64_t count, std::int64_t greedy);
    // Element `offset` (from the data pointer) as a 32-bit float, whatever the element type.
    static float readFloat(const platform::ml::MultiArray& array, std::int64_t offset);

    struct StepResult {
        std::int64_t token = 0;
        platform::ml::MultiArray h, c;
    };
    // What a missing output is reported as, per path; and whether the bare pair uses its options.
    struct StepFailures {
        std::string noEncProj, argmax, fused, decoder, joint;
        bool bareWithOwnOptions = true;
    };
    std::pair<platform::ml::MultiArray, platform::ml::MultiArray> tokenInputs(std::int32_t token, bool reuseBuffers) const;
    // Windows of K frames scored at once by the batched joint; a frame with a token is drained.
    void runSpeculativeBlankDecode(const platform::ml::MultiArray& encoded, const platform::ml::MultiArray& encoderProj,
                                   std::int64_t numEncoderFrames, std::int32_t& token, platform::ml::MultiArray& h,
                                   platform::ml::MultiArray& c, std::vector<std::int64_t>& newTokens);
    void drainFrame(const platform::ml::MultiArray& encoded, const platform::ml::MultiArray& encoderProj,
                    std::int64_t frame, std::int32_t& token, platform::ml::MultiArray& h, platform::ml::MultiArray& c,
                    std::vector<std::int64_t>& newTokens);
    // The greedy token of one row of the batched logits [1, K, 1, V], then the bias.
    std::int64_t chooseInRow(const platform::ml::MultiArray& logits, std::int64_t row);
    void emitToken(const StepResult& step, std::int64_t frameInChunk, std::int32_t& token, platform::ml::MultiArray& h,
                   platform::ml::MultiArray& c, std::vector<std::int64_t>& newTokens);
    // The per-frame greedy loop over a chunk's encoder frames, at most 10 tokens a frame.
    void decodeFrames(const platform::ml::MultiArray& encoded, const std::optional<platform::ml::MultiArray>& encoderProj,
                      std::int64_t numEncoderFrames, std::int32_t& token, platform::ml::MultiArray& h,
                      platform::ml::MultiArray& c, std::vector<std::int64_t>& newTokens);
    // One step on the first path that applies: B3+B1, B2 (unless the bias wants logits), B1, bare pair.
    StepResult decodeStep(std::int32_t token, const platform::ml::MultiArray& h, const platform::ml::MultiArray& c,
                          const platform::ml::MultiArray& encoderStep,
                          const std::optional<platform::ml::MultiArray>& projectedStep, bool reuseTokenBuffers,
                          const StepFailures& failures);
    // Feeds the bias and times the token at stream frame absoluteFrameBase + frameInChunk; tags get no time.
    void appendTokenTiming(std::int64_t token, std::int64_t frameInChunk);
    static std::optional<std::string> tokenizerPiece(std::int64_t token, const NemotronMultilingualTokenizer& tokenizer);

    // Fresh carried state and rescue tracking; the rest of the stream stays.
    void resetStates();
    void applyForcedPrefixIfNeeded();
    void warmupModels();
    // Models the driver needs: mel front end, encoder and one step path (a tokenizer for finish()).
    bool hasDecodePath() const;

    // The models and what runs them. Loading fills in what a folder holds and keeps the rest.
    struct Models {
        std::optional<NemotronMelExtractor> melExtractor;
        std::optional<NemotronMelExtractor> prefetchMelExtractor;  // for the chunk worked on ahead
        ModelPointer encoder;
        ModelPointer decoder;
        ModelPointer joint;
        ModelPointer decoderJoint;
        ModelPointer decoderJointArgmax;
        ModelPointer decoderJointNoEncProj;
        ModelPointer jointNoEncProjBatched;
        std::int64_t jointNoEncProjBatchedK = 8;
        std::shared_ptr<const NemotronMultilingualTokenizer> tokenizer;
    };
    // What each chunk hands the next: the encoder's caches (or its state), the last mel frames,
    // what was computed ahead for the next chunk, and the decoder's state with its last token.
    // A rescue puts it back whole.
    struct Carried {
        std::optional<platform::ml::MultiArray> cacheChannel, cacheTime, cacheLen;
        std::shared_ptr<platform::ml::State> encoderState;
        std::optional<platform::ml::MultiArray> melCache;
        std::optional<platform::ml::MultiArray> prefetchedMel, prefetchedEncoded, prefetchedEncoderProj;
        std::optional<platform::ml::MultiArray> prefetchedCacheChannel, prefetchedCacheTime, prefetchedCacheLen;
        std::optional<platform::ml::MultiArray> hState, cState;
        std::int32_t lastToken = 0;
    };
    // The blank-span tracking over the stream, with its two counts.
    struct Rescue {
        std::int64_t frameCursor = 0;
        bool spanOpen = false;
        std::int64_t spanStartFrame = 0, spanLastSpeechFrame = 0, spanSpeechWindows = 0, spanPreRollFrames = 0,
                     silentWindowRun = 0;
        std::vector<float> spanAudio;
        bool spanOverflowed = false;
        std::vector<float> preRollTail;
        bool inRescue = false;
        std::int64_t detectedBlankSpanCount = 0, blankRescueCount = 0;
    };
    // One stream: the audio not yet decoded, what was decoded, the carried state and the rescue's.
    struct Stream {
        std::vector<float> audioBuffer;
        std::int64_t audioBufferOffset = 0;
        std::vector<std::int64_t> tokenIds;
        std::vector<TokenTiming> tokenTimings;
        std::int64_t absoluteFrameBase = 0;
        std::int64_t processedChunks = 0;
        std::vector<TokenTiming> lastFinishTokenTimings;
        std::optional<std::string> firstDetectedLanguage;
        Carried carried;
        Rescue rescue;
    };

    // The state a stream starts from, for the loaded configuration and encoder.
    Carried initialCarried() const;

    // Every field below is guarded by lock_.
    mutable std::recursive_mutex lock_;
    AppLogger logger_{"NemotronMultilingualStreaming"};
    Models models_;
    Stream stream_;
    AudioConverter audioConverter_;
    NemotronMultilingualStreamingConfig config_;
    bool appendTerminalPunctuation_ = false;
    std::vector<CustomVocabularyTerm> vocabularyTerms_;
    std::unique_ptr<NemotronVocabularyBias> vocabularyBias_;
    std::optional<std::filesystem::path> modelDirectory_;
    std::optional<platform::ml::PredictionOptions> encoderPredictionOptions_, decoderPredictionOptions_,
        jointPredictionOptions_, decoderJointPredictionOptions_, decoderJointArgmaxPredictionOptions_,
        decoderJointNoEncProjPredictionOptions_, jointNoEncProjBatchedPredictionOptions_;
    std::optional<platform::ml::MultiArray> encoderStepBuf_, encoderProjStepBuf_, encProjBatchReusable_, tokenInputBuf_,
        tokenLenBuf_;
    std::uint64_t prepNanos_ = 0, encNanos_ = 0, decNanos_ = 0;
    std::int64_t chunkCount_ = 0, vadSkipCount_ = 0;
    std::int64_t specWindowsTotal_ = 0, specWindowsAllBlank_ = 0, specWindowsHitNonBlank_ = 0;
    std::int64_t vadConsecutiveLowChunks_ = 0;
    std::int32_t currentPromptId_;
    std::optional<std::string> currentLanguageCode_;
    bool useForcedPrefix_ = false;
    PartialCallback partialCallback_;
    std::int64_t lastFinishTokenCount_ = 0;
    std::optional<std::string> lastFinishDetectedLanguage_;
    std::int64_t lastFinishProcessedChunks_ = 0;
    platform::ml::ModelConfiguration mlConfiguration_;

private:
    // Values per frame of the joint's encoder and decoder projections.
    static constexpr std::int64_t projectionWidth = 640;

    // One driver step: the chunk through the pipeline, wrapped in span tracking when active.
    void decodeChunk(const std::vector<float>& chunk, const std::optional<std::vector<float>>& nextChunk);
    // Blank and default prompt ids are 32-bit model inputs, and the mel, encoder and decoder sizes
    // make the buffers the models are fed from: a file with larger ids, a size below one or a mel
    // cache outside the encoder input is refused, as is a blank outside the vocabulary (with an
    // error naming `metadataPath`).
    static void requireUsableConfiguration(const NemotronMultilingualStreamingConfig& config,
                                           const std::filesystem::path& metadataPath);
    // K from the batched joint's "encoder_proj" input [1, K, 640], when it declares one.
    static std::optional<std::int64_t> batchedWindowSize(const ModelPointer& batched);
    // Options for the seven models and the four reusable step inputs, as loading makes them.
    void prepareOptionsAndStepBuffers();
    ModelPointer loadBundle(const std::filesystem::path& directory, const std::string& name,
                            const std::optional<std::string>& computeUnitVariable);
};

}  // namespace kestrune::asr
