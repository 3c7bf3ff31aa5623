#include <gtest/gtest.h>

#include "app/library/tests/library_fixture.hpp"
#include "app/app/recordings_browser.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::app {
namespace {

using library::testing_support::id;

// Counts the signals of every property, so a test sees who was told.
struct RecordingsHeard {
    explicit RecordingsHeard(RecordingsBrowser& browser) {
        QObject::connect(&browser, &RecordingsBrowser::selectionChanged, [this] { ++selection; });
        QObject::connect(&browser, &RecordingsBrowser::trashingChanged, [this] { ++trashing; });
        QObject::connect(&browser, &RecordingsBrowser::queryChanged, [this] { ++query; });
        QObject::connect(&browser, &RecordingsBrowser::matchesChanged, [this] { ++matches; });
        QObject::connect(&browser, &RecordingsBrowser::focusChanged, [this] { ++focus; });
    }
    std::vector<int> counts() const { return {selection, trashing, query, matches, focus}; }
    int selection = 0, trashing = 0, query = 0, matches = 0, focus = 0;
};

using Counts = std::vector<int>;

class RecordingsBrowserTest : public testing::Test {
protected:
    RecordingsBrowserTest() { test_support::qt::ensureApplication(); }
};

TEST_F(RecordingsBrowserTest, AnEqualAssignmentTellsNobodyAndAChangeOnlyItsReaders) {
    RecordingsBrowser browser;
    RecordingsHeard heard(browser);
    browser.setSelection({});
    browser.setTrashing({});
    browser.setQuery("");
    browser.setMatches(std::nullopt);
    browser.setFocus(std::nullopt);
    EXPECT_EQ(heard.counts(), (Counts{0, 0, 0, 0, 0}));

    browser.setSelection({id(1), id(2)});
    browser.setSelection({id(2), id(1)});
    EXPECT_EQ(heard.counts(), (Counts{1, 0, 0, 0, 0}));
}

TEST_F(RecordingsBrowserTest, ChangingTheSelectionInPlaceAlwaysTellsItsReaders) {
    RecordingsBrowser browser;
    browser.setSelection({id(1)});
    RecordingsHeard heard(browser);
    const std::set<platform::Uuid> superset{id(1), id(2)};
    browser.updateSelection([&](auto& selection) {
        std::erase_if(selection, [&](const auto& each) { return !superset.contains(each); });
    });
    EXPECT_EQ(browser.selection(), (std::set<platform::Uuid>{id(1)}));
    EXPECT_EQ(heard.counts(), (Counts{1, 0, 0, 0, 0}));
}

TEST_F(RecordingsBrowserTest, AFocusWithANewTokenIsANewRequest) {
    RecordingsBrowser browser;
    RecordingsHeard heard(browser);
    const auto first = TranscriptFocus::make(id(1), id(2), 42.0);
    browser.setFocus(first);
    browser.setFocus(first);
    const auto again = TranscriptFocus::make(id(1), id(2), 42.0);
    EXPECT_NE(again.token, first.token);
    browser.setFocus(again);
    EXPECT_EQ(heard.focus, 2);
    EXPECT_EQ(TranscriptFocus::make(id(1), id(2), std::nullopt).startSec, 0.0);
}

TEST_F(RecordingsBrowserTest, MatchesDistinguishNoResultFromAnEmptyOne) {
    RecordingsBrowser browser;
    RecordingsHeard heard(browser);
    browser.setMatches(RecordingsBrowser::Matches{});
    EXPECT_EQ(heard.matches, 1);
    browser.setMatches(RecordingsBrowser::Matches{});
    EXPECT_EQ(heard.matches, 1);

    library::LibraryDatabase::Match match{{{7, id(1), id(2), 3.5, "\u0001hi\u0002"}}, 1};
    browser.setMatches(RecordingsBrowser::Matches{{id(1), match}});
    match.hits[0].startSec = 4;
    browser.setMatches(RecordingsBrowser::Matches{{id(1), match}});
    browser.setMatches(std::nullopt);
    EXPECT_EQ(heard.matches, 4);
}

struct QueryCase {
    const char* query;
    const char* trimmed;
    bool searching;
};

class BrowserQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(BrowserQuery, IsASearchOnlyWithSomethingBesidesBlanks) {
    test_support::qt::ensureApplication();
    RecordingsBrowser browser;
    browser.setQuery(GetParam().query);
    EXPECT_EQ(browser.query(), GetParam().query);
    EXPECT_EQ(browser.trimmedQuery(), GetParam().trimmed);
    EXPECT_EQ(browser.isSearching(), GetParam().searching);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowserQuery,
                         testing::Values(QueryCase{"   ", "", false}, QueryCase{"\n\t", "", false},
                                         QueryCase{"  weekly ", "weekly", true}, QueryCase{"a b", "a b", true}));

TEST_F(RecordingsBrowserTest, CanonicallyEquivalentQueriesAreEqual) {
    RecordingsBrowser browser;
    browser.setQuery("caf\u00e9");
    RecordingsHeard heard(browser);
    browser.setQuery("cafe\u0301");
    EXPECT_EQ(heard.query, 0);
    browser.setQuery("cafe");
    EXPECT_EQ(heard.query, 1);
}

}  // namespace
}  // namespace quorvane::app
