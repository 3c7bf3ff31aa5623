// Audio and embedding checks, and the online segmentation step on real compiled voice models.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/diarizer/segmentation/audio_validation.hpp"
#include "kestrune/diarizer/segmentation/segmentation_processor.hpp"
#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "kestrune/shared/diarizer_error.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::diarizer {
namespace {

using testing::VoiceModelOptions;
using testing::voiceSegmentationModel;
using testing::voiceTone;

TEST(AudioValidationTest, ReportsEachIssueInOrder) {
    struct Case {
        std::vector<float> samples;
        std::vector<std::string> issues;
    };
    const std::vector<Case> cases{
        {voiceTone(0, 0.5f, 0, 15999), {"Audio too short (minimum 1 second)"}},
        {std::vector<float>(16000, 0.0f), {"Audio too quiet or silent"}},
        {{}, {"Audio too short (minimum 1 second)", "No audio data", "Audio too quiet or silent"}},
        {voiceTone(1, 0.5f, 0, 16000), {}},
    };
    for (const auto& c : cases) {
        const auto result = AudioValidation::validateAudio(c.samples);
        EXPECT_EQ(result.issues, c.issues);
        EXPECT_EQ(result.isValid, c.issues.empty());
        EXPECT_FLOAT_EQ(result.durationSeconds, static_cast<float>(c.samples.size()) / 16000.0f);
    }
}

TEST(AudioValidationTest, Embeddings) {
    EXPECT_FALSE(AudioValidation::validateEmbedding({}));
    EXPECT_FALSE(AudioValidation::validateEmbedding({0.1f, 0.0f}));
    EXPECT_FALSE(AudioValidation::validateEmbedding({1.0f, std::nanf("")}));
    EXPECT_FALSE(AudioValidation::validateEmbedding({1.0f, std::numeric_limits<float>::infinity()}));
    EXPECT_TRUE(AudioValidation::validateEmbedding({0.0f, 1.0f}));
}

TEST(SegmentationProcessorTest, DecodesPowersetFrames) {
    struct Case {
        std::vector<float> scores;
        std::vector<float> slots;
    };
    const std::vector<Case> cases{
        {{9, 0, 0, 0, 0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0, 0, 9, 0, 0}, {1, 1, 0}},
        {{0, 0, 0, 0, 0, 0, 9}, {0, 1, 1}},
        {{0, 0, 7, 0, 0, 7, 0}, {0, 1, 0}},  // equal maxima: the first wins
        {{3}, {0, 0, 0}},
        {{}, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(SegmentationProcessor::decodeFrame(c.scores), c.slots);
    EXPECT_THROW(SegmentationProcessor::decodeFrame(std::vector<float>{0, 0, 0, 0, 0, 0, 0, 9}), DiarizerError);
}

class OnlineSegmentation : public ::testing::Test {
protected:
    std::shared_ptr<platform::ml::Model> model(VoiceModelOptions options = {}) {
        options.name += std::to_string(++models);
        return voiceSegmentationModel(scratch.path(), options);
    }
    platform::TemporaryFolder scratch;
    int models = 0;
    SegmentationProcessor processor;
};

TEST_F(OnlineSegmentation, PadsShortChunksAndCutsLongOnes) {
    const auto segmentation = model({.voiceClasses = {4, 6, 3}});
    // Voice 0 (class 4) for the first 80,000 samples; the rest of the chunk is padding.
    const auto result = processor.getSegments(voiceTone(0, 0.5f, 0, 80000), *segmentation, 160000);
    ASSERT_EQ(result.segments.size(), 1u);
    const auto& frames = result.segments[0];
    ASSERT_EQ(frames.size(), 625u);
    EXPECT_EQ(frames[10], (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(frames[600], (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(result.featureProvider->featureValue("segments"));

    // Only the first 160,000 samples of a longer slice are seen: voice 1 after them is not.
    auto longer = voiceTone(0, 0.5f, 0, 160000);
    const auto tail = voiceTone(1, 0.5f, 160000, 40000);
    longer.insert(longer.end(), tail.begin(), tail.end());
    const auto cut = processor.getSegments(longer, *segmentation, 160000);
    EXPECT_EQ(cut.segments[0].size(), 625u);
    EXPECT_EQ(cut.segments[0].back(), (std::vector<float>{1, 1, 0}));
}

TEST_F(OnlineSegmentation, RefusesModelsOutsideTheDesign) {
    const auto audio = voiceTone(0, 0.5f, 0, 16000);
    struct Case {
        VoiceModelOptions options;
        std::string message;
    };
    const std::vector<Case> cases{
        {{.outputName = "logits"}, "Processing failed: Missing segments output from segmentation model"},
        {{.outputRank = 2}, "Processing failed: Segmentation output has 2 dimensions, expected 3"},
        {{.classes = 9, .voiceClasses = {8, 2, 3}}, "Processing failed: Segmentation class 8 is outside the powerset table"},
    };
    for (const auto& c : cases) {
        try {
            processor.getSegments(audio, *model(c.options), 160000);
            ADD_FAILURE() << c.message;
        } catch (const DiarizerError& error) {
            EXPECT_EQ(error.kind(), DiarizerError::Kind::processingFailed);
            EXPECT_EQ(error.errorDescription(), c.message);
        }
    }
}

}  // namespace
}  // namespace kestrune::diarizer
