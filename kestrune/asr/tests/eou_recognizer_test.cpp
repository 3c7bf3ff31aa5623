// The end-of-utterance streaming recognizer, its encoder caches and its greedy decoder, on
// band-recipe models built in the real format: tones stand for words and one more tone for the
// model's end-of-utterance token.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"
#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"
#include "kestrune/asr/tests/band_recognizer_inputs.hpp"
#include "kestrune/asr/shared/transducer_mel_front_end.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using namespace testing;

constexpr std::int64_t endBand = 7;

class EouTest : public ::testing::Test {
protected:
    fs::path models(StreamingChunkSize size, band::DecoderVariant decoder = band::DecoderVariant::oneStep,
                    bool fused = false, band::JointVariant joint = band::JointVariant::normal) {
        const auto& geometry = info(size);
        const auto folder = temp.path() / ("m" + std::to_string(counter++));
        band::writeEouModels(folder, recipe, geometry.preCacheSize, size == StreamingChunkSize::ms160 ? 4 : 8, decoder,
                             fused, joint);
        return folder;
    }
    RnntDecoder decoder(const fs::path& folder, bool fused = false) {
        return RnntDecoder(platform::ml::Model::load(folder / "decoder.mlmodelc"),
                           platform::ml::Model::load(folder / "joint_decision.mlmodelc"),
                           fused ? platform::ml::Model::load(folder / "decoder_joint_decision_fused.mlmodelc") : nullptr);
    }

    kestrune::testing::CapturedLog captured;
    platform::TemporaryFolder temp{"kestrune-eou-"};
    band::BandRecipe recipe = band::eouRecipe();
    int counter = 0;
};

TEST_F(EouTest, DecoderStopsAtTheEndTokenAndEmitsAtMostTwoPerFrame) {
    auto rnnt = decoder(models(StreamingChunkSize::ms160));
    auto result = rnnt.decodeWithEOU(testing::bandFrames(recipe, {endBand, 1}), 0, 0, std::nullopt);
    EXPECT_TRUE(result.eouDetected);
    EXPECT_TRUE(result.tokenIds.empty());
    EXPECT_EQ(rnnt.lastToken(), 1026);
    result = rnnt.decodeWithEOU(testing::bandFrames(recipe, {0, 1, 1, 2, endBand, 3}), 0, 0, std::nullopt);
    EXPECT_EQ(result.tokenIds, (std::vector<std::int64_t>{11, 23}));
    EXPECT_EQ(result.tokenFrames, (std::vector<std::int64_t>{1, 3}));
    EXPECT_TRUE(result.eouDetected);
    EXPECT_EQ(rnnt.lastToken(), 23);
    // Consecutive calls continue the state: band 2 again emits nothing.
    result = rnnt.decodeWithEOU(testing::bandFrames(recipe, {2, 3}), 0, 0, 5);
    EXPECT_EQ(result.tokenIds, (std::vector<std::int64_t>{35}));
    EXPECT_EQ(result.tokenFrames, (std::vector<std::int64_t>{1}));

    auto never = decoder(models(StreamingChunkSize::ms160, band::DecoderVariant::oneStep, false,
                                band::JointVariant::neverBlank));
    result = never.decodeWithEOU(testing::bandFrames(recipe, {0, 0, 0}), 0, 1, std::nullopt);
    EXPECT_EQ(result.tokenFrames, (std::vector<std::int64_t>{1, 1, 2, 2}));
}

