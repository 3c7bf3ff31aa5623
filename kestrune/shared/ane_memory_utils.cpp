#include "kestrune/shared/ane_memory_utils.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/ml/float16.hpp"

namespace kestrune {
namespace {

using Utils = ANEMemoryUtils;

// Sizes are products of caller-supplied dimensions; an overflow is refused, never wrapped.
std::int64_t checkedMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) throw Utils::ANEMemoryError(Utils::ANEMemoryError::Kind::allocationFailed);
    return product;
}

std::int64_t capacity(const std::vector<std::int64_t>& shape, const std::vector<std::int64_t>& strides) {
    return shape.empty() ? 0 : checkedMultiply(strides[0], shape[0]);
}

// Elements from the first to one past the farthest one any index reaches: the sum over every
// dimension of (size - 1) x stride, plus one; 0 when a dimension is empty. Negative strides and
// sizes are refused, as is a sum that overflows.
std::int64_t reach(const std::vector<std::int64_t>& shape, const std::vector<std::int64_t>& strides) {
    const auto refuse = [] { throw Utils::ANEMemoryError(Utils::ANEMemoryError::Kind::invalidShape); };
    if (strides.size() != shape.size()) refuse();
    std::int64_t last = 0;
    bool empty = false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] < 0 || strides[i] < 0) refuse();
        if (shape[i] == 0) empty = true;
        std::int64_t step = 0;
        if (__builtin_mul_overflow(shape[i] == 0 ? 0 : shape[i] - 1, strides[i], &step) ||
            __builtin_add_overflow(last, step, &last)) {
            refuse();
        }
    }
    return empty ? 0 : last + 1;
}

// What a source array may be read through: its padded block when it has the aligned layout
// (whole 16-element rows), else only as far as its own elements reach.
std::int64_t sourceExtent(const Utils::MultiArray& source) {
    if (source.strides() == Utils::calculateOptimalStrides(source.shape())) {
        return capacity(source.shape(), source.strides());
    }
    return reach(source.shape(), source.strides());
}

void checkDimensions(const std::vector<std::int64_t>& shape) {
    for (auto dimension : shape) {
        if (dimension < 0) throw Utils::ANEMemoryError(Utils::ANEMemoryError::Kind::invalidShape);
    }
}

}  // namespace

const char* ANEMemoryUtils::ANEMemoryError::what() const noexcept {
    switch (kind_) {
    case Kind::allocationFailed: return "allocationFailed";
    case Kind::invalidShape: return "invalidShape";
    case Kind::unsupportedDataType: return "unsupportedDataType";
    }
    return "allocationFailed";
}

std::vector<std::int64_t> ANEMemoryUtils::calculateOptimalStrides(const std::vector<std::int64_t>& shape) {
    const std::size_t n = shape.size();
    std::vector<std::int64_t> strides(n);
    if (n == 0) return strides;
    strides[n - 1] = 1;
    if (n >= 2) {
        const auto last = shape[n - 1];
        strides[n - 2] = last % aneTileSize == 0 ? last : (last + aneTileSize - 1) / aneTileSize * aneTileSize;
        for (std::size_t i = n - 2; i-- > 0;) strides[i] = checkedMultiply(strides[i + 1], shape[i + 1]);
    }
    return strides;
}

std::size_t ANEMemoryUtils::getElementSize(DataType dataType) { return platform::ml::elementSize(dataType); }

std::size_t ANEMemoryUtils::allocatedBytes(const std::vector<std::int64_t>& shape, DataType dataType) {
    checkDimensions(shape);
    const auto bytes = checkedMultiply(capacity(shape, calculateOptimalStrides(shape)),
                                       static_cast<std::int64_t>(getElementSize(dataType)));
    if (bytes == 0) return aneAlignment;
    if (bytes > INT64_MAX - 63) throw ANEMemoryError(ANEMemoryError::Kind::allocationFailed);
    return static_cast<std::size_t>((bytes + 63) / 64 * 64);
}

ANEMemoryUtils::MultiArray ANEMemoryUtils::createAlignedArray(const std::vector<std::int64_t>& shape, DataType dataType,
                                                              bool zeroClear) {
    const auto bytes = allocatedBytes(shape, dataType);
    void* block = nullptr;
    if (posix_memalign(&block, aneAlignment, bytes) != 0 || block == nullptr) {
        throw ANEMemoryError(ANEMemoryError::Kind::allocationFailed);
    }
    if (zeroClear) std::memset(block, 0, bytes);
    try {
        return MultiArray(block, shape, dataType, calculateOptimalStrides(shape), [](void* p) { std::free(p); });
    } catch (...) {
        std::free(block);
        throw;
    }
}

