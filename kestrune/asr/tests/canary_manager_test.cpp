// The Canary recognizer on a tiny compiled model set: windows, greedy decoding, output reading,
// text, loading rules and the download through a fake model hub.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/asr/canary/canary_manager.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;
using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

using kestrune::testing::errorOf;

TEST(CanaryConfigTest, PrecisionRawValuesAndPrompt) {
    EXPECT_EQ(canaryPrecision("fp16"), CanaryPrecision::fp16);
    EXPECT_EQ(canaryPrecision("int4"), CanaryPrecision::int4);
    for (const char* raw : {"FP16", "INT4", "int16", ""}) EXPECT_EQ(canaryPrecision(raw), std::nullopt) << raw;
    EXPECT_EQ(allCanaryPrecisions.front(), CanaryPrecision::int4);
    EXPECT_EQ(allCanaryPrecisions.back(), CanaryPrecision::int8);
    const auto& prompt = CanaryConfig::promptEnTranscribePnc();
    ASSERT_EQ(prompt.size(), 10u);
    EXPECT_EQ(prompt.front(), 16053);
    EXPECT_EQ(prompt[2], CanaryConfig::bosId);
}

TEST(CanaryWindowsTest, WindowsStartEvery192000SamplesUntilOneReachesTheEnd) {
    using Windows = std::vector<std::pair<std::int64_t, std::int64_t>>;
    const std::vector<std::pair<std::int64_t, Windows>> cases = {
        {0, {{0, 0}}},
        {240000, {{0, 240000}}},
        {240001, {{0, 240000}, {192000, 240001}}},
        {480000, {{0, 240000}, {192000, 432000}, {384000, 480000}}},
    };
    for (const auto& [samples, expected] : cases) EXPECT_EQ(CanaryManager::windows(samples), expected) << samples;
}

TEST(CanaryOutputTest, BestTokenIsTheFirstStrictMaximumAndNeverNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<std::vector<float>, std::int64_t>> cases = {
        {{0, 1, 2, 3, 4, 7, 1, 1, 1, 7}, 5},
        {{nan, 1, nan, 2}, 3},
        {{-inf, -inf, -inf}, 0},
        {{-inf, -5, -5}, 1},
    };
    for (const auto& [values, expected] : cases) {
        MultiArray logits({1, std::int64_t(values.size())}, DataType::Float32);
        logits.assign(values);
        EXPECT_EQ(CanaryManager::bestToken(logits), expected) << values.size();
        MultiArray half({1, std::int64_t(values.size())}, DataType::Float16);
        half.assign(values);
        EXPECT_EQ(CanaryManager::bestToken(half), expected) << "fp16 " << values.size();
    }
}

TEST(CanaryOutputTest, DecoderContextTransposesAnyLayoutAndMasksTheEncoderLength) {
    // Half precision with padded rows: element [0, h, t] at h * 200 + t.
    MultiArray encoder({1, 1024, 188}, DataType::Float16, {1024 * 200, 200, 1});
    for (std::int64_t h = 0; h < 1024; ++h)
        for (std::int64_t t = 0; t < 188; ++t) encoder.setValueAt({0, h, t}, double((h * 7 + t) % 50) - 25.0);
    const auto context = CanaryManager::makeDecoderContext(encoder, 300);
    EXPECT_EQ(context.embeddings.shape(), (std::vector<std::int64_t>{1, 188, 1024}));
    for (const auto& [t, h] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {5, 1000}, {187, 3}})
        EXPECT_EQ(context.embeddings.valueAt({0, t, h}), double((h * 7 + t) % 50) - 25.0) << t << "," << h;

    const std::vector<std::pair<std::int64_t, std::int64_t>> lengths = {{0, 1}, {1, 1}, {100, 100}, {188, 188}, {500, 188}};
    for (const auto& [length, ones] : lengths) {
        const auto mask = CanaryManager::makeDecoderContext(encoder, length).encoderMask.toFloats();
        std::vector<float> expected(188, 0.0f);
        std::fill_n(expected.begin(), ones, 1.0f);
        EXPECT_EQ(mask, expected) << length;
    }
    EXPECT_EQ(errorOf([] { CanaryManager::makeDecoderContext(MultiArray({1, 1024, 100}, DataType::Float32), 1); }),
              "ASR processing failed: Canary encoder output must hold 1024 hidden units by 188 frames");
}

