#include <gtest/gtest.h>

#include "app/diagnostics/virtual_clock.hpp"
#include "app/ui/recordings/recordings_list_model.hpp"
#include "app/ui/recordings/tests/recordings_fixture.hpp"

namespace quorvane::ui {
namespace {

using app::MainSection;
using testing_support::id;
using testing_support::RecordingMeta;
using testing_support::RecordingsFolder;
using testing_support::runUntil;
using Ids = std::set<platform::Uuid>;
using namespace std::chrono_literals;

// Three recordings, newest first: 3 "abc news" (group Work), 2 "Weekly sync"
// (group WORK, its transcript says "abacus"), 1 "Apple" (no group, says "apple pie").
struct ListFixture : RecordingsFolder {
    ListFixture() {
        store().writeGroups({"Work"});
        add(1, "Apple", "2026-03-01T09:00:00Z", RecordingMeta::Status::done, std::nullopt, 60, {"apple pie"});
        add(2, "Weekly sync", "2026-03-02T09:00:00Z", RecordingMeta::Status::done, "WORK", 30, {"abacus"});
        add(3, "abc news", "2026-03-03T09:00:00Z", RecordingMeta::Status::done, "Work", std::nullopt,
             {"the abc of it", "more abc", "abc again", "abc once more"});
    }
    RecordingsListModel& model(MainSection section = MainSection::recordings(), bool withDatabase = true) {
        open(withDatabase);
        made = std::make_unique<RecordingsListModel>(*library, browser, std::move(section), clock);
        return *made;
    }
    // On screen, once the synchronisation that its reload started is done.
    RecordingsListModel& shown() {
        auto& list = model();
        const auto version = library->indexVersion();
        list.appear();
        EXPECT_TRUE(runUntil([&] { return library->indexVersion() > version; }));
        return list;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& entry : made->rows()) result.push_back(entry.meta.title);
        return result;
    }
    // Lets queued reactions run.
    static void settle() { QCoreApplication::processEvents(); }

    std::shared_ptr<diagnostics::VirtualClock> clock =
        std::make_shared<diagnostics::VirtualClock>(*platform::parseIso8601("2026-03-10T12:00:00Z"));
    app::RecordingsBrowser browser;
    std::unique_ptr<RecordingsListModel> made;
};

TEST(RecordingsListModel, TypingFasterThanTheDelaySearchesOnceForTheWholeWord) {
    ListFixture fixture;
    auto& model = fixture.shown();
    int results = 0;
    QObject::connect(&fixture.browser, &app::RecordingsBrowser::matchesChanged, [&] { ++results; });

    for (const char* typed : {"a", "ab", "abc"}) {
        fixture.browser.setQuery(typed);
        fixture.clock->advance(100ms);
    }
    // Pending: only titles count, and no "no results" view shows.
    EXPECT_EQ(fixture.browser.matches(), std::nullopt);
    EXPECT_EQ(fixture.titles(), (std::vector<std::string>{"abc news"}));
    EXPECT_EQ(model.placeholder(), std::nullopt);

    fixture.clock->advance(50ms);
    ASSERT_TRUE(runUntil([&] { return fixture.browser.matches().has_value(); }));
    EXPECT_EQ(results, 1);
    const auto& matches = *fixture.browser.matches();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches.at(id(3)).count, 4);
    EXPECT_EQ(matches.at(id(3)).hits.size(), 3u);
    EXPECT_TRUE(model.match(0).has_value());

    fixture.browser.setQuery("abc  ");  // the same search
    EXPECT_FALSE(fixture.clock->hasScheduledWork());
}

TEST(RecordingsListModel, ANewIndexVersionSearchesTheSameQueryAgain) {
    ListFixture fixture;
    fixture.shown();
    fixture.browser.setQuery("apple");
    fixture.clock->advance(150ms);
    ASSERT_TRUE(runUntil([&] { return fixture.browser.matches().has_value(); }));
    EXPECT_FALSE(fixture.clock->hasScheduledWork());

    storage::Transcript edited;
    edited.id = id(101);
    fixture.library->transcriptEdited(edited);
    EXPECT_TRUE(fixture.clock->hasScheduledWork());
}

