// The PocketTTS synthesizer's text rules: cleaning and normalization per
// language, sentence, clause and word splitting, and the greedy chunker that
// keeps each chunk's tokens and audio frames inside the 512-position cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

class PocketTtsSynthesizer {
public:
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

    static NormalizedText normalizeText(std::string_view text, bool isMidSentence, PocketTtsLanguage language);
    static int64_t estimateRequiredCacheFrames(std::string_view text);
    static int64_t estimateMaxFrames(std::string_view text);

    static std::vector<std::string> splitSentences(std::string_view text, PocketTtsLanguage language);
    static std::vector<std::string> splitAtClauseBoundaries(std::string_view text);
    static std::vector<std::string> splitAtWordBoundaries(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                          int64_t maxTokens, std::optional<int64_t> voiceCachePosition,
                                                          PocketTtsLanguage language);
    static std::vector<std::string> splitOversizedSentence(std::string_view sentence, const SentencePieceTokenizer& tokenizer,
                                                           int64_t maxTokens, std::optional<int64_t> voiceCachePosition,
                                                           PocketTtsLanguage language);
    // Never empty: an empty text gives one empty chunk.
    static std::vector<TextChunk> chunkTextWithMetadata(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                        int64_t maxTokens, std::optional<int64_t> preferredMaxTokens,
                                                        std::optional<int64_t> voiceCachePosition,
                                                        PocketTtsLanguage language);
};

}  // namespace kestrune::tts
