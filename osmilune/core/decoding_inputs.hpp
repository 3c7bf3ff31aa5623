// The decoder state kept between the steps of one window: prompt, current token, key-value
// caches and the two masks. The arrays are shared handles: the model inputs refer to them.
#pragma once

#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <vector>

namespace osmilune {

class DecodingInputsType {
public:
    virtual ~DecodingInputsType() = default;
    virtual void reset(std::int64_t maxTokenContext) = 0;
};

class DecodingInputs : public DecodingInputsType {
public:
    DecodingInputs(std::vector<std::int64_t> initialPrompt, platform::ml::MultiArray inputIds,
                   platform::ml::MultiArray cacheLength, platform::ml::MultiArray keyCache,
                   platform::ml::MultiArray valueCache, platform::ml::MultiArray alignmentWeights,
                   platform::ml::MultiArray kvCacheUpdateMask, platform::ml::MultiArray decoderKeyPaddingMask);

    // Fresh arrays for a decoder of the given sizes: Int32 [1] ids and length at 0; Float16
    // caches [1, embedDim, 1, maxSequenceLength] and alignment weights [maxSequenceLength,
    // windowSize] at 0; the update mask (Int32) one-hot at 0; the padding mask (Float16) 0 at
    // position 0 and -10000 elsewhere.
    static DecodingInputs create(std::vector<std::int64_t> initialPrompt, std::int64_t kvCacheEmbedDim,
                                 std::int64_t kvCacheMaxSequenceLength, std::int64_t windowSize);

    // Back to the first position for the next window; the caches keep their stale values,
    // masked out. Throws std::out_of_range for a context outside 1 ... cache length.
    void reset(std::int64_t maxTokenContext) override;

    std::vector<std::int64_t> initialPrompt;
    platform::ml::MultiArray inputIds;
    platform::ml::MultiArray cacheLength;
    platform::ml::MultiArray keyCache;
    platform::ml::MultiArray valueCache;
    platform::ml::MultiArray alignmentWeights;
    platform::ml::MultiArray kvCacheUpdateMask;
    platform::ml::MultiArray decoderKeyPaddingMask;
};

}  // namespace osmilune