TEST(RecordingsListModel, ABlankQueryIsNoSearchAndClearsTheResult) {
    ListFixture fixture;
    auto& model = fixture.shown();
    fixture.browser.setQuery("apple");
    fixture.clock->advance(150ms);
    ASSERT_TRUE(runUntil([&] { return fixture.browser.matches().has_value(); }));
    fixture.browser.setQuery("   ");
    EXPECT_FALSE(fixture.clock->hasScheduledWork());
    EXPECT_EQ(fixture.browser.matches(), std::nullopt);
    EXPECT_EQ(fixture.titles().size(), 3u);
    EXPECT_FALSE(model.match(0).has_value());
}

TEST(RecordingsListModel, ASearchLeftBehindByANewerKeyNeverWritesItsResult) {
    ListFixture fixture;
    auto& model = fixture.shown();
    fixture.browser.setQuery("apple");
    fixture.clock->advance(150ms);  // the search runs on the library's thread
    fixture.browser.setQuery("zzz");
    fixture.clock->advance(150ms);
    ASSERT_TRUE(runUntil([&] { return fixture.browser.matches().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.browser.matches()->empty());
    // Nothing matches, not even a title: the search's own placeholder.
    EXPECT_EQ(model.placeholder(),
              (RecordingsListModel::Placeholder{"magnifyingglass", "No Results for \u201Czzz\u201D",
                                                "Check the spelling or try a new search."}));
}

TEST(RecordingsListModel, WithResultsATitleMatchStaysListedWithoutHits) {
    ListFixture fixture;
    auto& model = fixture.shown();
    fixture.browser.setQuery("weekly");  // in a title only
    fixture.clock->advance(150ms);
    ASSERT_TRUE(runUntil([&] { return fixture.browser.matches().has_value(); }));
    EXPECT_EQ(fixture.titles(), (std::vector<std::string>{"Weekly sync"}));
    EXPECT_FALSE(model.match(0).has_value());
    EXPECT_EQ(model.placeholder(), std::nullopt);
}

struct SectionCase {
    MainSection section;
    std::vector<std::string> titles;
};

class SectionEntries : public testing::TestWithParam<SectionCase> {};

TEST_P(SectionEntries, GroupsMatchIgnoringCase) {
    ListFixture fixture;
    fixture.model(GetParam().section, false);
    EXPECT_EQ(fixture.titles(), GetParam().titles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionEntries,
    testing::Values(SectionCase{MainSection::recordings(), {"abc news", "Weekly sync", "Apple"}},
                    SectionCase{MainSection::group("work"), {"abc news", "Weekly sync"}},
                    SectionCase{MainSection::ungrouped(), {"Apple"}}, SectionCase{MainSection::group("Home"), {}}));

TEST(RecordingsListModel, TitleSearchIgnoresCaseAndAccents) {
    EXPECT_TRUE(RecordingsListModel::titleContains("Caf\u00e9 Talk", "CAFE"));
    EXPECT_TRUE(RecordingsListModel::titleContains("cafe talk", "caf\u00e9"));
    EXPECT_FALSE(RecordingsListModel::titleContains("Weekly", "weeks"));
}

TEST(RecordingsListModel, PlaceholdersOfAnEmptyLibraryAndAnEmptyGroup) {
    {
        RecordingsFolder empty;
        empty.open(false);
        app::RecordingsBrowser browser;
        auto clock = std::make_shared<diagnostics::VirtualClock>(platform::Date{});
        for (const auto& section : {MainSection::recordings(), MainSection::group("Work"), MainSection::ungrouped()}) {
            RecordingsListModel model(*empty.library, browser, section, clock);
            EXPECT_EQ(model.placeholder(), (RecordingsListModel::Placeholder{
                                               "waveform", "No Recordings", "Press the hotkey during a call to record it."}));
        }
    }
    ListFixture fixture;
    EXPECT_EQ(fixture.model(MainSection::group("Home"), false).placeholder(),
              (RecordingsListModel::Placeholder{"folder", "No Calls in This Group",
                                                "Drag a recording here, or right-click it and choose Move to Group."}));
    fixture.library->setGroup(std::nullopt, {id(1), id(2), id(3)});
    fixture.made->setSection(MainSection::ungrouped());
    EXPECT_EQ(fixture.made->placeholder(), std::nullopt);
}

TEST(RecordingsListModel, OnFirstShowTheLibrarysNewestIsSelectedWhateverTheSection) {
    ListFixture fixture;
    auto& model = fixture.model(MainSection::ungrouped(), false);
    model.appear();
    EXPECT_EQ(fixture.browser.selection(), Ids{id(3)});
}

TEST(RecordingsListModel, ASectionChangeKeepsOnlyItsRecordingsAndSelectsItsNewestWhenEmpty) {
    ListFixture fixture;
    auto& model = fixture.model(MainSection::recordings(), false);
    fixture.browser.setSelection({id(1), id(2)});
    int told = 0;
    QObject::connect(&fixture.browser, &app::RecordingsBrowser::selectionChanged, [&] { ++told; });
    model.setSection(MainSection::group("Work"));
    EXPECT_EQ(fixture.browser.selection(), Ids{id(2)});
    model.setSection(MainSection::group("Work"));  // no change, no rule
    EXPECT_EQ(told, 1);
    model.setSection(MainSection::ungrouped());
    EXPECT_EQ(fixture.browser.selection(), Ids{id(1)});
}

TEST(RecordingsListModel, RecordingsThatLeaveTheLibraryLeaveTheSelection) {
    ListFixture fixture;
    auto& model = fixture.model(MainSection::recordings(), false);
    fixture.browser.setSelection({id(1), id(3)});
    fixture.library->moveToTrash({id(3)});
    EXPECT_EQ(fixture.browser.selection(), Ids{id(1)});
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(RecordingsListModel, AFocusSurvivesOnlyWhileItsRecordingIsSelectedAlone) {
    ListFixture fixture;
    auto& model = fixture.model(MainSection::recordings(), false);
    const library::LibraryDatabase::Hit hit{5, id(3), id(103), 20, "x"};
    model.openHit(hit);
    ListFixture::settle();
    ASSERT_TRUE(fixture.browser.focus());
    const auto first = *fixture.browser.focus();
    EXPECT_EQ(first.startSec, 20);

    model.openHit(hit);  // again: a new request for the same place
    ListFixture::settle();
    ASSERT_TRUE(fixture.browser.focus());
    EXPECT_NE(fixture.browser.focus()->token, first.token);

    fixture.browser.setSelection({id(3), id(1)});
    ListFixture::settle();
    EXPECT_EQ(fixture.browser.focus(), std::nullopt);
}

TEST(RecordingsListModel, TheDragPayloadHoldsOneUpperCaseIdPerRow) {
    ListFixture fixture;
    auto& model = fixture.model(MainSection::recordings(), false);
    std::unique_ptr<QMimeData> one(model.mimeData({model.index(1)}));
    EXPECT_EQ(one->text().toStdString(), id(2).toString());
    EXPECT_EQ(one->text().size(), 36);
    std::unique_ptr<QMimeData> two(model.mimeData({model.index(2), model.index(0)}));
    EXPECT_EQ(two->text().toStdString(), id(3).toString() + "\n" + id(1).toString());
    EXPECT_EQ(RecordingsListModel::dragPayload({platform::Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f").value()}),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(RecordingsListModel, TheContextMenuOfTwoGroupingsChecksNothingAndOffersRemoval) {
    ListFixture fixture;
    fixture.library = nullptr;
    fixture.store().writeGroups({"A", "Work"});
    fixture.add(4, "In A", "2026-03-04T09:00:00Z", RecordingMeta::Status::done, "a");
    auto& model = fixture.model(MainSection::recordings(), false);
    using Item = RecordingsListModel::ContextMenu::GroupItem;

    auto menu = model.contextMenu({id(4), id(1)});
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->groupMenuEnabled);
    EXPECT_EQ(menu->groups, (std::vector<Item>{{"A", false}, {"Work", false}}));
    EXPECT_TRUE(menu->offersRemove);
    EXPECT_TRUE(menu->trashEnabled);

    menu = model.contextMenu({id(2), id(3)});  // WORK and Work are one group
    EXPECT_EQ(menu->groups, (std::vector<Item>{{"A", false}, {"Work", true}}));
    EXPECT_FALSE(model.contextMenu({id(1)})->offersRemove);
    EXPECT_EQ(model.contextMenu({}), std::nullopt);
}

TEST(RecordingsListModel, ARunningRecordingCanBeNeitherGroupedNorTrashedAProcessedOneOnlyGrouped) {
    ListFixture fixture;
    fixture.add(5, "Live", "2026-03-05T09:00:00Z", RecordingMeta::Status::recording);
    fixture.add(6, "Exporting", "2026-03-05T08:00:00Z", RecordingMeta::Status::processing);
    auto& model = fixture.model(MainSection::recordings(), false);
    auto live = model.contextMenu({id(5)});
    EXPECT_FALSE(live->groupMenuEnabled);
    EXPECT_FALSE(live->trashEnabled);
    EXPECT_FALSE(model.contextMenu({id(99)})->trashEnabled);  // names no recording
    // Its file says processing but no export runs: it may go.
    auto exporting = model.contextMenu({id(6)});
    EXPECT_TRUE(exporting->groupMenuEnabled);
    EXPECT_TRUE(exporting->trashEnabled);
}

TEST(RecordingsListModel, TheMenuActsOnTheSelectionOnlyWhenTheClickedRowIsInIt) {
    ListFixture fixture;
    auto& model = fixture.model(MainSection::recordings(), false);
    fixture.browser.setSelection({id(1), id(2)});
    EXPECT_EQ(model.menuTargets(id(2)), (Ids{id(1), id(2)}));
    EXPECT_EQ(model.menuTargets(id(3)), Ids{id(3)});
}

// A one-letter search in a long list: the rows of the first screen come
// first, then the whole result; each from the section's own recordings.
TEST(RecordingsListModel, AOneLetterSearchShowsTheFirstScreenBeforeTheWholeResult) {
    RecordingsFolder folder;
    constexpr int count = 30;
    for (int n = 1; n <= count; ++n) {
        const auto day = (n < 10 ? "0" : "") + std::to_string(n);
        folder.add(n, "Call " + std::to_string(n), "2026-01-" + day + "T09:00:00Z", RecordingMeta::Status::done,
                   n % 2 ? std::optional<std::string>("Odd") : std::nullopt, 60, {"the budget"});
    }
    struct Case {
        MainSection section;
        int step;  // between the numbers of the section's recordings
    };
    for (const auto& c : {Case{MainSection::recordings(), 1}, Case{MainSection::group("Odd"), 2}}) {
        folder.open();
        app::RecordingsBrowser browser;
        auto clock = std::make_shared<diagnostics::VirtualClock>(*platform::parseIso8601("2026-03-10T12:00:00Z"));
        RecordingsListModel model(*folder.library, browser, c.section, clock);
        const auto version = folder.library->indexVersion();
        model.appear();
        ASSERT_TRUE(runUntil([&] { return folder.library->indexVersion() > version; }));
        std::vector<std::vector<std::string>> shown;
        QObject::connect(&browser, &app::RecordingsBrowser::matchesChanged, [&] {
            if (!browser.matches()) return;
            std::vector<std::string> titles;
            for (const auto& entry : model.rows()) titles.push_back(entry.meta.title);
            shown.push_back(std::move(titles));
        });
        browser.setQuery("b");
        clock->advance(RecordingsListModel::searchDelay);
        ASSERT_TRUE(runUntil([&] { return shown.size() == 2; }));
        // The newest of the section, as the list orders them, then all of them.
        std::vector<std::string> all;
        for (int n = c.step == 1 ? count : count - 1; n >= 1; n -= c.step) all.push_back("Call " + std::to_string(n));
        const auto firstScreen = std::min(all.size(), library::Library::firstScreenRecordings);
        EXPECT_EQ(shown[0], std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(firstScreen)));
        EXPECT_EQ(shown[1], all);
        EXPECT_EQ(browser.matches()->size(), static_cast<std::size_t>(count));
    }
}

}  // namespace
}  // namespace quorvane::ui
