// The Parakeet Unified transducer decoder and both recognizers, on band-recipe models built in
// the real format: tones of distinct frequencies stand for words.
#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/asr/tests/audio_inputs.hpp"
#include "kestrune/asr/tests/band_recognizer_inputs.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class UnifiedTest : public ::testing::Test {
protected:
    fs::path models(const std::string& suffix, band::JointVariant joint = band::JointVariant::normal) {
        const auto folder = temp.path() / (suffix.empty() ? "offline" : suffix) / std::to_string(int(joint));
        if (!fs::exists(folder)) band::writeUnifiedModels(folder, recipe, suffix, joint);
        return folder;
    }
    UnifiedRnntDecoder decoder(band::JointVariant joint = band::JointVariant::normal) {
        const auto folder = models("70_7_7", joint);
        return UnifiedRnntDecoder(platform::ml::Model::load(folder / "parakeet_unified_decoder.mlmodelc"),
                                  platform::ml::Model::load(folder / "parakeet_unified_joint_decision_single_step.mlmodelc"),
                                  UnifiedConfig::published(7, 7));
    }

    platform::TemporaryFolder temp{"kestrune-unified-"};
    band::BandRecipe recipe = band::BandRecipe::unified();
};

TEST_F(UnifiedTest, DecoderEmitsEachRunOnceAndCarriesItsState) {
    auto whole = decoder();
    const auto frames = testing::bandFrames(recipe, {0, 1, 1, 0, 2, 2, 3, 0, 1, 0});
    const auto all = whole.decode(frames, 0, 10, 100);
    const std::vector<UnifiedRnntDecoder::Emission> expected = {{11, 101, 0}, {23, 104, 0}, {35, 106, 0}, {11, 108, 0}};
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].token, expected[i].token) << i;
        EXPECT_EQ(all[i].frame, expected[i].frame) << i;
        EXPECT_GT(all[i].prob, 0.9f) << i;
    }
    // Two calls over [0, 5) and [5, 10) are one call over [0, 10).
    auto split = decoder();
    auto first = split.decode(frames, 0, 5, 100);
    const auto second = split.decode(frames, 5, 10, 100);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, all);
    // An empty range keeps the state: band 1 again after it is still held down.
    const auto emptyBefore = split.lastToken();
    EXPECT_TRUE(split.decode(frames, 3, 3, 0).empty());
    EXPECT_EQ(split.lastToken(), emptyBefore);
    split.reset();
    EXPECT_EQ(split.lastToken(), 1024);
    EXPECT_EQ(split.decode(frames, 1, 2, 0).size(), 1u);
}

TEST_F(UnifiedTest, DecoderLimitsAndErrors) {
    auto never = decoder(band::JointVariant::neverBlank);
    const auto frames = testing::bandFrames(recipe, {0, 0});
    const auto emissions = never.decode(frames, 0, 2, 0);
    ASSERT_EQ(emissions.size(), 20u);
    EXPECT_EQ(emissions[9].frame, 0);
    EXPECT_EQ(emissions[10].frame, 1);
    auto missing = decoder(band::JointVariant::noTokenId);
    EXPECT_EQ(errorOf([&] { missing.decode(frames, 0, 2, 0); }),
              "ASR processing failed: Unified joint decision missing token_id");
    // The failed call left the state as it was.
    EXPECT_EQ(missing.lastToken(), 1024);
}

TEST_F(UnifiedTest, StreamingLifecycle) {
    StreamingUnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(7, 1), UnifiedEncoderPrecision::int8);
    EXPECT_EQ(manager.displayName(), "Parakeet Unified 0.6B (640ms)");
    EXPECT_EQ(manager.mlConfiguration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    EXPECT_EQ(errorOf([&] { manager.processBufferedAudio(); }), "AsrManager not initialized. Call initialize() first.");
    EXPECT_EQ(errorOf([&] { manager.finish(); }), "AsrManager not initialized. Call initialize() first.");
    manager.loadModelsFrom(models("70_7_1"));
    EXPECT_EQ(manager.finish(), "");
    manager.cleanup();
    EXPECT_EQ(errorOf([&] { manager.processBufferedAudio(); }), "AsrManager not initialized. Call initialize() first.");
}

