#include "kestrune/shared/ane_memory_optimizer.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "kestrune/shared/diarizer_error.hpp"

namespace kestrune {

ANEMemoryOptimizer::MultiArray ANEMemoryOptimizer::createAlignedArray(const std::vector<std::int64_t>& shape,
                                                                      DataType dataType) {
    try {
        return ANEMemoryUtils::createAlignedArray(shape, dataType, true);
    } catch (const std::exception&) {
        throw DiarizerError::memoryAllocationFailed();
    }
}

ANEMemoryOptimizer::MultiArray ANEMemoryOptimizer::getPooledBuffer(const std::string& key,
                                                                   const std::vector<std::int64_t>& shape,
                                                                   DataType dataType) {
    std::lock_guard guard(bufferLock_);
    if (const auto found = bufferPool_.find(key);
        found != bufferPool_.end() && found->second.shape() == shape && found->second.dataType() == dataType) {
        return found->second;
    }
    auto array = createAlignedArray(shape, dataType);
    bufferPool_.insert_or_assign(key, array);
    return array;
}

void ANEMemoryOptimizer::initializePooledBuffer(const std::string& key, const std::vector<std::int64_t>& shape,
                                                DataType dataType) {
    std::lock_guard guard(bufferLock_);
    bufferPool_.insert_or_assign(key, createAlignedArray(shape, dataType));
}

void ANEMemoryOptimizer::clearBufferPool() {
    std::lock_guard guard(bufferLock_);
    bufferPool_.clear();
}

void ANEMemoryOptimizer::optimizedCopy(std::span<const float> from, const MultiArray& to, std::int64_t offset,
                                       bool pad) {
    if (to.dataType() != DataType::Float32) return;
    // A flat copy is only right where flat memory and logical order agree.
    if (!to.isContiguous()) throw std::invalid_argument("optimizedCopy needs a contiguous destination array");
    const auto count = to.count();
    if (offset < 0 || offset > count) throw std::out_of_range("optimizedCopy offset beyond the destination");
    const auto n = std::min<std::int64_t>(count - offset, static_cast<std::int64_t>(from.size()));
    auto* destination = static_cast<float*>(to.dataPointer()) + offset;
    if (n > 0) std::memcpy(destination, from.data(), static_cast<std::size_t>(n) * sizeof(float));
    if (pad && offset + n < count) std::fill(destination + n, destination + (count - offset), 0.0f);
}

ANEMemoryOptimizer::MultiArray ANEMemoryOptimizer::createZeroCopyView(const MultiArray& source,
                                                                      const std::vector<std::int64_t>& shape,
                                                                      std::int64_t offset) {
    try {
        return ANEMemoryUtils::createZeroCopyView(source, offset, shape);
    } catch (const ANEMemoryUtils::ANEMemoryError&) {
        throw DiarizerError::invalidArrayBounds();
    }
}

}  // namespace kestrune
