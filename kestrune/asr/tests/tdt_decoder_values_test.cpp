#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/asr_config.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_config.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_hypothesis.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune::asr {
namespace {

TEST(TdtConfigTest, DefaultValues) {
    const auto& config = TdtConfig::defaultConfig();
    EXPECT_TRUE(config.includeTokenDuration);
    EXPECT_EQ(config.durationBins, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(config.blankId, 8192);
    EXPECT_EQ(config.maxSymbolsPerStep, 10);
    EXPECT_EQ(config.maxTokensPerChunk, 150);
    EXPECT_EQ(config.consecutiveBlankLimit, 5);
    EXPECT_EQ(config.boundarySearchFrames, 20);
}

TEST(TdtDurationMappingTest, RefusesClassesOutsideTheBins) {
    const std::vector<std::int64_t> bins{0, 1, 2, 3, 4};
    EXPECT_EQ(TdtDurationMapping::mapDurationBin(4, bins), 4);
    for (std::int64_t index : {5, -1}) {
        try {
            TdtDurationMapping::mapDurationBin(index, bins);
            FAIL() << index;
        } catch (const ASRError& error) {
            EXPECT_EQ(error.kind(), ASRError::Kind::processingFailed);
            EXPECT_EQ(error.errorDescription(),
                      "ASR processing failed: Duration bin index out of range: " + std::to_string(index));
        }
    }
}

TEST(TdtDecoderStateTest, FreshStateIsZeroFilled) {
    const auto state = TdtDecoderState::make(2);
    EXPECT_EQ(state.hiddenState.shape(), (std::vector<std::int64_t>{2, 1, 640}));
    EXPECT_EQ(state.cellState.shape(), (std::vector<std::int64_t>{2, 1, 640}));
    for (float value : state.hiddenState.toFloats()) ASSERT_EQ(value, 0.0f);
    for (float value : state.cellState.toFloats()) ASSERT_EQ(value, 0.0f);
    EXPECT_FALSE(state.lastToken);
    EXPECT_FALSE(state.predictorOutput);
    EXPECT_FALSE(state.timeJump);
}

TEST(TdtDecoderStateTest, AllocationFailureIsAnError) {
    try {
        TdtDecoderState::make(-1);
        FAIL() << "made a state with -1 layers";
    } catch (const ASRError& error) {
        EXPECT_EQ(error.kind(), ASRError::Kind::processingFailed);
        EXPECT_EQ(error.errorDescription().rfind("ASR processing failed: Failed to allocate decoder state: ", 0), 0u)
            << error.errorDescription();
    }
}

TEST(TdtDecoderStateTest, CopyOwnsNewArraysWithoutTheCachedOutput) {
    auto source = TdtDecoderState::make(1);
    source.hiddenState.setValue(5, 0.25);
    source.cellState.setValue(7, -1.5);
    source.lastToken = 42;
    source.timeJump = -2;
    source.predictorOutput = platform::ml::MultiArray({1, 640, 1}, platform::ml::MultiArrayDataType::Float32);

    const auto copy = TdtDecoderState::copy(source);
    EXPECT_EQ(copy.hiddenState.toFloats(), source.hiddenState.toFloats());
    EXPECT_EQ(copy.cellState.toFloats(), source.cellState.toFloats());
    EXPECT_NE(copy.hiddenState.dataPointer(), source.hiddenState.dataPointer());
    EXPECT_EQ(copy.lastToken, 42);
    EXPECT_EQ(copy.timeJump, -2);
    EXPECT_FALSE(copy.predictorOutput);
    copy.hiddenState.setValue(5, 9.0);
    EXPECT_EQ(source.hiddenState.value(5), 0.25);

    // Plain copies share the arrays the network writes into.
    const auto shared = source;
    EXPECT_EQ(shared.hiddenState.dataPointer(), source.hiddenState.dataPointer());
}

TEST(TdtDecoderStateTest, UpdateTakesOnlyTheOutputsThatArePresent) {
    auto state = TdtDecoderState::make(1);
    const platform::ml::MultiArray hidden({1, 1, 640}, platform::ml::MultiArrayDataType::Float32);
    const platform::ml::DictionaryFeatureProvider output{{"h_out", hidden}};
    const auto cellBefore = state.cellState.dataPointer();
    state.update(output);
    EXPECT_EQ(state.hiddenState.dataPointer(), hidden.dataPointer());
    EXPECT_EQ(state.cellState.dataPointer(), cellBefore);
    EXPECT_FALSE(TdtHypothesis::empty(state).lastToken);
}

TEST(TdtDecoderV2Test, UsesTheSmallVocabularyBlank) {
    auto config = ASRConfig::defaultConfig();
    config.tdtConfig.maxSymbolsPerStep = 3;
    const TdtDecoderV2 decoder(config);
    EXPECT_EQ(decoder.config.tdtConfig.blankId, 1024);
    EXPECT_EQ(decoder.config.tdtConfig.maxSymbolsPerStep, 3);
    EXPECT_EQ(decoder.config.encoderHiddenSize, config.encoderHiddenSize);
}

}  // namespace
}  // namespace kestrune::asr
