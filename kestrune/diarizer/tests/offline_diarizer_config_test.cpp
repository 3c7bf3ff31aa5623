// Validation order and messages, window arithmetic, speaker-count copies and the flat form.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"
#include "kestrune/diarizer/tests/test_values.hpp"

namespace kestrune::diarizer {
namespace {

using testing::nan;
using Kind = OfflineDiarizationError::Kind;

struct ValidationCase {
    const char* name;
    std::function<void(OfflineDiarizerConfig&)> change;
    const char* message;  // nullptr: passes
    Kind kind = Kind::invalidConfiguration;
};

TEST(OfflineDiarizerConfig, ValidateReportsTheFirstBrokenRule) {
    const ValidationCase cases[] = {
        {"defaults", [](auto&) {}, nullptr},
        {"threshold 2", [](auto& c) { c.clustering.threshold = 2.0; }, nullptr},
        {"threshold 0", [](auto& c) { c.clustering.threshold = 0.0; },
         "Invalid configuration: clustering.threshold must be within (0, 2], got 0.0"},
        {"threshold NaN", [](auto& c) { c.clustering.threshold = nan; },
         "Invalid configuration: clustering.threshold must be within (0, 2], got nan"},
        {"Fa 0", [](auto& c) { c.setFa(0); },
         "Invalid configuration: clustering warm-start Fa/Fb must be positive (Fa=0.0, Fb=0.8)"},
        {"Fb NaN", [](auto& c) { c.setFb(nan); },
         "Invalid configuration: clustering warm-start Fa/Fb must be positive (Fa=0.07, Fb=nan)"},
        {"window 0 before rate 0", [](auto& c) { c.setWindowDuration(0); c.setSampleRate(0); },
         "Invalid configuration: segmentation.windowDurationSeconds must be positive, got 0.0"},
        {"rate 0", [](auto& c) { c.setSampleRate(0); }, "Invalid configuration: sampleRate must be positive"},
        {"step 1", [](auto& c) { c.setSegmentationStepRatio(1.0); }, nullptr},
        {"step 0", [](auto& c) { c.setSegmentationStepRatio(0.0); },
         "Invalid configuration: segmentation.stepRatio must be within (0, 1], got 0.0"},
        {"step 1.5", [](auto& c) { c.setSegmentationStepRatio(1.5); },
         "Invalid configuration: segmentation.stepRatio must be within (0, 1], got 1.5"},
        {"batch 0", [](auto& c) { c.setEmbeddingBatchSize(0); }, "Invalid batch size: embeddingBatchSize must be > 0",
         Kind::invalidBatchSize},
        {"batch 1", [](auto& c) { c.setEmbeddingBatchSize(1); }, nullptr},
        {"batch 32", [](auto& c) { c.setEmbeddingBatchSize(32); }, nullptr},
        {"batch 33", [](auto& c) { c.setEmbeddingBatchSize(33); },
         "Invalid batch size: embeddingBatchSize must be <= 32 to fit PLDA batch limits", Kind::invalidBatchSize},
        {"bad threshold hides bad batch", [](auto& c) { c.setEmbeddingBatchSize(33); c.setClusteringThreshold(3); },
         "Invalid configuration: clustering.threshold must be within (0, 2], got 3.0"},
        {"iterations 0", [](auto& c) { c.setMaxVBxIterations(0); },
         "Invalid configuration: maxVBxIterations must be > 0, got 0"},
        {"tolerance NaN", [](auto& c) { c.setConvergenceTolerance(nan); },
         "Invalid configuration: convergenceTolerance must be positive"},
        {"min segment 0", [](auto& c) { c.setMinSegmentDuration(0); }, nullptr},
        {"min segment -1", [](auto& c) { c.setMinSegmentDuration(-1); },
         "Invalid configuration: embedding.minSegmentDuration must be >= 0"},
        {"gap -0.1", [](auto& c) { c.setMinGapDuration(-0.1); }, "Invalid configuration: minGapDuration must be >= 0"},
        {"zero-vote run small", [](auto& c) { c.zeroVoteReembed.minDurationSeconds = -0.00001; },
         "Invalid configuration: zeroVoteReembed.minDurationSeconds must be >= 0, got -1e-05"},
        {"min on", [](auto& c) { c.setSegmentationMinDurationOn(-1); },
         "Invalid configuration: segmentation.minDurationOn must be >= 0"},
        {"min off", [](auto& c) { c.setSegmentationMinDurationOff(nan); },
         "Invalid configuration: segmentation.minDurationOff must be >= 0"},
        {"onset 1", [](auto& c) { c.setSpeechOnsetThreshold(1.0f); }, nullptr},
        {"onset 1.01", [](auto& c) { c.setSpeechOnsetThreshold(1.01f); },
         "Invalid configuration: speechOnsetThreshold must be within [0, 1], got 1.01"},
        {"offset equals onset", [](auto& c) { c.setSpeechOffsetThreshold(0.5f); }, nullptr},
        {"offset 0.6", [](auto& c) { c.setSpeechOffsetThreshold(0.6f); },
         "Invalid configuration: speechOffsetThreshold must be within [0, speechOnsetThreshold], got 0.6"},
    };
    for (const auto& c : cases) {
        auto config = OfflineDiarizerConfig::defaultConfig();
        c.change(config);
        if (!c.message) {
            EXPECT_NO_THROW(config.validate()) << c.name;
            continue;
        }
        try {
            config.validate();
            ADD_FAILURE() << c.name << ": passed";
        } catch (const OfflineDiarizationError& error) {
            EXPECT_EQ(error.errorDescription(), c.message) << c.name;
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
    }
}

TEST(OfflineDiarizerConfig, WindowArithmeticTruncatesAndSaturates) {
    struct Case {
        double window;
        std::int64_t rate;
        double ratio;
        std::int64_t samplesPerWindow, samplesPerStep;
    };
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {10.0, 16000, 0.2, 160000, 32000},
        {0.5, 16000, 0.2, 8000, 1600},
        {10.0, 16001, 0.2, 160010, 32002},
        {0.0001, 16000, 0.2, 1, 1},  // 1.6 samples truncate to 1, a step of 0.2 is raised to 1
        {infinity, 16000, 0.2, max, 1844674407370955264},  // 0.2 x 2^63, rounded to a double
        {nan, 16000, 0.2, 0, 1},
        {1e300, 16000, 1.0, max, max},
    };
    for (const auto& c : cases) {
        OfflineDiarizerConfig config;
        config.setWindowDuration(c.window);
        config.setSampleRate(c.rate);
        config.setSegmentationStepRatio(c.ratio);
        EXPECT_EQ(config.samplesPerWindow(), c.samplesPerWindow) << c.window;
        EXPECT_EQ(config.samplesPerStep(), c.samplesPerStep) << c.window;
    }
}

TEST(OfflineDiarizerConfig, SpeakerCountCopiesReplaceTheOtherForm) {
    const auto bounded = OfflineDiarizerConfig::defaultConfig().withSpeakers(1, 4);
    const auto exact = bounded.withSpeakers(2);
    EXPECT_EQ(exact.clustering.numSpeakers, 2);
    EXPECT_FALSE(exact.clustering.minSpeakers);
    EXPECT_FALSE(exact.clustering.maxSpeakers);
    const auto again = exact.withSpeakers(2, std::nullopt);
    EXPECT_EQ(again.clustering.minSpeakers, 2);
    EXPECT_FALSE(again.clustering.maxSpeakers);
    EXPECT_FALSE(again.clustering.numSpeakers);
    EXPECT_EQ(again.clustering.threshold, 0.6);
}

TEST(OfflineDiarizerConfig, FlatFormFillsTheGroupsAndLeavesTheRestAtDefaults) {
    const OfflineDiarizerConfig config(0.5, 0.1, 0.9, 8.0, 8000, 0.5, 16, false,
                                       OfflineDiarizerConfig::EmbeddingSkipStrategy::maskSimilarity(0.9f), 2.0, 0.3,
                                       false, 0.6f, 0.4f, 0.25, 0.125, 7, 1e-3, std::string("/tmp/e.json"));
    EXPECT_EQ(config.clustering.threshold, 0.5);
    EXPECT_EQ(config.Fa(), 0.1);
    EXPECT_EQ(config.Fb(), 0.9);
    EXPECT_EQ(config.segmentation.windowDurationSeconds, 8.0);
    EXPECT_EQ(config.segmentation.sampleRate, 8000);
    EXPECT_EQ(config.segmentation.stepRatio, 0.5);
    EXPECT_EQ(config.embedding.batchSize, 16);
    EXPECT_FALSE(config.embedding.excludeOverlap);
    EXPECT_EQ(config.embedding.skipStrategy, OfflineDiarizerConfig::EmbeddingSkipStrategy::maskSimilarity(0.9f));
    EXPECT_EQ(config.embedding.minSegmentDurationSeconds, 2.0);
    EXPECT_EQ(config.postProcessing.minGapDurationSeconds, 0.3);
    EXPECT_FALSE(config.postProcessing.exclusiveSegments);
    EXPECT_EQ(config.segmentation.speechOnsetThreshold, 0.6f);
    EXPECT_EQ(config.segmentation.speechOffsetThreshold, 0.4f);
    EXPECT_EQ(config.segmentation.minDurationOn, 0.25);
    EXPECT_EQ(config.segmentation.minDurationOff, 0.125);
    EXPECT_EQ(config.vbx.maxIterations, 7);
    EXPECT_EQ(config.vbx.convergenceTolerance, 1e-3);
    EXPECT_EQ(config.exportSettings.embeddingsPath, "/tmp/e.json");
    EXPECT_FALSE(config.clustering.minSpeakers || config.clustering.maxSpeakers || config.clustering.numSpeakers);
    EXPECT_TRUE(config.clustering.constrainedAssignment);
    EXPECT_FALSE(config.zeroVoteReembed.enabled);
    EXPECT_EQ(config.zeroVoteReembed.minDurationSeconds, 0.4);
    EXPECT_FALSE(config.exposeChunkEmbeddings);
}

}  // namespace
}  // namespace kestrune::diarizer