TEST_F(UnifiedTest, StreamingWaitsForTheFirstWindowAndFlushesTheLookAhead) {
    StreamingUnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(7, 7), UnifiedEncoderPrecision::int8);
    const auto folder = models("70_7_7");
    manager.loadModelsFrom(folder);
    const auto audio = band::speak(recipe, testing::bandScript);
    std::vector<std::string> partials;
    manager.setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
    manager.appendSamples(std::vector<float>(audio.begin(), audio.begin() + 17919));
    manager.processBufferedAudio();
    EXPECT_EQ(manager.getPartialTranscript(), "");
    manager.appendSamples(std::vector<float>(audio.begin() + 17919, audio.end()));
    manager.processBufferedAudio();
    const auto partial = manager.getPartialTranscript();
    EXPECT_EQ(manager.finish(), testing::bandScriptText);
    EXPECT_EQ(partial.find("echo"), std::string::npos) << "the look-ahead is decoded only by finish()";
    ASSERT_FALSE(partials.empty());
    EXPECT_EQ(partials.back(), testing::bandScriptText);
    // Finished: nothing more until reset().
    manager.appendSamples(audio);
    manager.processBufferedAudio();
    EXPECT_EQ(manager.finish(), testing::bandScriptText);
    const auto timings = manager.consumeTokenTimings();
    ASSERT_EQ(timings.size(), 6u);
    EXPECT_EQ(timings[0].token, " alpha");
    EXPECT_EQ(timings[0].tokenId, 11);
    EXPECT_TRUE(manager.consumeWordTimings().empty());
    manager.reset();
    EXPECT_EQ(manager.getPartialTranscript(), "");
    manager.appendAudio(testing::monoBuffer(audio));
    EXPECT_EQ(manager.finish(), testing::bandScriptText);
    const auto words = manager.consumeWordTimings();
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[2].word, "charlies");
}

TEST_F(UnifiedTest, StreamingClipsTheEndOfATokenOnTheSameFrame) {
    StreamingUnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(7, 7), UnifiedEncoderPrecision::int8);
    manager.loadModelsFrom(models("70_7_7", band::JointVariant::neverBlank));
    manager.appendSamples(std::vector<float>(17920, 0.0f));
    manager.processBufferedAudio();
    const auto timings = manager.consumeTokenTimings();
    ASSERT_EQ(timings.size(), 70u);  // 7 frames of 10
    EXPECT_EQ(timings[0].startTime, 0.0);
    EXPECT_EQ(timings[0].endTime, 0.0);
    EXPECT_DOUBLE_EQ(timings[9].endTime, 0.08);
    EXPECT_DOUBLE_EQ(timings[69].startTime, 6 * 0.08);
}

TEST(UnifiedBatchLayoutTest, WindowStarts) {
    const UnifiedBatchLayout layout{UnifiedConfig::published(13, 13)};
    EXPECT_EQ(layout.windowSamples(), 239360);
    EXPECT_EQ(layout.overlapSamples(), 32000);
    EXPECT_EQ(layout.strideSamples(), 207360);
    const std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> rows = {
        {0, {}},
        {1, {0}},
        {239360, {0}},
        {239361, {0, 207360}},
        {446720, {0, 207360}},
        {480000, {0, 207360, 414720}},
    };
    for (const auto& [samples, starts] : rows) EXPECT_EQ(layout.chunkStarts(samples), starts) << samples;
}

TEST(UnifiedAsrManagerTimingsTest, EndsAreClipped) {
    const Vocabulary vocabulary = {{5, "\u2581a"}, {6, "b"}};
    const auto timings = UnifiedAsrManager::tokenTimings({{5, 10, 0.5f, 0}, {6, 10, 0.7f, 0}, {9, 11, 1, 0}}, 0.08,
                                                         vocabulary, std::nullopt);
    ASSERT_EQ(timings.size(), 2u);
    EXPECT_EQ(timings[0].token, " a");
    EXPECT_DOUBLE_EQ(timings[0].startTime, 0.8);
    EXPECT_DOUBLE_EQ(timings[0].endTime, 0.8);
    EXPECT_DOUBLE_EQ(timings[1].endTime, 0.88);
    EXPECT_EQ(timings[1].confidence, 0.7f);
    const auto last = UnifiedAsrManager::tokenTimings({{5, 12, 1, 0}}, 0.08, vocabulary, 1.0);
    EXPECT_DOUBLE_EQ(last[0].endTime, 1.0);
}

