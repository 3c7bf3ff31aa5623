// Arrays handed between the Kokoro stage models: each made here owns a fresh 64-byte-aligned,
// zero-filled block of its elements plus 16,384 spare bytes, with row-major strides, so an array
// given to the next model never shares memory with a model's output. Conversions between 32-
// and 16-bit floats take the contiguous fast path when they can. Stateless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune::tts {

struct KokoroAneArrays {
    using MultiArray = platform::ml::MultiArray;
    using Shape = std::vector<std::int64_t>;

    static constexpr std::size_t spareBytes = 16384;

    // Float16, Float32, Int32 and Float64 get the owned block; any other type the runtime's
    // standard array. The shape's product must equal the value (or source element) count.
    static MultiArray makeArray(const Shape& shape, platform::ml::MultiArrayDataType dataType);
    // Bytes of the block makeArray allocates for the four owned types: elements + spare bytes.
    static std::size_t ownedBytes(const Shape& shape, platform::ml::MultiArrayDataType dataType);

    static MultiArray int32Array(const Shape& shape, const std::vector<std::int32_t>& values);
    static MultiArray float32Array(const Shape& shape, const std::vector<float>& values);
    static MultiArray float16Array(const Shape& shape, const std::vector<float>& values);
    static MultiArray float16Array(const Shape& shape, const MultiArray& source);
    static MultiArray float32Array(const Shape& shape, const MultiArray& source);

    // Every element in logical row-major order as a 32-bit float.
    static std::vector<float> readFloats(const MultiArray& array);
    // Row-major strides for the shape, dimensions of size 0 or 1 skipped whatever their stride.
    static bool isContiguous(const MultiArray& array);

private:
    static MultiArray copied(const Shape& shape, const MultiArray& source, platform::ml::MultiArrayDataType target);
};

}  // namespace kestrune::tts
