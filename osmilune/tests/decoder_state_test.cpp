#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/decoding_inputs.hpp"
#include "osmilune/core/decoding_result.hpp"
#include "osmilune/core/model_feature_providers.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/core/whisper_ml_model.hpp"
#include "osmilune/tests/test_audio.hpp"
#include "test_support/ml/model_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace osmilune {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

std::vector<float> values(const MultiArray& array) { return array.toFloats(); }

TEST(PadOrTrim, BringsAWindowToTheModelLength) {
    std::vector<float> hundred(100, 0.5f);
    auto padded = AudioProcessor::padOrTrimAudio(hundred, 0, 480000);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->shape(), (std::vector<std::int64_t>{480000}));
    EXPECT_EQ(padded->dataType(), MultiArrayDataType::Float32);
    EXPECT_EQ(padded->data<float>()[99], 0.5f);
    EXPECT_EQ(padded->data<float>()[100], 0.0f);
    EXPECT_EQ(padded->data<float>()[479999], 0.0f);

    std::vector<float> long_(600000);
    for (std::size_t i = 0; i < long_.size(); ++i) long_[i] = static_cast<float>(i);
    auto trimmed = AudioProcessor::padOrTrimAudio(long_, 0, 480000);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->data<float>()[479999], 479999.0f);
    auto fromMiddle = AudioProcessor::padOrTrimAudio(long_, 599990, 20);
    ASSERT_TRUE(fromMiddle);
    EXPECT_EQ(fromMiddle->data<float>()[9], 599999.0f);
    EXPECT_EQ(fromMiddle->data<float>()[10], 0.0f);

    for (std::int64_t start : {std::int64_t{100}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()})
        EXPECT_FALSE(AudioProcessor::padOrTrimAudio(hundred, start, 480000)) << "start " << start;
    EXPECT_FALSE(AudioProcessor::padOrTrimAudio({}, 0, 480000));
    EXPECT_FALSE(AudioProcessor::padOrTrimAudio(hundred, 0, 0));
    // A start near the end copies what is left.
    auto huge = AudioProcessor::padOrTrimAudio(hundred, 99, 5);
    ASSERT_TRUE(huge);
    EXPECT_EQ(values(*huge), (std::vector<float>{0.5f, 0, 0, 0, 0}));
}

