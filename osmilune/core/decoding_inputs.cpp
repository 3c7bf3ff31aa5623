#include "osmilune/core/decoding_inputs.hpp"

#include <stdexcept>

namespace osmilune {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

DecodingInputs::DecodingInputs(std::vector<std::int64_t> initialPrompt, MultiArray inputIds, MultiArray cacheLength,
                               MultiArray keyCache, MultiArray valueCache, MultiArray alignmentWeights,
                               MultiArray kvCacheUpdateMask, MultiArray decoderKeyPaddingMask)
    : initialPrompt(std::move(initialPrompt)),
      inputIds(std::move(inputIds)),
      cacheLength(std::move(cacheLength)),
      keyCache(std::move(keyCache)),
      valueCache(std::move(valueCache)),
      alignmentWeights(std::move(alignmentWeights)),
      kvCacheUpdateMask(std::move(kvCacheUpdateMask)),
      decoderKeyPaddingMask(std::move(decoderKeyPaddingMask)) {}

DecodingInputs DecodingInputs::create(std::vector<std::int64_t> initialPrompt, std::int64_t kvCacheEmbedDim,
                                      std::int64_t kvCacheMaxSequenceLength, std::int64_t windowSize) {
    const std::int64_t length = kvCacheMaxSequenceLength;
    MultiArray updateMask({1, length}, MultiArrayDataType::Int32);
    updateMask.setValue(0, 1);
    MultiArray paddingMask({1, length}, MultiArrayDataType::Float16);
    paddingMask.fill(-10000);
    paddingMask.setValue(0, 0);
    return DecodingInputs(std::move(initialPrompt), MultiArray({1}, MultiArrayDataType::Int32),
                          MultiArray({1}, MultiArrayDataType::Int32),
                          MultiArray({1, kvCacheEmbedDim, 1, length}, MultiArrayDataType::Float16),
                          MultiArray({1, kvCacheEmbedDim, 1, length}, MultiArrayDataType::Float16),
                          MultiArray({length, windowSize}, MultiArrayDataType::Float16), updateMask, paddingMask);
}

void DecodingInputs::reset(std::int64_t maxTokenContext) {
    if (maxTokenContext < 1 || maxTokenContext > kvCacheUpdateMask.count() ||
        maxTokenContext > decoderKeyPaddingMask.count())
        throw std::out_of_range("maxTokenContext outside the decoder's cache");
    cacheLength.setValue(0, 0);
    decoderKeyPaddingMask.setValue(0, 0);
    kvCacheUpdateMask.setValue(0, 1);
    for (std::int64_t i = 1; i < maxTokenContext; ++i) {
        decoderKeyPaddingMask.setValue(i, -10000);
        kvCacheUpdateMask.setValue(i, 0);
    }
}

}  // namespace osmilune