class CanaryModelsTest : public ::testing::Test {
protected:
    platform::TemporaryFolder temp{"kestrune-canary-"};
    fs::path folder = temp.path() / "canary-1b-v2";
};

TEST_F(CanaryModelsTest, DetokenizeDropsSpecialTokensAndKeepsInnerSpaces) {
    fs::create_directories(folder);
    platform::writeFileAtomically(
        folder / "vocab.json",
        R"({"1":"\u2581Hello","2":",","3":"\u2581world","4":"<|en|>","5":"\u2581a","6":"\u2581<|x|>","7":"\u2581b","8":"<|a|b|>"})");
    const Tokenizer tokenizer(folder / "vocab.json");
    const std::vector<std::pair<std::vector<std::int64_t>, std::string>> cases = {
        {{1, 2, 3, 4}, "Hello, world"},
        {{4, 1, 99, 3}, "Hello world"},
        {{5, 6, 7}, "a  b"},
        {{5, 8}, "a<|a|b|>"},
        {{}, ""},
    };
    for (const auto& [ids, text] : cases) EXPECT_EQ(CanaryManager::detokenize(ids, tokenizer), text) << text;
}

TEST_F(CanaryModelsTest, ComputeUnitsFollowThePrecision) {
    testing::writeCanaryModels(folder);
    auto int8 = CanaryModels::load(folder, CanaryPrecision::int8);
    EXPECT_EQ(int8.preprocessor->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(int8.encoder->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(int8.decoder->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(int8.projection->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);

    testing::writeCanaryEncoder(folder, "EncoderInt4");
    testing::writeCanaryDecoder(folder, "DecoderInt4", 128);
    auto int4 = CanaryModels::load(folder, CanaryPrecision::int4);
    EXPECT_EQ(int4.encoder->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    EXPECT_EQ(int4.decoder->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    EXPECT_TRUE(CanaryModels::modelsExist(folder, CanaryPrecision::int8));
    EXPECT_TRUE(CanaryModels::modelsExist(folder, CanaryPrecision::int4));
    EXPECT_FALSE(CanaryModels::modelsExist(folder, CanaryPrecision::fp16));
}

TEST_F(CanaryModelsTest, PackageEncoderLoadsButDoesNotCountAsPresent) {
    testing::writeCanaryModels(folder);
    testing::writeCanaryEncoder(folder, "Encoder", /*asPackage=*/true);
    testing::writeCanaryDecoder(folder, "Decoder", 128);
    EXPECT_FALSE(CanaryModels::modelsExist(folder, CanaryPrecision::fp16));
    CanaryManager manager(CanaryModels::load(folder, CanaryPrecision::fp16));
    EXPECT_EQ(manager.transcribe(std::vector<float>(16000, 0.1f)), "Hello, world again.");
    EXPECT_FALSE(fs::exists(folder / "Encoder.mlmodelc"));  // the compiled copy is not kept
}

TEST_F(CanaryModelsTest, MissingProjectionNamesTheModel) {
    testing::writeCanaryModels(folder);
    fs::remove_all(folder / "Projection.mlmodelc");
    EXPECT_EQ(errorOf([&] { CanaryModels::load(folder, CanaryPrecision::int8); }),
              "ASR processing failed: Canary model not found: Projection");
    EXPECT_EQ(errorOf([&] { CanaryModels::load(folder, CanaryPrecision::fp16); }),
              "ASR processing failed: Canary model not found: Encoder");
}

TEST_F(CanaryModelsTest, TwentySecondsDecodeTwoWindowsIntoOneText) {
    testing::writeCanaryModels(folder);
    CanaryManager manager(CanaryModels::load(folder, CanaryPrecision::int8));
    const auto models = CanaryModels::load(folder, CanaryPrecision::int8);
    CanaryManager counted(models);
    EXPECT_EQ(counted.transcribe(std::vector<float>(320000, 0.25f)), "Hello, world again.");
    EXPECT_EQ(models.preprocessor->predictionCount(), 2);
    EXPECT_EQ(models.decoder->predictionCount(), 14);  // six tokens and the end, per window
    EXPECT_EQ(manager.transcribe(std::vector<float>{}), "Hello, world again.");
}

TEST_F(CanaryModelsTest, FilesAreConvertedTo16kHzMonoFirst) {
    testing::writeCanaryModels(folder);
    const auto models = CanaryModels::load(folder, CanaryPrecision::int8);
    CanaryManager manager(models);
    // 20 s of 48 kHz stereo: two windows once converted (five if read as it is).
    platform::audio::PcmBuffer buffer({48000, 2}, 960000);
    std::fill_n(buffer.channel(0), 960000, 0.2f);
    std::fill_n(buffer.channel(1), 960000, -0.1f);
    buffer.setFrameLength(960000);
    const auto wav = temp.path() / "call.wav";
    platform::audio::writeWavFile(wav.string(), buffer, platform::audio::WavSampleType::float32);
    EXPECT_EQ(manager.transcribe(wav), "Hello, world again.");
    EXPECT_EQ(models.preprocessor->predictionCount(), 2);
    EXPECT_THROW(manager.transcribe(temp.path() / "missing.wav"), std::exception);
}

TEST_F(CanaryModelsTest, DeclaredDecoderLengthBoundsTheSteps) {
    testing::writeCanaryModels(folder, 256, std::nullopt);
    auto models = CanaryModels::load(folder, CanaryPrecision::int8);
    CanaryManager manager(models);
    manager.transcribe(std::vector<float>(1000, 0.1f));
    EXPECT_EQ(models.decoder->predictionCount(), 246);

    testing::writeCanaryDecoder(folder, "DecoderInt8", 128);
    models = CanaryModels::load(folder, CanaryPrecision::int8);
    CanaryManager full(models, std::vector<std::int32_t>(128, 14));
    EXPECT_EQ(full.transcribe(std::vector<float>(1000, 0.1f)), "");
    EXPECT_EQ(models.decoder->predictionCount(), 0);
    EXPECT_EQ(errorOf([&] { CanaryManager(models, {}); }), "ASR processing failed: Canary prompt is empty");
}

class CanaryDownloadTest : public kestrune::testing::HubFixture {};

TEST_F(CanaryDownloadTest, AFolderCompleteForOnePrecisionIsFetchedForAnother) {
    pageSize(16);
    const tarvenic::hub::testing_support::ScopedEnvironment data("XDG_DATA_HOME", (temp.path() / "data").string());
    const auto built = testing::buildTinyModel(temp.path() / "built");
    const auto repo = Repo(Repo::canary1bV2).remotePath();
    for (const auto precision : allCanaryPrecisions)
        for (const auto& name : ModelNames::Canary::requiredModels(precision)) {
            if (name.ends_with(".mlmodelc")) testing::publishModel(hub, repo, name, built);
        }
    hub.addFile(repo, "vocab.json", R"({"0":"a"})");

    const auto folder = CanaryModels::download(CanaryPrecision::int8);
    EXPECT_EQ(folder, temp.path() / "data" / "Kestrune" / "Models" / "canary-1b-v2");
    EXPECT_TRUE(CanaryModels::modelsExist(folder, CanaryPrecision::int8));
    EXPECT_FALSE(CanaryModels::modelsExist(folder, CanaryPrecision::int4));

    hub.clearRequests();
    CanaryModels::download(CanaryPrecision::int8);
    EXPECT_TRUE(hub.requests().empty());
    CanaryModels::download(CanaryPrecision::int4);
    EXPECT_FALSE(hub.requests().empty());
    EXPECT_TRUE(CanaryModels::modelsExist(folder, CanaryPrecision::int4));

    platform::writeFileAtomically(folder / "stale.txt", "old");
    CanaryModels::download(CanaryPrecision::int4, /*force=*/true);
    EXPECT_FALSE(fs::exists(folder / "stale.txt"));
    EXPECT_TRUE(CanaryModels::modelsExist(folder, CanaryPrecision::int4));
}

}  // namespace
}  // namespace kestrune::asr
