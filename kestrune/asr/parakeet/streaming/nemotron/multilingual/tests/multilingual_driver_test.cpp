#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

using namespace testing;

constexpr std::int64_t L = testing::band::chunkSamples;
const std::string notInitialized = "AsrManager not initialized. Call initialize() first.";

std::vector<float> ramp(std::int64_t count, float start = 1) {
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) samples[std::size_t(i)] = start + float(i);
    return samples;
}

// Band models with the bare decoder, and a stand-in pipeline that records what it is handed.
class MultilingualDriver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new test_support::ml::TempDir;
        testing::band::writeModels(folder->path(), {.steps = {Step::bare}});
    }
    static void TearDownTestSuite() { delete folder; }
    void SetUp() override {
        manager.loadModels(folder->path());
        manager.standIn = [](ManagerProbe&, const ManagerProbe::HandedChunk&) {};
    }
    static test_support::ml::TempDir* folder;
    kestrune::testing::CapturedLog log;
    ManagerProbe manager;
};
test_support::ml::TempDir* MultilingualDriver::folder = nullptr;

TEST_F(MultilingualDriver, DecodesWholeChunksAndHandsTheNextOneAlong) {
    EXPECT_EQ(manager.process(ramp(L - 1)), "");
    EXPECT_TRUE(manager.handed.empty());
    manager.process(ramp(L + L / 2 + 1, float(L)));
    ASSERT_EQ(manager.handed.size(), 2u);
    EXPECT_EQ(manager.handed[0].samples, ramp(L));
    ASSERT_TRUE(manager.handed[0].next);
    EXPECT_EQ(*manager.handed[0].next, ramp(L, float(L + 1)));
    EXPECT_EQ(manager.handed[1].samples, ramp(L, float(L + 1)));
    EXPECT_FALSE(manager.handed[1].next);
    EXPECT_EQ(manager.bufferedSamples() - std::size_t(manager.bufferOffset()), std::size_t(L / 2));
}

TEST_F(MultilingualDriver, AppendedAudioIsDecodedByTheNextProcessCall) {
    platform::audio::PcmBuffer buffer({16000, 1}, std::uint32_t(2 * L));
    std::fill(buffer.channel(0), buffer.channel(0) + 2 * L, 0.25f);
    buffer.setFrameLength(std::uint32_t(2 * L));
    manager.appendAudio(buffer);
    EXPECT_TRUE(manager.handed.empty());
    manager.process(std::vector<float>{});
    EXPECT_EQ(manager.handed.size(), 2u);
}

TEST_F(MultilingualDriver, CompactsTheBufferPastSixteenChunks) {
    manager.process(ramp(16 * L));
    EXPECT_EQ(manager.bufferOffset(), 16 * L);
    EXPECT_EQ(manager.bufferedSamples(), std::size_t(16 * L));
    manager.process(ramp(L + 5));
    EXPECT_EQ(manager.bufferOffset(), 0);
    EXPECT_EQ(manager.bufferedSamples(), 5u);
    EXPECT_EQ(manager.handed.size(), 17u);
}

TEST_F(MultilingualDriver, FinishPadsTheRestWithZeros) {
    manager.process(std::vector<float>{0.5f});
    manager.finish();
    ASSERT_EQ(manager.handed.size(), 1u);
    std::vector<float> expected(std::size_t(L), 0.0f);
    expected[0] = 0.5f;
    EXPECT_EQ(manager.handed[0].samples, expected);
    EXPECT_FALSE(manager.handed[0].next);
    EXPECT_EQ(manager.bufferedSamples(), 0u);
    manager.finish();
    EXPECT_EQ(manager.handed.size(), 1u);
}

TEST_F(MultilingualDriver, FinishDecodesEverythingAppended) {
    platform::audio::PcmBuffer buffer({16000, 1}, std::uint32_t(2 * L + L / 2));
    const auto samples = ramp(2 * L + L / 2);
    std::copy(samples.begin(), samples.end(), buffer.channel(0));
    buffer.setFrameLength(std::uint32_t(samples.size()));
    manager.appendAudio(buffer);
    manager.finish();
    ASSERT_EQ(manager.handed.size(), 3u);
    EXPECT_EQ(manager.handed[1].samples, ramp(L, float(L + 1)));
    std::vector<float> last = ramp(L / 2, float(2 * L + 1));
    last.resize(std::size_t(L), 0.0f);
    EXPECT_EQ(manager.handed[2].samples, last);
    for (const auto& chunk : manager.handed) EXPECT_FALSE(chunk.next);
}