// A vocabulary without a piece for an id the model gives: said once at load and once when the id
// is decoded, never silently empty text.
TEST_F(UnifiedTest, AVocabularyWithoutAPieceTheModelDecodesSaysSo) {
    const fs::path folder = temp.path() / "without-bravo";
    fs::copy(models(""), folder, fs::copy_options::recursive);
    nlohmann::json vocabulary = nlohmann::json::parse(platform::readFile(folder / "vocab.json"));
    vocabulary.erase("23");  // bravo
    platform::writeFileAtomically(folder / "vocab.json", vocabulary.dump());

    kestrune::testing::CapturedLog log;
    UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    manager.loadModelsFrom(folder);
    const auto audio = band::speak(recipe, testing::bandScript);
    EXPECT_EQ(manager.transcribe(audio), "alpha charlies delta echo");
    EXPECT_EQ(manager.transcribe(audio), "alpha charlies delta echo");
    const auto messages = log.log().messages();
    const auto count = [&](const std::string& message) { return std::count(messages.begin(), messages.end(), message); };
    EXPECT_EQ(count("vocab.json has no piece for 1018 of the model's 1024 token ids (the first is 1); a text with "
                    "them leaves them out"),
              1);
    EXPECT_EQ(count("vocab.json has no piece for the decoded token id 23; the text leaves it out"), 1);
}

TEST_F(UnifiedTest, OfflineTranscribesLikeTheStreamingRecognizer) {
    UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    EXPECT_EQ(manager.displayName(), "Parakeet Unified 0.6B (offline 15s batch)");
    EXPECT_EQ(errorOf([&] { manager.transcribe(std::vector<float>(100)); }),
              "AsrManager not initialized. Call initialize() first.");
    manager.loadModelsFrom(models(""));
    const auto audio = band::speak(recipe, testing::bandScript);
    EXPECT_EQ(manager.transcribe(audio), testing::bandScriptText);
    const auto withTimings = manager.transcribeWithTimings(audio);
    EXPECT_EQ(withTimings.text, testing::bandScriptText);
    ASSERT_EQ(withTimings.tokenTimings.size(), 6u);
    EXPECT_EQ(manager.transcribe(std::vector<float>{}), "");

    std::vector<std::string> reported;
    manager.setPartialTranscriptCallback([&](const std::string& text) { reported.push_back(text); });
    const std::size_t half = audio.size() / 2;
    manager.appendAudio(testing::monoBuffer(std::vector<float>(audio.begin(), audio.begin() + std::ptrdiff_t(half))));
    manager.appendAudio(testing::monoBuffer(std::vector<float>(audio.begin() + std::ptrdiff_t(half), audio.end())));
    manager.processBufferedAudio();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(manager.finish(), testing::bandScriptText);
    EXPECT_EQ(manager.getPartialTranscript(), testing::bandScriptText);
    EXPECT_EQ(manager.finish(), "");
    EXPECT_EQ(reported, (std::vector<std::string>{testing::bandScriptText, ""}));
    EXPECT_EQ(manager.getPartialTranscript(), "");
    manager.cleanup();
    EXPECT_EQ(errorOf([&] { manager.transcribe(audio); }), "AsrManager not initialized. Call initialize() first.");
}

