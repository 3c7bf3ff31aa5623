// Spare model input arrays of recurring shapes, so a recognizer that runs a model chunk after
// chunk does not allocate each time. Arrays come back as they were left (not cleared).
//
//   auto input = kestrune::sharedMLArrayCache().getArray({1, 240000}, MultiArrayDataType::Float32);
//   ... predict ...
//   kestrune::sharedMLArrayCache().returnArray(input);
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ml/multi_array.hpp"

namespace kestrune {

class MLArrayCache {
public:
    using MultiArray = platform::ml::MultiArray;
    using DataType = platform::ml::MultiArrayDataType;

    struct CacheKey {
        std::vector<std::int64_t> shape;
        DataType dataType;
        auto operator<=>(const CacheKey&) const = default;
    };

    explicit MLArrayCache(int maxCacheSize) : maxCacheSize_(maxCacheSize) {}

    // The last spare array of that shape and type, or a new zero-filled aligned one.
    MultiArray getArray(const std::vector<std::int64_t>& shape, DataType dataType);
    // Keeps the array under its own shape and type while the key's share of the budget allows.
    void returnArray(const MultiArray& array);
    // Up to five arrays per shape, within the budget; a shape that cannot be allocated is skipped.
    void prewarm(const std::vector<std::pair<std::vector<std::int64_t>, DataType>>& shapes);
    // Drops every spare array and key.
    void clear();

    // Spare arrays under a key; for diagnostics and tests.
    std::size_t spareCount(const std::vector<std::int64_t>& shape, DataType dataType);
    bool hasKey(const std::vector<std::int64_t>& shape, DataType dataType);

private:
    std::mutex lock_;
    std::map<CacheKey, std::vector<MultiArray>> cache_;
    int maxCacheSize_;
};

// The package-wide cache, with a budget of 100 arrays.
MLArrayCache& sharedMLArrayCache();

}  // namespace kestrune
