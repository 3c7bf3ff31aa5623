#pragma once
// A model output handed on as a value: packed row-major scalars of one type
// with their shape. Unlike MultiArray it owns its scalars outright (copies
// are deep), so a sampler can keep one without pinning a model's buffers.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/ml/float16.hpp"
#include "platform/ml/multi_array.hpp"

namespace platform::ml {

enum class ScalarType { Float32, Float16, Int32, Int8 };

// The scalar type's short name: "Float", "Float16", "Int32", "Int8".
std::string scalarTypeName(ScalarType type);

class ShapedTensor {
public:
    // Throws std::invalid_argument when the scalars do not fill the shape,
    // ModelError for a negative or oversized shape.
    ShapedTensor(std::vector<float> scalars, std::vector<int64_t> shape)
        : ShapedTensor(Scalars(std::move(scalars)), std::move(shape)) {}
    ShapedTensor(std::vector<Float16> scalars, std::vector<int64_t> shape)
        : ShapedTensor(Scalars(std::move(scalars)), std::move(shape)) {}
    ShapedTensor(std::vector<int32_t> scalars, std::vector<int64_t> shape)
        : ShapedTensor(Scalars(std::move(scalars)), std::move(shape)) {}
    ShapedTensor(std::vector<int8_t> scalars, std::vector<int64_t> shape)
        : ShapedTensor(Scalars(std::move(scalars)), std::move(shape)) {}
    // The array's logical elements in row-major order, whatever its strides;
    // a Float64 array becomes Float32.
    explicit ShapedTensor(const MultiArray& array);

    ScalarType scalarType() const { return ScalarType(scalars_.index()); }
    const std::vector<int64_t>& shape() const { return shape_; }
    int64_t scalarCount() const;

    // The scalars as stored; T must be the tensor's scalar type
    // (std::logic_error otherwise).
    template <class T>
    const std::vector<T>& scalars() const {
        if (const auto* values = std::get_if<std::vector<T>>(&scalars_)) return *values;
        throw std::logic_error("Tensor of " + scalarTypeName(scalarType()) + " read as another scalar type");
    }

private:
    // In ScalarType order.
    using Scalars = std::variant<std::vector<float>, std::vector<Float16>, std::vector<int32_t>, std::vector<int8_t>>;
    ShapedTensor(Scalars scalars, std::vector<int64_t> shape);

    Scalars scalars_;
    std::vector<int64_t> shape_;
};

}  // namespace platform::ml
