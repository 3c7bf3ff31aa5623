// The arrays the grapheme-to-phoneme models exchange: token rows in, the greedy choice out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune::tts {

// A [1, n] array of 32-bit integers.
platform::ml::MultiArray int32Row(const std::vector<std::int32_t>& values);

// The index of the largest logit of one decoder position, searched from minus infinity at index
// 0: the first of equal maxima wins and a NaN is never taken; an empty last dimension gives 0.
// `logits` is [1, L, V] (any layout and element type); `position` picks the row L.
std::int64_t greedyToken(const platform::ml::MultiArray& logits, std::int64_t position);

}  // namespace kestrune::tts
