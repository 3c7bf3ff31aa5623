#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"

#include "platform/ml/model_error.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

MultiArray EncoderCacheManager::createZeroArray(const std::vector<std::int64_t>& shape, MultiArrayDataType dataType) {
    for (const auto dimension : shape)
        if (dimension < 0) throw platform::ml::ModelError("invalid multi-array shape: negative dimension");
    MultiArray array(shape, dataType);
    array.fill(0);
    return array;
}

EncoderCacheManager::Caches EncoderCacheManager::createInitialCaches(const CacheConfig& config) {
    auto channel = createZeroArray(config.channelShape, MultiArrayDataType::Float32);
    auto time = createZeroArray(config.timeShape, MultiArrayDataType::Float32);
    auto len = createZeroArray(config.lenShape, MultiArrayDataType::Int32);
    return {std::move(channel), std::move(time), std::move(len)};
}

EncoderCacheManager::ExtractedCaches EncoderCacheManager::extractCachesFromOutput(
    const platform::ml::FeatureProvider& output, const std::string& channelKey, const std::string& timeKey,
    const std::string& lenKey) {
    const auto read = [&](const std::string& name) -> std::optional<MultiArray> {
        const auto value = output.featureValue(name);
        if (!value || !value->multiArrayValue()) return std::nullopt;
        return *value->multiArrayValue();
    };
    ExtractedCaches caches;
    caches.channel = read(channelKey);
    caches.time = read(timeKey);
    caches.len = read(lenKey);
    return caches;
}

}  // namespace kestrune::asr
