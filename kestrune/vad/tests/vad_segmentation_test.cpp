#include <gtest/gtest.h>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/vad/tests/vad_test_model.hpp"
#include "kestrune/vad/vad_manager.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

std::vector<VadResult> scores(const std::vector<float>& probabilities) {
    std::vector<VadResult> results;
    for (float p : probabilities) results.push_back({p, p >= 0.85f, 0, VadState::initial()});
    return results;
}

// Speech in every chunk up to `count`, except the listed chunks.
std::vector<float> speechWithPauses(std::size_t count, const std::map<std::size_t, float>& pauses) {
    std::vector<float> probabilities(count, 0.9f);
    for (const auto& [chunk, p] : pauses) probabilities[chunk] = p;
    return probabilities;
}

struct SegmentCase {
    const char* name;
    std::vector<float> probabilities;
    std::int64_t totalSamples;
    VadSegmentationConfig config;
    std::vector<std::pair<std::int64_t, std::int64_t>> expected;  // in samples
};

VadSegmentationConfig with(void (*change)(VadSegmentationConfig&)) {
    VadSegmentationConfig config;
    change(config);
    return config;
}

class SegmentSpeech : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentSpeech, FindsTheSpeechRanges) {
    const SegmentCase& c = GetParam();
    const VadManager vad(VadConfig::defaultConfig(), std::shared_ptr<platform::ml::Model>());
    std::vector<std::pair<std::int64_t, std::int64_t>> found;
    for (const VadSegment& segment : vad.segmentSpeech(scores(c.probabilities), c.totalSamples, c.config))
        found.emplace_back(std::llround(segment.startTime * 16000), std::llround(segment.endTime * 16000));
    EXPECT_EQ(found, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentSpeech,
    ::testing::Values(
        SegmentCase{"pause ends speech", {0.9f, 0.1f, 0.1f, 0.1f, 0.1f}, 20480, {}, {{0, 5696}}},
        SegmentCase{"speech to the end", {0.9f, 0.9f, 0.9f}, 12288, {}, {{0, 12288}}},
        SegmentCase{"too short",
                    {0.9f, 0.1f, 0.1f, 0.1f, 0.1f},
                    20480,
                    with([](VadSegmentationConfig& c) { c.minSpeechDuration = 0.3; }),
                    {}},
        SegmentCase{"between the thresholds nothing opens", {0.8f, 0.8f, 0.8f}, 12288, {}, {}},
        SegmentCase{"between the thresholds nothing closes",
                    {0.9f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f},
                    24576,
                    {},
                    {{0, 24576}}},
        SegmentCase{"split at the best pause",
                    speechWithPauses(61, {{20, 0.25f}}),
                    61 * 4096,
                    {},
                    {{0, 81920 + 1600}, {86016 - 1600, 61 * 4096}}},
        SegmentCase{"split without a pause",
                    speechWithPauses(60, {}),
                    60 * 4096,
                    {},
                    {{0, 217088 + 1600}, {221184 - 1600, 60 * 4096}}},
        SegmentCase{"narrow gaps meet in the middle",
                    speechWithPauses(61, {{20, 0.25f}}),
                    61 * 4096,
                    with([](VadSegmentationConfig& c) { c.speechPadding = 0.5; }),
                    {{0, 81920 + 2048}, {86016 - 2048, 61 * 4096}}},
        SegmentCase{"the longest pause when none is quiet enough",
                    speechWithPauses(61, {{10, 0.5f}, {20, 0.5f}, {21, 0.5f}}),
                    61 * 4096,
                    {},
                    {{0, 81920 + 1600}, {90112 - 1600, 61 * 4096}}},
        SegmentCase{"the latest pause when asked",
                    speechWithPauses(61, {{10, 0.5f}, {11, 0.5f}, {20, 0.5f}}),
                    61 * 4096,
                    with([](VadSegmentationConfig& c) { c.useMaxPossibleSilenceAtMaxSpeech = false; }),
                    {{0, 81920 + 1600}, {86016 - 1600, 61 * 4096}}},
        SegmentCase{"no limit",
                    speechWithPauses(61, {}),
                    61 * 4096,
                    with([](VadSegmentationConfig& c) { c.maxSpeechDuration = std::numeric_limits<double>::infinity(); }),
                    {{0, 61 * 4096}}},
        SegmentCase{"nothing for no audio", {0.9f}, 0, {}, {}}));

class StreamingVad : public ::testing::Test {
protected:
    StreamingVad()
        : vad(VadConfig::defaultConfig(),
              platform::ml::Model::load(testing::writeVadModel(folder.path()))) {}

    // Feeds chunks of 4096 samples at these levels (0: silence, 0.5: speech, 0.37: in between).
    std::vector<std::optional<VadStreamEvent>> feed(const std::vector<float>& levels, bool seconds = false) {
        std::vector<std::optional<VadStreamEvent>> events;
        for (float level : levels) {
            const VadStreamResult result =
                vad.processStreamingChunk(std::vector<float>(4096, level), state, {}, seconds, 1);
            state = result.state;
            events.push_back(result.event);
        }
        return events;
    }

    platform::TemporaryFolder folder;
    testing::CapturedLog captured;
    VadManager vad;
    VadStreamState state = VadStreamState::initial();
};

TEST_F(StreamingVad, ReportsStartAndEndAroundTheSpeech) {
    const auto events = feed({0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0}, true);
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u, 8u}) EXPECT_FALSE(events[i]) << i;
    ASSERT_TRUE(events[2]);
    EXPECT_EQ(*events[2], (VadStreamEvent{VadStreamEvent::Kind::speechStart, 2 * 4096 - 1600, 0.4}));
    ASSERT_TRUE(events[7]);  // the fourth silent chunk
    EXPECT_EQ(*events[7], (VadStreamEvent{VadStreamEvent::Kind::speechEnd, 4 * 4096 + 1600, 1.1}));
    EXPECT_EQ(state.processedSamples, 9 * 4096);
    EXPECT_FALSE(state.triggered);
}

TEST_F(StreamingVad, StartsAreFlooredAtZeroAndInBetweenChangesNothing) {
    auto events = feed({0.5f});
    ASSERT_TRUE(events[0]);
    EXPECT_EQ(events[0]->sampleIndex, 0);
    EXPECT_FALSE(events[0]->time);
    events = feed({0, 0.37f, 0});
    EXPECT_FALSE(events[0] || events[1] || events[2]);
    EXPECT_EQ(state.tempEndSample, 2 * 4096);  // still from the first silent chunk
    EXPECT_TRUE(state.triggered);
    VadStreamState quiet = VadStreamState::initial();
    const VadStreamResult between = vad.processStreamingChunk(std::vector<float>(4096, 0.37f), quiet);
    EXPECT_FALSE(between.event);
    EXPECT_FALSE(between.state.triggered);
    EXPECT_GT(between.probability, 0.7f);
    EXPECT_LT(between.probability, 0.85f);
}

TEST_F(StreamingVad, SegmentsRealScoresAndSlicesTheAudio) {
    std::vector<float> samples(4096 * 2, 0.0f);
    samples.resize(4096 * 6, 0.5f);
    samples.resize(4096 * 12, 0.0f);
    const std::vector<VadSegment> segments = vad.segmentSpeech(samples);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0], (VadSegment{(8192 - 1600) / 16000.0, (24576 + 1600) / 16000.0}));
    const auto slices = vad.segmentSpeechAudio(samples);
    ASSERT_EQ(slices.size(), 1u);
    EXPECT_EQ(slices[0].size(), std::size_t(24576 + 1600 - (8192 - 1600)));
}

}  // namespace
}  // namespace kestrune
