// Flat arrays into and out of model arrays for the StyleTTS2 stages.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune::tts::StyleTTS2MultiArray {

// The values (as many as the shape holds, row-major) in a new array of that shape.
platform::ml::MultiArray makeFloat32(const std::vector<float>& values, const std::vector<std::int64_t>& shape);
platform::ml::MultiArray makeInt32(const std::vector<std::int32_t>& values, const std::vector<std::int64_t>& shape);
// count() values in storage order, without consulting the strides, converted to float.
std::vector<float> extractFloats(const platform::ml::MultiArray& array);
std::vector<std::int64_t> shape(const platform::ml::MultiArray& array);

}  // namespace kestrune::tts::StyleTTS2MultiArray
