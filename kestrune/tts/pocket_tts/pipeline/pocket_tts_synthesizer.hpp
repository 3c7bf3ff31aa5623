// The PocketTTS synthesizer: one-shot synthesis to a WAV clip, streaming synthesis to a stream
// of 1920-sample frames, and sessions fed text piece by piece; beneath them the text rules
// (cleaning, normalization per language, sentence, clause and word splitting, and the greedy
// chunker that keeps each chunk's tokens and audio frames inside the 512-position cache), the
// key-value cache, conditioning, flow decoding and Mimi decoding.
//
// The entry points take their models from the model store bound for the calling thread:
//
//   auto result = PocketTtsSynthesizer::withModelStore(store, [&] {
//       return PocketTtsSynthesizer::synthesize("Hello world.", "alba", 0.7f, 42, false, 512,
//                                               PocketTtsLanguage::english);
//   });
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <stop_token>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/async_throwing_stream.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_bundle.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_voice_data.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_layer_keys.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_mimi_keys.hpp"
#include "kestrune/tts/pocket_tts/pipeline/seeded_rng.hpp"
#include "platform/ml/feature_provider.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_language.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/multi_array.hpp"
#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_tokenizer.hpp"

namespace kestrune::tts {

class PocketTtsModelStore;
class PocketTtsSession;

// The log every synthesizer source writes to.
const AppLogger& pocketTtsSynthesizerLogger();

class PocketTtsSynthesizer {
public:
    struct AudioFrame {
        std::vector<float> samples;  // 1920 at 24 kHz
        int64_t frameIndex = 0;      // step within the chunk
        int64_t chunkIndex = 0;
        int64_t chunkCount = 0;
        std::optional<int64_t> utteranceIndex;  // sessions only
    };
    using FrameStream = AsyncThrowingStream<AudioFrame>;

    struct SynthesisResult {
        std::vector<uint8_t> audio;  // 16-bit mono WAV at 24 kHz, peak-normalized
        std::vector<float> samples;
        int64_t frameCount = 0;
        std::optional<int64_t> eosStep;  // never filled
    };

    // Binds `store` as the model store of the calling thread while `operation` runs (the
    // tasks the synthesizer starts take what they need from it before they start).
    template <class Operation>
    static auto withModelStore(std::shared_ptr<PocketTtsModelStore> store, Operation&& operation) {
        const StoreBinding binding(std::move(store));
        return operation();
    }
    // The bound store, or processingFailed "PocketTtsSynthesizer requires a model store context.".
    static std::shared_ptr<PocketTtsModelStore> requireModelStore();

    // Drains the streaming synthesis into one clip; with deEss the rumble filter and a -3 dB
    // shelf at 6 kHz. A cancelled `stop` ends the stream early and the frames so far are used;
    // while the text is still cut into chunks it ends the call with CancellationError.
    static SynthesisResult synthesize(const std::string& text, const std::string& voice, float temperature,
                                      std::optional<uint64_t> seed, bool deEss, int64_t maxTokensPerChunk,
                                      PocketTtsLanguage language, std::stop_token stop = {});
    static SynthesisResult synthesize(const std::string& text, const PocketTtsVoiceData& voiceData, float temperature,
                                      std::optional<uint64_t> seed, bool deEss, int64_t maxTokensPerChunk,
                                      PocketTtsLanguage language, std::stop_token stop = {});
    // Joins the frames of a stream and finishes the clip; for synthesize().
    // The timing line counts from `start` (default: now).
    static SynthesisResult drain(const FrameStream& stream, bool deEss, std::stop_token stop = {},
                                 std::optional<std::chrono::steady_clock::time_point> start = std::nullopt);

    // The stream starts generating at once; failures of the preparation are thrown here (among
    // them text without a letter or a number, and a temperature below 0 or not finite, which
    // sessions refuse too), failures of generation end the stream (among them audio that is not
    // finite). Cancel the stream to stop generation.
    // A stop request while the text is cut into chunks ends it with CancellationError: the call, or
    // with the aneState placement, whose session cuts the text, the stream.
    static FrameStream synthesizeStreaming(const std::string& text, const std::string& voice, float temperature,
                                           std::optional<uint64_t> seed, int64_t maxTokensPerChunk, PocketTtsLanguage language,
                                           const std::stop_token& stop = {});
    static FrameStream synthesizeStreaming(const std::string& text, const PocketTtsVoiceData& voiceData, float temperature,
                                           std::optional<uint64_t> seed, int64_t maxTokensPerChunk, PocketTtsLanguage language,
                                           const std::stop_token& stop = {});

