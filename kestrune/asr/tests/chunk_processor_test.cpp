#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "kestrune/asr/tests/audio_inputs.hpp"

namespace kestrune::asr {
namespace {

using Decision = ChunkProcessor::ChunkStartDecision;
using Decisions = std::vector<Decision>;

// A 440 Hz tone of amplitude 0.5 over [from, to).
void addLoud(std::vector<float>& samples, std::int64_t from, std::int64_t to) {
    for (std::int64_t i = from; i < to; ++i)
        samples[std::size_t(i)] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / 16000.0));
}

class FailingSource : public AudioSampleSource {
public:
    std::int64_t sampleCount() const override { return 1000000; }
    void copySamples(float*, std::int64_t, std::int64_t) const override { throw std::runtime_error("disk gone"); }
};

TEST(ChunkProcessorTest, LayoutFollowsTheMelContextAndVersion) {
    const auto processor = testing::processorOver(std::vector<float>(16000));
    EXPECT_EQ(processor.chunkLayout(true, AsrModelVersion::v2), (ChunkProcessor::ChunkLayout{238080, 206080, 1280, 0}));
    EXPECT_EQ(processor.chunkLayout(false, AsrModelVersion::v3), (ChunkProcessor::ChunkLayout{239360, 207360, 0, 0}));
    EXPECT_EQ(processor.chunkLayout(true, std::nullopt), (ChunkProcessor::ChunkLayout{238080, 206080, 1280, 0}));

    const ChunkProcessor wideContext(std::make_shared<ArrayAudioSampleSource>(std::vector<float>(16000)), 2.0, 238560);
    EXPECT_EQ(wideContext.chunkLayout(true, AsrModelVersion::v2).chunkSamples, 1280);
    const ChunkProcessor warmup(std::make_shared<ArrayAudioSampleSource>(std::vector<float>(16000)), 2.0, 1280, 7);
    EXPECT_EQ(warmup.chunkLayout(false, AsrModelVersion::ultra).warmupPrefixSamples, 8960);
    EXPECT_EQ(warmup.chunkLayout(false, AsrModelVersion::v2).warmupPrefixSamples, 0);
    EXPECT_EQ(warmup.chunkLayout(true, AsrModelVersion::ultra).warmupPrefixSamples, 0);
    // The overlap is at most half a chunk.
    EXPECT_EQ(wideContext.strideSamples(12800), 6400);
}

TEST(ChunkProcessorTest, GridStarts) {
    EXPECT_EQ(testing::processorOver(std::vector<float>(480000)).regularChunkStarts(206080),
              (Decisions{{0, false}, {206080, false}, {412160, false}}));
    for (const std::int64_t total : {206080, 1000}) {
        const auto processor = testing::processorOver(std::vector<float>(std::size_t(total), 0.3f));
        EXPECT_EQ(processor.regularChunkStarts(206080), (Decisions{{0, false}}));
        EXPECT_EQ(processor.silenceAlignedChunkStarts(238080, 206080, true), (Decisions{{0, false}}));
    }
}

TEST(ChunkProcessorTest, SilentAudioStartsAtTheEarliestCandidate) {
    // Every energy is 0: the earliest admissible boundary, 50 frames before each grid point.
    EXPECT_EQ(testing::processorOver(std::vector<float>(500000)).silenceAlignedChunkStarts(238080, 206080, false),
              (Decisions{{0, false}, {142080, false}, {348160, false}}));
}

TEST(ChunkProcessorTest, QuietBoundariesInSpeechAndTheWarmupDecision) {
    struct Quiet {
        std::int64_t from, to;
        float level;  // a constant level instead of the loud tone
    };
    struct Case {
        const char* name;
        std::vector<Quiet> quiet;
        bool canUseWarmupPrefix;
        Decision second;
    };
    const Case cases[] = {
        // The boundary at frame 147 is the first quiet one, and speech resumes 320 ms later.
        {"pause without warm-up", {{186880, 193280, 0}}, true, {188160, false}},
        // Speech resumes 160 ms after the boundary at frame 147: a warm-up is wanted, but the grid
        // point and the next chunk's latest start are both loud, so the grid point wins.
        {"warm-up vetoed", {{186880, 190720, 0}}, true, {206080, false}},
        {"warm-up not allowed", {{186880, 190720, 0}}, false, {188160, false}},
        // The next chunk's latest start (188,160 + 230,400) is quiet: the warm-up stays.
        {"warm-up kept", {{186880, 190720, 0}, {416000, 421120, 0}}, true, {188160, true}},
        // Only a softer stretch near the grid point: too loud for the wide search, quiet enough
        // for the narrow one, which never uses a warm-up.
        {"narrow search", {{203520, 208640, 0.1f}}, true, {204800, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> samples(480000);
        addLoud(samples, 0, 480000);
        for (const auto& quiet : c.quiet)
            std::fill(samples.begin() + quiet.from, samples.begin() + quiet.to, quiet.level);
        const auto starts = testing::processorOver(samples).silenceAlignedChunkStarts(238080, 206080, c.canUseWarmupPrefix);
        ASSERT_GE(starts.size(), 2u);
        EXPECT_EQ(starts[1], c.second);
    }
}

TEST(ChunkProcessorTest, SpeechEndsAtTheLastAudibleBlock) {
    std::vector<float> trailing(100000);
    addLoud(trailing, 0, 52000);
    // 37 silent blocks of 1,280 samples counted back from the end.
    EXPECT_EQ(testing::processorOver(trailing).speechEndSamples(), 100000 - 37 * 1280);
    EXPECT_EQ(testing::processorOver(std::vector<float>(100000)).speechEndSamples(), 100000);
    std::vector<float> loudEnd(100000);
    addLoud(loudEnd, 98000, 100000);
    EXPECT_EQ(testing::processorOver(loudEnd).speechEndSamples(), 100000);
    EXPECT_EQ(testing::processorOver({}).speechEndSamples(), 0);
}

TEST(ChunkProcessorTest, ReadErrorsPassThrough) {
    const ChunkProcessor processor(std::make_shared<FailingSource>());
    EXPECT_THROW(processor.silenceAlignedChunkStarts(238080, 206080, true), std::runtime_error);
    EXPECT_THROW(processor.speechEndSamples(), std::runtime_error);
    EXPECT_THROW(processor.adaptiveSpeechRmsThreshold(), std::runtime_error);
}

}  // namespace
}  // namespace kestrune::asr
