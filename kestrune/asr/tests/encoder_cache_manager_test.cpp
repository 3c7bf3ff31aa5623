// Zero caches for the cache-aware streaming encoders, and reading updated caches from an output.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArrayDataType;

TEST(EncoderCacheManagerTest, ZeroCachesAndExtraction) {
    const auto caches = EncoderCacheManager::createInitialCaches({{17, 1, 70, 512}, {17, 1, 512, 8}, {1}});
    EXPECT_EQ(caches.channel.count(), 609280);
    EXPECT_EQ(caches.time.count(), 69632);
    EXPECT_EQ(caches.len.dataType(), MultiArrayDataType::Int32);
    EXPECT_EQ(caches.len.value(0), 0);
    const auto channel = caches.channel.toFloats();
    EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float v) { return v == 0.0f; }));
    EXPECT_ANY_THROW(EncoderCacheManager::createZeroArray({2, -1}, MultiArrayDataType::Float32));

    platform::ml::DictionaryFeatureProvider output{{"c", caches.channel}, {"t", caches.time}};
    output.set("l", platform::ml::FeatureValue(std::int64_t(3)));
    const auto extracted = EncoderCacheManager::extractCachesFromOutput(output, "c", "t", "l");
    EXPECT_TRUE(extracted.channel && extracted.time);
    EXPECT_FALSE(extracted.len) << "a number is no cache";
    EXPECT_FALSE(EncoderCacheManager::extractCachesFromOutput(output, "x", "t", "l").channel);
}

}  // namespace
}  // namespace kestrune::asr
