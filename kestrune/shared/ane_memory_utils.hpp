// Model input arrays laid out the way the accelerator reads them without repacking: data on a
// 64-byte boundary, the innermost row padded to whole 16-element tiles (one-dimensional arrays
// are never padded), the block rounded up to 64 bytes.
//
//   auto input = kestrune::ANEMemoryUtils::createAlignedArray({1, 3, 5}, MultiArrayDataType::Float32, true);
//   input.strides();   // {48, 16, 1}
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune {

struct ANEMemoryUtils {
    using MultiArray = platform::ml::MultiArray;
    using DataType = platform::ml::MultiArrayDataType;

    static constexpr std::size_t aneAlignment = 64;  // bytes
    static constexpr std::int64_t aneTileSize = 16;  // elements

    class ANEMemoryError : public std::exception {
    public:
        enum class Kind { allocationFailed, invalidShape, unsupportedDataType };
        explicit ANEMemoryError(Kind kind) : kind_(kind) {}
        Kind kind() const { return kind_; }
        const char* what() const noexcept override;
        bool operator==(const ANEMemoryError& other) const { return kind_ == other.kind_; }

    private:
        Kind kind_;
    };

    // Owns its block; the content is undefined unless zero-cleared (padding and tail included).
    static MultiArray createAlignedArray(const std::vector<std::int64_t>& shape, DataType dataType, bool zeroClear);
    static std::vector<std::int64_t> calculateOptimalStrides(const std::vector<std::int64_t>& shape);
    static std::size_t getElementSize(DataType dataType);
    // Bytes reserved for an aligned array: a whole number of 64-byte units, at least one.
    static std::size_t allocatedBytes(const std::vector<std::int64_t>& shape, DataType dataType);

    // A view into the source's block at an element offset, with the given strides or the stride
    // rule's. Refused with invalidShape when it reaches past the source's extent.
    static MultiArray createZeroCopyView(const MultiArray& source, std::int64_t offset,
                                         const std::vector<std::int64_t>& shape,
                                         const std::optional<std::vector<std::int64_t>>& strides = std::nullopt);

    // A new aligned half-precision array with the values of a contiguous Float32 array.
    static MultiArray convertToFloat16(const MultiArray& source);

    // Copies every element between two layouts of one shape and type, row by row; padding of the
    // destination is left as it was.
    static void strideAwareCopy(const MultiArray& from, const MultiArray& to);
};

// Touches the first and the last element so the pages are resident before a prediction.
void prefetchToNeuralEngine(const platform::ml::MultiArray& array);

}  // namespace kestrune
