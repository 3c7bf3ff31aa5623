#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "kestrune/diarizer/clustering/speaker_manager.hpp"
#include "kestrune/diarizer/tests/test_values.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::diarizer {
namespace {

using testing::at;
using testing::infinity;

// A unit vector of 256 values at the given cosine distance from axis `axis`, leaning toward the
// next axis.
std::vector<float> voice(std::size_t axis, float distance = 0, std::size_t size = 256) {
    std::vector<float> values(size, 0.0f);
    const float cosine = 1 - distance;
    values[axis] = cosine;
    values[(axis + 1) % size] = std::sqrt(1 - cosine * cosine);
    return values;
}

Speaker known(const std::string& id, std::size_t axis, bool permanent = false, std::size_t size = 256) {
    auto speaker = Speaker::make(id, "Name " + id, voice(axis, 0, size), 5.0f, at(0), at(10), permanent);
    speaker.rawEmbeddings.push_back(RawEmbedding::make(platform::Uuid::random(), voice(axis, 0, size), at(5)));
    return speaker;
}

SpeakerManager manager() { return SpeakerManager(0.65f, 0.45f, 1.0f, 2.0f); }

TEST(SpeakerManagerTest, FirstAssignmentCreatesSpeakerOne) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    const auto created = speakers.assignSpeaker(voice(0), 3.0f);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->id, "1");
    EXPECT_EQ(created->name, "Speaker 1");
    EXPECT_EQ(created->duration, 3.0f);
    EXPECT_EQ(created->updateCount, 1);
    EXPECT_EQ(created->rawEmbeddings.size(), 1u);
    EXPECT_FALSE(created->isPermanent);
    EXPECT_EQ(speakers.nextSpeakerId(), 2);
    EXPECT_EQ(captured.log().messages().back(), "Created new speaker 1 (distance to closest: inf)");
    EXPECT_EQ(captured.log().entries().back().category, "SpeakerManager");
    EXPECT_EQ(captured.log().entries().back().type, SystemLog::Type::info);

    // A far voice starts speaker 2 and the message carries the distance to the closest.
    EXPECT_EQ(speakers.assignSpeaker(voice(5), 1.0f)->id, "2");
    EXPECT_EQ(captured.log().messages().back(), "Created new speaker 2 (distance to closest: 1.0)");
}

TEST(SpeakerManagerTest, RefusesWrongSizesAndShortSegments) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    for (std::size_t size : {255u, 257u}) {
        EXPECT_FALSE(speakers.assignSpeaker(std::vector<float>(size, 0.1f), 5.0f));
        EXPECT_EQ(captured.log().messages().back(), "Invalid embedding size: " + std::to_string(size));
        EXPECT_EQ(captured.log().entries().back().type, SystemLog::Type::error);
    }
    EXPECT_FALSE(speakers.assignSpeaker(voice(0), 0.99f));
    EXPECT_EQ(captured.log().messages().back(), "Audio segment too short (0.99s) to create new speaker");
    EXPECT_FALSE(speakers.assignSpeaker(voice(0), std::nanf("")));
    EXPECT_EQ(speakers.speakerCount(), 0);
    EXPECT_EQ(speakers.nextSpeakerId(), 1);
    // Exactly the minimum duration is enough.
    EXPECT_EQ(speakers.assignSpeaker(voice(0), 1.0f)->id, "1");
}

TEST(SpeakerManagerTest, DistanceDecidesBetweenBlendDurationAndNewSpeaker) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.assignSpeaker(voice(0), 2.0f);
    const auto before = speakers.getSpeaker("1")->currentEmbedding;

    // Between the two thresholds only the duration counts.
    auto joined = speakers.assignSpeaker(voice(0, 0.5f), 1.5f);
    EXPECT_EQ(joined->id, "1");
    EXPECT_EQ(joined->duration, 3.5f);
    EXPECT_EQ(joined->updateCount, 1);
    EXPECT_EQ(joined->rawEmbeddings.size(), 1u);
    EXPECT_EQ(joined->currentEmbedding, before);

    // Below the embedding threshold the voice print moves too.
    joined = speakers.assignSpeaker(voice(0, 0.3f), 1.0f);
    EXPECT_EQ(joined->duration, 4.5f);
    EXPECT_EQ(joined->updateCount, 2);
    EXPECT_EQ(joined->rawEmbeddings.size(), 2u);
    EXPECT_NE(joined->currentEmbedding, before);
    EXPECT_EQ(speakers.speakerCount(), 1);
}

