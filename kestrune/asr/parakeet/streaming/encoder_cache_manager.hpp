// Zero-filled state tensors for the cache-aware streaming encoders, and reading the updated
// caches out of an encoder's output. Holds no state: every recognizer keeps its caches itself.
//
//   auto caches = EncoderCacheManager::createInitialCaches({{17, 1, 70, 512}, {17, 1, 512, 8}, {1}});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

struct EncoderCacheManager {
    struct CacheConfig {
        std::vector<std::int64_t> channelShape;
        std::vector<std::int64_t> timeShape;
        std::vector<std::int64_t> lenShape;
    };
    struct Caches {
        platform::ml::MultiArray channel;  // Float32
        platform::ml::MultiArray time;     // Float32
        platform::ml::MultiArray len;      // Int32
    };
    struct ExtractedCaches {
        std::optional<platform::ml::MultiArray> channel, time, len;
    };

    // Throws platform::ml::ModelError for a shape the runtime refuses.
    static platform::ml::MultiArray createZeroArray(const std::vector<std::int64_t>& shape,
                                                    platform::ml::MultiArrayDataType dataType);
    // All three or, when one cannot be made, an error.
    static Caches createInitialCaches(const CacheConfig& config);
    // Each cache that the output holds as an array; never throws.
    static ExtractedCaches extractCachesFromOutput(const platform::ml::FeatureProvider& output,
                                                   const std::string& channelKey, const std::string& timeKey,
                                                   const std::string& lenKey);
};

}  // namespace kestrune::asr
