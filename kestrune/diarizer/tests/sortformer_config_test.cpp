// Configuration clamping, presets, derived sizes, the streaming state and the feature loader.
#include <gtest/gtest.h>

#include <vector>

#include "kestrune/diarizer/sortformer/sortformer_feature_loader.hpp"
#include "kestrune/diarizer/sortformer/sortformer_streaming_state.hpp"
#include "kestrune/shared/sortformer_config.hpp"

namespace kestrune {
namespace {

using ModelNames::Sortformer::ModelPrecision;
using ModelNames::Sortformer::Variant;

SortformerConfig make(int chunkLen, int fifoLen, int spkcacheLen, int period, int silPerSpk) {
    return SortformerConfig(std::nullopt, ModelPrecision::palettized, chunkLen, 1, 7, fifoLen, spkcacheLen, period,
                            0.2f, silPerSpk, 0.25f, 0.05f, 0.75f, 1.5f, 0.5f, true);
}

TEST(SortformerConfig, InitializerClampsChunkCacheAndPeriod) {
    struct Case {
        int chunkLen, fifoLen, spkcacheLen, period, silPerSpk;
        int wantChunk, wantCache, wantPeriod;
    };
    const Case cases[] = {
        {0, 40, 188, 31, 3, 1, 188, 31},    // chunk at least 1
        {-5, 40, 188, 0, 3, 1, 188, 1},     // period at least the corrected chunk
        {6, 40, 10, 31, 3, 6, 16, 31},      // room for 3 silence frames + 1 per speaker
        {6, 40, 188, 100, 3, 6, 188, 46},   // period at most FIFO + chunk
        {6, 40, 188, 2, 3, 6, 188, 6},      // period at least one chunk
        {6, 40, 0, 31, 0, 6, 4, 31},
    };
    for (const auto& c : cases) {
        const auto config = make(c.chunkLen, c.fifoLen, c.spkcacheLen, c.period, c.silPerSpk);
        EXPECT_EQ(config.chunkLen, c.wantChunk) << c.chunkLen;
        EXPECT_EQ(config.spkcacheLen, c.wantCache) << c.spkcacheLen;
        EXPECT_EQ(config.spkcacheUpdatePeriod, c.wantPeriod) << c.period;
    }
    auto config = make(6, 40, 188, 31, 3);
    EXPECT_EQ(config.modelVariant, std::nullopt);
    EXPECT_EQ(config.precision, ModelPrecision::palettized);
    EXPECT_TRUE(config.debugMode);
    EXPECT_EQ(config.numSpeakers, 4);
    EXPECT_EQ(config.preEncoderDims, 512);
    // Setters store values as given.
    config.chunkLen = 0;
    EXPECT_EQ(config.chunkLen, 0);
    EXPECT_THROW(make(6, 40, 188, 31, std::numeric_limits<int>::max()), std::invalid_argument);
}

TEST(SortformerConfig, PresetsGiveTheirGeometry) {
    struct Case {
        SortformerConfig config;
        Variant variant;
        std::int64_t chunkMelFrames, coreFrames;
        int fifoLen, period;
    };
    const Case cases[] = {
        {SortformerConfig::defaultConfig(), Variant::fastV2_1, 112, 48, 40, 31},
        {SortformerConfig::fastV2(), Variant::fastV2, 112, 48, 40, 31},
        {SortformerConfig::fastV2_1(), Variant::fastV2_1, 112, 48, 40, 31},
        {SortformerConfig::balancedV2(), Variant::balancedV2, 112, 48, 188, 144},
        {SortformerConfig::balancedV2_1(), Variant::balancedV2_1, 112, 48, 188, 144},
        {SortformerConfig::highContextV2(), Variant::highContextV2, 3048, 2720, 40, 340},
        {SortformerConfig::highContextV2_1(), Variant::highContextV2_1, 3048, 2720, 40, 340},
        {SortformerConfig::efficientV2_1(), Variant::efficientV2_1, 264, 200, 40, 31},
    };
    for (const auto& c : cases) {
        const auto label = ModelNames::Sortformer::name(c.variant);
        EXPECT_EQ(c.config.modelVariant, c.variant) << label;
        EXPECT_EQ(c.config.precision, ModelPrecision::fp16) << label;
        EXPECT_FLOAT_EQ(c.config.frameDurationSeconds(), 0.08f) << label;
        EXPECT_EQ(c.config.chunkMelFrames(), c.chunkMelFrames) << label;
        EXPECT_EQ(c.config.coreFrames(), c.coreFrames) << label;
        EXPECT_EQ(c.config.fifoLen, c.fifoLen) << label;
        EXPECT_EQ(c.config.spkcacheUpdatePeriod, c.period) << label;
        EXPECT_EQ(c.config.spkcacheLen, 188) << label;
        EXPECT_EQ(c.config.chunkLeftContext, 1) << label;
        EXPECT_FALSE(c.config.debugMode) << label;
        // The model names read the same table.
        const auto named = ModelNames::Sortformer::defaultConfiguration(c.variant);
        EXPECT_EQ(named.chunkLen, c.config.chunkLen) << label;
        EXPECT_EQ(named.chunkRightContext, c.config.chunkRightContext) << label;
        EXPECT_TRUE(ModelNames::Sortformer::isCompatible(c.variant, c.config)) << label;
    }
}

TEST(SortformerConfig, CompatibilityComparesInputSizeFifoAndCache) {
    EXPECT_TRUE(SortformerConfig::fastV2().isCompatible(SortformerConfig::fastV2_1()));
    EXPECT_FALSE(SortformerConfig::fastV2().isCompatible(SortformerConfig::balancedV2()));
    // The same 14 output frames split differently between core and contexts.
    const auto a = SortformerConfig(std::nullopt, ModelPrecision::fp16, 6, 1, 7, 40, 188, 31, 0.2f, 3, 0.25f, 0.05f,
                                    0.75f, 1.5f, 0.5f, false);
    const auto b = SortformerConfig(std::nullopt, ModelPrecision::fp16, 10, 2, 2, 40, 188, 31, 0.2f, 3, 0.25f, 0.05f,
                                    0.75f, 1.5f, 0.5f, false);
    EXPECT_TRUE(a.isCompatible(b));
}

TEST(SortformerStreamingState, StartsEmptyAndCleanupReleasesEverything) {
    SortformerStreamingState state(SortformerConfig::defaultConfig());
    EXPECT_EQ(state.meanSilenceEmbedding, std::vector<float>(512, 0.0f));
    EXPECT_FALSE(state.spkcachePreds);
    EXPECT_FALSE(state.fifoPreds);
    EXPECT_EQ(state.spkcacheLength, 0);
    EXPECT_GE(state.spkcache.capacity(), std::size_t{(188 + 31) * 512});
    EXPECT_GE(state.fifo.capacity(), std::size_t{(40 + 6) * 512});
    state.fifo.assign(512, 1.0f);
    state.fifoLength = 1;
    state.fifoPreds = std::vector<float>(4, 0.5f);
    state.cleanup();
    EXPECT_TRUE(state.fifo.empty());
    EXPECT_TRUE(state.meanSilenceEmbedding.empty());
    EXPECT_FALSE(state.fifoPreds);
    EXPECT_EQ(state.fifoLength, 0);
}

TEST(StreamingUpdateResult, CountsFramesPerSpeaker) {
    const StreamingUpdateResult result{std::vector<float>(24), std::vector<float>(9), 4};
    EXPECT_EQ(result.confirmedFrameCount(), 6);
    EXPECT_EQ(result.tentativeFrameCount(), 2);
}

// A recording of n samples gives (n + 112) / 160 + 1 mel frames.
std::vector<float> samplesFor(int melFrames) { return std::vector<float>((melFrames - 1) * 160 - 112, 0.01f); }

TEST(SortformerFeatureLoader, HandsOutChunksOnlyWithTheirFullRightContext) {
    const auto config = SortformerConfig::defaultConfig();
    {
        const auto audio = samplesFor(103);
        SortformerFeatureLoader loader(config, audio);
        EXPECT_EQ(loader.featLength(), 103);
        EXPECT_EQ(loader.numChunks(), 0);
        EXPECT_FALSE(loader.next());
    }
    {
        const auto audio = samplesFor(104);
        SortformerFeatureLoader loader(config, audio);
        EXPECT_EQ(loader.lc(), 8);
        EXPECT_EQ(loader.rc(), 56);
        EXPECT_EQ(loader.chunkLen(), 48);
        const auto first = loader.next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->chunkLength, 104);
        EXPECT_EQ(first->chunkFeatures.size(), std::size_t{104 * 128});
        EXPECT_EQ(first->leftOffset, 0);
        EXPECT_EQ(first->rightOffset, 56);
        EXPECT_FALSE(loader.next());
    }
    {
        const auto audio = samplesFor(152);
        SortformerFeatureLoader whole(config, audio);
        const auto first = whole.next();
        ASSERT_TRUE(first);
        const auto second = whole.next();
        ASSERT_TRUE(second);
        EXPECT_EQ(second->leftOffset, 8);
        EXPECT_EQ(second->chunkLength, 112);
        // The second chunk starts at mel frame 40, inside the first one.
        ASSERT_EQ(second->chunkFeatures.size(), std::size_t{112 * 128});
        EXPECT_TRUE(std::equal(second->chunkFeatures.begin(), second->chunkFeatures.begin() + 64 * 128,
                               first->chunkFeatures.begin() + 40 * 128));
        EXPECT_FALSE(whole.next());
        SortformerFeatureLoader shorter(config, samplesFor(151));
        ASSERT_TRUE(shorter.next());
        EXPECT_FALSE(shorter.next());
    }
    SortformerFeatureLoader empty(config, std::vector<float>{});
    EXPECT_EQ(empty.numChunks(), 0);
    EXPECT_FALSE(empty.next());
}

}  // namespace
}  // namespace kestrune
