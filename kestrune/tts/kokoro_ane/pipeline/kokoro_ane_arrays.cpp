#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_arrays.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ml/float16.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArrayDataType;

bool isOwnedType(MultiArrayDataType type) {
    return type == MultiArrayDataType::Float16 || type == MultiArrayDataType::Float32 ||
           type == MultiArrayDataType::Int32 || type == MultiArrayDataType::Float64;
}

std::int64_t elementCount(const KokoroAneArrays::Shape& shape) {
    std::int64_t count = 1;
    for (std::int64_t size : shape) count *= size;
    return count;
}

void halvesFromFloats(const float* from, std::uint16_t* to, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) to[i] = platform::ml::floatToHalfBits(from[i]);
}

void floatsFromHalves(const std::uint16_t* from, float* to, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) to[i] = platform::ml::halfBitsToFloat(from[i]);
}

}  // namespace

std::size_t KokoroAneArrays::ownedBytes(const Shape& shape, MultiArrayDataType dataType) {
    return std::size_t(elementCount(shape)) * platform::ml::elementSize(dataType) + spareBytes;
}

KokoroAneArrays::MultiArray KokoroAneArrays::makeArray(const Shape& shape, MultiArrayDataType dataType) {
    if (!isOwnedType(dataType)) return MultiArray(shape, dataType);
    const std::size_t bytes = ownedBytes(shape, dataType);
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t rounded = (bytes + MultiArray::alignment - 1) / MultiArray::alignment * MultiArray::alignment;
    void* block = std::aligned_alloc(MultiArray::alignment, rounded);
    if (block == nullptr) throw std::bad_alloc();
    std::memset(block, 0, rounded);
    return MultiArray(block, shape, dataType, MultiArray::packedStrides(shape), [](void* memory) { std::free(memory); });
}

KokoroAneArrays::MultiArray KokoroAneArrays::int32Array(const Shape& shape, const std::vector<std::int32_t>& values) {
    MultiArray array = makeArray(shape, MultiArrayDataType::Int32);
    if (!values.empty()) std::memcpy(array.dataPointer(), values.data(), values.size() * sizeof(std::int32_t));
    return array;
}

KokoroAneArrays::MultiArray KokoroAneArrays::float32Array(const Shape& shape, const std::vector<float>& values) {
    MultiArray array = makeArray(shape, MultiArrayDataType::Float32);
    if (!values.empty()) std::memcpy(array.dataPointer(), values.data(), values.size() * sizeof(float));
    return array;
}

KokoroAneArrays::MultiArray KokoroAneArrays::float16Array(const Shape& shape, const std::vector<float>& values) {
    MultiArray array = makeArray(shape, MultiArrayDataType::Float16);
    halvesFromFloats(values.data(), static_cast<std::uint16_t*>(array.dataPointer()), std::int64_t(values.size()));
    return array;
}

KokoroAneArrays::MultiArray KokoroAneArrays::float16Array(const Shape& shape, const MultiArray& source) {
    return copied(shape, source, MultiArrayDataType::Float16);
}

KokoroAneArrays::MultiArray KokoroAneArrays::float32Array(const Shape& shape, const MultiArray& source) {
    return copied(shape, source, MultiArrayDataType::Float32);
}

KokoroAneArrays::MultiArray KokoroAneArrays::copied(const Shape& shape, const MultiArray& source,
                                                    MultiArrayDataType target) {
    MultiArray array = makeArray(shape, target);
    const std::int64_t count = source.count();
    if (count == 0) return array;
    if (isContiguous(source) && isContiguous(array)) {
        if (source.dataType() == target) {
            std::memcpy(array.dataPointer(), source.dataPointer(), std::size_t(count) * platform::ml::elementSize(target));
            return array;
        }
        if (source.dataType() == MultiArrayDataType::Float32 && target == MultiArrayDataType::Float16) {
            halvesFromFloats(static_cast<const float*>(source.dataPointer()),
                             static_cast<std::uint16_t*>(array.dataPointer()), count);
            return array;
        }
        if (source.dataType() == MultiArrayDataType::Float16 && target == MultiArrayDataType::Float32) {
            floatsFromHalves(static_cast<const std::uint16_t*>(source.dataPointer()),
                             static_cast<float*>(array.dataPointer()), count);
            return array;
        }
    }
    // Element by element through the logical (row-major) index, any layout and type.
    for (std::int64_t i = 0; i < count; ++i) array.setValue(i, static_cast<float>(source.value(i)));
    return array;
}

std::vector<float> KokoroAneArrays::readFloats(const MultiArray& array) {
    const std::int64_t count = array.count();
    std::vector<float> values(static_cast<std::size_t>(count));
    if (count == 0) return values;
    if (isContiguous(array) && array.dataType() == MultiArrayDataType::Float32) {
        std::memcpy(values.data(), array.dataPointer(), values.size() * sizeof(float));
    } else if (isContiguous(array) && array.dataType() == MultiArrayDataType::Float16) {
        floatsFromHalves(static_cast<const std::uint16_t*>(array.dataPointer()), values.data(), count);
    } else {
        for (std::int64_t i = 0; i < count; ++i) values[std::size_t(i)] = static_cast<float>(array.value(i));
    }
    return values;
}

bool KokoroAneArrays::isContiguous(const MultiArray& array) {
    const auto& shape = array.shape();
    const auto& strides = array.strides();
    if (shape.size() != strides.size()) return false;
    std::int64_t expected = 1;
    for (std::size_t d = shape.size(); d-- > 0;) {
        if (shape[d] < 2) continue;
        if (strides[d] != expected) return false;
        expected *= shape[d];
    }
    return true;
}

}  // namespace kestrune::tts
