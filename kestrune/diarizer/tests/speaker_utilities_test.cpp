#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "kestrune/diarizer/clustering/speaker_utilities.hpp"
#include "kestrune/diarizer/tests/test_values.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::diarizer {
namespace {

using testing::at;
using testing::infinity;
using Utilities = SpeakerUtilities;

std::vector<RawEmbedding> raws(int count, int firstSecond) {
    std::vector<RawEmbedding> list;
    for (int i = 0; i < count; ++i) list.push_back({platform::Uuid::random(), {1, 0}, at(firstSecond + i)});
    return list;
}

TEST(SpeakerUtilitiesTest, CosineDistance) {
    kestrune::testing::CapturedLog captured;
    const std::vector<float> v{0.3f, -0.4f, 0.5f};
    EXPECT_NEAR(Utilities::cosineDistance(v, v), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(Utilities::cosineDistance(v, {-0.3f, 0.4f, -0.5f}), 2.0f);
    EXPECT_NEAR(Utilities::cosineDistance({1, 0, 0}, {0, 2, 0}), 1.0f, 1e-6);
    // Near-unit vectors use the plain dot product, clamped to 1.
    const float nearUnit = std::sqrt(1.0005f);
    EXPECT_EQ(Utilities::cosineDistance({nearUnit, 0}, {nearUnit, 0}), 0.0f);
    EXPECT_TRUE(captured.log().messages().empty());

    EXPECT_EQ(Utilities::cosineDistance({1, 2, 3}, {1, 2, 3, 4}), infinity);
    EXPECT_EQ(Utilities::cosineDistance({}, {}), infinity);
    EXPECT_EQ(Utilities::cosineDistance({0, 0}, {1, 0}), infinity);
    EXPECT_EQ(captured.log().messages(),
              (std::vector<std::string>{"Invalid embeddings: a.count=3, b.count=4",
                                        "Invalid embeddings: a.count=0, b.count=0",
                                        "Zero magnitude embedding detected"}));
    EXPECT_EQ(captured.log().entries().front().category, "SpeakerUtilities");
}

TEST(SpeakerUtilitiesTest, ValidateEmbeddingChecksMagnitudeBeforeFiniteness) {
    kestrune::testing::CapturedLog captured;
    EXPECT_FALSE(Utilities::validateEmbedding({}, 0.1f));
    EXPECT_FALSE(Utilities::validateEmbedding({0.05f, 0}, 0.1f));
    EXPECT_FALSE(Utilities::validateEmbedding({0.1f, 0}, 0.1f));
    EXPECT_FALSE(Utilities::validateEmbedding({1, NAN}, 0.1f));
    EXPECT_FALSE(Utilities::validateEmbedding({1, infinity}, 0.1f));
    EXPECT_TRUE(Utilities::validateEmbedding({0.2f, 0}, 0.1f));
    const auto messages = captured.log().messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0], "Empty embedding");
    EXPECT_EQ(messages[1], "Low magnitude embedding: 0.05");
    EXPECT_EQ(messages[3], "Low magnitude embedding: nan");
    EXPECT_EQ(messages[4], "Embedding contains NaN or Inf");
}

struct AssignCase {
    float distance, duration;
    bool assign, update;
    const char* reason;
};

class ShouldAssignTest : public ::testing::TestWithParam<AssignCase> {};

