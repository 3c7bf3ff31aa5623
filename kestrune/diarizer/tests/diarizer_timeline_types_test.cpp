#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kestrune/diarizer/diarizer_chunk_result.hpp"
#include "kestrune/diarizer/diarizer_segment.hpp"
#include "kestrune/diarizer/diarizer_speaker.hpp"
#include "kestrune/diarizer/diarizer_timeline_config.hpp"
#include "kestrune/diarizer/diarizer_timeline_error.hpp"

namespace kestrune::diarizer {
namespace {

DiarizerSegment segment(std::int64_t slot, std::int64_t start, std::int64_t end, bool finalized = true,
                        float activity = 0) {
    return DiarizerSegment(slot, start, end, finalized, 0.08f, activity);
}

TEST(DiarizerTimelineConfigTest, AbsentSlotsAndDurationTakeTheDefaults) {
    const auto config = DiarizerTimelineConfig::withFrames(std::nullopt, std::nullopt, 0.5f, 0.5f, 0, 0, 0, 0,
                                                           DiarizerActivityType::sigmoids, std::nullopt, true);
    EXPECT_EQ(config.numSpeakers, 1);
    EXPECT_FLOAT_EQ(config.frameDurationSeconds, 0.08f);
}

TEST(DiarizerTimelineConfigTest, SecondsRoundToFramesHalvesAwayFromZero) {
    auto config = DiarizerTimelineConfig::sortformerDefault();
    config.setOnsetPadSeconds(0.1f);
    EXPECT_EQ(config.onsetPadFrames, 1);
    config.setOnsetPadSeconds(0.2f);
    EXPECT_EQ(config.onsetPadFrames, 3);
    EXPECT_NEAR(config.onsetPadSeconds(), 0.24f, 1e-6);
    config.setMinDurationOff(-0.2f);
    EXPECT_EQ(config.minFramesOff, -3);

    const auto seconds = DiarizerTimelineConfig::withSeconds(2, std::nullopt, 0.4f, 0.3f, 0.2f, 0.1f, 0.16f, 0.0f,
                                                             DiarizerActivityType::logits, 5, false);
    EXPECT_EQ(seconds.onsetPadFrames, 3);
    EXPECT_EQ(seconds.offsetPadFrames, 1);
    EXPECT_EQ(seconds.minFramesOn, 2);
    EXPECT_EQ(seconds.minFramesOff, 0);
    EXPECT_EQ(seconds.maxStoredFrames, 5);
    EXPECT_THROW(framesForSeconds(1.0f, 0.0f), std::invalid_argument);
}

TEST(DiarizerTimelineConfigTest, LogitsClampBeforeTheLogarithm) {
    EXPECT_FLOAT_EQ(evaluateActivity(DiarizerActivityType::logits, 0.5f), 0.0f);
    EXPECT_NEAR(evaluateActivity(DiarizerActivityType::logits, 0.0f), -13.8155f, 1e-3);
    EXPECT_NEAR(evaluateActivity(DiarizerActivityType::logits, -3.0f), -13.8155f, 1e-3);
    EXPECT_NEAR(evaluateActivity(DiarizerActivityType::logits, 1.0f), 13.8023f, 1e-3);
    EXPECT_TRUE(std::isnan(evaluateActivity(DiarizerActivityType::logits, NAN)));
    EXPECT_FLOAT_EQ(evaluationFunction(DiarizerActivityType::sigmoids)(0.3f), 0.3f);
}

TEST(DiarizerSegmentTest, TouchingSegmentsOverlap) {
    EXPECT_TRUE(segment(0, 10, 20).overlaps(segment(0, 20, 30)));
    EXPECT_FALSE(segment(0, 10, 20).overlaps(segment(0, 21, 30)));
}

TEST(DiarizerSegmentTest, AbsorbWeighsActivityByLength) {
    auto first = segment(0, 0, 10, true, 0.5f);
    first.absorb(segment(0, 20, 30, true, 1.0f));
    EXPECT_EQ(first.startFrame, 0);
    EXPECT_EQ(first.endFrame, 30);
    EXPECT_FLOAT_EQ(first.activity, 0.75f);

    auto empty = segment(0, 5, 5, true, 0.5f);
    empty.absorb(segment(0, 5, 5, true, 1.0f));
    EXPECT_EQ(empty.activity, 0.0f);
}

TEST(DiarizerSegmentTest, OrdersByStartEndSlotAndComparesWithoutId) {
    std::vector<DiarizerSegment> segments{segment(0, 5, 12), segment(2, 5, 9), segment(0, 5, 9)};
    std::sort(segments.begin(), segments.end());
    EXPECT_EQ(segments[0].speakerIndex, 0);
    EXPECT_EQ(segments[0].endFrame, 9);
    EXPECT_EQ(segments[1].speakerIndex, 2);
    EXPECT_EQ(segments[2].endFrame, 12);
    EXPECT_EQ(segment(1, 3, 4, true, 0.1f), segment(1, 3, 4, false, 0.9f));
    EXPECT_NE(segment(1, 3, 4).id, segment(1, 3, 4).id);

    const auto timed = DiarizerSegment::fromTimes(3, 0.2f, 0.4f, false, 0.08f, 0.5f);
    EXPECT_EQ(timed.startFrame, 3);
    EXPECT_EQ(timed.endFrame, 5);
    EXPECT_EQ(timed.speakerLabel(), "Speaker 3");
    EXPECT_NEAR(timed.duration(), 0.16f, 1e-6);
}

TEST(DiarizerSpeakerTest, PrefersTentativeAndFinalizeKeepsFlags) {
    DiarizerSpeaker speaker(platform::Uuid::random(), 2);
    EXPECT_EQ(speaker.description(), "Speaker 2");
    speaker.append(segment(2, 0, 5, true));
    speaker.append(segment(2, 6, 8, false));
    EXPECT_EQ(speaker.lastSegment()->startFrame, 6);
    EXPECT_EQ(speaker.numSpeechFrames(), 7);
    EXPECT_NEAR(speaker.speechDuration(), 0.56f, 1e-6);

    speaker.finalize();
    EXPECT_EQ(speaker.tentativeSegmentCount(), 0);
    ASSERT_EQ(speaker.finalizedSegmentCount(), 2);
    EXPECT_FALSE(speaker.finalizedSegments()[1].isFinalized);

    EXPECT_FALSE(speaker.popLastIf([](const DiarizerSegment& s) { return s.startFrame > 10; }));
    EXPECT_EQ(speaker.popLast()->startFrame, 6);
    EXPECT_EQ(speaker.segmentCount(), 1);
}

TEST(DiarizerSpeakerTest, SnapshotsRestoreWithANewIdAndOptionallyTheName) {
    DiarizerSpeaker speaker(platform::Uuid::random(), 1, "Ada");
    speaker.append(segment(1, 0, 3));
    const auto snapshot = speaker.takeSnapshot();
    DiarizerSpeaker copy(snapshot);
    EXPECT_NE(copy.id(), speaker.id());
    EXPECT_EQ(copy.name(), "Ada");
    EXPECT_EQ(copy.finalizedSegmentCount(), 1);

    speaker.rename("Grace");
    speaker.reassign(3);
    speaker.reset();
    speaker.rollback(snapshot, true);
    EXPECT_EQ(speaker.name(), "Grace");
    EXPECT_EQ(speaker.index(), 1);
    EXPECT_EQ(speaker.finalizedSegmentCount(), 1);
    speaker.rollback(snapshot, false);
    EXPECT_EQ(speaker.description(), "Ada");
}

TEST(DiarizerChunkResultTest, ProbabilitiesOutsideThePartAreZero) {
    const DiarizerChunkResult chunk(10, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, 3, {0.7f, 0.8f}, 1);
    EXPECT_EQ(chunk.tentativeStartFrame(), 13);
    EXPECT_FLOAT_EQ(chunk.probability(1, 2, 2), 0.6f);
    EXPECT_EQ(chunk.probability(0, 3, 2), 0.0f);
    EXPECT_EQ(chunk.probability(0, -1, 2), 0.0f);
    EXPECT_EQ(chunk.probability(2, 0, 2), 0.0f);
    EXPECT_FLOAT_EQ(chunk.tentativeProbability(1, 0, 2), 0.8f);
    EXPECT_EQ(chunk.tentativeProbability(0, 1, 2), 0.0f);
}

TEST(DiarizerTimelineErrorTest, DescribesTheMisalignedArray) {
    EXPECT_STREQ(DiarizerTimelineError::misalignedFinalizedPredictions(7, 2).what(),
                 "The number of finalized predictions (7) isn't a multiple of the speaker count (2).");
    EXPECT_STREQ(DiarizerTimelineError::misalignedTentativePredictions(6, 4).what(),
                 "The number of tentative predictions (6) isn't a multiple of the speaker count (4).");
}

}  // namespace
}  // namespace kestrune::diarizer
