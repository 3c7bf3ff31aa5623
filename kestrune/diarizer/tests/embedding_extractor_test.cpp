// The online embedding extractor on a real compiled voice embedding model.
#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/diarizer/clustering/speaker_utilities.hpp"
#include "kestrune/diarizer/extraction/embedding_extractor.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/diarizer/tests/voice_online_embedding_model.hpp"
#include "kestrune/diarizer/tests/voice_segmentation_model.hpp"
#include "kestrune/shared/diarizer_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::diarizer {
namespace {

using testing::onlineMaskFrames;
using testing::voiceEmbedding;
using testing::voiceTone;

class OnlineEmbeddingExtractor : public ::testing::Test {
protected:
    OnlineEmbeddingExtractor() : model(testing::voiceOnlineEmbeddingModel(scratch.path())), extractor(model) {}

    static std::vector<float> mask(std::int64_t from, std::int64_t to) {
        std::vector<float> values(static_cast<std::size_t>(onlineMaskFrames), 0.0f);
        for (auto f = from; f < to; ++f) values[static_cast<std::size_t>(f)] = 1.0f;
        return values;
    }
    static float distance(const std::vector<float>& a, const std::vector<float>& b) {
        return SpeakerUtilities::cosineDistance(a, b);
    }

    platform::TemporaryFolder scratch;
    std::shared_ptr<platform::ml::Model> model;
    EmbeddingExtractor extractor;
};

TEST_F(OnlineEmbeddingExtractor, OneEmbeddingPerMaskOfTheVoicesItSelects) {
    // Voice 0 in the first half of the block, voice 2 in the second.
    auto audio = voiceTone(0, 0.5f, 0, 80000);
    const auto second = voiceTone(2, 0.5f, 80000, 80000);
    audio.insert(audio.end(), second.begin(), second.end());
    const auto embeddings = extractor.getEmbeddings(audio, {mask(0, 290), mask(300, 589)}, 10.0f);
    ASSERT_EQ(embeddings.size(), 2u);
    EXPECT_LT(distance(embeddings[0], voiceEmbedding(0)), 0.01f);
    EXPECT_LT(distance(embeddings[1], voiceEmbedding(2)), 0.01f);
    EXPECT_EQ(model->predictionCount(), 2);
}

TEST_F(OnlineEmbeddingExtractor, RepeatsShortAudioAndItsMask) {
    // 40,000 samples fill the window four times; the mask's first
    // V = (589 x 40000 + 80000) / 160000 = 147 frames follow the repeat. A mask on voice 1's
    // frames (from 20,000 samples, frame 74) selects voice 1 in every repetition.
    auto audio = voiceTone(0, 0.5f, 0, 20000);
    const auto second = voiceTone(1, 0.5f, 20000, 20000);
    audio.insert(audio.end(), second.begin(), second.end());
    const auto embeddings = extractor.getEmbeddings(audio, {mask(76, 144)}, 10.0f);
    EXPECT_LT(distance(embeddings[0], voiceEmbedding(1)), 0.02f);
    // A mask over the whole block takes both voices.
    const auto whole = extractor.getEmbeddings(audio, {mask(0, 589)}, 10.0f);
    EXPECT_GT(distance(whole[0], voiceEmbedding(1)), 0.1f);
    EXPECT_GT(distance(whole[0], voiceEmbedding(0)), 0.1f);
}

TEST_F(OnlineEmbeddingExtractor, QuietMasksGiveZerosWithoutAModelCall) {
    const auto audio = voiceTone(0, 0.5f, 0, 160000);
    EXPECT_TRUE(extractor.getEmbeddings(audio, {}, 10.0f).empty());
    auto almost = mask(0, 0);
    for (int i = 0; i < 99; ++i) almost[static_cast<std::size_t>(i)] = 0.1f;  // sums to 9.9
    const auto quiet = extractor.getEmbeddings(audio, {almost, almost, mask(0, 0)}, 10.0f);
    ASSERT_EQ(quiet.size(), 3u);
    for (const auto& embedding : quiet) EXPECT_EQ(embedding, std::vector<float>(256, 0.0f));
    EXPECT_EQ(model->predictionCount(), 0);

    const auto exact = extractor.getEmbeddings(audio, {mask(0, 10)}, 10.0f);
    EXPECT_EQ(model->predictionCount(), 1);
    EXPECT_LT(distance(exact[0], voiceEmbedding(0)), 0.01f);
}

TEST_F(OnlineEmbeddingExtractor, RefusesMasksOfDifferentLengths) {
    const auto audio = voiceTone(0, 0.5f, 0, 160000);
    EXPECT_THROW(extractor.getEmbeddings(audio, {mask(0, 10), std::vector<float>(588, 1.0f)}, 1.0f), DiarizerError);
    EXPECT_EQ(model->predictionCount(), 0);
}

}  // namespace
}  // namespace kestrune::diarizer
