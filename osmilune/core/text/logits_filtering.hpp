// The filters the decode loop runs over one step's logits before sampling. A filter
// suppresses a token by writing half-float minus infinity into its logit, in place.
//
//   logits = filter.filterLogits(logits, tokens);   // the same array, changed in place
//
// Logits are a Float16 array of shape [1, 1, V]. `tokens` is the forced prompt followed by
// the tokens sampled so far. Filters never change themselves while filtering, so one filter
// may serve several decode loops at once, each with its own logits.
#pragma once

#include "platform/ml/float16.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <vector>

namespace osmilune {

class LogitsFiltering {
public:
    virtual ~LogitsFiltering() = default;
    virtual platform::ml::MultiArray filterLogits(const platform::ml::MultiArray& logits,
                                                  const std::vector<std::int64_t>& tokens) const = 0;
};

// Half-float minus infinity, bit pattern 0xFC00.
inline const platform::ml::Float16 suppressedLogit = platform::ml::Float16::fromBits(0xFC00);

// Suppresses token ids [begin, end) of [1, 1, V] logits, the range clamped to 0 ... V.
// Logits of any other shape are left alone: a filter never writes outside the array.
void suppressTokenRange(const platform::ml::MultiArray& logits, std::int64_t begin, std::int64_t end);

}  // namespace osmilune