TEST(DecodingInputs, StartsAndResetsWithTheMaskValues) {
    DecodingInputs inputs = DecodingInputs::create({50258}, 8, 6, 15);
    EXPECT_EQ(inputs.keyCache.shape(), (std::vector<std::int64_t>{1, 8, 1, 6}));
    EXPECT_EQ(inputs.keyCache.dataType(), MultiArrayDataType::Float16);
    EXPECT_EQ(inputs.alignmentWeights.shape(), (std::vector<std::int64_t>{6, 15}));
    EXPECT_EQ(inputs.inputIds.dataType(), MultiArrayDataType::Int32);
    EXPECT_EQ(values(inputs.kvCacheUpdateMask), (std::vector<float>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(values(inputs.decoderKeyPaddingMask), (std::vector<float>{0, -10000, -10000, -10000, -10000, -10000}));

    // A finished window left its marks everywhere.
    inputs.cacheLength.setValue(0, 5);
    inputs.kvCacheUpdateMask.fill(0);
    inputs.kvCacheUpdateMask.setValue(5, 1);
    inputs.decoderKeyPaddingMask.fill(0);
    inputs.keyCache.fill(0.25);
    inputs.reset(4);
    EXPECT_EQ(values(inputs.cacheLength), std::vector<float>{0});
    EXPECT_EQ(values(inputs.kvCacheUpdateMask), (std::vector<float>{1, 0, 0, 0, 0, 1})) << "beyond the context untouched";
    EXPECT_EQ(values(inputs.decoderKeyPaddingMask), (std::vector<float>{0, -10000, -10000, -10000, 0, 0}));
    EXPECT_EQ(inputs.keyCache.value(0), 0.25) << "stale cache stays, masked out";

    inputs.reset(1);
    EXPECT_EQ(values(inputs.decoderKeyPaddingMask)[1], -10000);
    EXPECT_THROW(inputs.reset(0), std::out_of_range);
    EXPECT_THROW(inputs.reset(7), std::out_of_range);
}

TEST(DecodingFallback, FirstMatchingRuleDecides) {
    DecodingOptions defaults;  // thresholds 2.4, -1.0, -1.5, 0.6
    struct Case {
        const char* name;
        bool firstTooLow;
        float noSpeech, compression, avgLogProb;
        std::optional<DecodingFallback> expected;
    };
    const float nan = std::nanf("");
    for (const Case& c : {
             Case{"first token wins", true, 0.9f, 3.0f, -2.0f, DecodingFallback{true, "firstTokenLogProbThreshold"}},
             Case{"silence beats compression", false, 0.9f, 3.0f, -2.0f, DecodingFallback{false, "silence"}},
             Case{"compression", false, 0.1f, 3.0f, -2.0f, DecodingFallback{true, "compressionRatioThreshold"}},
             Case{"log probability", false, 0.1f, 1.0f, -2.0f, DecodingFallback{true, "logProbThreshold"}},
             Case{"equal values never fire", false, 0.6f, 2.4f, -1.0f, std::nullopt},
             Case{"not a number never fires", false, nan, nan, nan, std::nullopt}}) {
        auto fallback = DecodingFallback::make(defaults, c.firstTooLow, c.noSpeech, c.compression, c.avgLogProb);
        ASSERT_EQ(fallback.has_value(), c.expected.has_value()) << c.name;
        if (fallback) {
            EXPECT_EQ(fallback->needsFallback, c.expected->needsFallback) << c.name;
            EXPECT_EQ(fallback->fallbackReason, c.expected->fallbackReason) << c.name;
        }
    }
    DecodingOptions none;
    none.noSpeechThreshold.reset();
    none.compressionRatioThreshold.reset();
    none.logProbThreshold.reset();
    EXPECT_FALSE(DecodingFallback::make(none, false, 1.0f, 100.0f, -100.0f));
    EXPECT_TRUE(DecodingResult::emptyResults().tokens.empty());
    EXPECT_EQ(DecodingResult::emptyResults().avgLogProb, 0.0f);
}

TEST(FeatureProviders, InputsReadTheirCurrentArrays) {
    DecodingInputs state = DecodingInputs::create({}, 4, 3, 2);
    MultiArray embeds({1, 4, 1, 2}, MultiArrayDataType::Float16);
    TextDecoderInput input(state.inputIds, state.cacheLength, state.keyCache, state.valueCache,
                           state.kvCacheUpdateMask, embeds, state.decoderKeyPaddingMask);
    EXPECT_EQ(input.featureNames(),
              (std::set<std::string>{"input_ids", "cache_length", "key_cache", "value_cache", "kv_cache_update_mask",
                                     "encoder_output_embeds", "decoder_key_padding_mask"}));
    // Shared, not copied: the decoder's writes are what the model reads.
    state.kvCacheUpdateMask.setValue(1, 7);
    EXPECT_EQ(input.featureValue("kv_cache_update_mask")->multiArrayValue()->value(1), 7);
    MultiArray replaced({1, 4, 1, 3}, MultiArrayDataType::Float16);
    input.key_cache = replaced;
    EXPECT_EQ(input.featureValue("key_cache")->multiArrayValue()->dataPointer(), replaced.dataPointer());
    EXPECT_FALSE(input.featureValue("logits"));

    MelSpectrogramInput mel(ShapedArray<float>{{2, 3}, {1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(mel.audio.shape(), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(values(mel.audio), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(mel.featureValue("audio"));
}

TEST(FeatureProviders, OutputsNameTheirFeaturesAndRefuseMissingOnes) {
    MultiArray logits({1, 1, 4}, MultiArrayDataType::Float16);
    logits.setValue(2, 1.5);
    TextDecoderOutput output(logits, MultiArray({1, 2}, MultiArrayDataType::Float16),
                             MultiArray({1, 2}, MultiArrayDataType::Float16));
    EXPECT_EQ(output.featureNames(), (std::set<std::string>{"logits", "key_cache_updates", "value_cache_updates"}));
    EXPECT_FALSE(output.alignment_heads_weights());
    EXPECT_FALSE(output.alignment_heads_weightsShapedArray());
    EXPECT_EQ(static_cast<float>(output.logitsShapedArray().scalars[2]), 1.5f);

    auto partial = std::make_shared<platform::ml::DictionaryFeatureProvider>(
        std::initializer_list<std::pair<const std::string, MultiArray>>{{"logits", logits}});
    TextDecoderOutput mismatched(partial);
    try {
        mismatched.key_cache_updates();
        ADD_FAILURE() << "a missing output read as an array";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::modelsUnavailable);
    }
    EXPECT_THROW(AudioEncoderOutput(partial).encoder_output_embeds(), WhisperError);
}

TEST(WhisperMLModel, LoadsPrewarmsAndKeepsTheModelOnFailure) {
    testing_support::TemporaryFolder folder;
    test_support::ml::ModelBuilder builder("Echo");
    auto& main = builder.function("main");
    main.input("x", {"fp32", {1, 2}});
    main.op("relu", {{"x", test_support::ml::var("x")}}, {"fp32", {1, 2}}, "y");
    main.output("y");
    const auto location = builder.write(folder.file(""));

    WhisperMLModel wrapper;
    EXPECT_EQ(wrapper.modelState(), ModelState::unloaded);
    wrapper.loadModel(location, platform::ml::ComputeUnits::cpuAndNeuralEngine, false);
    ASSERT_EQ(wrapper.modelState(), ModelState::loaded);
    EXPECT_EQ(tarvenic::description(wrapper.modelState()), "Loaded") << "one state type with the core package";
    EXPECT_EQ(wrapper.model()->configuration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);

    EXPECT_THROW(wrapper.loadModel(folder.file("Nothing.mlmodelc"), platform::ml::ComputeUnits::all, false),
                 platform::ml::ModelError);
    EXPECT_EQ(wrapper.modelState(), ModelState::loaded) << "a failed load changed the model";

    wrapper.loadModel(location, platform::ml::ComputeUnits::all, true);
    EXPECT_EQ(wrapper.modelState(), ModelState::unloaded) << "a prewarm load keeps nothing";
    wrapper.loadModel(location, platform::ml::ComputeUnits::all, false);
    wrapper.unloadModel();
    EXPECT_EQ(wrapper.modelState(), ModelState::unloaded);
}

}  // namespace
}  // namespace osmilune
