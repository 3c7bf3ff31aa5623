#include "platform/ml/shaped_tensor.hpp"

#include "platform/ml/tensor.hpp"

namespace platform::ml {
namespace {

template <class T>
std::vector<T> logicalElements(const MultiArray& array) {
    std::vector<T> values(size_t(array.count()));
    const T* data = array.constData<T>();
    for (int64_t i = 0; i < array.count(); ++i) values[size_t(i)] = data[array.offsetOfFlat(i)];
    return values;
}

}  // namespace

std::string scalarTypeName(ScalarType type) {
    switch (type) {
        case ScalarType::Float32: return "Float";
        case ScalarType::Float16: return "Float16";
        case ScalarType::Int32: return "Int32";
        case ScalarType::Int8: return "Int8";
    }
    return "Unknown";
}

ShapedTensor::ShapedTensor(Scalars scalars, std::vector<int64_t> shape)
    : scalars_(std::move(scalars)), shape_(std::move(shape)) {
    // elementCount refuses negative extents and counts that overflow.
    if (elementCount(shape_) != scalarCount()) {
        throw std::invalid_argument("Tensor shape " + shapeText(shape_) + " does not hold " +
                                    std::to_string(scalarCount()) + " scalars");
    }
}

ShapedTensor::ShapedTensor(const MultiArray& array) : shape_(array.shape()) {
    switch (array.dataType()) {
        case MultiArrayDataType::Float16: scalars_ = logicalElements<Float16>(array); break;
        case MultiArrayDataType::Float32: scalars_ = logicalElements<float>(array); break;
        case MultiArrayDataType::Float64: {
            std::vector<float> values(size_t(array.count()));
            for (int64_t i = 0; i < array.count(); ++i) values[size_t(i)] = float(array.value(i));
            scalars_ = std::move(values);
            break;
        }
        case MultiArrayDataType::Int32: scalars_ = logicalElements<int32_t>(array); break;
        case MultiArrayDataType::Int8: scalars_ = logicalElements<int8_t>(array); break;
    }
}

int64_t ShapedTensor::scalarCount() const {
    return std::visit([](const auto& values) { return int64_t(values.size()); }, scalars_);
}

}  // namespace platform::ml
