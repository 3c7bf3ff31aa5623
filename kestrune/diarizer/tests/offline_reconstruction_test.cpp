// Timeline reconstruction: votes on the frame grid, speaker counts, turns, merging, overlap
// removal, zero-vote re-embedding and the speaker database.
#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/diarizer/offline/utils/offline_reconstruction.hpp"
#include "kestrune/diarizer/offline/utils/zero_vote_reembedder.hpp"
#include "kestrune/diarizer/tests/segmentation_fixture.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::diarizer {
namespace {

using FrameWeights = std::vector<std::vector<float>>;  // frame x local speaker
using Clusters = std::vector<std::vector<std::int64_t>>;
using Centroids = std::vector<std::vector<double>>;

using testing::segmentationOf;

// Frames [first, end) of a window of `frames` frames with local speaker `slot` active.
FrameWeights activity(std::size_t frames, std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> runs) {
    FrameWeights weights(frames, std::vector<float>(3, 0.0f));
    for (const auto& [slot, first, end] : runs) {
        for (std::size_t f = first; f < end; ++f) weights[f][slot] = 1.0f;
    }
    return weights;
}

struct Turn {
    std::string speakerId;
    float start, end, quality;
};

std::vector<Turn> turns(const std::vector<TimedSpeakerSegment>& segments) {
    std::vector<Turn> result;
    for (const auto& s : segments) result.push_back({s.speakerId, s.startTimeSeconds, s.endTimeSeconds, s.qualityScore});
    return result;
}

void expectTurns(const std::vector<TimedSpeakerSegment>& segments, const std::vector<Turn>& expected,
                 const char* name) {
    const auto actual = turns(segments);
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].speakerId, expected[i].speakerId) << name << " #" << i;
        EXPECT_NEAR(actual[i].start, expected[i].start, 1e-5) << name << " #" << i;
        EXPECT_NEAR(actual[i].end, expected[i].end, 1e-5) << name << " #" << i;
        EXPECT_NEAR(actual[i].quality, expected[i].quality, 1e-5) << name << " #" << i;
    }
}

const Centroids twoCentroids{{1, 0}, {0, 1}};

TEST(OfflineReconstruction, WorkedExample) {
    const OfflineReconstruction reconstruction(OfflineDiarizerConfig::defaultConfig());
    const auto output = segmentationOf({activity(4, {{0, 0, 2}, {0, 3, 4}})}, 0.5, {0.0});
    const auto segments = reconstruction.buildSegments(output, {{0, -2, -2}}, {{0.5, 0.25}}, {});
    expectTurns(segments, {{"S1", 0.0f, 1.0f, 1.0f}}, "worked example");
    EXPECT_EQ(segments[0].embedding, (std::vector<float>{0.5f, 0.25f}));
    const auto database = reconstruction.buildSpeakerDatabase(segments);
    EXPECT_EQ(database, (std::map<std::string, std::vector<float>>{{"S1", {0.5f, 0.25f}}}));

    EXPECT_TRUE(reconstruction.buildSegments(SegmentationOutput{}, {}, twoCentroids, {}).empty());
    EXPECT_TRUE(reconstruction.buildSpeakerDatabase({}).empty());
}

TEST(OfflineReconstruction, MergesCloseTurnsAndRemovesOverlaps) {
    auto config = OfflineDiarizerConfig::defaultConfig();
    struct Case {
        const char* name;
        FrameWeights weights;
        Clusters clusters;
        std::vector<Turn> expected;
        double minGapDuration = 0.1;
        bool exclusive = true;
    };
    const Case cases[] = {
        {"0.05 s apart merge", activity(50, {{0, 0, 20}, {0, 21, 45}}), {{0, -2, -2}}, {{"S1", 0.0f, 2.25f, 1.0f}}},
        {"0.2 s apart stay apart", activity(50, {{0, 0, 20}, {0, 24, 45}}), {{0, -2, -2}},
         {{"S1", 0.0f, 1.0f, 1.0f}, {"S1", 1.2f, 2.25f, 1.0f}}},
        {"0.2 s apart with a 0.3 s gap setting", activity(50, {{0, 0, 20}, {0, 24, 45}}), {{0, -2, -2}},
         {{"S1", 0.0f, 2.25f, 1.0f}}, 0.3},
        {"the earlier turn keeps the overlap", activity(80, {{0, 0, 40}, {1, 10, 70}}), {{0, 1, -2}},
         {{"S1", 0.0f, 2.0f, 1.0f}, {"S2", 2.0f, 3.5f, 0.5f}}},
        {"overlap kept when not exclusive", activity(80, {{0, 0, 40}, {1, 10, 70}}), {{0, 1, -2}},
         {{"S1", 0.0f, 2.0f, 1.0f}, {"S2", 0.5f, 3.5f, 1.0f}}, 0.1, false},
        {"a rest shorter than the minimum goes", activity(80, {{0, 0, 40}, {1, 10, 55}}), {{0, 1, -2}},
         {{"S1", 0.0f, 2.0f, 1.0f}}},
        {"a 0.99 s turn is dropped", activity(80, {{0, 0, 40}, {1, 45, 64}}), {{0, 1, -2}},
         {{"S1", 0.0f, 2.0f, 1.0f}}},
    };
    for (const auto& c : cases) {
        config.postProcessing.minGapDurationSeconds = c.minGapDuration;
        config.postProcessing.exclusiveSegments = c.exclusive;
        const OfflineReconstruction reconstruction(config);
        expectTurns(reconstruction.buildSegments(segmentationOf({c.weights}, 0.05, {0.0}), c.clusters, twoCentroids, {}),
                    c.expected, c.name);
    }
}

