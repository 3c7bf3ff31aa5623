// The SenseVoice recognizer: configuration, the model set's loading rules, greedy CTC decoding
// with the model's tags, and transcription with a tiny compiled model set, also through a fake hub.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;
using Precision = SenseVoiceEncoderPrecision;

TEST(SenseVoiceConfigTest, BucketsAndPrecisions) {
    for (const auto& [frames, bucket] : std::vector<std::pair<int, int>>{{0, 128}, {200, 256}, {1024, 1024}, {1025, 1800}, {5000, 1800}})
        EXPECT_EQ(SenseVoiceConfig::pickBucket(frames), bucket) << frames;
    EXPECT_EQ(senseVoiceEncoderPrecision("fp32"), Precision::fp32);
    EXPECT_EQ(senseVoiceEncoderPrecision("FP16"), std::nullopt);
}

TEST(SenseVoiceDecodingTest, CollapseKeepsARepeatAfterABlank) {
    EXPECT_EQ(SenseVoiceManager::collapse({0, 5, 5, 0, 5, 7, 7}), (std::vector<std::int64_t>{5, 5, 7}));
    EXPECT_EQ(SenseVoiceManager::collapse({0, 0}), (std::vector<std::int64_t>{}));
}

TEST(SenseVoiceDecodingTest, TagsLanguageAndText) {
    using T = SenseVoiceTranscription;
    const std::vector<std::pair<std::string, T>> cases = {
        {"<|en|><|tagA|><|tagB|>hello world", T{"hello world", "en", {"en", "tagA", "tagB"}}},
        {"<|tagA|><|ko|>\uc548\ub155", T{"\uc548\ub155", "ko", {"tagA", "ko"}}},
        {"<|tagA|><|tagB|>hi", T{"hi", "tagA", {"tagA", "tagB"}}},
        {"hi", T{"hi", std::nullopt, {}}},
        {"<|a|b|>x", T{"<|a|b|>x", std::nullopt, {}}},
        {"<|nospeech|><|zh|>", T{"", "nospeech", {"nospeech", "zh"}}},
    };
    for (const auto& [raw, expected] : cases) EXPECT_EQ(SenseVoiceManager::parse(raw), expected) << raw;
}

class SenseVoiceModelsTest : public ::testing::Test {
protected:
    platform::TemporaryFolder temp{"kestrune-sense-voice-"};
    fs::path folder = temp.path() / "sensevoice-small";
    kestrune::testing::CapturedLog captured;
};

TEST_F(SenseVoiceModelsTest, LoadingRulesAndComputeUnits) {
    testing::writeSenseVoiceModels(folder);
    EXPECT_TRUE(SenseVoiceModels::modelsExist(folder, Precision::int8));
    EXPECT_FALSE(SenseVoiceModels::modelsExist(folder, Precision::fp16));
    EXPECT_EQ(SenseVoiceModels::load(folder, Precision::int8).encoder->configuration().computeUnits,
              ComputeUnits::cpuAndNeuralEngine);
    try {
        SenseVoiceModels::load(folder, Precision::fp32);
        ADD_FAILURE() << "no fp32 encoder";
    } catch (const ASRError& error) {
        EXPECT_STREQ(error.what(), "ASR processing failed: SenseVoice model not found: SenseVoiceSmall_fp32");
    }
    testing::writeSenseVoiceEncoder(folder, "SenseVoiceSmall_fp32");
    EXPECT_EQ(SenseVoiceModels::load(folder, Precision::fp32).encoder->configuration().computeUnits, ComputeUnits::all);
}

TEST_F(SenseVoiceModelsTest, TranscribesWithTheLanguageAndTags) {
    testing::writeSenseVoiceModels(folder);
    const auto audio = testing::paraformerAudio({0.55f, 0.55f, 0.1f, 0.55f, 0.35f, 0.35f, 0.1f});
    SenseVoiceManager manager(SenseVoiceModels::load(folder, Precision::int8));
    EXPECT_EQ(manager.transcribeDetailed(audio),
              (SenseVoiceTranscription{"world world hello", "en", {"en", "NEUTRAL", "Speech", "withitn"}}));
    SenseVoiceManager chinese(SenseVoiceModels::load(folder, Precision::int8), 1, 14);
    EXPECT_EQ(chinese.transcribeDetailed(audio).tags, (std::vector<std::string>{"zh", "NEUTRAL", "Speech", "woitn"}));
    EXPECT_EQ(chinese.transcribe(audio), "world world hello");

    EXPECT_EQ(manager.transcribe(testing::paraformerAudio(std::vector<float>(2000, 0.55f))), "world");
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Audio exceeds max length; truncating 2000 \u2192 1800 frames"),
              messages.end());
}

class SenseVoiceDownloadTest : public kestrune::testing::HubFixture {};

TEST_F(SenseVoiceDownloadTest, LoadsThePrecisionThroughTheHub) {
    pageSize(16);
    const tarvenic::hub::testing_support::ScopedEnvironment data("XDG_DATA_HOME", (temp.path() / "data").string());
    const auto built = temp.path() / "built";
    testing::writeSenseVoiceModels(built);
    const auto repo = Repo(Repo::senseVoiceSmall).remotePath();
    for (const auto& entry : fs::directory_iterator(built)) {
        const auto name = entry.path().filename().string();
        if (entry.is_directory()) testing::publishModel(hub, repo, name, entry.path());
        else hub.addFile(repo, name, platform::readFile(entry.path()));
    }
    auto manager = SenseVoiceManager::load(Precision::int8);
    const auto result = manager->transcribeDetailed(testing::paraformerAudio({0.35f, 0.35f}));
    EXPECT_EQ(result.text, "hello");
    EXPECT_EQ(result.tags, (std::vector<std::string>{"en", "NEUTRAL", "Speech", "withitn"}));  // language 0, textnorm 15
    EXPECT_TRUE(SenseVoiceModels::modelsExist(temp.path() / "data" / "Kestrune" / "Models" / "sensevoice-small", Precision::int8));
}

}  // namespace
}  // namespace kestrune::asr
