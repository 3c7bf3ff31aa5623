// A pool of aligned model input arrays by name, so a pipeline that runs one model many times
// reuses one buffer per input. A pooled array is handed out as it is (not cleared); an array
// replaced in the pool stays valid for whoever still holds it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "kestrune/shared/ane_memory_utils.hpp"

namespace kestrune {

class ANEMemoryOptimizer {
public:
    using MultiArray = platform::ml::MultiArray;
    using DataType = platform::ml::MultiArrayDataType;

    static constexpr std::size_t aneAlignment = ANEMemoryUtils::aneAlignment;
    static constexpr std::int64_t aneTileSize = ANEMemoryUtils::aneTileSize;

    ANEMemoryOptimizer() = default;
    ANEMemoryOptimizer(const ANEMemoryOptimizer&) = delete;
    ANEMemoryOptimizer& operator=(const ANEMemoryOptimizer&) = delete;

    // Zero-cleared; every failure is DiarizerError::memoryAllocationFailed.
    MultiArray createAlignedArray(const std::vector<std::int64_t>& shape, DataType dataType);
    // The pooled array of that name when shape and type match, else a new zeroed one that replaces it.
    MultiArray getPooledBuffer(const std::string& key, const std::vector<std::int64_t>& shape, DataType dataType);
    // Stores a new zeroed array under the name whatever was there.
    void initializePooledBuffer(const std::string& key, const std::vector<std::int64_t>& shape, DataType dataType);
    void clearBufferPool();

    // Copies the floats into a contiguous Float32 destination from an element offset; with `pad`
    // the rest is zeroed. Other element types are left alone.
    void optimizedCopy(std::span<const float> from, const MultiArray& to, std::int64_t offset, bool pad);

    // A view with the stride rule's strides; DiarizerError::invalidArrayBounds past the source's extent.
    MultiArray createZeroCopyView(const MultiArray& source, const std::vector<std::int64_t>& shape, std::int64_t offset);

private:
    std::map<std::string, MultiArray> bufferPool_;
    std::mutex bufferLock_;
};

}  // namespace kestrune
