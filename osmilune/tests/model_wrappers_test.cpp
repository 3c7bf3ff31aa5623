#include "osmilune/core/audio_encoder.hpp"
#include "osmilune/core/feature_extractor.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/expected_whisper_error.hpp"
#include "osmilune/utilities/signposts.hpp"
#include "platform/base/temporary_folder.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/ml/whisper_models.hpp"
#include "test_support/signposts/recording_signpost_sink.hpp"

#include <gtest/gtest.h>

namespace osmilune {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using test_support::RecordingSignpostSink;
using testing_support::expectWhisperError;
namespace whisper = test_support::ml::whisper;

class ModelWrappers : public testing::Test {
protected:
    void SetUp() override {
        extractor.loadModel(whisper::writeMelSpectrogram(folder.path()), platform::ml::ComputeUnits::cpuAndGPU, false);
        encoder.loadModel(whisper::writeAudioEncoder(folder.path()), platform::ml::ComputeUnits::cpuAndNeuralEngine,
                          false);
        Signposts::installSink(sink);
    }
    void TearDown() override { Signposts::installSink(nullptr); }

    static MultiArray samples(std::int64_t count) {
        MultiArray audio({count}, MultiArrayDataType::Float32);
        for (std::int64_t i = 0; i < count; ++i) audio.setValue(i, double(i) / 4);
        return audio;
    }

    platform::TemporaryFolder folder;
    FeatureExtractor extractor;
    AudioEncoder encoder;
    std::shared_ptr<RecordingSignpostSink> sink = std::make_shared<RecordingSignpostSink>();
};

TEST_F(ModelWrappers, SizesComeFromTheModelsAndARunGoesThroughBoth) {
    EXPECT_EQ(extractor.windowSamples(), 16);
    EXPECT_EQ(extractor.melCount(), 2);
    EXPECT_EQ(encoder.embedSize(), 2);
    EXPECT_EQ(encoder.sequenceLength(), 8);

    const auto mel = extractor.logMelSpectrogram(samples(16));
    ASSERT_TRUE(mel);
    EXPECT_EQ(mel->shape(), (std::vector<std::int64_t>{1, 2, 1, 8}));
    EXPECT_EQ(mel->value(9), 9.0 / 4);
    const auto embeds = encoder.encodeFeatures(*mel);
    ASSERT_TRUE(embeds);
    EXPECT_EQ(embeds->value(9), 9.0 / 2);
    EXPECT_EQ(sink->intervalNames(), (std::vector<std::string>{"begin ExtractAudioFeatures", "end ExtractAudioFeatures",
                                                     "begin EncodeAudio", "end EncodeAudio"}));
}

TEST_F(ModelWrappers, WithoutModelsNothingRunsAndNoSizeIsGuessed) {
    FeatureExtractor bareExtractor;
    AudioEncoder bareEncoder;
    EXPECT_FALSE(bareExtractor.windowSamples());
    EXPECT_FALSE(bareExtractor.melCount());
    EXPECT_FALSE(bareEncoder.embedSize());
    EXPECT_FALSE(bareEncoder.sequenceLength());
    expectWhisperError([&] { bareExtractor.logMelSpectrogram(samples(16)); },
                       WhisperError(WhisperError::Kind::modelsUnavailable, "Models are unavailable"));
    expectWhisperError([&] { bareEncoder.encodeFeatures(samples(16)); },
                       WhisperError(WhisperError::Kind::modelsUnavailable, "Models are unavailable"));
    // The input check comes first, model or not.
    expectWhisperError([&] { bareExtractor.logMelSpectrogram(MultiArray()); },
                       WhisperError(WhisperError::Kind::audioProcessingFailed,
                                    "FeatureExtractor input must be MLMultiArray"));
    expectWhisperError([&] { encoder.encodeFeatures(MultiArray()); },
                       WhisperError(WhisperError::Kind::audioProcessingFailed,
                                    "AudioEncoder input must be MLMultiArray"));
    EXPECT_TRUE(sink->intervalNames().empty());

    extractor.unloadModel();
    EXPECT_FALSE(extractor.windowSamples());
}

TEST_F(ModelWrappers, AStopRunsNoModelAndBeginsNoInterval) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(extractor.logMelSpectrogram(samples(16), stop.get_token()), tarvenic::hub::CancellationError);
    EXPECT_THROW(encoder.encodeFeatures(MultiArray({1, 2, 1, 8}, MultiArrayDataType::Float16), stop.get_token()),
                 tarvenic::hub::CancellationError);
    EXPECT_EQ(extractor.model()->predictionCount(), 0);
    EXPECT_EQ(encoder.model()->predictionCount(), 0);
    EXPECT_TRUE(sink->intervalNames().empty());
}

TEST_F(ModelWrappers, AFailingPredictionEndsItsIntervalFirst) {
    EXPECT_ANY_THROW(extractor.logMelSpectrogram(samples(10)));
    EXPECT_ANY_THROW(encoder.encodeFeatures(samples(3)));
    EXPECT_EQ(sink->intervalNames(), (std::vector<std::string>{"begin ExtractAudioFeatures", "end ExtractAudioFeatures",
                                                     "begin EncodeAudio", "end EncodeAudio"}));
}

}  // namespace
}  // namespace osmilune