TEST(SpeakerManagerTest, ThresholdIsStrictForAssignmentAndInclusiveForLookups) {
    kestrune::testing::CapturedLog captured;
    auto speakers = SpeakerManager(1.0f, 0.45f, 1.0f, 2.0f);
    speakers.assignSpeaker(voice(0), 2.0f);
    // An orthogonal voice lies at exactly 1.0: a new speaker, yet findSpeaker accepts it.
    EXPECT_EQ(speakers.assignSpeaker(voice(2), 2.0f)->id, "2");
    const auto found = speakers.findSpeaker(voice(4));
    EXPECT_EQ(found.id, std::optional<std::string>("1"));  // equal distances: the first id wins
    EXPECT_EQ(found.distance, 1.0f);
    EXPECT_FALSE(speakers.findSpeaker(voice(4), 0.99f).id);

    // An explicit threshold holds for that call only.
    EXPECT_EQ(speakers.assignSpeaker(voice(0, 0.3f), 2.0f, 1.0f, 0.2f)->id, "3");
    EXPECT_EQ(speakers.assignSpeaker(voice(2, 0.3f), 2.0f)->id, "2");
}

TEST(SpeakerManagerTest, LookupsOnEmptyAndFilledDatabases) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    const auto none = speakers.findSpeaker(voice(0));
    EXPECT_FALSE(none.id);
    EXPECT_EQ(none.distance, infinity);
    EXPECT_TRUE(speakers.findMatchingSpeakers(voice(0)).empty());

    speakers.upsertSpeaker(known("2", 0));
    speakers.upsertSpeaker(known("10", 10));
    speakers.upsertSpeaker(known("1", 20, true));
    EXPECT_EQ(speakers.speakerIds(), (std::vector<std::string>{"1", "10", "2"}));
    EXPECT_EQ(speakers.getCurrentSpeakerNames(), speakers.speakerIds());
    EXPECT_EQ(speakers.permanentSpeakerIds(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(speakers.findSpeakers([](const Speaker& s) { return s.id != "10"; }),
              (std::vector<std::string>{"1", "2"}));

    // A probe between speakers 2 and 10: 10 is closer; 1 is orthogonal (1.0) and falls out at 0.9.
    std::vector<float> probe(256, 0.0f);
    probe[0] = 0.6f;
    probe[10] = 0.8f;
    const auto matches = speakers.findMatchingSpeakers(probe, 0.9f);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].id, "10");
    EXPECT_NEAR(matches[0].distance, 0.2f, 1e-6);
    EXPECT_EQ(matches[1].id, "2");
    // A speaker at exactly the threshold is included.
    EXPECT_EQ(speakers.findMatchingSpeakers(voice(20), 1.0f).size(), 3u);
}

TEST(SpeakerManagerTest, ZeroEmbeddingsMatchNobody) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    for (const char* id : {"1", "2"}) {
        const auto created = speakers.assignSpeaker(std::vector<float>(256, 0.0f), 2.0f);
        EXPECT_EQ(created->id, id);
        EXPECT_TRUE(created->rawEmbeddings.empty());
    }
}

TEST(SpeakerManagerTest, IdsAreNeverReused) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.assignSpeaker(voice(0), 2.0f);
    speakers.assignSpeaker(voice(5), 2.0f);
    speakers.removeSpeaker("2", true);
    EXPECT_EQ(captured.log().messages().back(), "Removing speaker: 2");
    EXPECT_EQ(speakers.assignSpeaker(voice(9), 2.0f)->id, "3");
    // A copy is an independent database.
    auto copy = speakers;
    copy.reset(false);
    EXPECT_EQ(speakers.speakerCount(), 2);
}

TEST(SpeakerManagerTest, LoadingKnownSpeakersMovesTheCounters) {
    kestrune::testing::CapturedLog captured;
    for (auto mode : {SpeakerInitializationMode::reset, SpeakerInitializationMode::merge,
                      SpeakerInitializationMode::overwrite, SpeakerInitializationMode::skip}) {
        auto speakers = manager();
        speakers.initializeKnownSpeakers({known("1", 0), known("2", 10), known("7", 20)}, mode, true);
        EXPECT_EQ(speakers.speakerCount(), 3);
        EXPECT_EQ(captured.log().messages().back(), "Initialized with 3 known speakers, next ID will be: 8");
        EXPECT_EQ(speakers.assignSpeaker(voice(100), 2.0f)->id, "8");
    }
    auto speakers = manager();
    speakers.initializeKnownSpeakers({known("alice", 0), known("bob", 10), known("short", 20, false, 192)});
    EXPECT_EQ(speakers.speakerIds(), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(speakers.nextSpeakerId(), 1);
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Skipping speaker short - invalid embedding size: 192"),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Initialized known speaker: alice with 1 raw embeddings"),
              messages.end());

    // A smaller id than the highest leaves the counters alone.
    speakers.upsertSpeaker(known("9", 30));
    speakers.initializeKnownSpeakers({known("4", 40)}, SpeakerInitializationMode::overwrite);
    EXPECT_EQ(speakers.nextSpeakerId(), 10);
}