ANEMemoryUtils::MultiArray ANEMemoryUtils::createZeroCopyView(const MultiArray& source, std::int64_t offset,
                                                              const std::vector<std::int64_t>& shape,
                                                              const std::optional<std::vector<std::int64_t>>& strides) {
    checkDimensions(shape);
    const auto viewStrides = strides ? *strides : calculateOptimalStrides(shape);
    if (viewStrides.size() != shape.size()) throw ANEMemoryError(ANEMemoryError::Kind::invalidShape);
    const auto size = static_cast<std::int64_t>(getElementSize(source.dataType()));
    // Caller-given strides can reach past the block in any dimension, not only the first.
    const auto required = strides ? reach(shape, viewStrides) : capacity(shape, viewStrides);
    const auto available = sourceExtent(source);
    std::int64_t end = 0;
    if (offset < 0 || __builtin_add_overflow(offset, required, &end) || end > available) {
        throw ANEMemoryError(ANEMemoryError::Kind::invalidShape);
    }
    auto* data = static_cast<char*>(source.dataPointer()) + checkedMultiply(offset, size);
    // The view owns nothing of its own; holding the source keeps the block alive while it is used.
    return MultiArray(data, shape, source.dataType(), viewStrides, [keep = source](void*) {});
}

ANEMemoryUtils::MultiArray ANEMemoryUtils::convertToFloat16(const MultiArray& source) {
    if (source.dataType() != DataType::Float32) throw ANEMemoryError(ANEMemoryError::Kind::unsupportedDataType);
    if (!source.isContiguous()) throw std::invalid_argument("convertToFloat16 needs a contiguous source array");
    auto result = createAlignedArray(source.shape(), DataType::Float16, false);
    const auto* in = static_cast<const float*>(source.dataPointer());
    auto* out = static_cast<std::uint16_t*>(result.dataPointer());
    const auto count = source.count();
    if (result.isContiguous()) {
        platform::ml::convertFloatToHalf(in, out, static_cast<std::size_t>(count));
    } else {
        // The result's rows are padded: convert row by row into its layout.
        const auto rowLength = source.shape().back();
        const auto rowStride = result.strides()[result.strides().size() - 2];
        for (std::int64_t row = 0; row * rowLength < count; ++row) {
            platform::ml::convertFloatToHalf(in + row * rowLength, out + row * rowStride,
                                             static_cast<std::size_t>(rowLength));
        }
    }
    return result;
}

void ANEMemoryUtils::strideAwareCopy(const MultiArray& from, const MultiArray& to) {
    const auto& shape = from.shape();
    if (shape.empty()) return;
    if (shape != to.shape() || from.dataType() != to.dataType() || from.strides().back() != 1 ||
        to.strides().back() != 1) {
        throw std::invalid_argument("strideAwareCopy needs two arrays of one shape and type with unit inner strides");
    }
    const auto size = static_cast<std::int64_t>(getElementSize(from.dataType()));
    const auto* source = static_cast<const char*>(from.dataPointer());
    auto* destination = static_cast<char*>(to.dataPointer());
    if (from.strides() == to.strides()) {
        std::memmove(destination, source, static_cast<std::size_t>(from.extent() * size));
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(shape.back() * size);
    const std::size_t outer = shape.size() - 1;
    std::int64_t rows = 1;
    for (std::size_t k = 0; k < outer; ++k) rows *= shape[k];
    std::vector<std::int64_t> index(outer, 0);
    for (std::int64_t row = 0; row < rows; ++row) {
        std::int64_t sourceOffset = 0, destinationOffset = 0;
        for (std::size_t k = 0; k < outer; ++k) {
            sourceOffset += index[k] * from.strides()[k];
            destinationOffset += index[k] * to.strides()[k];
        }
        std::memmove(destination + destinationOffset * size, source + sourceOffset * size, rowBytes);
        for (std::size_t k = outer; k-- > 0;) {  // last outer index fastest
            if (++index[k] < shape[k]) break;
            index[k] = 0;
        }
    }
}

void prefetchToNeuralEngine(const platform::ml::MultiArray& array) {
    const auto count = array.count();
    if (count < 1) return;
    volatile double first = array.value(0);
    volatile double last = array.value(count - 1);
    (void)first;
    (void)last;
}

}  // namespace kestrune
