// The Paraformer recognizer: integrate-and-fire, configuration, the vocabulary reader, the model
// set's loading rules and transcription with a tiny compiled model set, also through a fake hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "kestrune/asr/paraformer/paraformer_cif.hpp"
#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/asr/tests/marked_model_set.hpp"
#include "kestrune/asr/tests/paraformer_test_models.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;
using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

using kestrune::testing::errorOf;

TEST(ParaformerCifTest, FiresAtWholeTokensAndAtTheTail) {
    const std::vector<float> r0 = {1, 2}, r1 = {10, 20}, r2 = {100, 200}, r3 = {1000, 2000};
    struct Case {
        std::vector<std::vector<float>> rows;
        std::vector<float> alphas;
        std::vector<std::vector<float>> embeds;
        std::vector<std::int64_t> frames;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}, {}},
        {{r0, r1, r2, r3}, {0.5f, 0.5f, 0.5f, 0.5f}, {{5.5f, 11}, {550, 1100}}, {1, 3}},
        {{r0, r1}, {0.3f, 0.3f}, {{0.3f * 1 + 0.3f * 10, 0.3f * 2 + 0.3f * 20}}, {2}},
        {{r0}, {2.5f}, {{1, 2}, {1.5f, 3}}, {0, 1}},
        {{r0, r1, r2}, {0.25f, 0.75f, 0.1f}, {{0.25f + 7.5f, 0.5f + 15}}, {1}},
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const auto result = ParaformerCif::integrateAndFireWithFireFrames(cases[row].rows, cases[row].alphas);
        EXPECT_EQ(result.fireFrames, cases[row].frames) << "row " << row;
        ASSERT_EQ(result.embeds.size(), cases[row].embeds.size()) << "row " << row;
        for (std::size_t k = 0; k < result.embeds.size(); ++k)
            for (std::size_t d = 0; d < 2; ++d)
                EXPECT_FLOAT_EQ(result.embeds[k][d], cases[row].embeds[k][d]) << "row " << row << " token " << k;
    }
}

TEST(ParaformerConfigTest, BucketsAndPrecisions) {
    for (const auto& [frames, bucket] :
         std::vector<std::pair<int, int>>{{0, 128}, {1, 128}, {128, 128}, {129, 256}, {512, 512}, {513, 1024}, {1800, 1800}, {1801, 1800}})
        EXPECT_EQ(ParaformerConfig::pickEncoderBucket(frames), bucket) << frames;
    EXPECT_EQ(paraformerPrecision("fp16"), ParaformerPrecision::fp16);
    EXPECT_EQ(paraformerPrecision("FP16"), std::nullopt);
}

TEST(ParaformerTextTest, TokenIdsToText) {
    const std::map<std::int64_t, std::string> vocabulary = {
        {5, "\u4f60"}, {7, "\u597d"}, {9, "\u2581hello"}, {10, "\u2581world"}, {11, "hel@@"}, {12, "lo"},
        {13, "\u2581lo"}, {14, "x@@"}, {16, "\u2581hel@@"}};
    const std::vector<std::pair<std::vector<std::int64_t>, std::string>> cases = {
        {{5, 0, 2, 7}, "\u4f60\u597d"},
        {{9, 10}, "hello world"},
        {{9, 99, 10}, "hello world"},
        {{11, 12}, "hello"},
        {{9, 16, 13, 10}, "hello hello world"},
        {{11, 14, 12}, "helxlo"},
        {{9, 14}, "hellox"},
        {{14}, "x"},
    };
    for (const auto& [ids, text] : cases) EXPECT_EQ(ParaformerManager::decodeTokenIds(ids, vocabulary), text) << text;
}

TEST(ParaformerTextTest, RowsFollowTheFrameStrideInEitherPrecision) {
    MultiArray half({1, 3, 4}, DataType::Float16, {30, 10, 1});
    MultiArray single({1, 3, 4}, DataType::Float32);
    for (std::int64_t r = 0; r < 3; ++r)
        for (std::int64_t c = 0; c < 4; ++c) {
            half.setValueAt({0, r, c}, double(r * 4 + c) + 0.5);
            single.setValueAt({0, r, c}, double(r * 4 + c) + 0.5);
        }
    const std::vector<std::vector<float>> expected = {{0.5f, 1.5f, 2.5f}, {4.5f, 5.5f, 6.5f}};
    EXPECT_EQ(ParaformerManager::rows(half, 2, 3), expected);
    EXPECT_EQ(ParaformerManager::rows(single, 2, 3), expected);
}

