// Reading a model's tensor output as plain lists or as a multi-array.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ml/multi_array.hpp"
#include "platform/ml/shaped_tensor.hpp"

namespace tarvenic {

// Every scalar widened to 64 bits, in the tensor's order. The tensor must hold
// Int32 scalars: anything else is a caller's mistake (std::logic_error).
std::vector<std::int64_t> toIntArray(const platform::ml::ShapedTensor& tensor);
// Float, Float16 and Int32 tensors as floats; any other scalar type stops the
// process with "Unsupported scalar type: <name>".
std::vector<float> toFloatArray(const platform::ml::ShapedTensor& tensor);
// A new array of the tensor's shape and type (Float -> Float32, Float16 ->
// Float16, Int32 -> Int32); any other scalar type stops the process as above.
platform::ml::MultiArray toMLMultiArray(const platform::ml::ShapedTensor& tensor);

}  // namespace tarvenic
