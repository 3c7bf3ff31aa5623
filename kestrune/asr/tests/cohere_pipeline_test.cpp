// The Cohere pipeline on a tiny compiled model set: loading, the cache-external decoder, the
// score rules and masks, windows and transcription of short and long audio.
#include <gtest/gtest.h>

#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using CohereLanguage = CohereAsrConfig::Language;
using Variant = CoherePipeline::DecoderVariant;
using platform::ml::ComputeUnits;
using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

using kestrune::testing::errorOf;

TEST(CohereScoresTest, RepetitionPenaltyActsOncePerDistinctId) {
    std::vector<float> scores = {2.4f, -2.4f, 1.0f, 5.0f};
    CoherePipeline::applyRepetitionPenalty(scores, {0, 1, 0, 1, 0, 7, -1}, 1.2f);
    EXPECT_FLOAT_EQ(scores[0], 2.0f);
    EXPECT_FLOAT_EQ(scores[1], -2.88f);
    EXPECT_EQ(scores[2], 1.0f);
    auto unchanged = scores;
    CoherePipeline::applyRepetitionPenalty(unchanged, {0, 1}, 1.0f);
    CoherePipeline::applyRepetitionPenalty(unchanged, {}, 2.0f);
    EXPECT_EQ(unchanged, scores);
}

TEST(CohereScoresTest, NoRepeatNgramBansWhatWouldRepeat) {
    enum : std::int64_t { A = 1, B = 2, C = 3, D = 4 };
    struct Case {
        std::vector<std::int64_t> history;
        int n;
        std::vector<std::int64_t> banned;
    };
    const std::vector<Case> cases = {
        {{A, B, C, A, B}, 3, {C}},
        {{A, B, C, A, B}, 0, {}},
        {{A, B, D, A}, 1, {A, B, D}},
        {{A, B}, 3, {}},               // exactly n - 1 tokens
        {{A, B, A, B, A}, 2, {B}},
        {{A, B, A, C, A}, 2, {B, C}},
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        std::vector<float> scores(6, 1.0f);
        CoherePipeline::applyNoRepeatNgram(scores, cases[row].history, cases[row].n);
        std::vector<std::int64_t> banned;
        for (std::size_t id = 0; id < scores.size(); ++id)
            if (scores[id] == -1e9f) banned.push_back(std::int64_t(id));
        EXPECT_EQ(banned, cases[row].banned) << "row " << row;
    }
}

TEST(CohereScoresTest, MasksInTheCacheType) {
    const auto masked = [](const MultiArray& mask) {
        std::vector<std::int64_t> places;
        const auto values = mask.toFloats();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == -10000.0f) places.push_back(std::int64_t(i));
            else if (values[i] != 0.0f) ADD_FAILURE() << "value " << values[i] << " at " << i;
        }
        return places;
    };
    const auto range = [](std::int64_t from, std::int64_t to) {
        std::vector<std::int64_t> places;
        for (std::int64_t i = from; i < to; ++i) places.push_back(i);
        return places;
    };
    for (const auto type : {DataType::Float16, DataType::Float32, DataType::Float64}) {
        const auto step0 = CoherePipeline::buildSelfAttentionMask(0, true, type);
        EXPECT_EQ(step0.shape(), (std::vector<std::int64_t>{1, 1, 1, 108}));
        EXPECT_EQ(step0.dataType(), type);
        EXPECT_EQ(masked(step0), range(1, 108));
        EXPECT_EQ(masked(CoherePipeline::buildSelfAttentionMask(107, true, type)), range(0, 0));
        const auto growing = CoherePipeline::buildSelfAttentionMask(4, false, type);
        EXPECT_EQ(growing.shape(), (std::vector<std::int64_t>{1, 1, 1, 5}));
        EXPECT_EQ(masked(growing), range(0, 0));
        EXPECT_EQ(masked(CoherePipeline::buildCrossAttentionMask(438, 1, type)), range(1, 438));
        EXPECT_EQ(masked(CoherePipeline::buildCrossAttentionMask(438, 438, type)), range(0, 0));
        EXPECT_EQ(masked(CoherePipeline::buildCrossAttentionMask(438, 500, type)), range(0, 0));
        EXPECT_EQ(masked(CoherePipeline::buildCrossAttentionMask(438, 13, type)), range(13, 438));
    }
}

