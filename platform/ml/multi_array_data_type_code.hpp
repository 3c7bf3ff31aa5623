#pragma once
// The model format's numeric code of each array type: what the engines print when an output
// array has a type they cannot read, so the message matches the model's own metadata.
#include <cstdint>

#include "platform/ml/multi_array.hpp"

namespace platform::ml {

constexpr std::int64_t dataTypeCode(MultiArrayDataType type) {
    switch (type) {
    case MultiArrayDataType::Float16: return 65552;
    case MultiArrayDataType::Float32: return 65568;
    case MultiArrayDataType::Float64: return 65600;
    case MultiArrayDataType::Int32: return 131104;
    case MultiArrayDataType::Int8: return 131080;
    }
    return 0;
}

}  // namespace platform::ml
