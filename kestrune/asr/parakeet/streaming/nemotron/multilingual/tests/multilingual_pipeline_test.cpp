#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

using namespace testing;


// "<en> hello world." with a German tag late in the stream, which must not change the language.
// Each tone starts on a whole encoder frame: at frames 2, 8, 14 (the second chunk), 20, 26 and 32.
std::vector<float> sentence() {
    return testing::band::speak({{std::nullopt, 2}, {0, 4}, {std::nullopt, 2}, {2, 4}, {std::nullopt, 2}, {3, 4},
                                 {std::nullopt, 2}, {4, 4}, {std::nullopt, 2}, {5, 4}, {std::nullopt, 2}, {1, 4},
                                 {std::nullopt, 4}});
}

struct PathCase {
    const char* name;
    Options options;
};

class StepPaths : public ::testing::TestWithParam<PathCase> {
protected:
    ScopedEnvironment speculative{"KESTRUNE_ENABLE_SMART_SPECULATIVE", "0"};
    kestrune::testing::CapturedLog log;
};

TEST_P(StepPaths, EveryPathGivesTheSameTranscript) {
    test_support::ml::TempDir folder;
    testing::band::writeModels(folder.path(), GetParam().options);
    ManagerProbe manager;
    manager.loadModels(folder.path());
    std::vector<std::string> partials;
    manager.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
    const auto audio = sentence();
    // Fed in uneven pieces; the driver cuts whole chunks.
    manager.process(std::vector<float>(audio.begin(), audio.begin() + 5000));
    manager.process(std::vector<float>(audio.begin() + 5000, audio.end()));
    const auto [text, timings] = manager.finishWithTokenTimings();
    EXPECT_EQ(text, "hello world.");
    EXPECT_EQ(manager.detectedLanguage(), "en");
    ASSERT_EQ(timings.size(), 4u);
    const std::vector<std::pair<std::string, double>> expected = {
        {"\u2581hel", 8 * 0.08}, {"lo", 14 * 0.08}, {"\u2581world", 20 * 0.08}, {".", 26 * 0.08}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(timings[i].token, expected[i].first);
        EXPECT_NEAR(timings[i].startTime, expected[i].second, 1e-9) << timings[i].token;
        EXPECT_NEAR(timings[i].endTime, expected[i].second + 0.08, 1e-9);
        EXPECT_EQ(timings[i].confidence, 1.0f);
    }
    // Chunk 1 holds "<en>" and "hel", chunk 2 "lo", "world" and ".", chunk 3 "<de>".
    EXPECT_EQ(partials, (std::vector<std::string>{"hel", "hello world.", "hello world."}));
    EXPECT_EQ(manager.lastDecodeStats().tokenCount, 6);
    EXPECT_EQ(manager.lastDecodeStats().processedChunks, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StepPaths,
    ::testing::Values(PathCase{"argmax", {.steps = {Step::argmax}}}, PathCase{"noEncProj", {.steps = {Step::noEncProj}}},
                      PathCase{"fused", {.steps = {Step::fused}}}, PathCase{"bare", {.steps = {Step::bare}}},
                      PathCase{"packages", {.steps = {Step::fused}, .packages = true}},
                      PathCase{"stateful", {.steps = {Step::fused}, .statefulEncoder = true}}),
    [](const auto& info) { return std::string(info.param.name); });

class MultilingualPipeline : public ::testing::Test {
protected:
    void load(const Options& options) {
        testing::band::writeModels(folder.path(), options);
        manager.loadModels(folder.path());
    }
    ScopedEnvironment speculative{"KESTRUNE_ENABLE_SMART_SPECULATIVE", "0"};
    ScopedEnvironment tripleStage{"KESTRUNE_DISABLE_TRIPLE_STAGE", std::nullopt};
    kestrune::testing::CapturedLog log;
    test_support::ml::TempDir folder;
    ManagerProbe manager;
};

TEST_F(MultilingualPipeline, SkipsQuietChunksAfterTheHangover) {
    load({.steps = {Step::fused}});
    manager.setGate(0.01f, 2);
    const auto loud = testing::band::speak({{2, 14}});
    const std::vector<float> quiet(std::size_t(testing::band::chunkSamples), 0.0f);
    for (const auto* chunk : {&loud, &quiet, &quiet, &quiet}) manager.process(*chunk);
    EXPECT_EQ(manager.processedChunks(), 2);
    EXPECT_EQ(manager.vadSkipCount(), 2);
    EXPECT_EQ(manager.chunkCount(), 4);
    EXPECT_EQ(manager.absoluteFrameBase(), 4 * 14);
    // A loud chunk starts the count again.
    for (const auto* chunk : {&loud, &quiet}) manager.process(*chunk);
    EXPECT_EQ(manager.vadSkipCount(), 2);

    ManagerProbe strict;
    strict.loadModels(folder.path());
    strict.setGate(0.01f, 1);
    strict.process(quiet);
    strict.process(std::vector<float>(1000, 0.0f));
    strict.finish();
    EXPECT_EQ(strict.processedChunks(), 0);
    EXPECT_EQ(strict.vadSkipCount(), 2);
    EXPECT_EQ(strict.absoluteFrameBase(), 2 * 14);
}

TEST_F(MultilingualPipeline, UsesTheNextChunkEncodedAhead) {
    load({.steps = {Step::fused}});
    const auto audio = testing::band::speak({{2, 14}, {3, 14}});
    manager.process(audio);
    EXPECT_EQ(manager.heldAfterChunk, (std::vector<bool>{true, false}));
    EXPECT_EQ(manager.encoder()->predictionCount(), 1 + 2);  // warm-up, the first chunk, the second ahead
    ASSERT_EQ(manager.encNanosAfterChunk.size(), 2u);
    EXPECT_GT(manager.encNanosAfterChunk[0], 0u);
    EXPECT_EQ(manager.encNanosAfterChunk[1], manager.encNanosAfterChunk[0]);
    EXPECT_EQ(manager.finish(), "hello");
}

TEST_F(MultilingualPipeline, WorksAheadOnlyWhenAllowed) {
    load({.steps = {Step::fused}});
    const auto twoChunks = testing::band::speak({{2, 28}});
    {
        ScopedEnvironment off("KESTRUNE_DISABLE_TRIPLE_STAGE", "");
        manager.process(twoChunks);
        EXPECT_EQ(manager.heldAfterChunk, (std::vector<bool>{false, false}));
        EXPECT_EQ(manager.encoder()->predictionCount(), 1 + 2);
        EXPECT_GT(manager.encNanosAfterChunk[1], manager.encNanosAfterChunk[0]);
    }
    // With the gate on, a next chunk at the threshold is worked on ahead, one below it is not.
    manager.setGate(0.01f, 100);
    for (const auto& [level, ahead] : {std::pair{0.01f, true}, std::pair{0.0099f, false}}) {
        manager.reset();
        manager.heldAfterChunk.clear();
        std::vector<float> audio = testing::band::speak({{2, 14}});
        audio.resize(std::size_t(2 * testing::band::chunkSamples), level);
        manager.process(audio);
        EXPECT_EQ(manager.heldAfterChunk, (std::vector<bool>{ahead, false})) << level;
    }
}

TEST_F(MultilingualPipeline, AFailureAheadSurfacesAfterTheChunkIsCommitted) {
    load({.steps = {Step::fused}, .misshapenCacheOut = true});
    const auto audio = testing::band::speak({{2, 14}, {3, 14}});
    EXPECT_NE(kestrune::testing::errorOf([&] { manager.process(audio); }), "(no error)");
    EXPECT_EQ(manager.getPartialTranscript(), "hel");
    EXPECT_EQ(manager.lastToken(), 2);
    EXPECT_EQ(manager.processedChunks(), 0);
    EXPECT_EQ(manager.absoluteFrameBase(), 0);
    EXPECT_FALSE(manager.holdsPrefetch());
}

TEST_F(MultilingualPipeline, EmitsAtMostTenTokensAFrame) {
    load({.steps = {Step::fused}, .neverBlank = true});
    manager.process(testing::band::speak({{2, 14}}));
    manager.finish();
    EXPECT_EQ(manager.lastDecodeStats().tokenCount, 14 * 10);
}

TEST_F(MultilingualPipeline, NeedsAProjectionForTheNoEncProjPath) {
    load({.steps = {Step::noEncProj}, .encoderProj = false});
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(testing::band::speak({{2, 14}})); }),
              "ASR processing failed: No decode path: need a fused decoder_joint (B1/B3/B2) or bare decoder+joint");
    // No encoder frames: no step, no error.
    std::vector<std::int64_t> tokens;
    manager.decodeEncoded(MultiArray({1, 17, 0}, platform::ml::MultiArrayDataType::Float32), tokens);
    EXPECT_TRUE(tokens.empty());
}