TEST_F(UnifiedTest, OfflineFinishKeepsTheBufferWhenItFails) {
    // An encoder that gives no "encoder_length".
    const auto broken = temp.path() / "broken";
    band::writeUnifiedModels(broken, recipe, "");
    {
        test_support::ml::ModelBuilder builder("parakeet_unified_encoder_int8");
        auto& f = builder.function("main");
        f.input("mel", {"fp32", {1, band::melBins, -1}}, {{1, 1}, {band::melBins, band::melBins}, {1, -1}});
        f.input("mel_length", {"int32", {1}});
        band::addBandEncoder(f, recipe);
        f.output("encoder");
        fs::remove_all(broken / "parakeet_unified_encoder_int8.mlmodelc");
        builder.write(broken);
    }
    UnifiedAsrManager failing(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    failing.loadModelsFrom(broken);
    failing.appendAudio(testing::monoBuffer(band::speak(recipe, testing::bandScript)));
    EXPECT_EQ(errorOf([&] { failing.finish(); }), "ASR processing failed: Unified encoder failed to produce output");
    failing.loadModelsFrom(models(""));
    EXPECT_EQ(failing.finish(), testing::bandScriptText);
}

TEST_F(UnifiedTest, OfflineWordAcrossTheOverlapAppearsOnce) {
    UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    manager.loadModelsFrom(models(""));
    // The second window starts at frame 162, the first ends at frame 187: "delta" sounds in both.
    const auto audio = band::speak(recipe, {{0, 20}, {1, 4}, {0, 140}, {4, 5}, {0, 30}, {2, 4}, {0, 10}});
    EXPECT_EQ(manager.layout().chunkStarts(std::int64_t(audio.size())).size(), 2u);
    EXPECT_EQ(manager.transcribe(audio), "alpha delta bravo");
}

}  // namespace
}  // namespace kestrune::asr

namespace kestrune::asr {
namespace {

class UnifiedDownloadTest : public kestrune::testing::HubFixture {};

TEST_F(UnifiedDownloadTest, OfflinePrecisionsFetchTheirOwnEncoder) {
    namespace fs = std::filesystem;
    namespace band = test_support::ml::band;
    const auto recipe = band::BandRecipe::unified();
    // The repository as published: both offline encoders, a streaming one and the shared files.
    const auto built = temp.path() / "built";
    band::writeUnifiedModels(built, recipe, "");
    band::writeUnifiedModels(built / "streaming", recipe, "70_7_7");
    fs::copy(built / "parakeet_unified_encoder_int8.mlmodelc", built / "parakeet_unified_encoder.mlmodelc",
             fs::copy_options::recursive);
    fs::rename(built / "streaming" / "parakeet_unified_encoder_streaming_70_7_7_int8.mlmodelc",
               built / "parakeet_unified_encoder_streaming_70_7_7_int8.mlmodelc");
    fs::remove_all(built / "streaming");
    platform::writeFileAtomically(built / "metadata.json", "{}");
    test_support::addFolder(hub, Repo(Repo::parakeetUnified).remotePath(), built);

    const auto root = temp.path() / "Models";
    const auto folder = root / "parakeet-unified-en-0.6b";
    const auto audio = band::speak(recipe, testing::bandScript);
    const struct {
        UnifiedEncoderPrecision precision;
        const char* fetched;
        const char* notFetched;
    } rows[] = {{UnifiedEncoderPrecision::int8, "parakeet_unified_encoder_int8.mlmodelc", "parakeet_unified_encoder.mlmodelc"},
                {UnifiedEncoderPrecision::fp16, "parakeet_unified_encoder.mlmodelc", "parakeet_unified_encoder_int8.mlmodelc"}};
    for (const auto& row : rows) {
        hub.clearRequests();
        std::vector<double> progress;
        UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), row.precision);
        manager.loadModels(root, std::nullopt, [&](const DownloadProgress& p) { progress.push_back(p.fractionCompleted); });
        EXPECT_FALSE(requestsFor(std::string("/") + row.fetched + "/").empty()) << row.fetched;
        EXPECT_TRUE(requestsFor(std::string("/") + row.notFetched + "/").empty()) << row.fetched;
        EXPECT_TRUE(requestsFor("streaming").empty()) << row.fetched;
        EXPECT_TRUE(fs::exists(folder / row.fetched));
        EXPECT_FALSE(progress.empty());
        EXPECT_EQ(manager.transcribe(audio), testing::bandScriptText) << row.fetched;
    }
    EXPECT_FALSE(fs::exists(folder / "parakeet_unified_encoder_streaming_70_7_7_int8.mlmodelc"));

    // Both encoders are there now: a load fetches nothing.
    hub.clearRequests();
    UnifiedAsrManager again(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    again.loadModels(root, std::nullopt, {});
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(again.transcribe(audio), testing::bandScriptText);
}

}  // namespace
}  // namespace kestrune::asr