TEST(CohereWindowsTest, LongAudioWindowsEveryThirtySeconds) {
    using Windows = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(CoherePipeline::longWindows(960000), (Windows{{0, 560000}, {480000, 960000}}));
    EXPECT_EQ(CoherePipeline::longWindows(1040000), (Windows{{0, 560000}, {480000, 1040000}}));
    EXPECT_EQ(CoherePipeline::longWindows(1040001), (Windows{{0, 560000}, {480000, 1040000}, {960000, 1040001}}));
    EXPECT_EQ(CoherePipeline::encoderValidFrames(100, 438, 3500, 438), 13);
    EXPECT_EQ(CoherePipeline::encoderValidFrames(100, 5, 3500, 438), 5);
    EXPECT_EQ(CoherePipeline::encoderValidFrames(0, 438, 3500, 438), 1);
    EXPECT_EQ(CoherePipeline::encoderValidFrames(3500, 438, 3500, 438), 438);
}

class CoherePipelineTest : public ::testing::Test {
protected:
    CoherePipeline pipeline{std::make_shared<CohereMelSpectrogram>(
        CohereMelSpectrogram::Config{16000, 400, 160, 128, 0, 8000, 0.97f, 2, 5.9604645e-08f, 1e-5f})};
    platform::TemporaryFolder temp{"kestrune-cohere-"};
    fs::path folder = temp.path() / "cohere";

    CoherePipeline::LoadedModels load(Variant variant = Variant::v2) {
        return CoherePipeline::loadModels(folder, folder, folder, variant, ComputeUnits::cpuOnly);
    }
    std::vector<std::int64_t> decode(const CoherePipeline::LoadedModels& models, int maxNewTokens, int ngram = 0) {
        MultiArray hidden({1, 438, 16}, DataType::Float32);
        return pipeline.decodeCacheExternal(hidden, 438, CohereLanguage::english, maxNewTokens, 1.0f, ngram, *models.decoder,
                                            CoherePipeline::usesStaticSelfMask(models.decoderVariant));
    }
};