TEST(OfflineReconstruction, SpeakerCountsRoundHalvesToEvenAndFillWithTopVotes) {
    kestrune::testing::CapturedLog captured;
    // Two windows over the same frames: frame 0 has totals 1 and 0 (mean 0.5), frame 1 has
    // totals 2 and 1 (mean 1.5), frame 2 has 1 and 1 but only the unassigned slot speaks.
    const FrameWeights first{{1, 0, 0}, {1, 1, 0}, {0, 0, 1}};
    const FrameWeights second{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto config = OfflineDiarizerConfig::defaultConfig();
    config.embedding.minSegmentDurationSeconds = 0;
    config.postProcessing.exclusiveSegments = false;
    const OfflineReconstruction reconstruction(config);
    const auto segments = reconstruction.buildSegments(segmentationOf({first, second}, 1.0, {0.0, 0.0}),
                                                       {{1, 0, -2}, {1, 0, -2}}, twoCentroids, {});
    EXPECT_EQ(captured.log().messages(), std::vector<std::string>{"Speaker-count histogram 0:1, 1:1, 2:1"});
    // Frame 1: count 2, both clusters voted. Frame 2: count 1 and no votes: the tie-break gives cluster 0.
    expectTurns(segments, {{"S2", 1.0f, 2.0f, 1.0f}, {"S1", 1.0f, 3.0f, 0.5f}}, "counts");
}

TEST(OfflineReconstruction, SpeakerDatabaseHoldsOnlyTheFinalSpeakers) {
    const OfflineReconstruction reconstruction(OfflineDiarizerConfig::defaultConfig());
    const auto segments = reconstruction.buildSegments(
        segmentationOf({activity(100, {{0, 0, 30}, {1, 40, 50}, {0, 60, 100}})}, 0.05, {0.0}), {{0, 1, -2}},
        twoCentroids, {});
    expectTurns(segments, {{"S1", 0.0f, 1.5f, 1.0f}, {"S1", 3.0f, 5.0f, 1.0f}}, "short S2 dropped");
    const auto database = reconstruction.buildSpeakerDatabase(segments);
    ASSERT_EQ(database.size(), 1u);
    EXPECT_EQ(database.at("S1"), (std::vector<float>{1.0f, 0.0f}));
}

TEST(OfflineReconstruction, ZeroVoteRunsAreReembedded) {
    auto config = OfflineDiarizerConfig::defaultConfig();
    config.zeroVoteReembed.enabled = true;
    config.embedding.minSegmentDurationSeconds = 0;
    const OfflineReconstruction reconstruction(config);
    const Centroids centroids{{0.1, std::sqrt(0.99), 0}, {0.9, std::sqrt(0.19), 0}};
    int calls = 0;
    const OfflineReconstruction::SpanEmbedder embedder = [&](double, double) {
        ++calls;
        return std::optional<std::vector<float>>(std::vector<float>{1, 0, 0});
    };
    const auto run = [&](std::size_t frames, const OfflineReconstruction::SpanEmbedder& spanEmbedder) {
        return reconstruction.buildSegments(segmentationOf({activity(frames, {{0, 0, frames}})}, 0.02, {0.0}),
                                            {{-2, -2, -2}}, centroids, spanEmbedder);
    };
    {
        kestrune::testing::CapturedLog captured;
        expectTurns(run(20, embedder), {{"S2", 0.0f, 0.4f, 0.0f}}, "20 frames");
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(captured.log().messages().back(),
                  "Zero-vote re-embed [0.00s\u20130.40s]: assigned S2 (cosines [0.100, 0.900])");
    }
    expectTurns(run(19, embedder), {{"S1", 0.0f, 0.38f, 0.0f}}, "19 frames keep the tie-break");
    EXPECT_EQ(calls, 1);
    {
        kestrune::testing::CapturedLog captured;
        const auto silent = [](double, double) { return std::optional<std::vector<float>>(); };
        expectTurns(run(20, silent), {{"S1", 0.0f, 0.4f, 0.0f}}, "no embedding");
        EXPECT_EQ(captured.log().messages().back(),
                  "Zero-vote re-embed [0.00s\u20130.40s]: embedding failed; keeping tie-break assignment");
    }
}

TEST(ZeroVoteReembedder, RunsAndAssignments) {
    const std::vector<std::vector<double>> sums{{0}, {0}, {0.5}, {0}, {}, {0}, {0}};
    const std::vector<std::int64_t> counts{1, 1, 1, 1, 1, 2, 1};
    EXPECT_EQ(ZeroVoteReembedder::detectRuns(counts, sums, 0.5, 1.0),
              (std::vector<ZeroVoteReembedder::FrameRange>{{0, 2}, {3, 5}}));
    EXPECT_EQ(ZeroVoteReembedder::detectRuns(counts, sums, 0.5, 0.5).size(), 3u);
    EXPECT_TRUE(ZeroVoteReembedder::detectRuns(counts, sums, 0, 0).empty());

    const auto tie = ZeroVoteReembedder::assignment({1, 1}, {{1, 0}, {0, 1}});
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->clusterIndex, 0) << "equal cosines keep the lower index";
    EXPECT_FALSE(ZeroVoteReembedder::assignment({1, 1}, {{1, 0}, {0, 1, 0}}));
    EXPECT_FALSE(ZeroVoteReembedder::assignment({1, 1}, {{1, 0}, {0, 0}}));
    EXPECT_FALSE(ZeroVoteReembedder::assignment({1, NAN}, {{1, 0}}));
    EXPECT_FALSE(ZeroVoteReembedder::assignment({}, {{1, 0}}));
}

}  // namespace
}  // namespace kestrune::diarizer