TEST_F(MultilingualDriver, FinishReturnsTheUtteranceAndStartsTheNext) {
    manager.standIn = [](ManagerProbe& probe, const ManagerProbe::HandedChunk&) {
        probe.emit(0);
        probe.emit(2);
        probe.emit(3);
        probe.addProcessedChunk();
    };
    manager.process(ramp(L));
    EXPECT_EQ(manager.getPartialTranscript(), "hello");
    EXPECT_EQ(manager.finish(), "hello");
    EXPECT_EQ(manager.lastDecodeStats().tokenCount, 3);
    EXPECT_EQ(manager.lastDecodeStats().detectedLanguage, "en");
    EXPECT_EQ(manager.lastDecodeStats().processedChunks, 1);
    manager.setAppendTerminalPunctuation(true);
    EXPECT_EQ(manager.finish(), "");
    EXPECT_EQ(manager.lastDecodeStats().tokenCount, 0);
    // The stream's first language stays until reset.
    manager.standIn = [](ManagerProbe& probe, const ManagerProbe::HandedChunk&) {
        probe.emit(1);
        probe.emit(6);
    };
    manager.process(ramp(L));
    EXPECT_EQ(manager.finish(), "Hallo.");
    EXPECT_EQ(manager.detectedLanguage(), "en");
    manager.reset();
    EXPECT_EQ(manager.lastDecodeStats().tokenCount, 2);
    EXPECT_EQ(manager.detectedLanguage(), std::nullopt);
}

TEST_F(MultilingualDriver, AFailingLastChunkKeepsTheUtterance) {
    manager.standIn = [](ManagerProbe& probe, const ManagerProbe::HandedChunk& chunk) {
        if (chunk.samples[0] == 9.0f) throw std::runtime_error("chunk failed");
        probe.emit(4);
    };
    manager.process(ramp(L));
    manager.process(std::vector<float>{9.0f});
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.finish(); }), "chunk failed");
    EXPECT_EQ(manager.getPartialTranscript(), "world");
    EXPECT_EQ(manager.lastDecodeStats().tokenCount, 0);
    manager.standIn = [](ManagerProbe&, const ManagerProbe::HandedChunk&) {};
    EXPECT_EQ(manager.finish(), "world");
    EXPECT_EQ(manager.handed.back().samples[0], 9.0f);
}

TEST_F(MultilingualDriver, AChunkErrorLeavesItsSamplesUnconsumed) {
    manager.standIn = [](ManagerProbe&, const ManagerProbe::HandedChunk& chunk) {
        if (chunk.samples[0] > float(L)) throw std::runtime_error("second chunk failed");
    };
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(ramp(2 * L)); }), "second chunk failed");
    EXPECT_EQ(manager.bufferOffset(), L);
}

TEST_F(MultilingualDriver, RefusesAudioWithoutModels) {
    ManagerProbe empty;
    EXPECT_EQ(kestrune::testing::errorOf([&] { empty.process(ramp(10)); }), notInitialized);
    EXPECT_EQ(empty.getPartialTranscript(), "");
    manager.cleanup();
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(ramp(10)); }), notInitialized);
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.finish(); }), notInitialized);
    EXPECT_TRUE(logged(log, "StreamingNemotronMultilingualAsrManager resources cleaned up"));
}

TEST_F(MultilingualDriver, SetsThePromptFromTheLanguage) {
    manager.setLanguage("de");
    EXPECT_EQ(manager.promptId(), 2);
    EXPECT_TRUE(logged(log, "Prompt id set to 2 for language de"));
    manager.setLanguage(std::nullopt);
    EXPECT_EQ(manager.promptId(), 101);
    EXPECT_TRUE(logged(log, "Prompt id set to 101 for language auto"));
    manager.setPromptId(500);
    EXPECT_EQ(manager.promptId(), 500);
    Manager fresh;
    fresh.setLanguage("fr");
    EXPECT_EQ(fresh.promptId(), 101);
}

