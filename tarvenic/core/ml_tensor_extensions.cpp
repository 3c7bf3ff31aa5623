#include "tarvenic/core/ml_tensor_extensions.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tarvenic {
namespace {

using platform::ml::Float16;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using platform::ml::ScalarType;
using platform::ml::ShapedTensor;

[[noreturn]] void unsupported(ScalarType type) {
    std::fprintf(stderr, "Unsupported scalar type: %s\n", platform::ml::scalarTypeName(type).c_str());
    std::abort();
}

template <class T>
MultiArray arrayOf(const ShapedTensor& tensor, MultiArrayDataType type) {
    MultiArray array(tensor.shape(), type);
    const auto& scalars = tensor.scalars<T>();
    std::copy(scalars.begin(), scalars.end(), array.data<T>());
    return array;
}

}  // namespace

std::vector<std::int64_t> toIntArray(const ShapedTensor& tensor) {
    const auto& scalars = tensor.scalars<std::int32_t>();
    return {scalars.begin(), scalars.end()};
}

std::vector<float> toFloatArray(const ShapedTensor& tensor) {
    switch (tensor.scalarType()) {
        case ScalarType::Float32: return tensor.scalars<float>();
        case ScalarType::Float16: {
            const auto& scalars = tensor.scalars<Float16>();
            std::vector<float> values(scalars.size());
            std::transform(scalars.begin(), scalars.end(), values.begin(), [](Float16 h) { return float(h); });
            return values;
        }
        case ScalarType::Int32: {
            const auto& scalars = tensor.scalars<std::int32_t>();
            return {scalars.begin(), scalars.end()};
        }
        default: unsupported(tensor.scalarType());
    }
}

MultiArray toMLMultiArray(const ShapedTensor& tensor) {
    switch (tensor.scalarType()) {
        case ScalarType::Float32: return arrayOf<float>(tensor, MultiArrayDataType::Float32);
        case ScalarType::Float16: return arrayOf<Float16>(tensor, MultiArrayDataType::Float16);
        case ScalarType::Int32: return arrayOf<std::int32_t>(tensor, MultiArrayDataType::Int32);
        default: unsupported(tensor.scalarType());
    }
}

}  // namespace tarvenic
