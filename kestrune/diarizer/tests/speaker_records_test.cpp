#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "kestrune/diarizer/clustering/sendable_speaker.hpp"
#include "kestrune/diarizer/clustering/speaker.hpp"
#include "kestrune/diarizer/clustering/speaker_initialization_mode.hpp"
#include "kestrune/diarizer/tests/test_values.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"

namespace kestrune::diarizer {
namespace {

using testing::at;

RawEmbedding raw(std::vector<float> embedding, int seconds = 0) {
    return RawEmbedding{platform::Uuid::random(), std::move(embedding), at(seconds)};
}

Speaker speakerWithRaws(const std::string& id, int count, int firstSecond) {
    auto speaker = Speaker::make(id, std::nullopt, {1, 0}, 1.0f, at(0), at(0));
    for (int i = 0; i < count; ++i) speaker.rawEmbeddings.push_back(raw({1, 0}, firstSecond + i));
    return speaker;
}

TEST(SpeakerTest, MakeNormalisesAndFillsDefaults) {
    const auto speaker = Speaker::make(std::nullopt, std::nullopt, {3, 4});
    EXPECT_EQ(speaker.id.size(), 36u);
    EXPECT_EQ(speaker.name, speaker.id);
    EXPECT_FLOAT_EQ(speaker.currentEmbedding[0], 0.6f);
    EXPECT_EQ(speaker.createdAt, speaker.updatedAt);
    EXPECT_EQ(speaker.updateCount, 1);
    EXPECT_FALSE(speaker.isPermanent);
}

TEST(SpeakerTest, WeakOrInvalidEmbeddingsChangeNothing) {
    for (const auto& embedding : std::vector<std::vector<float>>{{0.05f, 0.05f}, {1.0f, NAN}, {}}) {
        auto speaker = Speaker::make("1", "A", {1, 0}, 2.0f, at(0), at(0));
        speaker.updateMainEmbedding(3.0f, embedding, platform::Uuid::random(), 0.5f);
        speaker.addRawEmbedding(raw(embedding));
        EXPECT_EQ(speaker.duration, 2.0f);
        EXPECT_EQ(speaker.updateCount, 1);
        EXPECT_TRUE(speaker.rawEmbeddings.empty());
        EXPECT_EQ(speaker.updatedAt, at(0));
    }
}

TEST(SpeakerTest, UpdateStoresTheRawEmbeddingAndBlends) {
    auto speaker = Speaker::make("1", "A", {1, 0}, 0, at(0), at(0));
    speaker.updateMainEmbedding(2.0f, {0, 2}, platform::Uuid::random(), 0.5f);
    // The empty raw list makes the mean the new embedding itself, whatever alpha.
    EXPECT_NEAR(speaker.currentEmbedding[0], 0.0f, 1e-6);
    EXPECT_NEAR(speaker.currentEmbedding[1], 1.0f, 1e-6);
    EXPECT_EQ(speaker.duration, 2.0f);
    EXPECT_EQ(speaker.updateCount, 2);
    ASSERT_EQ(speaker.rawEmbeddings.size(), 1u);

    speaker.updateMainEmbedding(1.0f, {3, 0}, platform::Uuid::random(), 0.5f);
    // Mean of (0,1) and (1,0) normalised, blended half with (1,0).
    const float mean = std::sqrt(0.5f);
    const float x = 0.5f * mean + 0.5f, y = 0.5f * mean;
    EXPECT_NEAR(speaker.currentEmbedding[0], x / std::hypot(x, y), 1e-5);
    EXPECT_NEAR(speaker.currentEmbedding[1], y / std::hypot(x, y), 1e-5);

    // Another length: stored, mean over the first entry's length, no blend.
    speaker.updateMainEmbedding(1.0f, {1, 1, 1}, platform::Uuid::random(), 0.5f);
    EXPECT_EQ(speaker.rawEmbeddings.size(), 3u);
    EXPECT_NEAR(speaker.currentEmbedding[0], mean, 1e-5);
    EXPECT_EQ(speaker.updateCount, 4);
}

TEST(SpeakerTest, RawListIsCappedAndMeansSkipOtherLengths) {
    auto speaker = speakerWithRaws("1", 50, 0);
    const auto first = speaker.rawEmbeddings.front().segmentId;
    speaker.addRawEmbedding(raw({0, 1}, 100));
    EXPECT_EQ(speaker.rawEmbeddings.size(), 50u);
    EXPECT_NE(speaker.rawEmbeddings.front().segmentId, first);

    auto mixed = Speaker::make("2", "B", {1, 0, 0});
    mixed.rawEmbeddings = {raw({1, 0, 0}), raw({0, 1}), raw({0, 0, 1})};
    mixed.recalculateMainEmbedding();
    EXPECT_NEAR(mixed.currentEmbedding[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(mixed.currentEmbedding[1], 0.0f, 1e-6);
    EXPECT_NEAR(mixed.currentEmbedding[2], std::sqrt(0.5f), 1e-6);

    auto single = Speaker::make("3", "C", {1, 0});
    const auto only = raw({0, 1});
    single.rawEmbeddings = {only};
    const auto removed = single.removeRawEmbedding(only.segmentId);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->segmentId, only.segmentId);
    EXPECT_TRUE(single.rawEmbeddings.empty());
    EXPECT_EQ(single.currentEmbedding, (std::vector<float>{1, 0}));
    EXPECT_FALSE(single.removeRawEmbedding(only.segmentId));
}

TEST(SpeakerTest, MergeKeepsTheNewestBeyondTheCap) {
    auto self = speakerWithRaws("1", 30, 0);
    self.updateCount = 3;
    const auto other = speakerWithRaws("2", 30, 100);
    self.mergeWith(other);
    ASSERT_EQ(self.rawEmbeddings.size(), 50u);
    EXPECT_EQ(self.rawEmbeddings.front().timestamp, at(129));
    EXPECT_EQ(self.rawEmbeddings.back().timestamp, at(10));
    EXPECT_EQ(self.duration, 2.0f);
    EXPECT_EQ(self.updateCount, 4);
    EXPECT_EQ(self.name, "1");

    auto small = speakerWithRaws("1", 25, 100);
    small.mergeWith(speakerWithRaws("2", 25, 0), "Kept");
    ASSERT_EQ(small.rawEmbeddings.size(), 50u);
    EXPECT_EQ(small.rawEmbeddings.front().timestamp, at(100));
    EXPECT_EQ(small.rawEmbeddings[25].timestamp, at(0));
    EXPECT_EQ(small.name, "Kept");
}

TEST(SpeakerTest, EqualityGoesById) {
    const auto a = Speaker::make("9", "A", {1, 0});
    const auto b = Speaker::make("9", "B", {0, 1});
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Speaker>{}(a), std::hash<Speaker>{}(b));
}

TEST(SendableSpeakerTest, NumericIdsAndLabels) {
    struct Case {
        const char* id;
        std::optional<std::int64_t> expected;  // absent: any non-negative value
    };
    for (const auto& c : {Case{"7", 7}, Case{"+7", 7}, Case{"-3", -3}, Case{"", {}}, Case{"+", {}},
                          Case{"speaker_1", {}}, Case{"12a", {}}, Case{"99999999999999999999", {}}}) {
        const auto sendable = Speaker::make(c.id, "", {1, 0}).toSendable();
        if (c.expected)
            EXPECT_EQ(sendable.id, *c.expected) << c.id;
        else
            EXPECT_GE(sendable.id, 0) << c.id;
    }
    const SendableSpeaker unnamed(12, "", 1.0f, {1, 0}, at(0), at(0));
    EXPECT_EQ(unnamed.label(), "Speaker #12");
    const SendableSpeaker named(12, "Ada", 1.0f, {1, 0}, at(0), at(0));
    EXPECT_EQ(named.label(), "Ada");
    EXPECT_NE(unnamed, named);
    EXPECT_EQ(std::hash<SendableSpeaker>{}(unnamed), std::hash<SendableSpeaker>{}(named));
    EXPECT_NE(SpeakerInitializationMode::merge, SpeakerInitializationMode::skip);
}

TEST(SpeakerTest, JsonRoundTripKeepsEveryFieldAndRequiresEveryKey) {
    auto speaker = Speaker::make("5", "Ada", {3, 4}, 2.5f, at(0), at(5), true);
    speaker.updateCount = 7;
    speaker.rawEmbeddings = {raw({0.6f, 0.8f}, 3)};
    speaker.currentEmbedding = {2, 0};  // not unit length: decoding keeps it as it stands
    const auto text = platform::writeJson(speaker.toJson());
    EXPECT_EQ(text.find("\"id\""), text.find('"'));
    EXPECT_LT(text.find("\"rawEmbeddings\""), text.find("\"isPermanent\""));

    const auto decoded = Speaker::fromJson(platform::parseJson(text));
    EXPECT_EQ(decoded.id, "5");
    EXPECT_EQ(decoded.name, "Ada");
    EXPECT_EQ(decoded.currentEmbedding, (std::vector<float>{2, 0}));
    EXPECT_EQ(decoded.duration, 2.5f);
    EXPECT_EQ(decoded.createdAt, at(0));
    EXPECT_EQ(decoded.updatedAt, at(5));
    EXPECT_EQ(decoded.updateCount, 7);
    ASSERT_EQ(decoded.rawEmbeddings.size(), 1u);
    EXPECT_EQ(decoded.rawEmbeddings[0].segmentId, speaker.rawEmbeddings[0].segmentId);
    EXPECT_EQ(decoded.rawEmbeddings[0].timestamp, at(3));
    EXPECT_TRUE(decoded.isPermanent);

    for (const char* key : {"id", "name", "currentEmbedding", "duration", "createdAt", "updatedAt", "updateCount",
                            "rawEmbeddings", "isPermanent"}) {
        auto json = speaker.toJson();
        auto& members = json.asObject();
        std::erase_if(members, [&](const auto& member) { return member.first == key; });
        EXPECT_THROW(Speaker::fromJson(json), platform::JsonError) << key;
    }
    auto wrongType = speaker.toJson();
    wrongType.set("updateCount", "7");
    EXPECT_THROW(Speaker::fromJson(wrongType), platform::JsonError);
}

}  // namespace
}  // namespace kestrune::diarizer