class ParaformerModelsTest : public ::testing::Test {
protected:
    platform::TemporaryFolder temp{"kestrune-paraformer-"};
    fs::path folder = temp.path() / "paraformer-large-zh";
    kestrune::testing::CapturedLog captured;
};

TEST_F(ParaformerModelsTest, LoadingRules) {
    const auto int8 = ParaformerModels::requiredFiles(ParaformerPrecision::int8);
    EXPECT_TRUE(int8.contains("ParaformerEncoder_int8.mlmodelc"));
    EXPECT_TRUE(int8.contains("ParaformerDecoder_int8.mlmodelc"));
    EXPECT_FALSE(int8.contains("ParaformerEncoder.mlmodelc"));

    testing::writeParaformerModels(folder);
    EXPECT_TRUE(ParaformerModels::modelsExist(folder, ParaformerPrecision::int8));
    EXPECT_FALSE(ParaformerModels::modelsExist(folder, ParaformerPrecision::fp16));
    EXPECT_EQ(errorOf([&] { ParaformerModels::load(folder, ParaformerPrecision::fp16); }),
              "ASR processing failed: Paraformer model not found: ParaformerEncoder");
    testing::writeParaformerEncoder(folder, "ParaformerEncoder");
    testing::writeParaformerDecoder(folder, "ParaformerDecoder", /*asPackage=*/true);
    const auto models = ParaformerModels::load(folder, ParaformerPrecision::fp16);
    EXPECT_FALSE(ParaformerModels::modelsExist(folder, ParaformerPrecision::fp16));
    EXPECT_EQ(models.preprocessor->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(models.decoder->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    ParaformerManager manager(models);
    EXPECT_EQ(manager.transcribe(testing::paraformerAudio({0.35f, 0.35f, 0.55f, 0.55f})), "\u4f60\u597d");
}

TEST_F(ParaformerModelsTest, TranscribesTokensByTheLoudFrames) {
    testing::writeParaformerModels(folder);
    const auto models = ParaformerModels::load(folder, ParaformerPrecision::int8);
    ParaformerManager manager(models);
    // Two loud frames per token, quiet frames between; 'hel@@' joins '▁lo'.
    const auto audio = testing::paraformerAudio({0.1f, 0.35f, 0.35f, 0.1f, 0.55f, 0.55f, 0.75f, 0.75f, 0.85f, 0.85f, 0.1f});
    EXPECT_EQ(manager.transcribe(audio), "\u4f60\u597dhello");
    EXPECT_EQ(models.decoder->predictionCount(), 1);

    // No firing: no decoder run.
    EXPECT_EQ(manager.transcribe(testing::paraformerAudio(std::vector<float>(10, 0.1f))), "");
    EXPECT_EQ(models.decoder->predictionCount(), 1);

    // 600 frames are cut to 512: 256 tokens fire, 128 reach the text.
    EXPECT_EQ(manager.transcribe(testing::paraformerAudio(std::vector<float>(600, 0.55f))),
              [] {
                  std::string text;
                  for (int i = 0; i < 128; ++i) text += "\u597d";
                  return text;
              }());
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "audio too long (600 frames); truncating to 512"), messages.end());
}

TEST_F(ParaformerModelsTest, NarrowEncoderOutputIsAnError) {
    testing::writeParaformerModels(folder);
    testing::writeParaformerEncoder(folder, "ParaformerEncoder_int8", false, 256);
    ParaformerManager manager(ParaformerModels::load(folder, ParaformerPrecision::int8));
    EXPECT_EQ(errorOf([&] { manager.transcribe(testing::paraformerAudio({0.55f, 0.55f})); }),
              "ASR processing failed: Paraformer encoder output must hold 512 values for each of 2 frames");
}

