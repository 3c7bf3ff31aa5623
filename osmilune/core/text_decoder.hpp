// The text decoder component: runs the "TextDecoder" model one token at a time over a
// key-value cache, and prepares and prefills the decoder state of a window.
//
//   TextDecoder decoder;
//   decoder.loadModel(folder / "TextDecoder.mlmodelc", ComputeUnits::cpuAndNeuralEngine, false);
//   decoder.setTokenizer(tokenizer);
//   DecodingInputs inputs = decoder.prepareDecoderInputs({sot});
//   decoder.prefillDecoderInputs(inputs, options);                  // the forced prompt
//   auto step = decoder.predictLogits({inputs.inputIds, ..., encoderOutput, ...}, stopToken);
//   TextDecoding::updateKVCache(inputs.keyCache, step.cache->keyCache.value(), ..., position);
//
// Sizes come from the loaded model's description and are absent without a model. One loaded
// decoder serves concurrent windows, each with its own DecodingInputs; the model reference is
// read under a lock at the start of every step.
#pragma once

#include "osmilune/core/decoding_inputs.hpp"
#include "osmilune/core/decoding_options.hpp"
#include "osmilune/core/decoding_result.hpp"
#include "osmilune/core/text/language_logits_filter.hpp"
#include "osmilune/core/text/logits_filtering.hpp"
#include "osmilune/core/text/token_sampling.hpp"
#include "osmilune/core/text/whisper_tokenizer.hpp"
#include "osmilune/core/whisper_ml_model.hpp"
#include "platform/ml/multi_array.hpp"
#include "tarvenic/core/concurrency_utilities.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace osmilune {

// Called after every decoding step with the progress so far; false asks the window to stop.
using TranscriptionCallback = std::function<std::optional<bool>(const TranscriptionProgress&)>;

// One step's model inputs.
struct TextDecoderMLMultiArrayInputType {
    platform::ml::MultiArray inputIds;
    platform::ml::MultiArray cacheLength;
    platform::ml::MultiArray keyCache;
    platform::ml::MultiArray valueCache;
    platform::ml::MultiArray kvCacheUpdateMask;
    platform::ml::MultiArray encoderOutputEmbeds;
    platform::ml::MultiArray decoderKeyPaddingMask;
};

// One step's model outputs; both absent when no model is loaded.
struct TextDecoderMLMultiArrayOutputType {
    std::optional<platform::ml::MultiArray> logits;
    std::optional<DecodingCache> cache;
};

class TextDecoding {
public:
    virtual ~TextDecoding() = default;

    virtual std::shared_ptr<const WhisperTokenizer> tokenizer() const = 0;
    virtual void setTokenizer(std::shared_ptr<const WhisperTokenizer> tokenizer) = 0;
    virtual bool isModelMultilingual() const = 0;
    virtual void setIsModelMultilingual(bool multilingual) = 0;
    virtual bool supportsWordTimestamps() const = 0;
    virtual std::optional<std::int64_t> logitsSize() const = 0;
    virtual std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> logitsFilters() const = 0;
    virtual void setLogitsFilters(std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> filters) = 0;
    virtual std::optional<std::int64_t> kvCacheEmbedDim() const = 0;
    virtual std::optional<std::int64_t> kvCacheMaxSequenceLength() const = 0;
    virtual std::optional<std::int64_t> windowSize() const = 0;
    virtual std::optional<std::int64_t> embedSize() const = 0;

    // One decoder step. Throws tarvenic::hub::CancellationError before running the model
    // when stopped, the model's error, or WhisperError::decodingFailed "Invalid model output"
    // for logits without both cache slices.
    virtual TextDecoderMLMultiArrayOutputType predictLogits(const TextDecoderMLMultiArrayInputType& inputs,
                                                            std::stop_token stopToken = {}) = 0;

    // Decodes one window: forces the prompt of `decoderInputs`, then samples until the end
    // token, the sample length, the cache or a stop. The callback runs off the loop, on a
    // low-priority worker, and may still run after this returns; its false at a sampled step
    // ends the window a step or a few later. Throws WhisperError, or the step's errors
    // (tarvenic::hub::CancellationError when `stopToken` is stopped before a prediction).
    virtual DecodingResult decodeText(const platform::ml::MultiArray& encoderOutput, DecodingInputs& decoderInputs,
                                      TokenSampling& sampler, const DecodingOptions& options,
                                      const TranscriptionCallback& callback = {}, std::stop_token stopToken = {}) = 0;
    // One step from the start-of-transcript token over the language tokens only; the options
    // and the temperature take no part. Writes only the input token and cache length.
    virtual DecodingResult detectLanguage(const platform::ml::MultiArray& encoderOutput, DecodingInputs& decoderInputs,
                                          TokenSampling& sampler, const DecodingOptions& options,
                                          platform::ml::Float16 temperature, std::stop_token stopToken = {}) = 0;

    // Fresh decoder state sized for the loaded model (WhisperError::prepareDecoderInputsFailed
    // naming the first size it cannot read).
    DecodingInputs prepareDecoderInputs(const std::vector<std::int64_t>& prompt) const;
    // Builds the forced prompt from the options into `decoderInputs.initialPrompt` and sets
    // both mask starts; changes nothing when it throws (WhisperError::tokenizerUnavailable).
    DecodingInputs& prefillDecoderInputs(DecodingInputs& decoderInputs,
                                         const std::optional<DecodingOptions>& options) const;

