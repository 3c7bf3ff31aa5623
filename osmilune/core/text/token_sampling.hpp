// Picks the next token from one step's filtered logits, and closes a finished sequence.
#pragma once

#include "osmilune/core/decoding_result.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <vector>

namespace osmilune {

class TokenSampling {
public:
    virtual ~TokenSampling() = default;
    // The tokens and log probabilities with the chosen token appended; `completed` when that
    // token is the end of text. The inputs are left as they are.
    virtual SamplingResult update(const std::vector<std::int64_t>& tokens, const platform::ml::MultiArray& logits,
                                  const std::vector<float>& logProbs) = 0;
    // Appends the end-of-text token (log probability 0) unless the list already ends with it.
    virtual SamplingResult finalize(const std::vector<std::int64_t>& tokens, const std::vector<float>& logProbs) = 0;
};

}  // namespace osmilune
