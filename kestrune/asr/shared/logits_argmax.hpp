// The index of the largest logit of each frame of a [batch, frame, vocabulary] tensor, read in
// place through the frame stride (padded rows are never searched). Float32 is read directly;
// any other element type is taken as half precision and widened once per call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

struct LogitsArgmax {
    // Batch 0 only; frames must not exceed the tensor's frame extent. Ties go to the lowest index.
    static std::vector<std::int64_t> argmaxPerFrame(const platform::ml::MultiArray& logits, std::int64_t frames);
};

}  // namespace kestrune::asr