TEST(SpeakerManagerTest, ModesTreatAStoredSpeakerAsTheyShould) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.initializeKnownSpeakers({known("3", 0, true)});
    auto incoming = known("3", 50);
    incoming.name = "Loaded";

    speakers.initializeKnownSpeakers({incoming}, SpeakerInitializationMode::skip);
    EXPECT_EQ(captured.log().messages().end()[-2], "Speaker 3 is already initialized. Skipping new speaker.");
    EXPECT_EQ(speakers.getSpeaker("3")->name, "Name 3");

    speakers.initializeKnownSpeakers({incoming}, SpeakerInitializationMode::merge, true);
    EXPECT_EQ(captured.log().messages().end()[-2],
              "Failed to merge Speaker 3 into Speaker 3 because the existing speaker is permanent. Skipping");
    speakers.initializeKnownSpeakers({incoming}, SpeakerInitializationMode::overwrite, true);
    EXPECT_EQ(captured.log().messages().end()[-2],
              "Failed to overwrite Speaker 3 because it is permanent. Skipping");
    EXPECT_EQ(speakers.getSpeaker("3")->rawEmbeddings.size(), 1u);

    speakers.initializeKnownSpeakers({incoming}, SpeakerInitializationMode::merge, false);
    auto merged = *speakers.getSpeaker("3");
    EXPECT_EQ(merged.name, "Loaded");
    EXPECT_EQ(merged.rawEmbeddings.size(), 2u);
    EXPECT_EQ(merged.duration, 10.0f);
    EXPECT_TRUE(merged.isPermanent);

    speakers.initializeKnownSpeakers({incoming}, SpeakerInitializationMode::overwrite, false);
    EXPECT_FALSE(speakers.getSpeaker("3")->isPermanent);
    EXPECT_EQ(speakers.nextSpeakerId(), 4);
}

TEST(SpeakerManagerTest, ResetModeKeepsPermanentSpeakers) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.initializeKnownSpeakers({known("5", 0, true), known("6", 10)});
    speakers.initializeKnownSpeakers({known("5", 50), known("2", 60)}, SpeakerInitializationMode::reset, true);
    EXPECT_EQ(speakers.speakerIds(), (std::vector<std::string>{"2", "5"}));
    EXPECT_EQ(speakers.getSpeaker("5")->currentEmbedding, voice(0));
    EXPECT_EQ(speakers.nextSpeakerId(), 6);

    speakers = manager();
    speakers.initializeKnownSpeakers({known("3", 0, true), known("alice", 10, true), known("8", 20)});
    speakers.reset(true);
    EXPECT_EQ(speakers.speakerIds(), (std::vector<std::string>{"3", "alice"}));
    EXPECT_EQ(speakers.nextSpeakerId(), 4);
    EXPECT_EQ(captured.log().messages().back(), "Speaker database reset");
    speakers.reset(false);
    EXPECT_EQ(speakers.speakerCount(), 0);
    EXPECT_EQ(speakers.nextSpeakerId(), 1);
}