TEST_F(EouTest, DecoderInputsAndErrors) {
    const auto frames = testing::bandFrames(recipe, {1, 0, 2, 2, 3});
    const auto reference = decoder(models(StreamingChunkSize::ms160));
    auto one = reference;
    const auto expected = one.decodeWithEOU(frames, 0, 0, std::nullopt).tokenIds;
    EXPECT_EQ(expected, (std::vector<std::int64_t>{11, 23, 35}));
    // A decoder that returns three steps feeds its last one.
    auto three = decoder(models(StreamingChunkSize::ms160, band::DecoderVariant::threeSteps));
    EXPECT_EQ(three.decodeWithEOU(frames, 0, 0, std::nullopt).tokenIds, expected);
    // The fused model alone serves when present.
    const auto fusedFolder = models(StreamingChunkSize::ms160, band::DecoderVariant::oneStep, true);
    const auto decoderModel = platform::ml::Model::load(fusedFolder / "decoder.mlmodelc");
    RnntDecoder fused(decoderModel, platform::ml::Model::load(fusedFolder / "joint_decision.mlmodelc"),
                      platform::ml::Model::load(fusedFolder / "decoder_joint_decision_fused.mlmodelc"));
    EXPECT_EQ(fused.decodeWithEOU(frames, 0, 0, std::nullopt).tokenIds, expected);
    EXPECT_EQ(decoderModel->predictionCount(), 0);
    // Nothing to decode runs no model.
    EXPECT_TRUE(fused.decodeWithEOU(frames, 0, 3, 2).tokenIds.empty());
    auto missing = decoder(models(StreamingChunkSize::ms160, band::DecoderVariant::oneStep, false,
                                  band::JointVariant::noTokenId));
    EXPECT_EQ(errorOf([&] { missing.decodeWithEOU(frames, 0, 0, std::nullopt); }),
              "RNNT decoder missing expected output: token_id");
}

TEST_F(EouTest, ChunkSizes) {
    struct Row {
        StreamingChunkSize size;
        std::int64_t frameMs;
        const char* name;
    };
    for (const auto& row : {Row{StreamingChunkSize::ms160, 40, "Parakeet EOU 120M (160ms)"},
                            Row{StreamingChunkSize::ms320, 80, "Parakeet EOU 120M (630ms)"},
                            Row{StreamingChunkSize::ms1280, 80, "Parakeet EOU 120M (1280ms)"}}) {
        EXPECT_EQ(info(row.size).frameDurationMs(), row.frameMs) << row.name;
        EXPECT_EQ(StreamingEouAsrManager(std::nullopt, row.size).displayName(), row.name);
        EXPECT_EQ(info(row.size).melFrames, info(row.size).chunkSamples / 160 + 1);
    }
    EXPECT_EQ(repo(StreamingChunkSize::ms1280).folderName(), "parakeet-eou-streaming/1280ms");
}

TEST_F(EouTest, ChunksOverlapAndFinishDecodesEverySample) {
    StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160);
    EXPECT_EQ(errorOf([&] { manager.processBufferedAudio(); }), "(no error)") << "an empty buffer decodes nothing";
    manager.appendSamples(std::vector<float>(2560, 0.0f));
    EXPECT_EQ(errorOf([&] { manager.processBufferedAudio(); }), "AsrManager not initialized. Call initialize() first.");
    EXPECT_EQ(manager.bufferedSamples(), 2560u) << "the audio stays buffered";
    const auto folder = models(StreamingChunkSize::ms160);
    manager.loadModelsFrom(folder);
    const auto encoder = platform::ml::Model::load(folder / "streaming_encoder.mlmodelc");
    EXPECT_EQ(manager.bufferedSamples(), 0u) << "loading empties the buffer";
    manager.appendSamples(std::vector<float>(2559, 0.0f));
    manager.processBufferedAudio();
    EXPECT_EQ(manager.bufferedSamples(), 2559u);
    manager.appendSamples({0.0f});
    manager.processBufferedAudio();
    EXPECT_EQ(manager.bufferedSamples(), 1280u);

    // A word beyond the first chunk still buffered at the end is decoded by finish(), through the
    // chunks' overlap and a zero-padded last chunk.
    manager.reset();
    manager.appendSamples(band::speak(recipe, {{0, 2}, {1, 1}}));
    EXPECT_EQ(manager.finish(), "alpha");
    EXPECT_EQ(manager.finish(), "");
}

TEST_F(EouTest, LongChunksAndTheirTimes) {
    StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms1280);
    manager.loadModelsFrom(models(StreamingChunkSize::ms1280));
    // Band 1 in the first chunk, band 2 starting the second.
    manager.appendSamples(band::speak(recipe, {{0, 4}, {1, 4}, {0, 8}, {2, 4}, {0, 12}}));
    manager.processBufferedAudio();
    EXPECT_EQ(manager.bufferedSamples(), 0u);
    const auto times = manager.getTokenTimestampsMs();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_LT(times[0], 1280);
    EXPECT_GE(times[1], 1280);
    EXPECT_EQ(manager.getRawTokenStrings(), (std::vector<std::string>{"\u2581alpha", "\u2581bravo"}));
    EXPECT_EQ(manager.finish(), "alpha bravo");
    // Three full chunks appended without processing are all decoded by finish().
    manager.reset();
    manager.appendSamples(band::speak(recipe, {{0, 4}, {1, 4}, {0, 12}, {2, 4}, {0, 12}, {3, 4}, {0, 8}}));
    EXPECT_EQ(manager.finish(), "alpha bravo charlie");
}