class ParaformerDownloadTest : public kestrune::testing::HubFixture {
protected:
    // A whole int8 set published on the hub, with the data folder under the test's own.
    void publishSet() {
        data.emplace("XDG_DATA_HOME", (temp.path() / "data").string());
        const auto built = temp.path() / "built";
        testing::writeParaformerModels(built);
        testing::writeParaformerEncoder(built, "ParaformerEncoder");
        testing::writeParaformerDecoder(built, "ParaformerDecoder");
        const auto repo = Repo(Repo::paraformerLargeZh).remotePath();
        for (const auto& entry : fs::directory_iterator(built)) {
            const auto name = entry.path().filename().string();
            if (entry.is_directory()) testing::publishModel(hub, repo, name, entry.path());
            else hub.addFile(repo, name, platform::readFile(entry.path()));
        }
    }
    std::optional<tarvenic::hub::testing_support::ScopedEnvironment> data;
};

TEST_F(ParaformerDownloadTest, LoadsThroughTheHub) {
    pageSize(16);
    publishSet();
    auto manager = ParaformerManager::load(ParaformerPrecision::int8);
    EXPECT_EQ(manager->transcribe(testing::paraformerAudio({0.55f, 0.55f, 0.35f, 0.35f})), "\u597d\u4f60");
    EXPECT_TRUE(ParaformerModels::modelsExist(temp.path() / "data" / "Kestrune" / "Models" / "paraformer-large-zh",
                                              ParaformerPrecision::int8));
    hub.clearRequests();
    ParaformerModels::download(ParaformerPrecision::int8);
    EXPECT_TRUE(hub.requests().empty());
}

// The same set through the hub, replaced by a marked set once its preprocessor has been read:
// the load that met the change fails, the recovery fetches the folder again and loads it whole,
// so the preprocessor and the vocabulary are the hub's.
TEST_F(ParaformerDownloadTest, AFolderReplacedWhileTheHubLoadsItIsLoadedAgainWhole) {
    publishSet();
    const fs::path target = ParaformerModels::download(ParaformerPrecision::int8), next = temp.path() / "next";
    testing::writeParaformerModels(next);
    testing::markNextSet(next, "ParaformerPreprocessor.mlmodelc");
    std::optional<ParaformerModels> models;
    {
        const test_support::files::OnFirstRead update(target / "ParaformerPreprocessor.mlmodelc" / "model.mil",
                                                      [&] { test_support::files::exchangeFolders(next, target); });
        testing::runAtLowestPriority([&] { models = ParaformerModels::downloadAndLoad(ParaformerPrecision::int8); });
    }
    EXPECT_EQ(testing::setMarkOf(*models->preprocessor), "");
    EXPECT_EQ(models->vocabulary.at(6), "\u4f60") << "one folder's models with the other's vocabulary";
}

}  // namespace
}  // namespace kestrune::asr