TEST_P(ShouldAssignTest, FollowsTheMacPreset) {
    const auto& c = GetParam();
    const auto decision = Utilities::shouldAssignSpeaker(c.distance, c.duration, Utilities::AssignmentConfig::macOS());
    EXPECT_EQ(decision.shouldAssign, c.assign) << c.distance << " " << c.duration;
    EXPECT_EQ(decision.shouldUpdate, c.update) << c.distance << " " << c.duration;
    EXPECT_EQ(decision.reason, c.reason) << c.distance << " " << c.duration;
    if (!std::isnan(c.distance)) {
        EXPECT_FLOAT_EQ(decision.confidence, 1 - c.distance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShouldAssignTest,
    ::testing::Values(AssignCase{0.1f, 0.5f, true, false, "Very high confidence match"},
                    AssignCase{0.1f, 4.0f, true, true, "Very high confidence match"},
                    AssignCase{0.4f, 5.0f, true, true, "Sufficient confidence and duration"},
                    AssignCase{0.5f, 5.0f, true, false, "Sufficient confidence and duration"},
                    AssignCase{0.2f, 0.5f, false, false, "Duration too short"},
                    AssignCase{0.5f, 0.5f, false, false, "Duration too short"},
                    AssignCase{0.65f, 10.0f, false, false, "Distance too far"},
                    AssignCase{1.5f, 10.0f, false, false, "Distance too far"},
                    AssignCase{NAN, 10.0f, false, false, "Distance too far"}));

TEST(SpeakerUtilitiesTest, ClosestSpeakerKeepsTheFirstOfEqualDistances) {
    kestrune::testing::CapturedLog captured;
    const std::vector<Speaker> candidates{Speaker::make("a", "A", {0, 1}), Speaker::make("b", "B", {1, 0}),
                                          Speaker::make("c", "C", {1, 0})};
    const auto best = Utilities::findClosestSpeaker({2, 0}, candidates);
    ASSERT_TRUE(best.speaker);
    EXPECT_EQ(best.speaker->id, "b");
    EXPECT_NEAR(best.distance, 0.0f, 1e-6);
    const auto none = Utilities::findClosestSpeaker({1, 0}, {});
    EXPECT_FALSE(none.speaker);
    EXPECT_EQ(none.distance, infinity);
}

TEST(SpeakerUtilitiesTest, SpeakerCreationChecksDurationThenEmbedding) {
    kestrune::testing::CapturedLog captured;
    const auto config = Utilities::AssignmentConfig::macOS();
    const auto tooShort = Utilities::validateSpeakerCreation("4", std::nullopt, 3.99f, {1, 0}, config);
    ASSERT_TRUE(std::holds_alternative<Utilities::SpeakerCreationFailure>(tooShort));
    EXPECT_EQ(std::get<Utilities::SpeakerCreationFailure>(tooShort).message, "Duration 3.99 < minimum 4.0");

    const auto ok = Utilities::validateSpeakerCreation("4", std::nullopt, 4.0f, {3, 4}, config);
    ASSERT_TRUE(std::holds_alternative<Utilities::SpeakerCreationParams>(ok));
    const auto& params = std::get<Utilities::SpeakerCreationParams>(ok);
    EXPECT_EQ(params.name, "Speaker 4");
    EXPECT_FLOAT_EQ(params.embedding[1], 0.8f);

    EXPECT_FALSE(Utilities::createSpeaker("5", "E", 5.0f, {0.01f, 0}, config));
    EXPECT_EQ(captured.log().messages().back(), "Failed to create speaker: Invalid embedding: failed quality checks");
    const auto speaker = Utilities::createSpeaker("5", "E", 5.0f, {0, 2}, config);
    ASSERT_TRUE(speaker);
    EXPECT_EQ(speaker->currentEmbedding, (std::vector<float>{0, 1}));
    EXPECT_EQ(speaker->updateCount, 1);
    EXPECT_FALSE(speaker->isPermanent);
}

TEST(SpeakerUtilitiesTest, UpdateEmbeddingBlendsNormalisedVectors) {
    kestrune::testing::CapturedLog captured;
    const auto blended = Utilities::updateEmbedding({2, 0}, {0, 3}, 0.5f);
    ASSERT_TRUE(blended);
    EXPECT_NEAR((*blended)[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR((*blended)[1], std::sqrt(0.5f), 1e-6);
    EXPECT_FALSE(Utilities::updateEmbedding({}, {1, 0}, 0.5f));
    EXPECT_FALSE(Utilities::updateEmbedding({1, 0}, {1, 0, 0}, 0.5f));
    EXPECT_EQ(captured.log().messages().back(), "Invalid embeddings for update");
}

TEST(SpeakerUtilitiesTest, RawEmbeddingListOperations) {
    kestrune::testing::CapturedLog captured;
    const auto id = platform::Uuid::random();
    auto full = Utilities::addRawEmbedding(raws(50, 0), id, {0, 2}, at(99), 50);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->updated.size(), 50u);
    EXPECT_EQ(full->updated.front().timestamp, at(1));
    EXPECT_EQ(full->updated.back().embedding, (std::vector<float>{0, 1}));
    EXPECT_TRUE(full->shouldRecalculate);
    EXPECT_FALSE(Utilities::addRawEmbedding({}, id, {1, 0}, at(0), 50)->shouldRecalculate);
    EXPECT_TRUE(Utilities::addRawEmbedding(raws(2, 0), id, {1, 0}, at(0), 50)->shouldRecalculate);
    EXPECT_FALSE(Utilities::addRawEmbedding({}, id, {0.01f, 0}, at(0), 50));
    EXPECT_EQ(captured.log().messages().back(), "Invalid embedding for segment " + id.toString());

    const auto only = raws(1, 0);
    const auto removed = Utilities::removeRawEmbedding(only, only[0].segmentId);
    EXPECT_TRUE(removed.updated.empty());
    ASSERT_TRUE(removed.removed);
    EXPECT_FALSE(removed.shouldRecalculate);
    EXPECT_FALSE(Utilities::removeRawEmbedding(only, id).removed);
}

TEST(SpeakerUtilitiesTest, UpdateSpeakerWithSegment) {
    kestrune::testing::CapturedLog captured;
    const auto id = platform::Uuid::random();
    EXPECT_FALSE(Utilities::updateSpeakerWithSegment({1, 0}, {}, 1.0f, 0.9f, {1, 0}, id, 0.5f, 1.0f));
    const auto result = Utilities::updateSpeakerWithSegment({}, raws(1, 0), 1.0f, 2.0f, {0, 2}, id, 0.5f, 1.0f);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->updatedMainEmbedding);
    EXPECT_EQ(result->updatedRawEmbeddings.size(), 2u);
    EXPECT_EQ(result->updatedDuration, 3.0f);
    EXPECT_FALSE(result->shouldRecalculate);
}

TEST(SpeakerUtilitiesTest, MergeAndAverage) {
    const auto big = Utilities::mergeSpeakers(raws(30, 0), 1.0f, raws(30, 100), 2.0f, 50);
    ASSERT_EQ(big.mergedRaw.size(), 50u);
    EXPECT_EQ(big.mergedRaw.front().timestamp, at(129));
    EXPECT_EQ(big.mergedDuration, 3.0f);
    EXPECT_EQ(big.newMainEmbedding, (std::vector<float>{1, 0}));
    const auto small = Utilities::mergeSpeakers(raws(25, 100), 1.0f, raws(25, 0), 2.0f, 50);
    EXPECT_EQ(small.mergedRaw.front().timestamp, at(100));
    EXPECT_EQ(small.mergedRaw[25].timestamp, at(0));

    const auto average = Utilities::averageEmbeddings({{1, 0}, {0, 1, 0}, {0, 1}});
    ASSERT_TRUE(average);
    EXPECT_NEAR((*average)[0], 0.7071f, 1e-4);
    EXPECT_NEAR((*average)[1], 0.7071f, 1e-4);
    EXPECT_FALSE(Utilities::averageEmbeddings({}));
    EXPECT_FALSE(Utilities::averageEmbeddings({{}, {1}}));
}

}  // namespace
}  // namespace kestrune::diarizer