TEST_F(CoherePipelineTest, LoadingChecksTheDecoderFirst) {
    testing::writeCohereModels(folder);
    fs::remove_all(folder / "cohere_encoder.mlmodelc");  // proves the encoder is not reached
    const auto v1 = folder / "cohere_decoder_cache_external.mlmodelc";
    EXPECT_EQ(errorOf([&] { load(Variant::v1); }),
              "Model not found: Decoder not found at " + v1.string() + " (variant: v1).");

    testing::writeCohereModels(folder);
    testing::writeCohereDecoder(folder, "cohere_decoder_cache_external", true, 16, /*cacheInputs=*/false);
    EXPECT_EQ(errorOf([&] { load(Variant::v1); }),
              "Decoding failed: Decoder at " + v1.string() + " is not cache-external (missing k_cache_0).");

    platform::writeFileAtomically(folder / "vocab.json", "[\"a\"]");
    EXPECT_EQ(errorOf([&] { load(); }), "Model not found: Invalid vocab.json format");
    testing::writeCohereVocabulary(folder);
    const auto models = load();
    EXPECT_EQ(models.decoderVariant, Variant::v2);
    EXPECT_EQ(models.encoder->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(models.vocabulary.at(14), "\u2581Hello");
}

TEST_F(CoherePipelineTest, DecoderFeedsThePromptThenGeneratesWithTheCachesPassedBack) {
    testing::writeCohereModels(folder);
    auto models = load();
    EXPECT_EQ(decode(models, 96), (std::vector<std::int64_t>{14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(models.decoder->predictionCount(), 16);  // ten prompt runs, six tokens, the end

    models = load();
    EXPECT_EQ(decode(models, 0), (std::vector<std::int64_t>{14}));
    EXPECT_EQ(models.decoder->predictionCount(), 10);
    EXPECT_EQ(decode(models, 3), (std::vector<std::int64_t>{14, 15, 16, 17}));
    EXPECT_EQ(decode(models, -10), (std::vector<std::int64_t>{}));
    EXPECT_EQ(errorOf([&] { decode(models, -11); }), "Invalid input: maxNewTokens must be at least -10, got -11");

    // Banning every fed token (the prompt's 16 included) turns 15 -> 16 into the lowest free id;
    // the token being fed is not banned yet, so 2 may follow 2.
    models = load();
    EXPECT_EQ(decode(models, 96, 1), (std::vector<std::int64_t>{14, 15, 0, 1, 2, 2}));
}

TEST_F(CoherePipelineTest, PositionLimitAndEndCandidatesDuringThePrompt) {
    fs::create_directories(folder);
    testing::writeCohereEncoder(folder);
    testing::writeCohereVocabulary(folder);
    testing::writeCohereDecoder(folder, "cohere_decoder_cache_external_v2", false, std::nullopt);
    auto models = load();
    EXPECT_EQ(decode(models, 200).size(), 99u);
    EXPECT_EQ(models.decoder->predictionCount(), 108);

    // The end id wins from the third run on: ignored while the prompt is fed, final at run ten.
    testing::writeCohereDecoder(folder, "cohere_decoder_cache_external_v2", false, 3);
    models = load();
    EXPECT_EQ(decode(models, 96), (std::vector<std::int64_t>{}));
    EXPECT_EQ(models.decoder->predictionCount(), 10);
}

TEST_F(CoherePipelineTest, TranscribesShortAndLongAudio) {
    testing::writeCohereModels(folder);
    const auto models = load();
    const std::vector<float> second(16000, 0.1f);
    const auto result = pipeline.transcribe(second, models, CohereLanguage::english, 96, 1.0f, 0);
    EXPECT_EQ(result.text, "Hello, world again.");
    EXPECT_EQ(result.tokenIds, (std::vector<std::int64_t>{14, 15, 16, 17, 18, 19}));

    const auto long40 = pipeline.transcribeLong(std::vector<float>(640000, 0.1f), models, CohereLanguage::english, 96, 1.0f, 0);
    EXPECT_EQ(long40.text, "Hello, world again.");
    EXPECT_EQ(models.encoder->predictionCount(), 3);  // one window, then two

    for (const std::size_t samples : {0u, 159u})
        EXPECT_EQ(errorOf([&] { pipeline.transcribe(std::vector<float>(samples), models, CohereLanguage::english, 96, 1.0f, 0); }),
                  "Invalid input: Audio too short to extract mel features")
            << samples;
    EXPECT_NO_THROW(pipeline.transcribe(std::vector<float>(160), models, CohereLanguage::english, 96, 1.0f, 0));

    fs::create_directories(temp.path() / "v1");
    testing::writeCohereDecoder(temp.path() / "v1", "cohere_decoder_cache_external", true);
    const auto v1 = CoherePipeline::loadModels(folder, temp.path() / "v1", folder, Variant::v1, ComputeUnits::all);
    EXPECT_EQ(pipeline.transcribe(second, v1, CohereLanguage::english, 96, 1.0f, 0).text, "Hello, world again.");
}

TEST_F(CoherePipelineTest, FewerThan128MelBinsAreRefused) {
    EXPECT_EQ(errorOf([] {
                  CoherePipeline(std::make_shared<CohereMelSpectrogram>(
                      CohereMelSpectrogram::Config{16000, 400, 160, 80, 0, 8000, 0.97f, 2, 1e-6f, 1e-5f}));
              }),
              "Invalid input: The encoder needs 128 mel bins");
}

}  // namespace
}  // namespace kestrune::asr