namespace kestrune::asr {
namespace {

TEST(ParaformerTimestampsTest, Helpers) {
    EXPECT_EQ(ParaformerManager::cifWoHiddenFireIndices({0.5f, 0.6f, 0.2f, 0.9f}, 0.9999f), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(ParaformerManager::cifWoHiddenFireIndices({}, 0.9999f), (std::vector<std::int64_t>{}));
    EXPECT_EQ(ParaformerManager::smooth({1, 2, 3, 4}, 3), (std::vector<float>{1.5f, 2, 3, 3.5f}));
    EXPECT_EQ(ParaformerManager::smooth({1, 2, 3}, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ParaformerManager::smooth({1, 5, 3}, 1), (std::vector<float>{1, 5, 3}));
    EXPECT_EQ(ParaformerManager::percentile({5, 1, 3, 2}, 0.5), 2.0f);
    EXPECT_EQ(ParaformerManager::percentile({}, 0.5), 0.0f);
    EXPECT_EQ(ParaformerManager::energyEnvelope(std::vector<float>(320, 0.5f), 16000, 0.01), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(ParaformerManager::energyEnvelope(std::vector<float>(479, 0.5f), 16000, 0.01).size(), 2u);
    EXPECT_EQ(ParaformerManager::energyEnvelope(std::vector<float>(160, 0.5f), 16000, 0.01), (std::vector<float>{}));
}

TEST(ParaformerTimestampsTest, TokensSnapToTheNearestSpeechRunElseFollowTheirDuration) {
    std::vector<float> envelope(100, 0.0f);
    std::fill(envelope.begin() + 10, envelope.begin() + 15, 1.0f);
    std::fill(envelope.begin() + 30, envelope.begin() + 41, 1.0f);
    std::fill(envelope.begin() + 60, envelope.begin() + 62, 1.0f);  // too short to count
    const auto placed = ParaformerManager::placeTokens({"a"}, {0.20f, 0.50f}, envelope, 0.5f, 1.0);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].start, 0.10);
    EXPECT_DOUBLE_EQ(placed[0].end, 0.14);

    // Silence: the tokens tile the audio by their nominal durations (at least 0.1 s), cut at its end.
    const std::vector<float> silent(100, 0.0f);
    const auto tiled = ParaformerManager::placeTokens({"a", "b", "c"}, {0.0f, 0.3f, 0.35f, 0.9f}, silent, 1e-4f, 1.0);
    ASSERT_EQ(tiled.size(), 3u);
    EXPECT_NEAR(tiled[0].end, 0.3, 1e-6);
    EXPECT_NEAR(tiled[1].start, 0.3, 1e-6);
    EXPECT_NEAR(tiled[1].end, 0.4, 1e-6);  // 0.05 s of nominal duration, 0.1 s at least
    // The last lasts min(D - s0, max(2 x the lower median gap (0.05), 0.4)) = 0.4 s from the previous end.
    EXPECT_NEAR(tiled[2].end, 0.8, 1e-6);
}

TEST(ParaformerTimestampsTest, PiecesJoinAcrossContinuationMarks) {
    using Piece = ParaformerManager::TimedPiece;
    EXPECT_EQ(ParaformerManager::joinPieces({Piece{"hel@@", 0.1, 0.2}, Piece{"\u2581lo", 0.2, 0.3}, Piece{"\u2581\u4f60", 0.3, 0.5}}),
              (std::vector<TimestampedSegment>{{0.1, 0.3, "hello"}, {0.3, 0.5, "\u4f60"}}));
    EXPECT_EQ(ParaformerManager::joinPieces({Piece{"a@@", 0.0, 0.1}, Piece{"b@@", 0.1, 0.2}, Piece{"c", 0.2, 0.3}, Piece{"x@@", 0.4, 0.5}}),
              (std::vector<TimestampedSegment>{{0.0, 0.3, "abc"}, {0.4, 0.5, "x"}}));
    EXPECT_EQ(ParaformerManager::joinPieces({Piece{"\u2581", 0.0, 0.1}}), (std::vector<TimestampedSegment>{}));
}

TEST_F(ParaformerModelsTest, SegmentsFollowTheLoudBands) {
    testing::writeParaformerModels(folder);
    ParaformerManager manager(ParaformerModels::load(folder, ParaformerPrecision::int8));
    // 60 ms frames: '好' loud from 0.18 s to 0.30 s, '你' from 0.48 s to 0.60 s.
    const auto segments = manager.transcribeWithTimestamps(
        testing::paraformerAudio({0.1f, 0.1f, 0.1f, 0.55f, 0.55f, 0.1f, 0.1f, 0.1f, 0.35f, 0.35f, 0.1f, 0.1f, 0.1f}));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, "\u597d");
    EXPECT_EQ(segments[1].text, "\u4f60");
    EXPECT_NEAR(segments[0].startTime, 0.18, 0.015);
    EXPECT_NEAR(segments[0].endTime, 0.30, 0.015);
    EXPECT_NEAR(segments[1].startTime, 0.48, 0.015);
    EXPECT_NEAR(segments[1].endTime, 0.60, 0.015);
    EXPECT_EQ(manager.transcribeWithTimestamps(testing::paraformerAudio(std::vector<float>(10, 0.1f))),
              std::vector<TimestampedSegment>{});
}

}  // namespace
}  // namespace kestrune::asr
