#include <gtest/gtest.h>

#include "kestrune/vad/vad_error.hpp"
#include "kestrune/vad/vad_segment.hpp"
#include "kestrune/vad/vad_segmentation_config.hpp"
#include "kestrune/vad/vad_stream.hpp"

namespace kestrune {
namespace {

TEST(VadSegmentationConfig, DerivesTheSilenceThreshold) {
    struct Case {
        std::optional<float> negative;
        float base, expected;
    };
    for (const Case& c : {Case{std::nullopt, 0.85f, 0.85f - 0.15f}, Case{std::nullopt, 0.1f, 0.01f},
                          Case{std::nullopt, 0.16f, 0.01f}, Case{0.9f, 0.5f, 0.9f}, Case{0.9f, 0.95f, 0.9f}}) {
        VadSegmentationConfig config;
        config.negativeThreshold = c.negative;
        EXPECT_FLOAT_EQ(config.effectiveNegativeThreshold(c.base), c.expected) << c.base;
    }
    EXPECT_NEAR(VadSegmentationConfig::defaultConfig().effectiveNegativeThreshold(0.85f), 0.7f, 1e-6);
}

TEST(VadSegmentationConfig, ValidateNamesTheSettingOutOfRange) {
    EXPECT_NO_THROW(VadSegmentationConfig::defaultConfig().validate());
    VadSegmentationConfig unlimited;
    unlimited.maxSpeechDuration = std::numeric_limits<double>::infinity();
    EXPECT_NO_THROW(unlimited.validate());
    VadSegmentationConfig bad;
    bad.negativeThreshold = 1.5f;
    try {
        bad.validate();
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid VAD segmentation setting: negativeThreshold must be in 0...1");
    }
    bad = {};
    bad.maxSpeechDuration = 0;
    EXPECT_THROW(bad.validate(), std::invalid_argument);
}

TEST(VadSegment, CountsSamplesFromTheTruncatedEnds) {
    const VadSegment segment{0.00006, 0.0001};
    EXPECT_EQ(segment.startSample(16000), 0);
    EXPECT_EQ(segment.endSample(16000), 1);
    EXPECT_EQ(segment.sampleCount(16000), 1);
    EXPECT_NEAR(segment.duration(), 0.00004, 1e-12);
}

TEST(VadStreamState, StartsOutsideSpeechWithZeroState) {
    const VadStreamState state = VadStreamState::initial();
    EXPECT_FALSE(state.triggered);
    EXPECT_FALSE(state.tempEndSample);
    EXPECT_EQ(state.processedSamples, 0);
    EXPECT_EQ(state.modelState.hiddenState, std::vector<float>(128, 0.0f));
    EXPECT_EQ(state.modelState.cellState, std::vector<float>(128, 0.0f));
    EXPECT_EQ(state.modelState.context, std::vector<float>(64, 0.0f));
    EXPECT_TRUE((VadStreamEvent{VadStreamEvent::Kind::speechEnd, 3, std::nullopt}.isEnd()));
}

TEST(VadError, Descriptions) {
    EXPECT_STREQ(VadError::modelProcessingFailed("No VAD output").what(), "Model processing failed: No VAD output");
    EXPECT_STREQ(VadError::notInitialized().what(), "VAD system not initialized");
    EXPECT_STREQ(VadError::modelLoadingFailed().what(), "Failed to load VAD model");
}

}  // namespace
}  // namespace kestrune
