#include "app/library/voice_matcher.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/library/tests/library_fixture.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::library {
namespace {

using testing_support::id;

using Participant = storage::Transcript::Participant;

// A unit vector whose cosine similarity with (1, 0) is s.
std::vector<float> similarTo(double s) { return {static_cast<float>(s), static_cast<float>(std::sqrt(1 - s * s))}; }
const std::vector<float> east = {1, 0};

VoiceProfile person(int n, std::string name, std::vector<std::vector<float>> embeddings) {
    return {id(n), std::move(name), std::move(embeddings)};
}

struct MatchCase {
    const char* description;
    std::vector<VoiceProfile> profiles;
    std::vector<float> embedding;
    double threshold;
    std::optional<std::string> suggested;
};
class VoiceMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(VoiceMatch, SuggestsTheBestPersonOnlyWhenClearlyAhead) {
    const auto& c = GetParam();
    const auto result = VoiceMatcher::suggest(std::vector<Participant>{{1, std::nullopt, 0, c.embedding, std::nullopt}},
                                              c.profiles, c.threshold);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].suggestion ? std::optional(result[0].suggestion->name) : std::nullopt, c.suggested)
        << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceMatch,
    testing::Values(
        MatchCase{"no profiles", {}, east, 0.6, std::nullopt},
        MatchCase{"one profile: no margin test", {person(1, "Ann", {similarTo(0.61)})}, east, 0.6, "Ann"},
        MatchCase{"score equal to the threshold", {person(1, "Ann", {{3, 4}})}, east, 0.6, "Ann"},
        MatchCase{"below the threshold", {person(1, "Ann", {similarTo(0.59)})}, east, 0.6, std::nullopt},
        MatchCase{"0.85 against 0.70", {person(1, "Ann", {similarTo(0.70)}), person(2, "Bo", {similarTo(0.85)})}, east, 0.6, "Bo"},
        MatchCase{"0.85 against 0.80", {person(1, "Ann", {similarTo(0.80)}), person(2, "Bo", {similarTo(0.85)})}, east, 0.6,
                  std::nullopt},
        MatchCase{"best stored voice counts, not the average",
                  {person(1, "Ann", {similarTo(0.1), similarTo(0.9), similarTo(0.2)}), person(2, "Bo", {similarTo(0.7)})}, east, 0.6, "Ann"},
        MatchCase{"a profile without voices scores -1 as second",
                  {person(1, "Ann", {}), person(2, "Bo", {similarTo(0.65)})}, east, 0.6, "Bo"},
        MatchCase{"length mismatch scores -1", {person(1, "Ann", {{1, 0, 0}})}, east, 0.6, std::nullopt},
        MatchCase{"length mismatch at threshold -1", {person(1, "Ann", {{1, 0, 0}})}, east, -1, "Ann"},
        MatchCase{"zero vectors give 0, not NaN", {person(1, "Ann", {{0, 0}})}, {0, 0}, 0, "Ann"},
        MatchCase{"a stored voice of NaN scores -1 as first",
                  {person(1, "Ann", {{NAN, NAN}}), person(2, "Bo", {similarTo(0.85)})}, east, 0.6, "Bo"},
        MatchCase{"a stored voice of NaN scores -1 as second",
                  {person(1, "Bo", {similarTo(0.85)}), person(2, "Ann", {{NAN, 0}})}, east, 0.6, "Bo"},
        MatchCase{"an infinite stored voice scores -1",
                  {person(1, "Ann", {{INFINITY, 0}}), person(2, "Bo", {similarTo(0.85)})}, east, 0.6, "Bo"},
        MatchCase{"a voice near the largest float is still a voice", {person(1, "Ann", {{3.4e38f, 0}})}, east, 0.6, "Ann"},
        MatchCase{"equal scores fail the margin", {person(1, "Ann", {similarTo(0.9)}), person(2, "Bo", {similarTo(0.9)})}, east,
                  0.6, std::nullopt}));

TEST(VoiceMatcher, GivesEachPersonToTheHighestScoringParticipantOnly) {
    const std::vector<VoiceProfile> profiles = {person(1, "Ann", {similarTo(0.9)}), person(2, "Bo", {{0, 1}})};
    // 1 and 2 both prefer Ann; 2 scores higher. 1's second best (Bo, 0.14) clears
    // the threshold of 0.1 but is no fallback.
    const std::vector<Participant> participants = {
        {1, std::nullopt, 0, similarTo(0.99), std::nullopt},  // similarity with Ann ≈ 0.95
        {2, std::nullopt, 0, similarTo(0.9), std::nullopt},   // 1.0 with Ann
    };
    const auto result = VoiceMatcher::suggest(participants, profiles, 0.1);
    EXPECT_FALSE(result[0].suggestion);
    ASSERT_TRUE(result[1].suggestion);
    EXPECT_EQ(result[1].suggestion->name, "Ann");
    EXPECT_NEAR(result[1].suggestion->similarity, 1.0, 1e-6);

    // Equal scores: the earlier participant wins.
    const auto tie = VoiceMatcher::suggest(
        std::vector<Participant>{{1, std::nullopt, 0, east, std::nullopt}, {2, std::nullopt, 0, east, std::nullopt}},
        {person(1, "Ann", {east})}, 0.6);
    EXPECT_EQ(tie[0].suggestion, (Participant::Suggestion{"Ann", 1.0}));
    EXPECT_FALSE(tie[1].suggestion);
}

TEST(VoiceMatcher, LeavesParticipantsItDoesNotConsiderExactlyAsTheyCame) {
    const Participant::Suggestion old{"Old", 0.7};
    const std::vector<Participant> participants = {
        {1, "Named", 12.5, east, old},                        // named
        {2, std::nullopt, 3, std::nullopt, old},              // no embedding
        {3, std::nullopt, 4, std::vector<float>{0, 1}, old},  // considered, no candidate
        {4, std::string(), 5, east, std::nullopt},            // an empty name is still a name
    };
    EXPECT_EQ(VoiceMatcher::suggest(participants, {person(1, "Ann", {east})}, 0.6), participants);
}

TEST(VoiceMatcher, ReadsTheThresholdPreferenceAtEveryAccess) {
    testing_support::TemporaryFolder folder;
    auto preferences = std::make_shared<platform::Preferences>(folder / "preferences.json");
    EXPECT_EQ(VoiceMatcher::threshold(*preferences), 0.6);
    preferences->set(VoiceMatcher::thresholdKey, 0.75);
    EXPECT_EQ(VoiceMatcher::threshold(*preferences), 0.75);
    preferences->set(VoiceMatcher::thresholdKey, 2);  // not clamped
    EXPECT_EQ(VoiceMatcher::threshold(*preferences), 2.0);
    preferences->set(VoiceMatcher::thresholdKey, "0.9");
    EXPECT_EQ(VoiceMatcher::threshold(*preferences), 0.6);
}

}  // namespace
}  // namespace quorvane::library
