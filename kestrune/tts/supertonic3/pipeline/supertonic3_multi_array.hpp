// Moves values in and out of the model runtime's multi-arrays for the Supertonic3 pipeline.
// Stateless; any thread may call it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune::tts {

namespace Supertonic3MultiArray {

// A packed array of `shape` holding `values` row-major. Throws Supertonic3Error::invalidTensorShape
// when the count differs from the shape's product (an empty shape holds one value).
platform::ml::MultiArray makeFloat32(const std::vector<float>& values, const std::vector<int64_t>& shape);
platform::ml::MultiArray makeInt32(const std::vector<int32_t>& values, const std::vector<int64_t>& shape);

// Every element in logical row-major order, whatever the element type and strides.
std::vector<float> extractFloats(const platform::ml::MultiArray& array);

}  // namespace Supertonic3MultiArray

}  // namespace kestrune::tts
