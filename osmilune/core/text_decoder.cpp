#include "osmilune/core/text_decoder.hpp"

#include "osmilune/core/model_feature_providers.hpp"
#include "osmilune/core/model_prediction.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "tarvenic/core/model_utilities.hpp"

#include <algorithm>

namespace osmilune {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr std::size_t maxPreviousTextTokens = 111;

WhisperError invalidModelOutput() { return WhisperError::decodingFailed("Invalid model output"); }

bool isHalf(const MultiArray& array) {
    return array.valid() && array.dataType() == MultiArrayDataType::Float16;
}

// Every dimension but `except` holds at least index 0.
bool holdsFirstIndex(const MultiArray& array, std::size_t except) {
    const auto& shape = array.shape();
    for (std::size_t d = 0; d < shape.size(); ++d) {
        if (d != except && shape[d] < 1) return false;
    }
    return true;
}

}  // namespace

// ---- Shared decoder operations

DecodingInputs TextDecoding::prepareDecoderInputs(const std::vector<std::int64_t>& prompt) const {
    const auto embedDim = kvCacheEmbedDim();
    if (!embedDim) throw WhisperError::prepareDecoderInputsFailed("Unable to determine kvCacheEmbedDim");
    const auto sequenceLength = kvCacheMaxSequenceLength();
    if (!sequenceLength) throw WhisperError::prepareDecoderInputsFailed("Unable to determine kvCacheMaxSequenceLength");
    const auto encoderFrames = windowSize();
    if (!encoderFrames) throw WhisperError::prepareDecoderInputsFailed("Unable to determine encoderOutputDim");
    return DecodingInputs::create(prompt, *embedDim, *sequenceLength, *encoderFrames);
}

DecodingInputs& TextDecoding::prefillDecoderInputs(DecodingInputs& decoderInputs,
                                                   const std::optional<DecodingOptions>& options) const {
    const auto words = tokenizer();
    if (!words) throw WhisperError::tokenizerUnavailable("Tokenizer is unavailable");
    const SpecialTokens& special = words->specialTokens();
    std::vector<std::int64_t> prompt{special.startOfTranscriptToken};
    if (options) {
        if (isModelMultilingual()) {
            const std::string language = options->language.value_or("en");
            prompt.push_back(words->convertTokenToId("<|" + language + "|>").value_or(special.englishToken));
            const char* task = options->task == DecodingTask::translate ? "<|translate|>" : "<|transcribe|>";
            prompt.push_back(words->convertTokenToId(task).value_or(special.transcribeToken));
        }
        prompt.push_back(options->withoutTimestamps ? special.noTimestampsToken : special.timeTokenBegin);

        if (options->promptTokens) {
            const auto& previous = *options->promptTokens;
            const std::size_t skipped = previous.size() > maxPreviousTextTokens ? previous.size() - maxPreviousTextTokens : 0;
            std::vector<std::int64_t> kept;
            for (std::size_t i = skipped; i < previous.size(); ++i) {
                if (previous[i] < special.specialTokenBegin) kept.push_back(previous[i]);
            }
            if (!kept.empty()) {
                kept.insert(kept.begin(), special.startOfPreviousToken);
                prompt.insert(prompt.begin(), kept.begin(), kept.end());
            }
        }
        if (options->prefixTokens) {
            const auto& prefix = *options->prefixTokens;
            const auto room = static_cast<std::size_t>(
                std::min<std::int64_t>(112, std::max<std::int64_t>(0, 222 - static_cast<std::int64_t>(prompt.size()))));
            const std::size_t skipped = prefix.size() > room ? prefix.size() - room : 0;
            for (std::size_t i = skipped; i < prefix.size(); ++i) {
                if (prefix[i] < special.specialTokenBegin) prompt.push_back(prefix[i]);
            }
        }
    }
    decoderInputs.initialPrompt = std::move(prompt);
    decoderInputs.kvCacheUpdateMask.setValue(0, 1);
    decoderInputs.decoderKeyPaddingMask.setValue(0, 0);
    return decoderInputs;
}

void TextDecoding::updateKVCache(const MultiArray& keyTensor, const MultiArray& keySlice, const MultiArray& valueTensor,
                                 const MultiArray& valueSlice, std::int64_t insertAtIndex) {
    if (!isHalf(keyTensor) || !isHalf(keySlice) || !isHalf(valueTensor) || !isHalf(valueSlice)) {
        throw invalidModelOutput();
    }
    const auto& cacheShape = keyTensor.shape();
    const auto& sliceShape = keySlice.shape();
    // The value slice is read at the key slice's offsets: both need one layout.
    if (cacheShape.size() != 4 || sliceShape.size() != 4 || valueTensor.shape() != cacheShape ||
        valueSlice.shape() != sliceShape || valueSlice.strides() != keySlice.strides()) {
        throw invalidModelOutput();
    }
    const std::int64_t channels = cacheShape[1];
    const std::int64_t positions = sliceShape[3];
    if (!holdsFirstIndex(keyTensor, 1) || !holdsFirstIndex(keySlice, 3) || sliceShape[1] < channels ||
        insertAtIndex < 0 || insertAtIndex > cacheShape[3] - positions) {
        throw invalidModelOutput();
    }
    auto* keys = keyTensor.data<platform::ml::Float16>();
    auto* values = valueTensor.data<platform::ml::Float16>();
    const auto* keyUpdates = keySlice.data<platform::ml::Float16>();
    const auto* valueUpdates = valueSlice.data<platform::ml::Float16>();
    const auto& keyStrides = keyTensor.strides();
    const auto& valueStrides = valueTensor.strides();
    const auto& sliceStrides = keySlice.strides();
    // A step writes one position of E channels: a few thousand 2-byte copies, faster in
    // one loop than spread over threads.
    for (std::int64_t i = 0; i < channels; ++i) {
        for (std::int64_t j = 0; j < positions; ++j) {
            const std::int64_t p = insertAtIndex + j;
            const std::int64_t from = i * sliceStrides[1] + j * sliceStrides[3];
            keys[i * keyStrides[1] + p * keyStrides[3]] = keyUpdates[from];
            values[i * valueStrides[1] + p * valueStrides[3]] = valueUpdates[from];
        }
    }
}