TEST_F(MultilingualPipeline, NamesTheStepThatLostAnOutput) {
    load({.steps = {Step::noEncProj}, .noEncProjWithoutHOut = true});
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(testing::band::speak({{2, 14}})); }),
              "ASR processing failed: B3+B1 fused decoder_joint_noencproj failed");
}

TEST_F(MultilingualPipeline, AJointFailureKeepsEarlierTokensAndTheChunksState) {
    load({.steps = {Step::bare}, .jointWithoutLogits = true});
    manager.emit(4);
    const auto h = manager.hState()->clone();
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(testing::band::speak({{2, 14}})); }),
              "ASR processing failed: Joint failed");
    EXPECT_EQ(manager.getPartialTranscript(), "world");
    EXPECT_EQ(manager.lastToken(), testing::band::blank);
    EXPECT_EQ(manager.hState()->toFloats(), h.toFloats());
    EXPECT_EQ(manager.processedChunks(), 0);
}

TEST_F(MultilingualPipeline, AStatefulEncoderKeepsItsCachesInside) {
    load({.steps = {Step::fused}, .statefulEncoder = true});
    manager.process(testing::band::speak({{2, 28}}));
    // Only the length comes back: 1 at the reset, one more per chunk; nothing worked ahead.
    EXPECT_EQ(manager.cacheLen()->value(0), 3.0);
    EXPECT_EQ(manager.cacheChannel()->value(0), 0.0);
    EXPECT_FALSE(manager.holdsPrefetch());
}

