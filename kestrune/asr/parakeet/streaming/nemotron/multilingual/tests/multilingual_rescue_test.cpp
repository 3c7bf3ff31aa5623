#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

using namespace testing;

constexpr std::size_t frame = 1280;

// Frames of constant level: 0.1 is speech, 0 quiet.
std::vector<float> frames(const std::vector<float>& levels) {
    std::vector<float> samples;
    for (const float level : levels) samples.insert(samples.end(), frame, level);
    return samples;
}

TEST(RescueSettings, ParseOncePerProcessRules) {
    EXPECT_EQ(Manager::parseRescueRmsThreshold("0.01"), 0.01f);
    EXPECT_EQ(Manager::parseRescueRmsThreshold("0"), 0.0f);
    EXPECT_EQ(Manager::parseRescueRmsThreshold("-1"), -1.0f);
    EXPECT_EQ(Manager::parseRescueRmsThreshold("abc"), 0.0025f);
    EXPECT_EQ(Manager::parseRescueRmsThreshold(nullptr), 0.0025f);
    for (const char* off : {"1", "true", "yes", ""}) EXPECT_FALSE(Manager::parseBlankRescueEnabled(off)) << off;
    for (const char* on : {"0", "FALSE", "No"}) EXPECT_TRUE(Manager::parseBlankRescueEnabled(on)) << on;
    EXPECT_TRUE(Manager::parseBlankRescueEnabled(nullptr));
    EXPECT_TRUE(Manager::containsLexicalContent("\u2581a"));
    EXPECT_TRUE(Manager::containsLexicalContent("7"));
    EXPECT_FALSE(Manager::containsLexicalContent(","));
    EXPECT_FALSE(Manager::containsLexicalContent("\u2581"));
    EXPECT_FALSE(Manager::containsLexicalContent(""));
}

// Band models with a stand-in pipeline that records the rescue's chunks.
class BlankSpans : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new test_support::ml::TempDir;
        testing::band::writeModels(folder->path(), {.steps = {Step::fused}});
    }
    static void TearDownTestSuite() { delete folder; }
    void SetUp() override {
        manager.loadModels(folder->path());
        manager.enableRescue();
        manager.standIn = [](ManagerProbe&, const ManagerProbe::HandedChunk&) {};
    }
    bool logged(const std::string& message) { return testing::logged(log, message); }
    static test_support::ml::TempDir* folder;
    kestrune::testing::CapturedLog log;
    ManagerProbe manager;
};
test_support::ml::TempDir* BlankSpans::folder = nullptr;

TEST_F(BlankSpans, ALoneLoudFrameIsNoSpan) {
    manager.trackSpans(frames({0, 0.1f, 0, 0, 0}), 0);
    EXPECT_FALSE(manager.spanOpen());
    EXPECT_EQ(manager.detectedBlankSpanCount(), 0);
    EXPECT_TRUE(manager.handed.empty());
    manager.trackSpans(std::vector<float>(1000, 0.1f), 5);
    EXPECT_FALSE(manager.spanOpen());
}

TEST_F(BlankSpans, RescuesTwoLoudFramesWithoutText) {
    // Ten quiet frames: only the last three are pre-roll.
    manager.trackSpans(frames({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0.1f, 0, 0}), 0);
    EXPECT_EQ(manager.detectedBlankSpanCount(), 1);
    ASSERT_EQ(manager.handed.size(), 2u);  // 7 frames padded to a chunk, then a chunk of zeros
    const auto& first = manager.handed[0].samples;
    EXPECT_EQ(first.size(), std::size_t(testing::band::chunkSamples));
    EXPECT_EQ(first[3 * frame], 0.1f);
    EXPECT_EQ(first[5 * frame - 1], 0.1f);
    EXPECT_EQ(first[5 * frame], 0.0f);
    EXPECT_FALSE(manager.handed[0].next);
    EXPECT_TRUE(logged("Blank-span rescue found no lexical content in a 0.56s span at frame 7"));
}

struct WindowCase {
    const char* piece;
    double startFrame;  // of the timing, with the span opening at frame 10
    bool rescued;
};

