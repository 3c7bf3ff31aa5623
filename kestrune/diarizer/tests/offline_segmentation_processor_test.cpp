// The segmentation stage on real compiled models: windows, batches, decoding, the hand-out of
// chunks and the output shapes it accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <stop_token>

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/segmentation/offline_segmentation_processor.hpp"
#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::diarizer {
namespace {

using testing::VoiceModelOptions;
using testing::voiceSegmentationModel;
using testing::voiceTone;
using Weights = std::vector<float>;

class OfflineSegmentation : public ::testing::Test {
protected:
    std::shared_ptr<platform::ml::Model> model(VoiceModelOptions options = {}) {
        options.name += std::to_string(++models);
        return voiceSegmentationModel(scratch.path(), options);
    }

    // Tones laid end to end: (voice, first sample, count); silence elsewhere.
    static std::vector<float> recording(std::int64_t samples, std::vector<std::tuple<int, std::int64_t, std::int64_t>> tones) {
        std::vector<float> audio(static_cast<std::size_t>(samples), 0.0f);
        for (const auto& [voice, first, count] : tones) {
            const auto tone = voiceTone(voice, 0.5f, first, count);
            for (std::int64_t i = 0; i < count; ++i) audio[static_cast<std::size_t>(first + i)] += tone[static_cast<std::size_t>(i)];
        }
        return audio;
    }

    SegmentationOutput run(const std::shared_ptr<platform::ml::Model>& segmentation, std::vector<float> audio,
                           const OfflineSegmentationProcessor::ChunkHandler& handler = {},
                           OfflineDiarizerConfig config = OfflineDiarizerConfig::defaultConfig()) {
        const ArrayAudioSampleSource source(std::move(audio));
        return OfflineSegmentationProcessor().process(source, *segmentation, config, handler);
    }