TEST_F(MultilingualDriver, SeedsTheDecoderWithTheLanguageTag) {
    // Without a language the prefix only stores and logs.
    manager.setForcedPrefix(true);
    EXPECT_TRUE(logged(log, "Forced prefix enabled"));
    const auto decoderRuns = manager.decoder()->predictionCount();
    manager.reset();
    EXPECT_EQ(manager.decoder()->predictionCount(), decoderRuns);

    manager.setLanguage("de");
    EXPECT_TRUE(logged(log, "Forced prefix: seeded decoder with lang-tag token id 1 for de"));
    EXPECT_EQ(manager.lastToken(), 1);
    EXPECT_EQ(manager.hState()->value(0), 1.0);  // the decoder's h_out
    EXPECT_EQ(manager.detectedLanguage(), "de");
    manager.reset();
    EXPECT_EQ(manager.lastToken(), 1);

    manager.setLanguage("fr");
    EXPECT_TRUE(logged(log, "Forced prefix: no lang-tag token for fr; skipping seed"));
    manager.setForcedPrefix(false);
    EXPECT_FALSE(manager.forcedPrefixEnabled());
    EXPECT_TRUE(logged(log, "Forced prefix disabled"));
}

TEST_F(MultilingualDriver, ResetKeepsSettingsAndStatistics) {
    manager.setAppendTerminalPunctuation(true);
    manager.process(ramp(2 * L));
    manager.reset();
    EXPECT_EQ(manager.bufferedSamples(), 0u);
    EXPECT_EQ(manager.bufferOffset(), 0);
    EXPECT_TRUE(manager.appendTerminalPunctuation());
    EXPECT_EQ(manager.blankRescueCount(), 0);
    EXPECT_EQ(manager.lastToken(), testing::band::blank);
}

struct TidyCase {
    const char* text;
    std::optional<std::string> language;
    const char* expected;
};

class TidyPunctuation : public ::testing::TestWithParam<TidyCase> {};

