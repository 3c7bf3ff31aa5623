#include "osmilune/core/audio/audio_chunker.hpp"
#include "osmilune/core/audio/energy_vad.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/test_audio.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace osmilune {
namespace {

// Speech stands in as a loud tone; silences are stretches of zeros, given in samples.
std::vector<float> toneWithSilences(std::int64_t total, const std::vector<IndexRange>& silences = {}) {
    auto samples = testing_support::sine(220, 16000, static_cast<std::size_t>(total), 0.5f);
    for (auto [start, end] : silences) std::fill(samples.begin() + start, samples.begin() + end, 0.0f);
    return samples;
}

std::vector<IndexRange> spans(const std::vector<AudioChunk>& chunks, const std::vector<float>& input) {
    std::vector<IndexRange> result;
    for (const auto& chunk : chunks) {
        const auto end = chunk.seekOffsetIndex + static_cast<std::int64_t>(chunk.audioSamples.size());
        EXPECT_TRUE(std::equal(chunk.audioSamples.begin(), chunk.audioSamples.end(),
                               input.begin() + chunk.seekOffsetIndex))
            << "chunk at " << chunk.seekOffsetIndex << " is not a copy of the input";
        result.emplace_back(chunk.seekOffsetIndex, end);
    }
    return result;
}

TEST(VadAudioChunker, CutsAtTheMiddleOfTheLongestSilenceInEachSecondHalf) {
    // 95 s. Window 1 (0..30 s, second half from 15 s): a long silence in the first half is
    // ignored; two 1 s silences at 20 s and 25 s tie and the earlier wins: its middle frame
    // starts at 15 s + 55 frames = 328,000. Window 2 (from 20.5 s, second half from 35.5 s):
    // 1.5 s at 45 s beats 0.5 s at 40 s, middle frame 95 + 7 gives 731,200. Window 3 has no
    // silence in its second half and ends at its end; the rest fits one window.
    const std::vector<float> input = toneWithSilences(1520000, {{80000, 128000},
                                                      {320000, 336000},
                                                      {400000, 416000},
                                                      {640000, 648000},
                                                      {720000, 744000}});
    VADAudioChunker chunker;
    auto chunks = chunker.chunkAll(input, 480000, std::nullopt);
    EXPECT_EQ(spans(chunks, input),
              (std::vector<IndexRange>{{0, 328000}, {328000, 731200}, {731200, 1211200}, {1211200, 1520000}}));
}

struct LengthCase {
    const char* name;
    std::int64_t total;
    bool silent;
    std::vector<IndexRange> expected;
};

class ChunkLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ChunkLengths, CoverEverySampleOnce) {
    const auto& c = GetParam();
    std::vector<float> input =
        c.silent ? std::vector<float>(static_cast<std::size_t>(c.total), 0.0f) : toneWithSilences(c.total);
    EXPECT_EQ(spans(VADAudioChunker(16000).chunkAll(input, 480000, std::nullopt), input), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ChunkLengths,
    ::testing::Values(
        LengthCase{"one window", 480000, false, {{0, 480000}}},
        // The last sample is too few for another cut, and still becomes a chunk.
        LengthCase{"one window and a sample", 480001, false, {{0, 480000}, {480000, 480001}}},
        LengthCase{"short tail", 490000, false, {{0, 480000}, {480000, 490000}}},
        LengthCase{"tail beyond the padding", 500000, false, {{0, 480000}, {480000, 500000}}},
        LengthCase{"continuous speech", 1000000, false, {{0, 480000}, {480000, 960000}, {960000, 1000000}}},
        // 150 silent frames per second half: cuts on the middle frame.
        LengthCase{"silence", 1000000, true, {{0, 360000}, {360000, 720000}, {720000, 1000000}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(VadAudioChunker, KeepsToTheClipRanges) {
    const std::vector<float> minute = toneWithSilences(960000);
    VADAudioChunker chunker;
    DecodingOptions options;
    options.clipTimestamps = {0, 10};
    EXPECT_EQ(spans(chunker.chunkAll(minute, 480000, options), minute), (std::vector<IndexRange>{{0, 160000}}));

    options.clipTimestamps = {70};
    EXPECT_TRUE(chunker.chunkAll(minute, 480000, options).empty());

    options.clipTimestamps = {70, 80};
    try {
        chunker.chunkAll(minute, 480000, options);
        ADD_FAILURE() << "a clip outside the audio was chunked";
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::audioProcessingFailed);
        EXPECT_EQ(std::string(error.what()), "startIndex is outside the buffer size");
    }

    // Two ranges: the samples between them are in no chunk.
    options.clipTimestamps = {0, 5, 40, 50};
    EXPECT_EQ(spans(chunker.chunkAll(minute, 480000, options), minute),
              (std::vector<IndexRange>{{0, 80000}, {640000, 800000}}));
    // Clip timestamps do not matter when the audio fits one chunk.
    options.clipTimestamps = {70, 80};
    EXPECT_EQ(chunker.chunkAll(minute, 960000, options).size(), 1u);
}

TEST(VadAudioChunker, UsesTheGivenDetector) {
    // A detector with 3,200-sample frames finds the silence's middle on its own grid.
    auto coarse = std::make_shared<EnergyVAD>(16000, std::int64_t{3200}, std::int64_t{0}, 0.02f);
    const std::vector<float> input = toneWithSilences(600000, {{320000, 352000}});
    auto chunks = VADAudioChunker(16000, coarse).chunkAll(input, 480000, std::nullopt);
    ASSERT_FALSE(chunks.empty());
    // Second half from 240,000: silent frames 25..34, middle frame 30.
    EXPECT_EQ(chunks[0].audioSamples.size(), 240000u + 30 * 3200);
}

std::shared_ptr<TranscriptionResult> resultWithSegment(float start, float end) {
    TranscriptionSegment segment;
    segment.id = 4;
    segment.start = start;
    segment.end = end;
    segment.words = std::vector<WordTiming>{{"hello", {1}, start, end, 0.9f}};
    return std::make_shared<TranscriptionResult>("hello", std::vector<TranscriptionSegment>{segment}, "en",
                                                 TranscriptionTimings{});
}

TEST(UpdateSeekOffsets, MovesResultsOntoTheWholeTimelineAndDropsFailedChunks) {
    auto first = resultWithSegment(0.5f, 1.0f);
    auto third = resultWithSegment(1.5f, 3.0f);
    std::vector<AudioChunk> chunks = {{0, {}}, {130607, {}}, {480000, {}}};
    std::vector<ChunkOutcome> outcomes = {
        {{first}, nullptr},
        {{}, std::make_exception_ptr(std::runtime_error("decoder gave up"))},
        {{third}, nullptr}};

    auto shifted = AudioChunking::updateSeekOffsetsForResults(outcomes, chunks);
    ASSERT_EQ(shifted.size(), 2u);
    EXPECT_EQ(shifted[0], first);
    EXPECT_EQ(shifted[1], third);
    EXPECT_EQ(first->seekTime(), 0.0f);
    auto segment = third->segments().at(0);
    EXPECT_EQ(third->seekTime(), 30.0f);
    EXPECT_EQ(segment.seek, 480000);
    EXPECT_FLOAT_EQ(segment.start, 31.5f);
    EXPECT_FLOAT_EQ(segment.end, 33.0f);
    EXPECT_FLOAT_EQ(segment.words->at(0).start, 31.5f);
    EXPECT_FLOAT_EQ(segment.words->at(0).end, 33.0f);
    EXPECT_EQ(segment.id, 4) << "ids are not renumbered";

    // Single precision loses a sample on this offset.
    auto odd = resultWithSegment(0, 1);
    AudioChunking::updateSeekOffsetsForResults({{{odd}, nullptr}}, {{130607, {}}});
    EXPECT_EQ(odd->segments().at(0).seek, 130606);
}

}  // namespace
}  // namespace osmilune
