// Moves data between model arrays and plain float arrays for both Chatterbox engines.
// Stateless; floatBuffer only reads its argument, seedState writes only the state it is given.
//
//   auto logits = ChatterboxMLSupport::floatBuffer(outputs.multiArray("logits"));
//   ChatterboxMLSupport::seedState(*state, kvK, kvV, 30, 2 * 16 * 1024 * 64);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/multi_array.hpp"
#include "platform/ml/multi_array_data_type_code.hpp"
#include "platform/ml/state.hpp"

namespace kestrune::tts::ChatterboxMLSupport {

// The type codes our messages print (those of the model format's array types).
using platform::ml::dataTypeCode;

// The named output when it is present and a multi-array.
std::optional<platform::ml::MultiArray> outputArray(const platform::ml::FeatureProvider& outputs,
                                                   const std::string& name);

// A float16 or float32 array of any layout as dense row-major floats. The innermost stride
// must be 1; padded outer strides are skipped. Throws ChatterboxError::processingFailed.
std::vector<float> floatBuffer(const platform::ml::MultiArray& array);

// Copies layer l's block of the prefill outputs (layerElements values from l × layerElements)
// into the half-precision state buffers "kv_k_<l>" and "kv_v_<l>", in that order per layer.
// Every size is checked before any buffer is written, so a failed call leaves the state as it was.
void seedState(const platform::ml::State& state, const platform::ml::MultiArray& kvK,
               const platform::ml::MultiArray& kvV, int64_t layerCount, int64_t layerElements);

}  // namespace kestrune::tts::ChatterboxMLSupport