void TextDecoding::updateAlignmentWeights(const MultiArray& alignmentTensor, const MultiArray& alignmentSlice,
                                          std::int64_t insertAtIndex) {
    if (!isHalf(alignmentTensor) || !isHalf(alignmentSlice)) throw invalidModelOutput();
    const auto& shape = alignmentTensor.shape();
    const auto& sliceShape = alignmentSlice.shape();
    if (shape.size() != 2 || sliceShape.size() != 2 || sliceShape[0] < 1 || sliceShape[1] < shape[1] ||
        insertAtIndex < 0 || insertAtIndex + 1 >= shape[0]) {
        throw invalidModelOutput();
    }
    auto* rows = alignmentTensor.data<platform::ml::Float16>();
    const auto* slice = alignmentSlice.data<platform::ml::Float16>();
    const auto& strides = alignmentTensor.strides();
    const std::int64_t row = insertAtIndex + 1;
    for (std::int64_t j = 0; j < shape[1]; ++j) {
        rows[row * strides[0] + j * strides[1]] = slice[j * alignmentSlice.strides()[1]];
    }
}

// ---- TextDecoder

std::shared_ptr<const WhisperTokenizer> TextDecoder::tokenizer() const {
    std::lock_guard guard(lock_);
    return tokenizer_;
}

void TextDecoder::setTokenizer(std::shared_ptr<const WhisperTokenizer> tokenizer) {
    std::lock_guard guard(lock_);
    tokenizer_ = std::move(tokenizer);
}

bool TextDecoder::isModelMultilingual() const {
    std::lock_guard guard(lock_);
    return isModelMultilingual_;
}

void TextDecoder::setIsModelMultilingual(bool multilingual) {
    std::lock_guard guard(lock_);
    isModelMultilingual_ = multilingual;
}

std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> TextDecoder::logitsFilters() const {
    std::lock_guard guard(lock_);
    return logitsFilters_;
}

void TextDecoder::setLogitsFilters(std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> filters) {
    std::lock_guard guard(lock_);
    logitsFilters_ = std::move(filters);
}

std::shared_ptr<const LanguageLogitsFilter> TextDecoder::languageLogitsFilter() const {
    std::lock_guard guard(lock_);
    return languageLogitsFilter_;
}

void TextDecoder::setLanguageLogitsFilter(std::shared_ptr<const LanguageLogitsFilter> filter) {
    std::lock_guard guard(lock_);
    languageLogitsFilter_ = std::move(filter);
}

bool TextDecoder::supportsWordTimestamps() const {
    return tarvenic::ModelUtilities::getModelOutputDimension(model(), "alignment_heads_weights", 0).has_value();
}

std::optional<std::int64_t> TextDecoder::logitsSize() const {
    return tarvenic::ModelUtilities::getModelOutputDimension(model(), "logits", 2);
}

std::optional<std::int64_t> TextDecoder::kvCacheEmbedDim() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "key_cache", 1);
}

std::optional<std::int64_t> TextDecoder::kvCacheMaxSequenceLength() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "key_cache", 3);
}

std::optional<std::int64_t> TextDecoder::windowSize() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "encoder_output_embeds", 3);
}

std::optional<std::int64_t> TextDecoder::embedSize() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "encoder_output_embeds", 1);
}

void TextDecoder::unloadModel() {
    WhisperMLModel::unloadModel();
    setLanguageLogitsFilter(nullptr);
}

std::optional<std::pair<std::optional<MultiArray>, std::optional<DecodingCache>>> TextDecoder::predictLogits(
    const MultiArray& inputIds, const MultiArray& cacheLength, const MultiArray& keyCache, const MultiArray& valueCache,
    const MultiArray& kvCacheUpdateMask, const MultiArray& encoderOutputEmbeds, const MultiArray& decoderKeyPaddingMask,
    std::stop_token stopToken) {
    const auto loaded = model();
    if (!loaded) return std::nullopt;
    const TextDecoderInput input(inputIds, cacheLength, keyCache, valueCache, kvCacheUpdateMask, encoderOutputEmbeds,
                                 decoderKeyPaddingMask);
    throwIfStopped(stopToken);
    const TextDecoderOutput output(loaded->prediction(input));
    auto logits = output.optional("logits");
    DecodingCache cache{output.optional("key_cache_updates"), output.optional("value_cache_updates"),
                        output.optional("alignment_heads_weights")};
    // Logits without both slices would leave the cache behind the tokens.
    if (logits && (!cache.keyCache || !cache.valueCache)) throw invalidModelOutput();
    return std::make_pair(std::move(logits), std::optional<DecodingCache>(std::move(cache)));
}

TextDecoderMLMultiArrayOutputType TextDecoder::predictLogits(const TextDecoderMLMultiArrayInputType& inputs,
                                                             std::stop_token stopToken) {
    auto step = predictLogits(inputs.inputIds, inputs.cacheLength, inputs.keyCache, inputs.valueCache,
                              inputs.kvCacheUpdateMask, inputs.encoderOutputEmbeds, inputs.decoderKeyPaddingMask,
                              std::move(stopToken));
    if (!step) return {};
    return {std::move(step->first), std::move(step->second)};
}

}  // namespace osmilune