TEST_F(EouTest, EndOfUtteranceIsConfirmedAfterTheDebounce) {
    StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160);
    manager.loadModelsFrom(models(StreamingChunkSize::ms160));
    std::vector<std::string> utterances, partials;
    manager.setEouCallback([&](const std::string& text) { utterances.push_back(text); });
    manager.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
    // Words, then the end tone over whole 80 ms steps, then silence.
    manager.appendSamples(band::speak(recipe, {{0, 2}, {1, 3}, {0, 1}, {2, 3}, {0, 1}, {endBand, 1}, {0, 30}}));
    manager.processBufferedAudio();
    ASSERT_EQ(utterances, (std::vector<std::string>{"alpha bravo"}));
    EXPECT_EQ(partials.back(), "alpha bravo");
    EXPECT_TRUE(manager.eouDetected());
    const auto ends = manager.getEouTimestampsMs();
    ASSERT_EQ(ends.size(), 1u);
    // The end band starts at 800 ms and ends at 880 ms; the end is confirmed 1,280 ms after it
    // first shows, within one chunk.
    EXPECT_GE(ends[0], 880 + 1280 - 80);
    EXPECT_LE(ends[0], 880 + 1280 + 80);
    bool logged = false;
    for (const auto& message : captured.log().messages())
        logged = logged || message == "EOU confirmed at chunk " + std::to_string((ends[0] - 80) / 80) + " (" +
                                          std::to_string(ends[0]) + "ms)";
    EXPECT_TRUE(logged);
    EXPECT_EQ(manager.finish(), "alpha bravo");
    EXPECT_TRUE(manager.eouDetected()) << "latched until reset()";
    manager.reset();
    EXPECT_FALSE(manager.eouDetected());
}

TEST_F(EouTest, InjectedSilenceEndsTheUtteranceAndEveryChunksFeaturesAreDumped) {
    StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160, 1280, true);
    EXPECT_TRUE(manager.debugFeatures());
    manager.loadModelsFrom(models(StreamingChunkSize::ms160));
    std::vector<std::string> utterances;
    manager.setEouCallback([&](const std::string& text) { utterances.push_back(text); });
    // A word and the end tone, 8960 samples: six chunks of 2560 every 1280, 1280 left over.
    const auto audio = band::speak(recipe, {{0, 2}, {1, 3}, {0, 1}, {endBand, 1}});
    manager.appendSamples(audio);
    manager.processBufferedAudio();
    EXPECT_TRUE(utterances.empty());
    // Two seconds of silence decode nothing by themselves, then confirm the end: 25 more chunks.
    manager.injectSilence(2.0);
    EXPECT_EQ(manager.bufferedSamples(), 1280u + 32000u);
    manager.processBufferedAudio();
    EXPECT_EQ(utterances, (std::vector<std::string>{"alpha"}));
    EXPECT_EQ(manager.bufferedSamples(), 1280u);

    const auto readDump = [](const fs::path& file) { return nlohmann::json::parse(platform::readFile(file)); };
    const auto file = temp.path() / "features.json";
    manager.saveDebugFeatures(file);
    const auto dump = readDump(file);
    constexpr std::size_t block = 128 * 17;
    ASSERT_EQ(dump.at("count").get<std::size_t>(), 31 * block);
    const auto values = dump.at("mel_features").get<std::vector<float>>();
    ASSERT_EQ(values.size(), 31 * block);
    // Block k holds chunk k's band-major features, its pre-emphasis started afresh.
    auto frontEnd = makeTransducerMelFrontEnd(128);
    for (const std::size_t k : {0u, 5u}) {
        const auto expected = frontEnd->computeFlat(std::span(audio).subspan(k * 1280, 2560), 0.0f).mel;
        ASSERT_EQ(expected.size(), block);
        for (std::size_t i = 0; i < block; ++i) ASSERT_FLOAT_EQ(values[k * block + i], expected[i]) << k << " " << i;
    }
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Dumped " + std::to_string(31 * block) + " features to " + file.string()),
              messages.end());

    // finish() keeps them, one more chunk included; reset() drops them.
    EXPECT_EQ(manager.finish(), "alpha");
    manager.saveDebugFeatures(file);
    EXPECT_EQ(readDump(file).at("count").get<std::size_t>(), 32 * block);
    manager.reset();
    manager.saveDebugFeatures(file);
    EXPECT_EQ(readDump(file).at("count").get<std::size_t>(), 0u);
    EXPECT_TRUE(readDump(file).at("mel_features").empty());

    // A dump that cannot be written is an error and is not logged.
    const auto nowhere = temp.path() / "missing" / "features.json";
    EXPECT_NE(errorOf([&] { manager.saveDebugFeatures(nowhere); }), "(no error)");
    for (const auto& message : captured.log().messages()) EXPECT_EQ(message.find(nowhere.string()), std::string::npos);

    // Without the switch nothing is kept.
    StreamingEouAsrManager plain(std::nullopt, StreamingChunkSize::ms160);
    plain.loadModelsFrom(models(StreamingChunkSize::ms160));
    plain.appendSamples(audio);
    plain.processBufferedAudio();
    plain.saveDebugFeatures(file);
    EXPECT_EQ(readDump(file).at("count").get<std::size_t>(), 0u);
}

