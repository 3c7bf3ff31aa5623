// One frame of a transducer encoder's output, as the joint network takes it.
#pragma once

#include <cstdint>

#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

// Frame t of an encoder output [1, H, T] of 16- or 32-bit floats, read through its strides, as a
// new Float32 [1, H, 1] array.
platform::ml::MultiArray encoderFrame(const platform::ml::MultiArray& encoded, std::int64_t t);

}  // namespace kestrune::asr
