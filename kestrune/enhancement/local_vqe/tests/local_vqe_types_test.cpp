#include <gtest/gtest.h>

#include "kestrune/enhancement/local_vqe/local_vqe_config.hpp"
#include "kestrune/enhancement/local_vqe/local_vqe_error.hpp"
#include "kestrune/enhancement/local_vqe/local_vqe_manager.hpp"

namespace kestrune {
namespace {

TEST(LocalVqeTypesTest, ChunksGiveTheirCallSizes) {
    EXPECT_EQ(allLocalVqeChunks, (std::array{LocalVqeChunk::realtime16ms, LocalVqeChunk::batch256ms}));
    EXPECT_EQ(samplesPerCall(LocalVqeChunk::realtime16ms), 256);
    EXPECT_EQ(framesPerCall(LocalVqeChunk::realtime16ms), 1);
    EXPECT_EQ(samplesPerCall(LocalVqeChunk::batch256ms), 4096);
    EXPECT_EQ(framesPerCall(LocalVqeChunk::batch256ms), 16);
    EXPECT_EQ(allLocalVqeVariants, (std::array{LocalVqeVariant::v13, LocalVqeVariant::v12}));
    EXPECT_EQ(LocalVqeManager::sampleRate, 16000);
    EXPECT_EQ(LocalVqeManager::hopSize, 256);
    EXPECT_EQ(LocalVqeManager::outputDelaySamples, 256);
}

TEST(LocalVqeTypesTest, OnlyExactRawValuesMatch) {
    for (auto variant : allLocalVqeVariants) EXPECT_EQ(localVqeVariant(rawValue(variant)), variant);
    for (auto chunk : allLocalVqeChunks) EXPECT_EQ(localVqeChunk(rawValue(chunk)), chunk);
    for (const char* text : {"V1.3", "v1.3 ", " v1.2", "v1.1", "", "1.3"}) EXPECT_FALSE(localVqeVariant(text)) << text;
    for (const char* text : {"16MS", "256ms ", "16", "512ms", ""}) EXPECT_FALSE(localVqeChunk(text)) << text;
}

TEST(LocalVqeTypesTest, TheDefaultIsTheLargerModelIn256msCallsOnTheCpu) {
    const LocalVqeConfig config = LocalVqeConfig::defaultConfig();
    EXPECT_EQ(config.variant, LocalVqeVariant::v13);
    EXPECT_EQ(config.chunk, LocalVqeChunk::batch256ms);
    EXPECT_EQ(config.computeUnits, platform::ml::ComputeUnits::cpuOnly);
    LocalVqeConfig changed = config;
    changed.chunk = LocalVqeChunk::realtime16ms;
    EXPECT_NE(changed, config);
}

TEST(LocalVqeTypesTest, ErrorsDescribeThemselves) {
    const struct {
        LocalVqeError error;
        LocalVqeError::Kind kind;
        const char* text;
    } cases[] = {
        {LocalVqeError::modelLoadingFailed("x missing after download"), LocalVqeError::Kind::modelLoadingFailed,
         "Failed to load LocalVQE model: x missing after download"},
        {LocalVqeError::lengthMismatch(16000, 15999), LocalVqeError::Kind::lengthMismatch,
         "LocalVQE mic (16000) and reference (15999) sample counts differ"},
        {LocalVqeError::modelProcessingFailed("missing 'enhanced' output"), LocalVqeError::Kind::modelProcessingFailed,
         "LocalVQE processing failed: missing 'enhanced' output"},
        {LocalVqeError::notInitialized(), LocalVqeError::Kind::notInitialized, "LocalVQE not initialized"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

}  // namespace
}  // namespace kestrune