TEST_F(EouTest, InjectedSilenceIsTheWholeSamplesOfAUsableDuration) {
    StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms1280);
    const struct {
        double seconds;
        std::size_t added;
        bool refused;  // then nothing is added
    } rows[] = {{0.0, 0, false},  {0.0001, 1, false}, {0.16, 2560, false},          {1.00009, 16001, false},
                {-0.5, 0, true},  {std::nan(""), 0, true}, {INFINITY, 0, true}, {1e9, 0, true}};
    for (const auto& row : rows) {
        const auto before = manager.bufferedSamples();
        const auto error = errorOf([&] { manager.injectSilence(row.seconds); });
        EXPECT_EQ(error == "(no error)", !row.refused) << row.seconds << ": " << error;
        EXPECT_EQ(manager.bufferedSamples() - before, row.added) << row.seconds;
    }
    // Before any model: buffered, not decoded.
    EXPECT_EQ(errorOf([&] { manager.processBufferedAudio(); }), "(no error)");
}

TEST_F(EouTest, LoadingSwitchesAndFolders) {
    const auto folder = models(StreamingChunkSize::ms160);
    setenv("VELM_EOU_FUSED", "1", 1);
    StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160);
    manager.loadModelsFrom(folder);
    unsetenv("VELM_EOU_FUSED");
    const auto messages = captured.log().messages();
    const auto warning = std::find(messages.begin(), messages.end(),
                                   "VELM_EOU_FUSED=1 set but decoder_joint_decision_fused.mlmodelc not found in " +
                                       folder.string() + "; using reference decoder+joint path");
    ASSERT_NE(warning, messages.end());
    EXPECT_NE(std::find(warning, messages.end(), "Models loaded successfully."), messages.end());

    // A caller's folder holds the set below "parakeet-eou-streaming/1280ms".
    const auto root = temp.path() / "root";
    fs::create_directories(root / "parakeet-eou-streaming");
    fs::rename(models(StreamingChunkSize::ms1280), root / "parakeet-eou-streaming" / "1280ms");
    ModelHub::setOfflineMode(true);
    StreamingEouAsrManager long_(std::nullopt, StreamingChunkSize::ms1280);
    const auto error = errorOf([&] { long_.loadModels(root, std::nullopt, {}); });
    ModelHub::setOfflineMode(false);
    EXPECT_EQ(error, "(no error)");
    long_.appendSamples(band::speak(recipe, {{0, 4}, {3, 4}, {0, 8}}));
    EXPECT_EQ(long_.finish(), "charlie");
}

}  // namespace
}  // namespace kestrune::asr