    platform::TemporaryFolder scratch{"kestrune-segmentation-"};
    kestrune::testing::CapturedLog log;
    int models = 0;
};

TEST_F(OfflineSegmentation, WindowsEveryStepPaddedPastTheEnd) {
    const auto segmentation = model();
    struct Case {
        std::int64_t samples;
        std::vector<double> offsets;
        std::int64_t predictions;  // warm-up included
    };
    std::vector<double> thirtyThree(33);
    for (std::size_t i = 0; i < thirtyThree.size(); ++i) thirtyThree[i] = 2.0 * static_cast<double>(i);
    const Case cases[] = {
        {1, {0.0}, 2},
        {16000, {0.0}, 2},
        {40000, {0.0, 2.0}, 2},
        {160000, {0.0, 2.0, 4.0, 6.0, 8.0}, 2},
        {32 * 32000 + 1, thirtyThree, 3},
    };
    for (const auto& c : cases) {
        const auto before = segmentation->predictionCount();
        std::int64_t handed = 0;
        const auto output = run(segmentation, std::vector<float>(static_cast<std::size_t>(c.samples), 0.0f),
                                [&](const SegmentationChunk& chunk) {
                                    EXPECT_EQ(chunk.chunkIndex, handed++);
                                    return SegmentationChunkContinuation::proceed;
                                });
        EXPECT_EQ(output.chunkOffsets, c.offsets) << c.samples;
        EXPECT_EQ(output.numChunks, static_cast<std::int64_t>(c.offsets.size())) << c.samples;
        EXPECT_EQ(handed, output.numChunks) << c.samples;
        EXPECT_EQ(output.numFrames, 625);
        EXPECT_DOUBLE_EQ(output.frameDuration, 0.016);
        EXPECT_EQ(output.numSpeakers, 3);
        EXPECT_EQ(segmentation->predictionCount() - before, c.predictions) << c.samples;
    }
}

TEST_F(OfflineSegmentation, NoSamplesIsNoSpeechBeforeAnyPrediction) {
    const auto segmentation = model();
    bool called = false;
    try {
        run(segmentation, {}, [&](const SegmentationChunk&) {
            called = true;
            return SegmentationChunkContinuation::proceed;
        });
        FAIL();
    } catch (const OfflineDiarizationError& error) {
        EXPECT_STREQ(error.what(), "No speech detected in audio");
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(segmentation->predictionCount(), 0);
}

TEST_F(OfflineSegmentation, DecodesVoicesIntoLocalSpeakers) {
    // Frames 0-311: voice 0; 312-623: voice 2; 624: silence.
    const auto audio = recording(160000, {{0, 0, 312 * 256}, {2, 312 * 256, 312 * 256}});
    const auto output = run(model(), audio);
    const auto& weights = output.speakerWeights[0];
    ASSERT_EQ(weights.size(), 625u);
    EXPECT_EQ(weights[0], (Weights{1, 0, 0}));
    EXPECT_EQ(weights[311], (Weights{1, 0, 0}));
    EXPECT_EQ(weights[312], (Weights{0, 0, 1}));
    EXPECT_EQ(weights[624], (Weights{0, 0, 0}));
    EXPECT_EQ(output.speakerWeights[1][0], (Weights{1, 0, 0})) << "window 1 starts at 2 s";
    EXPECT_EQ(output.speakerWeights[2][100], (Weights{0, 0, 1}));
    EXPECT_EQ(output.speakerWeights[4][400], (Weights{0, 0, 0})) << "past the end is silence";
    for (const auto& row : output.logProbs[0]) {
        double sum = 0;
        for (const float value : row) sum += std::exp(value);
        ASSERT_NEAR(sum, 1.0, 1e-5);
    }

    // Silence with a zero logit ties classes 0 to 3: the first wins.
    const auto tied = run(model({.silenceLogit = 0.0}), recording(16000, {}));
    EXPECT_EQ(tied.speakerWeights[0][0], (Weights{0, 0, 0}));
    EXPECT_NEAR(tied.logProbs[0][0][0], -std::log(4.0f), 1e-5);
}

TEST_F(OfflineSegmentation, ClassesBeyondTheTableDecodeAsAllThreeSpeakers) {
    const auto audio = recording(16000, {{0, 0, 16000}});
    const auto eight = run(model({.classes = 8, .voiceClasses = {7, 2, 3}}), audio);
    EXPECT_EQ(eight.speakerWeights[0][0], (Weights{1, 1, 1}));

    kestrune::testing::CapturedLog captured;
    const auto nine = run(model({.classes = 9, .voiceClasses = {8, 2, 3}}), recording(40000, {{0, 0, 40000}}));
    EXPECT_EQ(nine.speakerWeights[0][0], (Weights{1, 1, 1}));
    EXPECT_EQ(nine.logProbs[0][0].size(), 9u);
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Segmentation model returned 9 classes but only 8 powerset entries available"),
              1) << "once for the one batch";
}

TEST_F(OfflineSegmentation, AStoppedHandlerGetsNothingMoreButTheOutputIsWhole) {
    const auto segmentation = model();
    const std::vector<float> audio = recording(160000, {{1, 0, 100000}});
    int calls = 0;
    const auto stopped = run(segmentation, audio, [&](const SegmentationChunk&) {
        ++calls;
        return SegmentationChunkContinuation::stop;
    });
    EXPECT_EQ(calls, 1);
    const auto unhandled = run(segmentation, audio);
    EXPECT_EQ(stopped.numChunks, 5);
    EXPECT_EQ(stopped.speakerWeights, unhandled.speakerWeights);
    EXPECT_EQ(stopped.logProbs, unhandled.logProbs);
}

TEST_F(OfflineSegmentation, OutputNamesAndShapes) {
    const auto audio = recording(40000, {{2, 0, 40000}});
    const auto named = run(model({.outputName = "frame_scores"}), audio);
    EXPECT_EQ(named.speakerWeights[0][0], (Weights{0, 0, 1}));
    EXPECT_EQ(run(model({.outputName = "log_prob"}), audio).numChunks, 2);

    const auto half = run(model({.float16Output = true}), audio);
    EXPECT_EQ(half.speakerWeights, run(model(), audio).speakerWeights) << "fp16 values are converted, not reinterpreted";
    EXPECT_NEAR(half.logProbs[0][0][3], 0.0f, 1e-2);

    const auto flat = run(model({.outputRank = 2}), audio);
    EXPECT_EQ(flat.numChunks, 1) << "a 2-D output is one window of the batch";
    EXPECT_EQ(flat.numFrames, 1250);
    EXPECT_EQ(flat.chunkOffsets, std::vector<double>{0.0});

    try {
        run(model({.outputRank = 4}), recording(16000, {}));
        FAIL();
    } catch (const OfflineDiarizationError& error) {
        EXPECT_STREQ(error.what(), "Processing failed: Unexpected segmentation output shape [1, 625, 7, 1]");
    }
}

TEST_F(OfflineSegmentation, AStopRequestEndsTheRunBeforeTheFirstBatch) {
    const auto segmentation = model();
    const ArrayAudioSampleSource source(std::vector<float>(16000, 0.0f));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(OfflineSegmentationProcessor().process(source, *segmentation, OfflineDiarizerConfig::defaultConfig(),
                                                        {}, stop.get_token()),
                 CancellationError);
    EXPECT_EQ(segmentation->predictionCount(), 1) << "the warm-up only";
}

TEST_F(OfflineSegmentation, SlidingFillEqualsFullFillAcrossBatches) {
    auto config = OfflineDiarizerConfig::defaultConfig();
    config.segmentation.sampleRate = 16001;  // W = 160010, not a multiple of 16
    const std::int64_t W = config.samplesPerWindow(), S = config.samplesPerStep();
    ASSERT_EQ(W, 160010);
    const auto echo = testing::echoSegmentationModel(scratch.path(), W, 10);
    std::vector<float> audio(static_cast<std::size_t>(33 * S + 5000));
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>(std::sin(0.001 * i * (1 + i % 7)));

    const auto sliding = run(echo, audio, {}, config);
    ASSERT_EQ(sliding.numChunks, 34);
    for (const std::int64_t k : {1, 31, 32, 33}) {
        const auto first = audio.begin() + k * S;
        const auto last = audio.begin() + std::min<std::int64_t>(k * S + W, static_cast<std::int64_t>(audio.size()));
        const auto alone = run(echo, std::vector<float>(first, last), {}, config);
        const auto& expected = alone.logProbs[0];
        const auto& actual = sliding.logProbs[static_cast<std::size_t>(k)];
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t f = 0; f < actual.size(); ++f) {
            for (std::size_t c = 0; c < actual[f].size(); ++c) {
                ASSERT_NEAR(actual[f][c], expected[f][c], 1e-4) << "window " << k << " frame " << f;
            }
        }
    }
}

}  // namespace
}  // namespace kestrune::diarizer