    // Writes one step's key and value slices [1, >=E, 1, n] into the caches [1, E, 1, S] at
    // positions insertAtIndex ... insertAtIndex + n - 1 of every channel. Anything that would
    // write outside the caches (a position past S, fewer channels, slices of another layout,
    // another element type) throws WhisperError::decodingFailed "Invalid model output".
    static void updateKVCache(const platform::ml::MultiArray& keyTensor, const platform::ml::MultiArray& keySlice,
                              const platform::ml::MultiArray& valueTensor, const platform::ml::MultiArray& valueSlice,
                              std::int64_t insertAtIndex);
    // Writes one step's alignment weights [1, >=W] into row insertAtIndex + 1 of [S, W]; row 0
    // stays zero. Refuses what would leave the matrix as above.
    static void updateAlignmentWeights(const platform::ml::MultiArray& alignmentTensor,
                                       const platform::ml::MultiArray& alignmentSlice, std::int64_t insertAtIndex);
};

class TextDecoder : public TextDecoding, public WhisperMLModel {
public:
    std::shared_ptr<const WhisperTokenizer> tokenizer() const override;
    void setTokenizer(std::shared_ptr<const WhisperTokenizer> tokenizer) override;
    bool isModelMultilingual() const override;
    void setIsModelMultilingual(bool multilingual) override;
    std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> logitsFilters() const override;
    void setLogitsFilters(std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> filters) override;

    bool supportsWordTimestamps() const override;                      // output "alignment_heads_weights"
    std::optional<std::int64_t> logitsSize() const override;           // output "logits", dim 2
    std::optional<std::int64_t> kvCacheEmbedDim() const override;      // input "key_cache", dim 1
    std::optional<std::int64_t> kvCacheMaxSequenceLength() const override;  // input "key_cache", dim 3
    std::optional<std::int64_t> windowSize() const override;           // input "encoder_output_embeds", dim 3
    std::optional<std::int64_t> embedSize() const override;            // input "encoder_output_embeds", dim 1

    // Also forgets the kept language filter.
    void unloadModel() override;

    // Absent when no model is loaded; otherwise the logits (absent when the model gives none)
    // and the step's cache slices.
    std::optional<std::pair<std::optional<platform::ml::MultiArray>, std::optional<DecodingCache>>> predictLogits(
        const platform::ml::MultiArray& inputIds, const platform::ml::MultiArray& cacheLength,
        const platform::ml::MultiArray& keyCache, const platform::ml::MultiArray& valueCache,
        const platform::ml::MultiArray& kvCacheUpdateMask, const platform::ml::MultiArray& encoderOutputEmbeds,
        const platform::ml::MultiArray& decoderKeyPaddingMask, std::stop_token stopToken = {});
    TextDecoderMLMultiArrayOutputType predictLogits(const TextDecoderMLMultiArrayInputType& inputs,
                                                    std::stop_token stopToken = {}) override;

    DecodingResult decodeText(const platform::ml::MultiArray& encoderOutput, DecodingInputs& decoderInputs,
                              TokenSampling& sampler, const DecodingOptions& options,
                              const TranscriptionCallback& callback = {}, std::stop_token stopToken = {}) override;
    DecodingResult detectLanguage(const platform::ml::MultiArray& encoderOutput, DecodingInputs& decoderInputs,
                                  TokenSampling& sampler, const DecodingOptions& options,
                                  platform::ml::Float16 temperature, std::stop_token stopToken = {}) override;

    // The loop's filters, in order: the decoder's own, then suppress-blank, suppress-tokens
    // (special ids left out) and the timestamp rules, as the options ask.
    std::vector<std::shared_ptr<LogitsFiltering>> createLogitsFilters(const DecodingOptions& options,
                                                                      std::int64_t initialPromptIndex,
                                                                      const WhisperTokenizer& tokenizer) const;
    // Debug-level dump of the first four cache positions.
    static void debugCaches(const DecodingInputs& decoderInputs, std::int64_t tokenIndex);

    // Per-window stop flags set by the progress callback, keyed by the window's id; shared
    // with callback jobs that may outlive a decode call.
    const std::shared_ptr<tarvenic::EarlyStopActor> earlyStopActor = std::make_shared<tarvenic::EarlyStopActor>();

    // The language filter, kept once made for the loaded model.
    std::shared_ptr<const LanguageLogitsFilter> languageLogitsFilter() const;
    void setLanguageLogitsFilter(std::shared_ptr<const LanguageLogitsFilter> filter);

private:
    // The kept language filter, made on first use under the lock so concurrent detections
    // share one.
    std::shared_ptr<const LanguageLogitsFilter> languageFilter(const WhisperTokenizer& tokenizer,
                                                               std::int64_t logitsDim);

    // Logs once per loaded model that the interpreter could not keep what a step computes
    // from the window alone (the cross-attention keys): every step then computes it again.
    void noteKeptShortfall(const std::shared_ptr<const platform::ml::Model>& model);

    mutable std::mutex lock_;  // guards the fields below
    std::shared_ptr<const WhisperTokenizer> tokenizer_;
    bool isModelMultilingual_ = false;
    std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> logitsFilters_ =
        std::vector<std::shared_ptr<LogitsFiltering>>{};
    std::shared_ptr<const LanguageLogitsFilter> languageLogitsFilter_;
    std::weak_ptr<const platform::ml::Model> shortfallNoted_;  // the model whose shortfall was logged
};

}  // namespace osmilune
