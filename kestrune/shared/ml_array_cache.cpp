#include "kestrune/shared/ml_array_cache.hpp"

#include <algorithm>

#include "kestrune/shared/ane_memory_utils.hpp"

namespace kestrune {

MLArrayCache::MultiArray MLArrayCache::getArray(const std::vector<std::int64_t>& shape, DataType dataType) {
    {
        std::lock_guard guard(lock_);
        if (auto found = cache_.find({shape, dataType}); found != cache_.end() && !found->second.empty()) {
            auto array = std::move(found->second.back());
            found->second.pop_back();
            return array;
        }
    }
    return ANEMemoryUtils::createAlignedArray(shape, dataType, true);
}

void MLArrayCache::returnArray(const MultiArray& array) {
    std::lock_guard guard(lock_);
    const int keys = std::max(1, static_cast<int>(cache_.size()));
    const auto limit = static_cast<std::size_t>(std::max(0, maxCacheSize_ / keys));
    auto& spares = cache_[{array.shape(), array.dataType()}];
    if (spares.size() < limit) spares.push_back(array);
}

void MLArrayCache::prewarm(const std::vector<std::pair<std::vector<std::int64_t>, DataType>>& shapes) {
    if (shapes.empty()) return;
    const int perShape = std::min(5, maxCacheSize_ / static_cast<int>(shapes.size()));
    for (const auto& [shape, dataType] : shapes) {
        std::vector<MultiArray> arrays;
        try {
            for (int i = 0; i < perShape; ++i) arrays.push_back(ANEMemoryUtils::createAlignedArray(shape, dataType, true));
        } catch (const std::exception&) {
            continue;  // this shape is skipped, the others still prewarm
        }
        std::lock_guard guard(lock_);
        cache_[{shape, dataType}] = std::move(arrays);
    }
}

void MLArrayCache::clear() {
    std::lock_guard guard(lock_);
    cache_.clear();
}

std::size_t MLArrayCache::spareCount(const std::vector<std::int64_t>& shape, DataType dataType) {
    std::lock_guard guard(lock_);
    const auto found = cache_.find({shape, dataType});
    return found == cache_.end() ? 0 : found->second.size();
}

bool MLArrayCache::hasKey(const std::vector<std::int64_t>& shape, DataType dataType) {
    std::lock_guard guard(lock_);
    return cache_.count({shape, dataType}) > 0;
}

MLArrayCache& sharedMLArrayCache() {
    static MLArrayCache cache(100);
    return cache;
}

}  // namespace kestrune
