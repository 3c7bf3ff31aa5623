#include <gtest/gtest.h>

#include <cmath>

#include "kestrune/diarizer/diarizer_timeline.hpp"

namespace kestrune::diarizer {
namespace {

DiarizerTimelineConfig configWith(std::int64_t speakers, std::optional<std::int64_t> maxStored = std::nullopt) {
    auto config = DiarizerTimelineConfig::defaultConfig(speakers, 0.08f);
    config.maxStoredFrames = maxStored;
    return config;
}

// One builder case: N = 1, cursor 0, thresholds 0.5.
struct BuilderCase {
    const char* name;
    std::int64_t onsetPad, offsetPad, minOn, minOff;
    std::vector<float> finalized;
    std::vector<std::tuple<std::int64_t, std::int64_t, float>> expected;  // start, end, activity
};

class SegmentBuilderTest : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(SegmentBuilderTest, EmitsTheFinalizedSegments) {
    const auto& c = GetParam();
    auto config = configWith(1);
    config.onsetPadFrames = c.onsetPad;
    config.offsetPadFrames = c.offsetPad;
    config.minFramesOn = c.minOn;
    config.minFramesOff = c.minOff;
    DiarizerTimeline timeline(config);
    const auto update = timeline.addPredictions(c.finalized, {});
    ASSERT_EQ(update.finalizedSegments.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        const auto& [start, end, activity] = c.expected[i];
        EXPECT_EQ(update.finalizedSegments[i].startFrame, start) << c.name;
        EXPECT_EQ(update.finalizedSegments[i].endFrame, end) << c.name;
        EXPECT_NEAR(update.finalizedSegments[i].activity, activity, 1e-6) << c.name;
        EXPECT_TRUE(update.finalizedSegments[i].isFinalized) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentBuilderTest,
    ::testing::Values(
        BuilderCase{"plain run", 0, 0, 0, 0, {0.1f, 0.9f, 0.8f, 0.2f, 0.1f}, {{1, 3, 0.85f}}},
        BuilderCase{"gap merged", 0, 0, 0, 2, {0.9f, 0.1f, 0.1f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f}, {{0, 4, 0.9f}}},
        BuilderCase{"short run dropped", 0, 0, 2, 0, {0.9f, 0.1f, 0.1f}, {}},
        BuilderCase{"padded", 1, 2, 0, 0, {0.1f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {{0, 4, 0.9f}}},
        BuilderCase{"padding reaches before the session", 2, 0, 0, 0, {0.9f, 0.1f, 0.1f, 0.1f, 0.1f}, {{-2, 1, 0.9f}}},
        BuilderCase{"thresholds: equal to onset does not open, equal to offset keeps", 0, 0, 0, 0,
                    {0.5f, 0.6f, 0.5f, 0.4f, 0.1f}, {{1, 3, 0.55f}}},
        BuilderCase{"NaN never opens and closes a run", 0, 0, 0, 0, {NAN, 0.9f, NAN, 0.1f}, {{1, 2, 0.9f}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DiarizerTimelineTest, TentativeFramesReportWithoutChangingTheStoredState) {
    DiarizerTimeline timeline(configWith(1));
    auto update = timeline.addPredictions({0.9f, 0.9f}, {0.9f, 0.2f});
    EXPECT_TRUE(update.finalizedSegments.empty());
    ASSERT_EQ(update.tentativeSegments.size(), 1u);
    EXPECT_EQ(update.tentativeSegments[0].startFrame, 0);
    EXPECT_EQ(update.tentativeSegments[0].endFrame, 3);
    EXPECT_NEAR(update.tentativeSegments[0].activity, 0.9f, 1e-6);
    EXPECT_TRUE(timeline.scratch(0).speaking);
    EXPECT_EQ(timeline.numTentativeFrames(), 2);
    EXPECT_EQ(timeline.numFrames(), 4);

    update = timeline.addPredictions({0.2f}, {});
    ASSERT_EQ(update.finalizedSegments.size(), 1u);
    EXPECT_EQ(update.finalizedSegments[0].startFrame, 0);
    EXPECT_EQ(update.finalizedSegments[0].endFrame, 2);
    EXPECT_NEAR(update.finalizedSegments[0].activity, 0.9f, 1e-6);
    const auto speaker = timeline.speakers().at(0);
    EXPECT_EQ(speaker->finalizedSegmentCount(), 1);
    EXPECT_EQ(speaker->tentativeSegmentCount(), 0);
}

TEST(DiarizerTimelineTest, OpenRunAtTheEndIsReportedUpToThePaddedCursor) {
    auto config = configWith(1);
    config.offsetPadFrames = 1;
    DiarizerTimeline timeline(config);
    const auto update = timeline.addPredictions({0.1f, 0.9f, 0.9f}, {});
    ASSERT_EQ(update.tentativeSegments.size(), 1u);
    EXPECT_EQ(update.tentativeSegments[0].startFrame, 1);
    EXPECT_EQ(update.tentativeSegments[0].endFrame, 4);
    EXPECT_FALSE(update.tentativeSegments[0].isFinalized);
}

TEST(DiarizerTimelineTest, LogitsChangeOnlyTheActivity) {
    auto config = configWith(1);
    config.activityType = DiarizerActivityType::logits;
    DiarizerTimeline timeline(config);
    const auto update = timeline.addPredictions({0.1f, 0.9f, 0.8f, 0.2f, 0.1f}, {});
    ASSERT_EQ(update.finalizedSegments.size(), 1u);
    EXPECT_EQ(update.finalizedSegments[0].startFrame, 1);
    EXPECT_EQ(update.finalizedSegments[0].endFrame, 3);
    EXPECT_NEAR(update.finalizedSegments[0].activity, (std::log(9.0f) + std::log(4.0f)) / 2, 1e-4);
}

TEST(DiarizerTimelineTest, MisalignedArraysChangeNothing) {
    DiarizerTimeline timeline(configWith(4));
    timeline.addPredictions({0.9f, 0.1f, 0.1f, 0.1f}, {});
    try {
        timeline.addPredictions({1, 2, 3, 4, 5, 6}, {});
        FAIL() << "accepted 6 values for 4 slots";
    } catch (const DiarizerTimelineError& error) {
        EXPECT_EQ(error.kind(), DiarizerTimelineError::Kind::misalignedFinalizedPredictions);
        EXPECT_EQ(error.length(), 6);
        EXPECT_EQ(error.speakers(), 4);
    }
    try {
        timeline.addPredictions(std::vector<float>(8, 0.1f), std::vector<float>(6, 0.1f));
        FAIL() << "accepted 6 tentative values for 4 slots";
    } catch (const DiarizerTimelineError& error) {
        EXPECT_EQ(error.kind(), DiarizerTimelineError::Kind::misalignedTentativePredictions);
    }
    EXPECT_EQ(timeline.numFinalizedFrames(), 1);
    EXPECT_EQ(timeline.finalizedPredictions().size(), 4u);
    EXPECT_THROW(timeline.rebuild({1, 2, 3}, {}, false, true), DiarizerTimelineError);
    EXPECT_EQ(timeline.numFinalizedFrames(), 1);
}

TEST(DiarizerTimelineTest, KeepsOnlyTheNewestFramesAndReadsNaNOutsideThem) {
    DiarizerTimeline timeline(configWith(2, 3));
    std::vector<float> first, second;
    for (int frame = 0; frame < 6; ++frame) first.insert(first.end(), {frame / 10.0f, frame / 10.0f + 0.05f});
    for (int frame = 6; frame < 10; ++frame) second.insert(second.end(), {frame / 10.0f, frame / 10.0f + 0.05f});
    timeline.addPredictions(first, {});
    timeline.addChunk(DiarizerChunkResult(999, second, 4, {}, 0));  // its startFrame is not read
    EXPECT_EQ(timeline.finalizedPredictions().size(), 6u);
    EXPECT_EQ(timeline.numFinalizedFrames(), 10);
    EXPECT_FLOAT_EQ(timeline.probability(1, 9), 0.95f);
    EXPECT_FLOAT_EQ(timeline.probability(0, 7), 0.7f);
    EXPECT_TRUE(std::isnan(timeline.probability(0, 6)));
    EXPECT_TRUE(std::isnan(timeline.probability(0, 10)));
    EXPECT_TRUE(std::isnan(timeline.probability(2, 9)));
}

TEST(DiarizerTimelineTest, StoringNoFramesStillAdvancesAndBuildsSegments) {
    DiarizerTimeline timeline(configWith(1, 0));
    const auto update = timeline.addPredictions({0.1f, 0.9f, 0.1f, 0.1f}, {0.3f});
    EXPECT_TRUE(timeline.finalizedPredictions().empty());
    EXPECT_EQ(timeline.numFinalizedFrames(), 4);
    EXPECT_EQ(update.finalizedSegments.size(), 1u);
    EXPECT_FLOAT_EQ(timeline.tentativeProbability(0, 4), 0.3f);
    EXPECT_TRUE(std::isnan(timeline.tentativeProbability(0, 5)));
}

TEST(DiarizerTimelineTest, FinalizeMovesTentativeFramesAndSegmentsButNotTheBuilderState) {
    DiarizerTimeline timeline(configWith(1));
    timeline.addPredictions({0.9f, 0.9f}, {0.9f, 0.2f, 0.1f});
    const auto stateBefore = timeline.scratch(0);
    EXPECT_EQ(timeline.numTentativeFrames(), 3);
    timeline.finalize();
    EXPECT_EQ(timeline.numTentativeFrames(), 0);
    EXPECT_EQ(timeline.numFinalizedFrames(), 5);
    EXPECT_EQ(timeline.scratch(0), stateBefore);
    const auto segments = timeline.speakers().at(0)->finalizedSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_FALSE(segments[0].isFinalized);
    EXPECT_NEAR(timeline.duration(), 0.4f, 1e-6);
}

TEST(DiarizerTimelineTest, RebuildWithACompleteSessionLeavesNothingTentative) {
    DiarizerTimeline timeline({0.9f, 0.9f, 0.1f, 0.9f}, {0.9f, 0.1f}, configWith(1), true);
    EXPECT_EQ(timeline.numTentativeFrames(), 0);
    EXPECT_EQ(timeline.numFinalizedFrames(), 6);
    EXPECT_EQ(timeline.speakers().at(0)->finalizedSegmentCount(), 2);
    EXPECT_EQ(timeline.speakers().at(0)->tentativeSegmentCount(), 0);
}

TEST(DiarizerTimelineTest, UpsertChoosesTheFirstFreeSlot) {
    DiarizerTimeline timeline(configWith(4));
    ASSERT_TRUE(timeline.upsertSpeaker("A", 0));
    ASSERT_TRUE(timeline.upsertSpeaker("C", 2));
    const auto b = timeline.upsertSpeaker("B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->index(), 1);
    EXPECT_TRUE(timeline.upsertSpeaker("D"));
    EXPECT_FALSE(timeline.upsertSpeaker("E"));
    EXPECT_FALSE(timeline.upsertSpeaker("E", 4));
    EXPECT_FALSE(timeline.upsertSpeaker("E", -1));

    const auto a = timeline.speakers().at(0);
    EXPECT_EQ(timeline.upsertSpeaker(std::nullopt, 0), a);
    EXPECT_FALSE(a->name());
}

TEST(DiarizerTimelineTest, RollbackRestoresStateAndOptionallySpeakers) {
    DiarizerTimeline timeline(configWith(2));
    timeline.upsertSpeaker("A", 0);
    timeline.addPredictions({0.9f, 0.1f, 0.1f, 0.1f}, {});
    const auto snapshot = timeline.takeSnapshot();
    timeline.upsertSpeaker("B", 1);
    timeline.upsertSpeaker("Renamed", 0);
    timeline.addPredictions({0.9f, 0.1f}, {});

    timeline.rollback(snapshot, true);
    EXPECT_EQ(timeline.numFinalizedFrames(), 2);
    EXPECT_EQ(timeline.speakers().size(), 2u);
    EXPECT_EQ(timeline.speakers().at(0)->name(), "Renamed");
    EXPECT_EQ(timeline.speakers().at(0)->finalizedSegmentCount(), 1);

    timeline.rollback(snapshot, false);
    EXPECT_EQ(timeline.speakers().size(), 1u);
    EXPECT_EQ(timeline.speakers().at(0)->name(), "A");

    auto withoutSegments = configWith(2);
    withoutSegments.storeSegments = false;
    DiarizerTimeline rebuilt(snapshot, withoutSegments);
    EXPECT_TRUE(rebuilt.speakers().empty());
    EXPECT_EQ(rebuilt.numFinalizedFrames(), 2);
    EXPECT_EQ(rebuilt.finalizedPredictions(), snapshot.finalizedPredictions);
    EXPECT_THROW(DiarizerTimeline(snapshot, configWith(3)), std::invalid_argument);
}

TEST(DiarizerTimelineTest, TransferMovesTheRunInProgressToTheNewSpeaker) {
    DiarizerTimeline timeline(configWith(1));
    timeline.addPredictions({0.9f, 0.1f, 0.1f, 0.9f, 0.9f}, {});
    const auto previous = timeline.speakers().at(0);
    ASSERT_EQ(previous->finalizedSegmentCount(), 1);
    timeline.addPredictions({0.9f}, {});  // the open run is reported as tentative from frame 3
    ASSERT_EQ(previous->tentativeSegmentCount(), 1);

    auto enrolled = std::make_shared<DiarizerSpeaker>(platform::Uuid::random(), 7, "Ada");
    EXPECT_EQ(timeline.upsertSpeaker(enrolled, 0, true), enrolled);
    EXPECT_EQ(enrolled->index(), 0);
    EXPECT_EQ(enrolled->tentativeSegmentCount(), 1);
    EXPECT_EQ(previous->tentativeSegmentCount(), 0);
    EXPECT_EQ(previous->finalizedSegmentCount(), 1);
    EXPECT_TRUE(timeline.scratch(0).speaking);

    auto other = std::make_shared<DiarizerSpeaker>(platform::Uuid::random(), 0);
    timeline.upsertSpeaker(other, 0, false);
    EXPECT_EQ(other->segmentCount(), 0);
    EXPECT_EQ(timeline.scratch(0), DiarizerTimeline::SegmentScratch{});
    EXPECT_EQ(timeline.removeSpeaker(0, true), other);
    EXPECT_FALSE(timeline.removeSpeaker(0, true));
    EXPECT_FALSE(timeline.removeSpeaker(5, true));
}

TEST(DiarizerTimelineTest, ResetKeepsChosenSpeakersWithoutSegments) {
    DiarizerTimeline timeline(configWith(2));
    timeline.upsertSpeaker("A", 0);
    timeline.addPredictions({0.9f, 0.9f, 0.1f, 0.1f}, {});
    ASSERT_EQ(timeline.speakers().size(), 2u);
    timeline.resetKeepingSpeakersWhere([](const DiarizerSpeaker& speaker) { return speaker.name().has_value(); });
    ASSERT_EQ(timeline.speakers().size(), 1u);
    EXPECT_FALSE(timeline.hasSegments());
    EXPECT_EQ(timeline.numFrames(), 0);
    timeline.reset(false);
    EXPECT_TRUE(timeline.speakers().empty());
}

TEST(DiarizerTimelineTest, WithoutStoredSegmentsNoSpeakersAppear) {
    auto config = configWith(1);
    config.storeSegments = false;
    DiarizerTimeline timeline(config);
    const auto update = timeline.addPredictions({0.9f, 0.1f, 0.1f}, {});
    EXPECT_EQ(update.finalizedSegments.size(), 1u);
    EXPECT_TRUE(timeline.speakers().empty());
}

TEST(DiarizerTimelineTest, RefusesConfigurationsWithoutSlots) {
    EXPECT_THROW(DiarizerTimeline(configWith(0)), std::invalid_argument);
    EXPECT_THROW(DiarizerTimeline(configWith(1, -1)), std::invalid_argument);
}

}  // namespace
}  // namespace kestrune::diarizer