    // A started session with the voice conditioned once (a state session for aneState stores).
    static std::shared_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                         std::optional<uint64_t> seed, PocketTtsLanguage language);
    static std::shared_ptr<PocketTtsSession> makeStateSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                              std::optional<uint64_t> seed, PocketTtsLanguage language,
                                                              int64_t maxTokensPerChunk, std::stop_token textStop = {});

    // 8 bytes of the system's random source.
    static uint64_t randomSeed();

    // The per-chunk frame rule of every generator. `step(s)` runs one model step and returns
    // its end-of-speech logit; `emit(s)` makes and yields that step's frame. Speech ends at the
    // first logit above -4; frames run to that step + tail; a budget set by the cache that
    // speech did not end in fails with the exhausted-cache error. False when stopped.
    struct FrameBudget {
        int64_t budget = 0;
        int64_t room = 0;      // 512 - position, at least 0
        int64_t position = 0;  // after conditioning
        int64_t tail = 0;      // frames after the end of speech
        static FrameBudget forChunk(int64_t position, std::string_view chunkText, int64_t framesAfterEos);
    };
    static bool runFrameLoop(const FrameBudget& budget, std::stop_token stop, const std::function<float(int64_t)>& step,
                             const std::function<void(int64_t)>& emit, const std::function<void(int64_t)>& endOfSpeech);

    struct TextChunk {
        std::string text;  // cleaned, not yet end-normalized
        bool isMidSentence = false;
        bool operator==(const TextChunk&) const = default;
    };

    struct NormalizedText {
        std::string text;
        int64_t framesAfterEos = 1;
        bool operator==(const NormalizedText&) const = default;
    };

    // The key-value cache a conditioning or flow-LM model reads and returns:
    // per layer the joined keys and values [2, 1, 512, 16, 64] (or, split, the
    // keys and values [1, 512, 16, 64] apart) and a [1] position counter.
    // Copies share arrays; nothing writes into an array a state holds.
    struct KVCacheState {
        std::vector<platform::ml::MultiArray> caches;
        std::optional<std::vector<platform::ml::MultiArray>> vCaches;
        std::vector<platform::ml::MultiArray> positions;
    };

    // The Mimi decoder's streaming state, by input name; a step replaces each
    // entry with the model's own output array.
    struct MimiState {
        std::map<std::string, platform::ml::MultiArray> tensors;
    };

    // Zeros, or the pack's constants_bin/mimi_init_state/<name>.bin when it
    // holds exactly the tensor's floats.
    static MimiState loadMimiInitialState(const std::filesystem::path& packDirectory, const PocketTtsMimiKeys& keys);
    // One latent frame to 1920 samples; advances `state`.
    static std::vector<float> runMimiDecoder(const std::vector<float>& latent, MimiState& state, const platform::ml::Model& model,
                                             const PocketTtsMimiKeys& keys);
    // The first `count` values of a model output in logical order, converted from
    // its element type; throws processingFailed naming `what` when it holds fewer.
    static std::vector<float> readFloatArray(const platform::ml::MultiArray& array, int64_t count, const std::string& what);

    static KVCacheState emptyKVCacheState(int64_t layers, bool splitKV);
    static KVCacheState kvCacheStateFromSnapshot(const PocketTtsVoiceCacheSnapshot& snapshot, int64_t layers, bool splitKV);
    static KVCacheState cloneKVCacheState(const KVCacheState& state);
    static int64_t kvCachePosition(const KVCacheState& state);
    static void validateKVCacheCapacity(int64_t currentPosition, int64_t additionalPositions);
    static void addCacheInputs(platform::ml::DictionaryFeatureProvider& inputs, const KVCacheState& state, int64_t layers);
    static void extractCacheOutputs(const platform::ml::FeatureProvider& outputs, KVCacheState& state,
                                    const PocketTtsLayerKeys& layerKeys, const std::string& modelLabel);

    struct FlowLMStepResult {
        platform::ml::MultiArray transformerOut;
        float eosLogit = 0;
    };

    // One conditioning token: a new [1, 1, dim] array of values[offset, offset + dim).
    static platform::ml::MultiArray createConditioningToken(const std::vector<float>& values, int64_t offset, int64_t dim);
    // Feeds tokenCount tokens of 1024 floats laid end to end in blocks of up to
    // 256; capacity is checked once for the whole run.
    static void runCondPrefill(const std::vector<float>& flatConditioning, int64_t tokenCount, KVCacheState& state,
                               const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys);
    static FlowLMStepResult runFlowLMStep(const platform::ml::MultiArray& sequence, const platform::ml::MultiArray& bosEmb,
                                          KVCacheState& state, const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys);
    // A new state holding the voice, then one chunk's text; block prefill when
    // asked for and the block model's keys are given, else one token at a time.
    static KVCacheState prefillKVCache(const PocketTtsVoiceData& voiceData, const std::vector<std::vector<float>>& textEmbeddings,
                                       const std::optional<std::vector<float>>& bosBeforeVoice, const platform::ml::Model& model,
                                       const PocketTtsLayerKeys& layerKeys, const platform::ml::Model* prefillModel,
                                       const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);

    // The voice alone (a snapshot, an audio prompt prefilled, or nothing), then the text.
    static KVCacheState conditionVoice(const PocketTtsVoiceData& voiceData, const std::optional<std::vector<float>>& bosBeforeVoice,
                                       const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys,
                                       const platform::ml::Model* prefillModel,
                                       const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);

    static void conditionText(KVCacheState& state, const std::vector<std::vector<float>>& textEmbeddings,
                              const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys,
                              const platform::ml::Model* prefillModel,
                              const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);

    // Throws PocketTTSError::processingFailed for a limit below 1 or a position
    // outside 0…510.
    static int64_t effectiveMaxTokensPerChunk(int64_t requested, int64_t voiceCachePosition);

    // Cache positions the voice takes before the text.
    static int64_t voiceCachePosition(const PocketTtsVoiceData& voice);
    // One 1024-float row per token; an id outside the table is clamped, with a warning.
    static std::vector<std::vector<float>> embedTokens(const std::vector<int64_t>& tokens, const PocketTtsConstantsBundle& constants);
    // The begin-of-sequence latent as a [32] float model input.
    static platform::ml::MultiArray createBosEmbedding(const std::vector<float>& bos);

    // One latent frame: the flow decoder on the transformer output and Gaussian
    // noise from `rng` scaled by the square root of the temperature.
    static std::vector<float> flowDecode(const platform::ml::MultiArray& transformerOut, float temperature,
                                         const platform::ml::Model& model, SeededRNG& rng);
    // The noise flowDecode feeds the decoder (two draws per value).
    static std::vector<float> gaussianNoise(float temperature, SeededRNG& rng, int count = 32);
    // A new [1, dim] float array of the first dim values; throws processingFailed when there are fewer.
    static platform::ml::MultiArray reshapeToFlat(const platform::ml::MultiArray& source, int64_t dim);
    static platform::ml::MultiArray createSequenceFromLatent(const std::vector<float>& latent);
    static platform::ml::MultiArray createNaNSequence();

    // A stop request ends these with CancellationError, looked at between their passes and
    // inside their reads of the text.
    static NormalizedText normalizeText(std::string_view text, bool isMidSentence, PocketTtsLanguage language,
                                        const std::stop_token& stop = {});
    static int64_t estimateRequiredCacheFrames(std::string_view text);
    static int64_t estimateMaxFrames(std::string_view text);

    static std::vector<std::string> splitSentences(std::string_view text, PocketTtsLanguage language,
                                                   const std::stop_token& stop = {});
    static std::vector<std::string> splitAtClauseBoundaries(std::string_view text, const std::stop_token& stop = {});
    // These three end with CancellationError on a stop request, looked at between their passes
    // over the text and piece by piece.
    static std::vector<std::string> splitAtWordBoundaries(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                          int64_t maxTokens, std::optional<int64_t> voiceCachePosition,
                                                          PocketTtsLanguage language, const std::stop_token& stop = {});
    static std::vector<std::string> splitOversizedSentence(std::string_view sentence, const SentencePieceTokenizer& tokenizer,
                                                           int64_t maxTokens, std::optional<int64_t> voiceCachePosition,
                                                           PocketTtsLanguage language, const std::stop_token& stop = {});
    // Never empty: an empty text gives one empty chunk.
    static std::vector<TextChunk> chunkTextWithMetadata(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                        int64_t maxTokens, std::optional<int64_t> preferredMaxTokens,
                                                        std::optional<int64_t> voiceCachePosition,
                                                        PocketTtsLanguage language, const std::stop_token& stop = {});

private:
    class StoreBinding {
    public:
        explicit StoreBinding(std::shared_ptr<PocketTtsModelStore> store);
        ~StoreBinding();
        StoreBinding(const StoreBinding&) = delete;
        StoreBinding& operator=(const StoreBinding&) = delete;

    private:
        std::shared_ptr<PocketTtsModelStore> previous_;
    };
};

}  // namespace kestrune::tts