TEST_F(MultilingualPipeline, CarriesTheCachesFromChunkToChunk) {
    load({.steps = {Step::fused}});
    manager.process(testing::band::speak({{2, 42}}));
    // Three chunks, the third without a next one.
    EXPECT_EQ(manager.cacheChannel()->value(0), 3.0);
    EXPECT_EQ(manager.cacheLen()->value(0), 4.0);
}

TEST_F(MultilingualPipeline, TimesTokensOnTheStreamsClock) {
    load({.steps = {Step::fused}});
    // A token at frame 3 of the second chunk.
    manager.process(testing::band::speak({{std::nullopt, 17}, {2, 4}, {std::nullopt, 7}}));
    ASSERT_EQ(manager.getTokenTimings().size(), 1u);
    EXPECT_NEAR(manager.getTokenTimings()[0].startTime, 1.36, 1e-9);
    EXPECT_NEAR(manager.getTokenTimings()[0].endTime, 1.44, 1e-9);
    EXPECT_EQ(ManagerProbe::tokenizerPieceOf(manager, 0), "<en>");
    EXPECT_EQ(ManagerProbe::tokenizerPieceOf(manager, 15), std::nullopt);
    EXPECT_EQ(ManagerProbe::tokenizerPieceOf(manager, 4), "world");
}

}  // namespace
}  // namespace kestrune::asr
