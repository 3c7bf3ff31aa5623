#include <gtest/gtest.h>

#include "app/app/people_browser.hpp"
#include "app/library/library_date.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::app {
namespace {

using library::testing_support::id;
using Tags = std::vector<std::string>;
using Groups = std::vector<std::optional<std::string>>;

// Two recordings: 10 (older, transcript 11) and 20 (newer, transcript 21).
// Ann speaks in both, Bo in the newer one; transcript 21 suggests "Ann" for
// its speaker 3, which first speaks at 12 s, and "Cy" for speaker 4.
struct PeopleFixture : library::testing_support::LibraryFixture {
    PeopleFixture() {
        test_support::qt::ensureApplication();
        addRecording(id(10), "Planning", "2026-01-05 09:00:00.000", 1800.0);
        addTranscript(id(11), id(10), "2026-01-05 10:00:00.000");
        addRecording(id(20), "Review", "2026-02-01 09:00:00.000");
        addTranscript(id(21), id(20), "2026-02-01 10:00:00.000");
        database.rememberVoice("Ann", {1}, 40, id(11), 1);
        database.rememberVoice("Ann", {1}, 20, id(21), 1);
        database.rememberVoice("Bo", {1}, 30, id(21), 2);
        addParticipant(id(21), 3, "Ann", 0.875, 12.0);
        addParticipant(id(21), 4, "Cy", 0.5);
    }
    platform::Uuid profile(const std::string& name) const {
        for (const auto& each : database.voiceProfiles())
            if (each.name == name) return each.id;
        throw std::runtime_error("no profile " + name);
    }
    std::optional<library::LibraryDatabase> handle() const { return database; }
};

// How often each property told its readers.
struct PeopleHeard {
    explicit PeopleHeard(PeopleBrowser& browser) {
        QObject::connect(&browser, &PeopleBrowser::selectionChanged, [this] { ++selection; });
        QObject::connect(&browser, &PeopleBrowser::pendingSelectionValueChanged, [this] { ++pendingSelection; });
        QObject::connect(&browser, &PeopleBrowser::pendingFocusChanged, [this] { ++pendingFocus; });
        QObject::connect(&browser, &PeopleBrowser::peopleChanged, [this] { ++people; });
        QObject::connect(&browser, &PeopleBrowser::pendingChanged, [this] { ++pending; });
        QObject::connect(&browser, &PeopleBrowser::appearancesChanged, [this] { ++appearances; });
        QObject::connect(&browser, &PeopleBrowser::companionsChanged, [this] { ++companions; });
    }
    std::vector<int> counts() const {
        return {selection, pendingSelection, pendingFocus, people, pending, appearances, companions};
    }
    int selection = 0, pendingSelection = 0, pendingFocus = 0, people = 0, pending = 0, appearances = 0,
        companions = 0;
};

using Counts = std::vector<int>;

TEST(PeopleBrowser, TheFirstReloadSelectsTheFirstPersonWithCallsAndCompanions) {
    PeopleFixture fixture;
    PeopleBrowser browser;
    browser.reload(fixture.handle());
    const auto ann = fixture.profile("Ann"), bo = fixture.profile("Bo");
    ASSERT_EQ(browser.people().size(), 2u);
    EXPECT_EQ(browser.selection(), ann);
    EXPECT_EQ(browser.selectedPerson()->name, "Ann");
    ASSERT_EQ(browser.appearances().size(), 2u);
    EXPECT_EQ(browser.appearances()[0].recordingID, id(20));
    EXPECT_EQ(browser.companions(), (std::vector<PeopleBrowser::Companion>{{bo, "Bo", 1}}));
    ASSERT_EQ(browser.pending().size(), 2u);
    EXPECT_EQ(browser.pending()[0].name, "Ann");
}

TEST(PeopleBrowser, ReloadingTheSameRowsTellsNobodyAndOneChangedFieldTellsOnce) {
    PeopleFixture fixture;
    PeopleBrowser browser;
    browser.reload(fixture.handle());
    PeopleHeard heard(browser);
    browser.reload(fixture.handle());
    EXPECT_EQ(heard.counts(), (Counts{0, 0, 0, 0, 0, 0, 0}));

    fixture.database.setTags({"Work"}, fixture.profile("Bo"));
    browser.reload(fixture.handle());
    EXPECT_EQ(heard.counts(), (Counts{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(browser.people()[1].tags, Tags{"Work"});
}

TEST(PeopleBrowser, AGoneOrClearedSelectionMovesToTheFirstPersonAndALiveOneStays) {
    PeopleFixture fixture;
    PeopleBrowser browser;
    browser.reload(fixture.handle());
    const auto bo = fixture.profile("Bo");
    browser.setSelection(bo);
    browser.reload(fixture.handle());
    EXPECT_EQ(browser.selection(), bo);

    browser.setSelection(std::nullopt);
    browser.reload(fixture.handle());
    EXPECT_EQ(browser.selection(), fixture.profile("Ann"));

    fixture.database.deleteVoiceProfile(fixture.profile("Ann"));
    browser.reload(fixture.handle());
    EXPECT_EQ(browser.selection(), bo);
    EXPECT_EQ(browser.appearances().size(), 1u);
}

TEST(PeopleBrowser, WithoutADatabaseEmptiesTheListsButKeepsThePendingSelectionAndFocus) {
    PeopleFixture fixture;
    PeopleBrowser browser;
    browser.reload(fixture.handle());
    browser.setPendingSelection(browser.pending()[0].id());
    browser.pendingSelectionChanged();
    const auto focus = browser.pendingFocus();
    ASSERT_TRUE(focus);

    browser.reload(std::nullopt);
    EXPECT_TRUE(browser.people().empty());
    EXPECT_TRUE(browser.pending().empty());
    EXPECT_TRUE(browser.appearances().empty());
    EXPECT_TRUE(browser.companions().empty());
    EXPECT_EQ(browser.selection(), std::nullopt);
    EXPECT_EQ(browser.pendingSelection(), id(21).toString() + "-3");
    EXPECT_EQ(browser.pendingFocus(), focus);
}

TEST(PeopleBrowser, AFailedReadEmptiesOnlyItsListAndIsLogged) {
    PeopleFixture fixture;
    test_support::AppLogLines log("library");
    fixture.database.queue.write([](library::Database& db) { db.execute("DROP TABLE participant"); });
    PeopleBrowser browser;
    browser.reload(fixture.handle());
    EXPECT_EQ(browser.people().size(), 2u);
    EXPECT_TRUE(browser.pending().empty());
    // The calls read the participants too; the companions do not.
    EXPECT_TRUE(browser.appearances().empty());
    EXPECT_EQ(browser.companions().size(), 1u);
    EXPECT_EQ(log.countStartingWith("error: people: couldn't read pending suggestions: "), 1u)
        << test_support::joined(log.lines());
    EXPECT_EQ(log.countStartingWith("error: people: couldn't read calls: "), 1u);
}

TEST(PeopleBrowser, ChoosingASuggestionFocusesItsFirstPhraseWithANewTokenEachTime) {
    PeopleFixture fixture;
    PeopleBrowser browser;
    browser.reload(fixture.handle());
    PeopleHeard heard(browser);

    browser.pendingSelectionChanged();  // nothing selected
    browser.setPendingSelection("gone-1");
    browser.pendingSelectionChanged();
    EXPECT_EQ(browser.pendingFocus(), std::nullopt);

    browser.setPendingSelection(id(21).toString() + "-3");
    browser.pendingSelectionChanged();
    const auto first = browser.pendingFocus();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->recordingID, id(20));
    EXPECT_EQ(first->transcriptID, id(21));
    EXPECT_EQ(first->startSec, 12.0);
    browser.pendingSelectionChanged();
    EXPECT_NE(browser.pendingFocus()->token, first->token);
    EXPECT_EQ(heard.pendingFocus, 2);

    browser.setPendingSelection(id(21).toString() + "-4");  // no first phrase: the start
    browser.pendingSelectionChanged();
    EXPECT_EQ(browser.pendingFocus()->startSec, 0.0);
}

TEST(PeopleBrowser, ReloadingTheSelectedWithoutASelectionNeverAsksTheDatabase) {
    PeopleFixture fixture;
    PeopleBrowser browser;
    browser.reload(fixture.handle());
    fixture.database.queue.write([](library::Database& db) { db.execute("DROP TABLE voice_embedding"); });
    test_support::AppLogLines log("library");
    browser.setSelection(std::nullopt);
    browser.reloadSelected(fixture.handle());
    EXPECT_TRUE(browser.appearances().empty());
    EXPECT_TRUE(browser.companions().empty());
    EXPECT_TRUE(log.lines().empty()) << test_support::joined(log.lines());
}

struct TagsCase {
    Groups groups;
    Tags tags;
    int limit;
    Tags expected;
};

class SuggestedTags : public testing::TestWithParam<TagsCase> {};

TEST_P(SuggestedTags, ProposesTheMostFrequentGroupsNotYetTags) {
    EXPECT_EQ(PeopleBrowser::suggestedTags(GetParam().groups, GetParam().tags, GetParam().limit), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestedTags,
    testing::Values(TagsCase{{std::nullopt, "Work", "work", "Team", "Work"}, {"TEAM"}, 2, {"Work"}},
                    TagsCase{{std::nullopt, "Work", "work", "Team", "Work"}, {}, 2, {"Work", "Team"}},
                    TagsCase{{"beta", "Alpha"}, {}, 2, {"Alpha", "beta"}},
                    TagsCase{{"alpha", "Beta"}, {}, 2, {"Beta", "alpha"}},
                    TagsCase{{"Zoo", "alpha"}, {}, 5, {"Zoo", "alpha"}},
                    TagsCase{{"Work"}, {}, 0, {}}, TagsCase{{std::nullopt, std::nullopt}, {}, 2, {}},
                    TagsCase{{"Work", "TEAM"}, {"work", "team"}, 2, {}},
                    TagsCase{{"C", "B", "B", "A", "A", "A"}, {}, 2, {"A", "B"}}));

}  // namespace
}  // namespace quorvane::app
