#include "kestrune/asr/parakeet/sliding_window/tdt/encoder_input.hpp"

#include <gtest/gtest.h>

#include "kestrune/shared/asr_error.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::DictionaryFeatureProvider;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

platform::ml::ModelDescription encoderWanting(const std::vector<std::string>& names) {
    platform::ml::ModelDescription description;
    for (const auto& name : names) {
        platform::ml::FeatureDescription input;
        input.name = name;
        description.inputs.push_back(input);
    }
    return description;
}

MultiArray scalar(double value) {
    MultiArray array({1}, MultiArrayDataType::Int32);
    array.setValue(0, value);
    return array;
}

TEST(EncoderInputTest, CompletesTheEncoderInputFromThePreprocessorInput) {
    const auto mel = MultiArray({1, 128, 50}, MultiArrayDataType::Float32);
    const std::shared_ptr<const platform::ml::FeatureProvider> output =
        std::make_shared<DictionaryFeatureProvider>(DictionaryFeatureProvider{{"mel", mel}, {"mel_length", scalar(40)}});
    const DictionaryFeatureProvider original{{"audio_signal", MultiArray({1, 8000}, MultiArrayDataType::Float32)},
                                             {"audio_length", scalar(8000)}};

    EXPECT_EQ(prepareEncoderInput(encoderWanting({"mel", "mel_length"}), output, original), output);

    const auto merged = prepareEncoderInput(encoderWanting({"mel", "audio_length"}), output, original);
    EXPECT_NE(merged, output);
    EXPECT_EQ(merged->featureNames(), (std::set<std::string>{"audio_length", "mel"}));
    EXPECT_EQ(merged->featureValue("audio_length")->multiArrayValue()->value(0), 8000.0);

    try {
        prepareEncoderInput(encoderWanting({"mel", "speaker"}), output, original);
        FAIL() << "a missing input must fail";
    } catch (const ASRError& error) {
        EXPECT_STREQ(error.what(),
                     "ASR processing failed: Missing required encoder input: speaker. Available inputs: mel, mel_length, "
                     "fallback inputs: audio_length, audio_signal");
    }
}

TEST(EncoderInputTest, FullMelLengthCountsEveryMelFrame) {
    const auto mel = MultiArray({1, 128, 50}, MultiArrayDataType::Float32);
    const std::shared_ptr<const platform::ml::FeatureProvider> input =
        std::make_shared<DictionaryFeatureProvider>(DictionaryFeatureProvider{{"mel", mel}, {"mel_length", scalar(40)}});
    const auto declared = declaringFullMelLength(input);
    EXPECT_EQ(declared->featureValue("mel_length")->multiArrayValue()->value(0), 50.0);
    EXPECT_EQ(input->featureValue("mel_length")->multiArrayValue()->value(0), 40.0);  // the input is not changed
    EXPECT_EQ(declared->featureValue("mel")->multiArrayValue()->dataPointer(), mel.dataPointer());

    const std::shared_ptr<const platform::ml::FeatureProvider> flat = std::make_shared<DictionaryFeatureProvider>(
        DictionaryFeatureProvider{{"mel", MultiArray({128, 50}, MultiArrayDataType::Float32)}, {"mel_length", scalar(40)}});
    EXPECT_EQ(declaringFullMelLength(flat), flat);
    const std::shared_ptr<const platform::ml::FeatureProvider> noLength =
        std::make_shared<DictionaryFeatureProvider>(DictionaryFeatureProvider{{"mel", mel}});
    EXPECT_EQ(declaringFullMelLength(noLength), noLength);
}

}  // namespace
}  // namespace kestrune::asr
