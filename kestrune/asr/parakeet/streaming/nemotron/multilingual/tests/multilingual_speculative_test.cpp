#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

using namespace testing;

class SpeculativeDecode : public ::testing::Test {
protected:
    void load(Options options) {
        options.decoder = true;
        if (!options.batchedK) options.batchedK = 8;
        testing::band::writeModels(folder.path(), options);
        manager.loadModels(folder.path());
    }
    ScopedEnvironment speculative{"KESTRUNE_ENABLE_SMART_SPECULATIVE", std::nullopt};
    kestrune::testing::CapturedLog log;
    test_support::ml::TempDir folder;
    ManagerProbe manager;
};

TEST_F(SpeculativeDecode, ScoresAllBlankWindowsWithTwoCalls) {
    load({.steps = {Step::fused}});
    const auto decoderRuns = manager.decoder()->predictionCount();
    const auto batchedRuns = manager.jointNoEncProjBatched()->predictionCount();
    manager.process(std::vector<float>(std::size_t(testing::band::chunkSamples), 0.0f));
    // 14 frames in windows of 8 and 6.
    EXPECT_EQ(manager.specWindowsTotal(), 2);
    EXPECT_EQ(manager.specWindowsAllBlank(), 2);
    EXPECT_EQ(manager.specWindowsHitNonBlank(), 0);
    EXPECT_EQ(manager.decoder()->predictionCount() - decoderRuns, 2);
    EXPECT_EQ(manager.jointNoEncProjBatched()->predictionCount() - batchedRuns, 2);
    EXPECT_EQ(manager.lastToken(), testing::band::blank);
}

TEST_F(SpeculativeDecode, StartsTheNextWindowAfterAToken) {
    load({.steps = {Step::fused}});
    manager.process(testing::band::speak({{std::nullopt, 3}, {2, 3}, {std::nullopt, 8}}));
    // Frames 0-7 stop at 3; 4-11 and 12-13 are blank.
    EXPECT_EQ(manager.specWindowsTotal(), 3);
    EXPECT_EQ(manager.specWindowsHitNonBlank(), 1);
    EXPECT_EQ(manager.specWindowsAllBlank(), 2);
    ASSERT_EQ(manager.getTokenTimings().size(), 1u);
    EXPECT_NEAR(manager.getTokenTimings()[0].startTime, 3 * 0.08, 1e-9);
    EXPECT_EQ(manager.lastToken(), 2);
}

TEST_F(SpeculativeDecode, AgreesWithThePerFrameDecode) {
    load({.steps = {Step::argmax}, .batchedK = 4});
    const auto audio = testing::band::speak({{std::nullopt, 2}, {0, 4}, {std::nullopt, 2}, {2, 4}, {std::nullopt, 2},
                                             {3, 4}, {std::nullopt, 2}, {4, 4}, {std::nullopt, 2}, {5, 4}});
    manager.process(audio);
    const auto [text, timings] = manager.finishWithTokenTimings();
    EXPECT_EQ(text, "hello world.");
    EXPECT_EQ(manager.detectedLanguage(), "en");
    ASSERT_EQ(timings.size(), 4u);
    EXPECT_NEAR(timings[3].startTime, 26 * 0.08, 1e-9);
    EXPECT_EQ(manager.batchedK(), 4);
    EXPECT_GT(manager.specWindowsHitNonBlank(), 0);
}

TEST_F(SpeculativeDecode, DrainsAFrameToTenTokens) {
    load({.steps = {Step::fused}, .neverBlank = true});
    manager.process(testing::band::speak({{2, 14}}));
    manager.finish();
    EXPECT_EQ(manager.lastDecodeStats().tokenCount, 14 * 10);
    EXPECT_EQ(manager.specWindowsHitNonBlank(), 14);
}

TEST_F(SpeculativeDecode, NamesAMissingBatchedOutput) {
    load({.steps = {Step::fused}, .batchedWithoutLogits = true});
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(testing::band::speak({{2, 14}})); }),
              "ASR processing failed: Speculative joint_noencproj_batched failed");
}

TEST_F(SpeculativeDecode, NeedsProjectedFramesOf640Values) {
    load({.steps = {Step::fused}, .projectionWidth = 320});
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(testing::band::speak({{2, 14}})); }),
              "ASR processing failed: Speculative decode needs encoder_proj frames of 640 values");
}

TEST_F(SpeculativeDecode, ChoosesInARowFromTheBlankWithTheBias) {
    load({.steps = {Step::fused}});
    manager.setCustomVocabulary({CustomVocabularyTerm("kubernetes")});
    // Rows of 5 values: the candidate "▁ku" (8) lies outside and is skipped.
    platform::ml::MultiArray narrow({1, 2, 1, 5}, platform::ml::MultiArrayDataType::Float32);
    narrow.fill(1);
    narrow.setValue(5 + 3, 2);
    EXPECT_EQ(manager.chooseInRowOf(narrow, 0), 0);
    EXPECT_EQ(manager.chooseInRowOf(narrow, 1), 3);
    platform::ml::MultiArray wide({1, 1, 1, 17}, platform::ml::MultiArrayDataType::Float32);
    wide.fill(0);
    wide.setValue(16, 5);  // the blank scores 5, "▁ku" 0 + 4.5
    EXPECT_EQ(manager.chooseInRowOf(wide, 0), 16);
    wide.setValue(8, 0.6);
    EXPECT_EQ(manager.chooseInRowOf(wide, 0), 8);
    // Float16 rows are read as well.
    platform::ml::MultiArray half({1, 1, 1, 17}, platform::ml::MultiArrayDataType::Float16);
    half.fill(0);
    half.setValue(16, 9);
    EXPECT_EQ(manager.chooseInRowOf(half, 0), 16);
}

TEST_F(SpeculativeDecode, IsOffWhenTheSwitchSaysSo) {
    load({.steps = {Step::fused}});
    ScopedEnvironment off("KESTRUNE_ENABLE_SMART_SPECULATIVE", "No");
    manager.process(testing::band::speak({{2, 14}}));
    EXPECT_EQ(manager.specWindowsTotal(), 0);
    EXPECT_EQ(manager.finish(), "hel");
}

}  // namespace
}  // namespace kestrune::asr