TEST(SpeakerManagerTest, PermanenceAndRemoval) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.initializeKnownSpeakers({known("1", 0), known("2", 10), known("3", 20)});
    struct Case {
        std::function<void()> action;
        std::string message;
    };
    const std::vector<Case> cases{
        {[&] { speakers.makeSpeakerPermanent("9"); }, "Failed to mark speaker 9 as permanent (speaker not found)."},
        {[&] { speakers.revokePermanence("9"); }, "Failed to revoke permanence from speaker 9 (speaker not found)."},
        {[&] { speakers.makeSpeakerPermanent("1"); }, "Marking speaker 1 as permanent."},
        {[&] { speakers.removeSpeaker("1", true); }, "Failed to remove speaker: 1 (Speaker is permanent)"},
        {[&] { speakers.removeSpeaker("9", false); }, "Failed to remove speaker: 9 (Speaker not found)"},
        {[&] { speakers.revokePermanence("2"); }, "Revoking permanence from speaker 2."},
    };
    for (const auto& c : cases) {
        c.action();
        EXPECT_EQ(captured.log().messages().back(), c.message);
    }
    EXPECT_EQ(speakers.permanentSpeakerIds(), (std::vector<std::string>{"1"}));
    speakers.removeSpeaker("1", false);
    EXPECT_EQ(captured.log().messages().back(), "Removing speaker: 1");

    // updatedAt is at(10) for all: a speaker updated exactly at the cut-off stays.
    speakers.makeSpeakerPermanent("3");
    speakers.removeSpeakersInactive(at(10), true);
    EXPECT_EQ(speakers.speakerCount(), 2);
    speakers.removeSpeakersInactive(at(11), true);
    EXPECT_EQ(speakers.speakerIds(), (std::vector<std::string>{"3"}));
    EXPECT_EQ(captured.log().messages().back(), "Removing speaker 2 due to inactivity");

    int asked = 0;
    speakers.removeSpeakers([&](const Speaker&) { return ++asked > 0; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(speakers.speakerCount(), 1);
    speakers.resetPermanentFlags();
    speakers.removeSpeakers([](const Speaker&) { return true; });
    EXPECT_EQ(captured.log().messages().back(), "Removing speaker 3 based on predicate");
    EXPECT_EQ(speakers.nextSpeakerId(), 4);
}

TEST(SpeakerManagerTest, MergingSpeakers) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.initializeKnownSpeakers({known("1", 0, true), known("2", 10), known("3", 20)});
    const auto logged = captured.log().messages().size();
    speakers.mergeSpeaker("1", "2", "X", true);
    speakers.mergeSpeaker("2", "2");
    speakers.mergeSpeaker("2", "9");
    EXPECT_EQ(speakers.speakerCount(), 3);
    EXPECT_EQ(captured.log().messages().size(), logged);

    speakers.mergeSpeaker("2", "1", "Merged", true);
    EXPECT_EQ(speakers.speakerIds(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(speakers.getSpeaker("1")->name, "Merged");
    EXPECT_EQ(speakers.getSpeaker("1")->duration, 10.0f);
    speakers.mergeSpeaker("3", "1");
    EXPECT_EQ(speakers.getSpeaker("1")->name, "Merged");
    EXPECT_EQ(speakers.nextSpeakerId(), 4);
}

TEST(SpeakerManagerTest, FindsMergeablePairs) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.initializeKnownSpeakers({known("1", 0), known("2", 0), known("3", 0)});
    EXPECT_EQ(speakers.findMergeablePairs(),
              (std::vector<SpeakerManager::MergePair>{{"2", "1"}, {"3", "1"}, {"3", "2"}}));
    // Orthogonal speakers at exactly the threshold are not proposed.
    speakers.reset(false);
    speakers.initializeKnownSpeakers({known("1", 0, true), known("2", 10), known("3", 0, true)});
    EXPECT_TRUE(speakers.findMergeablePairs(1.0f, false).size() == 1);
    // The permanent one is the destination.
    EXPECT_EQ(speakers.findMergeablePairs(std::nullopt, false),
              (std::vector<SpeakerManager::MergePair>{{"1", "3"}}));
    EXPECT_TRUE(speakers.findMergeablePairs(std::nullopt, true).empty());
    EXPECT_EQ(captured.log().messages().back(), "findMergeablePairs: Skipping 1 and 3 as both are permanent");
    speakers.revokePermanence("3");
    EXPECT_EQ(speakers.findMergeablePairs(), (std::vector<SpeakerManager::MergePair>{{"3", "1"}}));
}

TEST(SpeakerManagerTest, UpsertInsertsOrUpdatesInPlace) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.assignSpeaker(voice(0), 2.0f);
    speakers.assignSpeaker(voice(5), 2.0f);
    EXPECT_EQ(speakers.nextSpeakerId(), 3);
    speakers.upsertSpeaker("12", std::nullopt, {3, 4}, 1.0f, {}, 7, std::nullopt, std::nullopt, false);
    EXPECT_EQ(captured.log().messages().back(), "Inserted new speaker: 12");
    EXPECT_EQ(speakers.nextSpeakerId(), 13);
    auto inserted = *speakers.getSpeaker("12");
    EXPECT_EQ(inserted.name, "12");
    EXPECT_EQ(inserted.currentEmbedding, (std::vector<float>{0.6f, 0.8f}));
    EXPECT_EQ(inserted.updateCount, 7);
    speakers.upsertSpeaker("5", "Five", {1, 0}, 1.0f, {}, 1, std::nullopt, std::nullopt, false);
    EXPECT_EQ(speakers.nextSpeakerId(), 13);

    speakers.makeSpeakerPermanent("1");
    const auto created = speakers.getSpeaker("1")->createdAt;
    speakers.upsertSpeaker("1", std::nullopt, {3, 4}, 9.0f, {}, 4, at(1), at(2), false);
    EXPECT_EQ(captured.log().messages().back(), "Updated existing speaker: 1");
    const auto updated = *speakers.getSpeaker("1");
    EXPECT_TRUE(updated.isPermanent);
    EXPECT_EQ(updated.createdAt, created);
    EXPECT_EQ(updated.updatedAt, at(2));
    EXPECT_EQ(updated.currentEmbedding, (std::vector<float>{3, 4}));
    EXPECT_EQ(updated.name, "Speaker 1");
    EXPECT_EQ(updated.duration, 9.0f);
    EXPECT_EQ(speakers.nextSpeakerId(), 13);
}