class LexicalWindow : public BlankSpans, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(LexicalWindow, OnlyLettersAndDigitsInTheWindowCount) {
    manager.addTiming(GetParam().piece, GetParam().startFrame * 0.08);
    manager.trackSpans(frames({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0.1f, 0, 0}), 0);
    EXPECT_EQ(manager.detectedBlankSpanCount(), GetParam().rescued ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Timings, LexicalWindow,
                         ::testing::Values(WindowCase{"\u2581a", 9, false}, WindowCase{",", 9, true},
                                           WindowCase{"7", 9, false}, WindowCase{"\u2581", 10, true},
                                           WindowCase{"\u2581a", 16, false}, WindowCase{"\u2581a", 16.5, true},
                                           WindowCase{"\u2581a", 8.5, true}));

TEST_F(BlankSpans, DropsASpanThatOutgrowsItsCap) {
    manager.trackSpans(std::vector<float>(240000 + 2 * frame, 0.1f), 0);
    EXPECT_TRUE(manager.spanOpen());
    manager.trackSpans(frames({0, 0}), 190);
    EXPECT_FALSE(manager.spanOpen());
    EXPECT_EQ(manager.detectedBlankSpanCount(), 0);
    EXPECT_TRUE(manager.handed.empty());
}

TEST_F(BlankSpans, MergesWhatTheRescueFoundAtItsTime) {
    // The stream so far: "<en>" at the start, "▁hel" at frame 2 and "lo" at frame 150.
    manager.standIn = nullptr;
    manager.emit(0);
    manager.emitTimed(2, 2);
    manager.emitTimed(3, 150);
    std::vector<std::string> partials;
    manager.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
    const auto h = manager.hState()->clone();
    manager.standIn = [](ManagerProbe& probe, const ManagerProbe::HandedChunk&) {
        if (probe.handed.size() > 1) return;
        probe.emitTimed(1, 0);  // a tag: no timing, never merged
        probe.emitTimed(4, 1);
        probe.emitTimed(5, 2);
        probe.emitTimed(6, 40);  // past the span's end
    };
    manager.rescue(std::vector<float>(27520, 0.1f), 117, 130);
    EXPECT_TRUE(logged("Blank-span rescue recovered 3 token(s) from a 1.72s span at frame 117"));
    EXPECT_EQ(manager.tokenIds(), (std::vector<std::int64_t>{0, 2, 4, 5, 6, 3}));
    ASSERT_EQ(manager.timings().size(), 5u);
    EXPECT_NEAR(manager.timings()[1].startTime, 118 * 0.08, 1e-9);
    EXPECT_NEAR(manager.timings()[3].startTime, 130 * 0.08, 1e-9);
    EXPECT_NEAR(manager.timings()[3].endTime, 131 * 0.08, 1e-9);
    EXPECT_EQ(manager.blankRescueCount(), 1);
    EXPECT_EQ(partials, (std::vector<std::string>{"hel world. hallolo"}));
    // The stream's state is back.
    EXPECT_EQ(manager.hState()->toFloats(), h.toFloats());
    EXPECT_EQ(manager.absoluteFrameBase(), 0);
    EXPECT_EQ(manager.chunkCount(), 0);
}

TEST_F(BlankSpans, LeavesTheListsWhenNothingLexicalCameBack) {
    manager.emitTimed(2, 2);
    manager.standIn = [](ManagerProbe& probe, const ManagerProbe::HandedChunk&) {
        probe.emitTimed(1, 0);
        probe.emitTimed(5, 3);
    };
    manager.rescue(std::vector<float>(3 * frame, 0.1f), 20, 22);
    EXPECT_TRUE(logged("Blank-span rescue found no lexical content in a 0.24s span at frame 20"));
    EXPECT_EQ(manager.tokenIds(), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(manager.timings().size(), 1u);
    EXPECT_EQ(manager.blankRescueCount(), 0);
}

TEST_F(BlankSpans, RestoresTheStreamWhenTheRescueFails) {
    manager.standIn = [](ManagerProbe&, const ManagerProbe::HandedChunk&) { throw std::runtime_error("rescue failed"); };
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.trackSpans(frames({0.1f, 0.1f, 0, 0}), 0); }), "rescue failed");
    EXPECT_EQ(manager.detectedBlankSpanCount(), 1);
    EXPECT_FALSE(manager.spanOpen());
    // Not stuck in the rescue: the driver tracks spans again.
    manager.standIn = [](ManagerProbe&, const ManagerProbe::HandedChunk&) {};
    manager.process(std::vector<float>(std::size_t(testing::band::chunkSamples), 0.1f));
    EXPECT_TRUE(manager.spanOpen());
}

// The real pipeline: a second run of the same band after silence gives no token in the stream
// (the decoder still holds that token), and the rescue's fresh state recovers it.
TEST(BlankRescue, RecoversARepeatedTokenThroughSharedModels) {
    ScopedEnvironment speculative("KESTRUNE_ENABLE_SMART_SPECULATIVE", std::nullopt);
    kestrune::testing::CapturedLog log;
    test_support::ml::TempDir folder;
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .decoder = true, .joint = true, .batchedK = 8});
    const auto shared = Manager::preloadShared(folder.path());
    const auto audio = testing::band::speak({{std::nullopt, 2}, {2, 4}, {std::nullopt, 8}, {2, 4}, {std::nullopt, 10}});
    ManagerProbe first, second;
    for (auto* manager : {&first, &second}) {
        manager->loadFromShared(shared);
        manager->enableRescue();
    }
    ManagerProbe withoutRescue;
    withoutRescue.loadFromShared(shared);
    withoutRescue.process(audio);
    EXPECT_EQ(withoutRescue.finish(), "hel");

    first.process(audio);
    second.process(testing::band::speak({{4, 4}, {std::nullopt, 10}}));
    EXPECT_EQ(first.finish(), "hel hel");
    EXPECT_EQ(first.blankRescueCount(), 1);
    EXPECT_GT(first.specWindowsTotal(), 0);
    EXPECT_EQ(second.finish(), "world");
    EXPECT_EQ(second.blankRescueCount(), 0);
}

}  // namespace
}  // namespace kestrune::asr
