#include "platform/ml/array_conversion.hpp"

#include <cstring>

#include "platform/ml/float16.hpp"
#include "platform/ml/model_error.hpp"
#include "platform/ml/op_context.hpp"

namespace platform::ml {

// Large inputs and outputs (a window's cross-attention keys, logits) are
// converted by every worker: one core alone converts slower than memory moves.
void halfToFloatInParallel(const uint16_t* in, float* out, int64_t n) {
    parallelFor(n, int64_t(1) << 16, [&](int64_t b, int64_t e) { convertHalfToFloat(in + b, out + b, size_t(e - b)); });
}

// A product's results lie in the caches of the workers that made them. Where
// both loops have a chunk per thread (the logits of a vocabulary), this one
// cuts the values as the product cut its rows: each thread converts its own.
void floatToHalfInParallel(const float* in, uint16_t* out, int64_t n) {
    parallelFor(n, int64_t(1) << 12, [&](int64_t b, int64_t e) { convertFloatToHalf(in + b, out + b, size_t(e - b)); });
}

MultiArrayDataType arrayTypeFor(ElementType type) {
    switch (type) {
        case ElementType::Float16: return MultiArrayDataType::Float16;
        case ElementType::Float64: return MultiArrayDataType::Float64;
        case ElementType::Int8: return MultiArrayDataType::Int8;
        case ElementType::Int32: case ElementType::Int16: case ElementType::UInt16: case ElementType::UInt8:
        case ElementType::Bool: case ElementType::Int64:
            return MultiArrayDataType::Int32;
        default: return MultiArrayDataType::Float32;
    }
}

ElementType elementTypeFor(MultiArrayDataType type) {
    switch (type) {
        case MultiArrayDataType::Float16: return ElementType::Float16;
        case MultiArrayDataType::Float32: return ElementType::Float32;
        case MultiArrayDataType::Float64: return ElementType::Float64;
        case MultiArrayDataType::Int32: return ElementType::Int32;
        case MultiArrayDataType::Int8: return ElementType::Int8;
    }
    return ElementType::Float32;
}

Tensor readArray(const MultiArray& array, ElementType type) {
    auto dt = array.dataType();
    // fp16 values read as fp16 need no rounding pass afterwards.
    bool halfAsHalf = dt == MultiArrayDataType::Float16 && type == ElementType::Float16;
    ElementType storage = halfAsHalf ? ElementType::Float16 : isFloatType(type) ? ElementType::Float32 : ElementType::Int32;
    Tensor t = Tensor::make(storage, array.shape());
    int64_t n = t.count();
    if (array.isContiguous() && dt == MultiArrayDataType::Float16 && t.isFloat()) {
        halfToFloatInParallel(static_cast<const uint16_t*>(array.constDataPointer()), t.f(), n);
    } else if (array.isContiguous() && dt == MultiArrayDataType::Float32 && t.isFloat()) {
        std::memcpy(t.f(), array.constDataPointer(), size_t(n) * 4);
    } else if (array.isContiguous() && dt == MultiArrayDataType::Int32 && !t.isFloat()) {
        std::memcpy(t.i(), array.constDataPointer(), size_t(n) * 4);
    } else {
        for (int64_t k = 0; k < n; ++k) {
            double v = array.value(k);
            if (t.isFloat()) {
                t.f()[k] = float(v);
            } else {
                t.i()[k] = int32_t(v);
            }
        }
    }
    return t.convertedTo(type);
}

void writeTensor(const Tensor& t, const MultiArray& array) {
    if (array.shape() != t.shape) {
        throw ModelError("an array of shape " + shapeText(array.shape()) + " cannot hold a value of shape " + shapeText(t.shape));
    }
    int64_t n = t.count();
    auto dt = array.dataType();
    const bool bulk = array.isContiguous() && (t.isFloat() ? dt == MultiArrayDataType::Float16 || dt == MultiArrayDataType::Float32
                                                           : dt == MultiArrayDataType::Int32);
    if (!bulk) {
        for (int64_t k = 0; k < n; ++k) array.setValue(k, t.at(k));
        return;
    }
    array.withMutableBytes([&](void* data) {
        if (dt == MultiArrayDataType::Float16) {
            floatToHalfInParallel(t.f(), static_cast<uint16_t*>(data), n);
        } else if (dt == MultiArrayDataType::Float32) {
            std::memcpy(data, t.f(), size_t(n) * 4);
        } else {
            std::memcpy(data, t.i(), size_t(n) * 4);
        }
    });
}

}  // namespace platform::ml