TEST(SpeakerManagerTest, ReassignsOneSegment) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    speakers.initializeKnownSpeakers({known("1", 0), known("2", 10)});
    const auto segment = speakers.getSpeaker("1")->rawEmbeddings.front().segmentId;
    auto full = *speakers.getSpeaker("2");
    full.rawEmbeddings.assign(50, full.rawEmbeddings.front());
    speakers.upsertSpeaker(full);
    const auto before = speakers.getAllSpeakers();

    struct Case {
        platform::Uuid segment;
        std::string from, to, message;
    };
    const auto unknown = platform::Uuid::random();
    for (const auto& c : std::vector<Case>{
             {segment, "9", "2", "One or both speakers not found: from=9, to=2"},
             {segment, "1", "9", "One or both speakers not found: from=1, to=9"},
             {unknown, "1", "2", "Segment " + unknown.toString() + " not found in speaker 1"},
         }) {
        EXPECT_FALSE(speakers.reassignSegment(c.segment, c.from, c.to));
        EXPECT_EQ(captured.log().messages().back(), c.message);
        EXPECT_EQ(captured.log().entries().back().type, SystemLog::Type::error);  // warnings map to error
    }

    ASSERT_TRUE(speakers.reassignSegment(segment, "1", "2"));
    EXPECT_EQ(captured.log().messages().back(), "Reassigned segment " + segment.toString() + " from 1 to 2");
    const auto from = *speakers.getSpeaker("1");
    const auto to = *speakers.getSpeaker("2");
    EXPECT_TRUE(from.rawEmbeddings.empty());
    ASSERT_EQ(to.rawEmbeddings.size(), 51u);
    EXPECT_EQ(to.rawEmbeddings.back().segmentId, segment);
    EXPECT_EQ(from.currentEmbedding, before.at("1").currentEmbedding);
    EXPECT_EQ(to.duration, before.at("2").duration);
    EXPECT_EQ(to.updateCount, before.at("2").updateCount);

    // Within one speaker the entry moves to the end and is not doubled.
    ASSERT_TRUE(speakers.reassignSegment(to.rawEmbeddings.front().segmentId, "2", "2"));
    EXPECT_EQ(speakers.getSpeaker("2")->rawEmbeddings.size(), 51u);
}

TEST(SpeakerManagerTest, GlobalStatistics) {
    kestrune::testing::CapturedLog captured;
    auto speakers = manager();
    const auto empty = speakers.getGlobalSpeakerStats();
    EXPECT_EQ(empty.totalSpeakers, 0);
    EXPECT_TRUE(captured.log().messages().empty());

    struct Case {
        std::vector<std::int64_t> counts;
        float confidence;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {{5, 10, 6}, 0.7f, "Global stats - Speakers: 3, Duration: 15.0s, Avg confidence: 0.70, With history: 2"},
             {{20, 30, 40}, 1.0f, "Global stats - Speakers: 3, Duration: 15.0s, Avg confidence: 3.00, With history: 2"},
         }) {
        speakers.reset(false);
        for (std::size_t i = 0; i < 3; ++i) {
            auto speaker = known(std::to_string(i + 1), i * 10);
            speaker.updateCount = c.counts[i];
            if (i == 2) speaker.rawEmbeddings.clear();
            speakers.upsertSpeaker(speaker);
        }
        const auto stats = speakers.getGlobalSpeakerStats();
        EXPECT_EQ(stats.totalSpeakers, 3);
        EXPECT_EQ(stats.totalDuration, 15.0f);
        EXPECT_FLOAT_EQ(stats.averageConfidence, c.confidence);
        EXPECT_EQ(stats.speakersWithHistory, 2);
        EXPECT_EQ(captured.log().messages().back(), c.message);
    }
}

}  // namespace
}  // namespace kestrune::diarizer
