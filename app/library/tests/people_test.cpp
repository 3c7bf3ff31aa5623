#include <gtest/gtest.h>

#include "app/library/library_date.hpp"
#include "app/library/tests/library_fixture.hpp"

namespace quorvane::library {
namespace {

using testing_support::id;
using testing_support::LibraryFixture;

using testing_support::at;

// Recording 10 (older) with transcript 11; recording 20 (newer) with
// transcripts 21 (older) and 22 (newer).
struct PeopleIndexFixture : LibraryFixture {
    PeopleIndexFixture() {
        addRecording(id(10), "Planning", "2026-01-05 09:00:00.000", 1800.0);
        addTranscript(id(11), id(10), "2026-01-05 10:00:00.000");
        addRecording(id(20), "Review", "2026-02-01 09:00:00.000");
        addTranscript(id(21), id(20), "2026-02-01 10:00:00.000");
        addTranscript(id(22), id(20), "2026-02-02 10:00:00.000");
    }
    platform::Uuid profile(const std::string& name) const {
        for (const auto& p : database.voiceProfiles())
            if (p.name == name) return p.id;
        throw std::runtime_error("no profile " + name);
    }
};

TEST(People, CountsEachRecordingOnceWithTheLongestVoice) {
    PeopleIndexFixture fixture;
    fixture.addParticipant(id(22), 2, {}, {}, 12.5);
    fixture.database.rememberVoice("Ann", {1}, 40, id(21), 1);
    fixture.database.rememberVoice("Ann", {1}, 55, id(22), 2);
    fixture.database.rememberVoice("Ann", {1}, 5, id(11), 1);
    const auto ann = fixture.profile("Ann");

    EXPECT_EQ(fixture.database.people(),
              (std::vector<LibraryDatabase::Person>{{ann, "Ann", {}, 2, 60.0, at("2026-02-01 09:00:00.000")}}));
    EXPECT_EQ(fixture.database.appearances(ann),
              (std::vector<LibraryDatabase::Appearance>{
                  {id(20), id(22), 2, "Review", at("2026-02-01 09:00:00.000"), std::nullopt, 55.0, 12.5},
                  {id(10), id(11), 1, "Planning", at("2026-01-05 09:00:00.000"), 1800.0, 5.0, std::nullopt}}));
}

TEST(People, KeepsAPersonWhoseCallsLeftTheIndex) {
    PeopleIndexFixture fixture;
    fixture.database.rememberVoice("Ann", {1}, 40, id(99), 1);  // transcript not indexed
    fixture.database.rememberVoice("Bo", {1}, 40, id(98), 1);
    const auto ann = fixture.profile("Ann");
    const auto people = fixture.database.people();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0], (LibraryDatabase::Person{ann, "Ann", {}, 0, 0.0, std::nullopt}));
    EXPECT_TRUE(fixture.database.appearances(ann).empty());
    EXPECT_TRUE(fixture.database.companions(ann, 5).empty());
    EXPECT_TRUE(fixture.database.appearances(id(12345)).empty());
}

TEST(People, CompanionsShareRecordingsAndAreNeverThemselves) {
    PeopleIndexFixture fixture;
    // Ann twice in one recording (two speakers), with Bo and carl there too;
    // Bo also in the other recording with Ann; Dee only in the other recording.
    fixture.database.rememberVoice("Ann", {1}, 1, id(22), 1);
    fixture.database.rememberVoice("Ann", {1}, 1, id(22), 2);
    fixture.database.rememberVoice("Bo", {1}, 1, id(22), 3);
    fixture.database.rememberVoice("carl", {1}, 1, id(21), 1);
    fixture.database.rememberVoice("Ann", {1}, 1, id(11), 1);
    fixture.database.rememberVoice("Bo", {1}, 1, id(11), 2);
    fixture.database.rememberVoice("Dee", {1}, 1, id(11), 3);
    const auto ann = fixture.profile("Ann"), bo = fixture.profile("Bo"), carl = fixture.profile("carl"),
               dee = fixture.profile("Dee");

    using C = LibraryDatabase::Companion;
    EXPECT_EQ(fixture.database.companions(ann, 5), (std::vector<C>{{bo, "Bo", 2}, {carl, "carl", 1}, {dee, "Dee", 1}}));
    EXPECT_EQ(fixture.database.companions(ann, 2), (std::vector<C>{{bo, "Bo", 2}, {carl, "carl", 1}}));
    EXPECT_EQ(fixture.database.companions(ann, 0), std::vector<C>());
    EXPECT_EQ(fixture.database.companions(ann, -1).size(), 3u);
    EXPECT_EQ(fixture.database.companions(carl, 5), (std::vector<C>{{ann, "Ann", 1}, {bo, "Bo", 1}}));
}

TEST(People, PendingSuggestionsComeNewestRecordingAndTranscriptFirst) {
    PeopleIndexFixture fixture;
    fixture.addParticipant(id(11), 1, "Old", 0.7);
    fixture.addParticipant(id(21), 1, "Ann", 0.8, 3.0);
    fixture.addParticipant(id(22), 3, "Bo", 0.9);
    fixture.addParticipant(id(22), 2, "Ann", 0.65, 1.5);
    fixture.addParticipant(id(22), 1);  // no suggestion

    const auto pending = fixture.database.pendingSuggestions();
    std::vector<std::string> order;
    for (const auto& s : pending) order.push_back(s.id());
    const auto t21 = id(21).toString(), t22 = id(22).toString(), t11 = id(11).toString();
    EXPECT_EQ(order, (std::vector<std::string>{t22 + "-2", t22 + "-3", t21 + "-1", t11 + "-1"}));
    EXPECT_EQ(pending[0], (LibraryDatabase::PendingSuggestion{id(20), id(22), 2, "Ann", 0.65, 1.5, "Review",
                                                              at("2026-02-01 09:00:00.000")}));
}

}  // namespace
}  // namespace quorvane::library
