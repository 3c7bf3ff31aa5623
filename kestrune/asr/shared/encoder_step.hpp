// One frame of a transducer encoder's output, as the joint network takes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

// Frame t of an encoder output [1, H, T] of 16- or 32-bit floats, read through its strides, as a
// new Float32 [1, H, 1] array. ASRError for an array of another rank or without frame t.
platform::ml::MultiArray encoderFrame(const platform::ml::MultiArray& encoded, std::int64_t t);

// ASRError "<name> of shape [...] is not [1, hidden, frames]" unless the array has those three
// axes: a model output whose frames are then read by index.
void requireFrames(const platform::ml::MultiArray& array, const std::string& name);

}  // namespace kestrune::asr