TEST_P(TidyPunctuation, CapitalizesAndCloses) {
    EXPECT_EQ(Manager::tidyTerminalPunctuation(GetParam().text, GetParam().language), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TidyPunctuation,
    ::testing::Values(TidyCase{"hello there", std::nullopt, "Hello there."},
                      TidyCase{"  \u00bfqu\u00e9 tal?  ", "es", "\u00bfqu\u00e9 tal?"},
                      TidyCase{"\u4f60\u597d", "zh-CN", "\u4f60\u597d\u3002"},
                      TidyCase{"\u3053\u3093\u306b\u3061\u306f", "ja", "\u3053\u3093\u306b\u3061\u306f\u3002"},
                      TidyCase{"hello", "zh-Hant", "Hello\u3002"}, TidyCase{"wait\u2026", std::nullopt, "Wait\u2026"},
                      TidyCase{"stra\u00dfe", "de", "Stra\u00dfe."}, TidyCase{"\u00dfa", "de", "SSa."}, TidyCase{"  \n ", std::nullopt, "  \n "},
                      TidyCase{"", std::nullopt, ""}, TidyCase{"\u00e9t\u00e9!", "fr", "\u00c9t\u00e9!"}));

// MARK: buffers

MultiArray melOf(std::int64_t bins, std::int64_t frames, float base) {
    MultiArray mel({1, bins, frames}, MultiArrayDataType::Float32);
    for (std::int64_t f = 0; f < bins; ++f)
        for (std::int64_t t = 0; t < frames; ++t) mel.setValueAt({0, f, t}, base + float(f * 1000 + t));
    return mel;
}

TEST(MultilingualBuffers, PutsTheCacheBeforeTheChunk) {
    const MultiArray chunk = melOf(3, 6, 0);
    const MultiArray uncached = Manager::prependMelCachePure(std::nullopt, chunk, 8, 3, 4);
    const MultiArray cache = Manager::extractMelCachePure(melOf(3, 6, 0.5f), 3, 4);
    EXPECT_EQ(cache.shape(), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(cache.valueAt({0, 2, 0}), 2002.5);
    const MultiArray short_ = Manager::extractMelCachePure(melOf(3, 2, 0.5f), 3, 4);
    const MultiArray partly = Manager::prependMelCachePure(short_, chunk, 8, 3, 4);
    for (std::int64_t f = 0; f < 3; ++f) {
        for (std::int64_t c = 0; c < 4; ++c) EXPECT_EQ(uncached.valueAt({0, f, c}), 0.0);
        // Only 8 - 4 chunk frames fit; the rest is not copied.
        for (std::int64_t t = 0; t < 4; ++t) EXPECT_EQ(uncached.valueAt({0, f, 4 + t}), double(f * 1000 + t));
        EXPECT_EQ(partly.valueAt({0, f, 1}), double(f * 1000 + 1) + 0.5);
        EXPECT_EQ(partly.valueAt({0, f, 2}), 0.0);
        EXPECT_EQ(partly.valueAt({0, f, 3}), 0.0);
        EXPECT_EQ(partly.valueAt({0, f, 4}), double(f * 1000));
    }
}

TEST(MultilingualBuffers, ReadsSourcesThroughTheirStrides) {
    // A [1, 3, 2] view whose frames are 4 elements apart and bins 1 apart (a transposed layout).
    MultiArray storage({1, 8, 3}, MultiArrayDataType::Float32);
    for (std::int64_t i = 0; i < 24; ++i) storage.setValue(i, double(i));
    const MultiArray transposed = MultiArray::view(storage, 0, {1, 3, 2}, {24, 1, 12});
    const MultiArray step = Manager::extractEncoderStep(transposed, 1);
    EXPECT_EQ(step.shape(), (std::vector<std::int64_t>{1, 3, 1}));
    EXPECT_EQ(step.toFloats(), (std::vector<float>{12, 13, 14}));
    const MultiArray proj = Manager::extractEncoderProjStep(transposed, 2);
    EXPECT_EQ(proj.shape(), (std::vector<std::int64_t>{1, 1, 2}));
    EXPECT_EQ(proj.toFloats(), (std::vector<float>{2, 14}));
    const MultiArray decoderOut = melOf(4, 3, 0);
    EXPECT_EQ(Manager::sliceDecoderOutput(decoderOut).toFloats(), (std::vector<float>{0, 1000, 2000, 3000}));
    MultiArray destination({1, 3, 1}, MultiArrayDataType::Float32);
    Manager::fillEncoderStep(destination, transposed, 0);
    EXPECT_EQ(destination.toFloats(), (std::vector<float>{0, 1, 2}));
}

TEST_F(MultilingualDriver, PrependsTheRecognizersOwnCache) {
    const MultiArray chunkMel = melOf(16, 113, 0);
    const MultiArray first = manager.prependMelCache(chunkMel);
    EXPECT_EQ(first.shape(), (std::vector<std::int64_t>{1, 16, 121}));
    for (std::int64_t c = 0; c < 9; ++c) EXPECT_EQ(first.valueAt({0, 5, c}), 0.0);
    EXPECT_EQ(first.valueAt({0, 5, 120}), 5111.0);
    const MultiArray cache = manager.extractMelCache(chunkMel);
    EXPECT_EQ(cache.valueAt({0, 5, 0}), 5104.0);
    manager.setMelCache(cache);
    EXPECT_EQ(manager.prependMelCache(chunkMel).valueAt({0, 5, 8}), 5112.0);
}

struct ThresholdCase {
    const char* value;
    float expected;
};

class GateThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(GateThreshold, AcceptsOnlyAWholeNumberBetweenZeroAndOne) {
    EXPECT_EQ(Manager::parseVadRmsThreshold(GetParam().value), GetParam().expected) << (GetParam().value ? GetParam().value : "unset");
}

INSTANTIATE_TEST_SUITE_P(Values, GateThreshold,
                         ::testing::Values(ThresholdCase{"0.02", 0.02f}, ThresholdCase{"1", 0}, ThresholdCase{"1.5", 0},
                                           ThresholdCase{"-0.1", 0}, ThresholdCase{"0", 0}, ThresholdCase{"0.02x", 0},
                                           ThresholdCase{"abc", 0}, ThresholdCase{" 0.02", 0}, ThresholdCase{"nan", 0},
                                           ThresholdCase{"", 0}, ThresholdCase{nullptr, 0}, ThresholdCase{"5e-3", 0.005f}));

struct HangoverCase {
    const char* value;
    std::int64_t expected;
};

class GateHangover : public ::testing::TestWithParam<HangoverCase> {};

TEST_P(GateHangover, AcceptsAPositiveInteger) {
    EXPECT_EQ(Manager::parseVadHangoverChunks(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, GateHangover,
                         ::testing::Values(HangoverCase{"5", 5}, HangoverCase{"+5", 5}, HangoverCase{"0", 2},
                                           HangoverCase{"-3", 2}, HangoverCase{"2.5", 2}, HangoverCase{"x", 2},
                                           HangoverCase{"", 2}, HangoverCase{nullptr, 2},
                                           HangoverCase{"99999999999999999999", 2}, HangoverCase{"1", 1}));

}  // namespace
}  // namespace kestrune::asr
