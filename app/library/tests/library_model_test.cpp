#include <gtest/gtest.h>

#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/library_model_support.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::library {
namespace {

namespace fs = std::filesystem;
using storage::RecordingMeta;
using testing_support::id;
using testing_support::RecordingsFixture;
using testing_support::runUntil;

using testing_support::now;

TEST(LibraryModel, StartsEmptyOnAnEmptyFolder) {
    RecordingsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    EXPECT_TRUE(library.entries().empty());
    EXPECT_TRUE(library.groups().empty());
    EXPECT_EQ(library.newerRecordings(), 0);
    EXPECT_EQ(library.newerDataWarning(), std::nullopt);
}

struct WarningCase {
    int newerFolders;
    bool databaseIsNewer;
    std::optional<std::string> warning;
};

class NewerDataWarning : public testing::TestWithParam<WarningCase> {};

TEST_P(NewerDataWarning, NamesWhatIsHidden) {
    RecordingsFixture fixture;
    for (int i = 0; i < GetParam().newerFolders; ++i) fixture.addNewer("newer-" + std::to_string(i));
    fixture.add("shown", RecordingsFixture::document(id(1), now, RecordingMeta::Status::done));
    Library library(fixture.store(), fixture.preferences, std::nullopt, GetParam().databaseIsNewer);
    EXPECT_EQ(library.entries().size(), 1u);
    EXPECT_EQ(library.newerRecordings(), GetParam().newerFolders);
    EXPECT_EQ(library.newerDataWarning(), GetParam().warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewerDataWarning,
    testing::Values(WarningCase{0, false, std::nullopt},
                    WarningCase{1, true,
                                "1 recording was saved by a newer version and is hidden. The library index is from a "
                                "newer version, so search and People are off."},
                    WarningCase{3, false, "3 recordings were saved by a newer version and are hidden."},
                    WarningCase{0, true, "The library index is from a newer version, so search and People are off."}));

TEST(LibraryModel, GroupsTakeTheSavedSpellingThenTheRecordingsOwnAndNotifyOnlyOnChange) {
    RecordingsFixture fixture;
    fixture.store().writeGroups({"Work", "work"});
    fixture.add("a", RecordingsFixture::document(id(1), now, RecordingMeta::Status::done, "Alpha"));
    fixture.add("b", RecordingsFixture::document(id(2), now, RecordingMeta::Status::done, "WORK"));
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    EXPECT_EQ(library.groups(), (std::vector<std::string>{"Work", "Alpha"}));

    int groups = 0;
    int entries = 0;
    QObject::connect(&library, &Library::groupsChanged, [&] { ++groups; });
    QObject::connect(&library, &Library::entriesChanged, [&] { ++entries; });
    library.reload();
    EXPECT_EQ(groups, 0);
    EXPECT_EQ(entries, 1);

    platform::writeFileAtomically(fixture.root() / "groups.json", "not json");
    library.reload();
    EXPECT_EQ(library.groups(), (std::vector<std::string>{"Alpha", "WORK"}));
    EXPECT_EQ(groups, 1);
}

TEST(LibraryModel, EachReloadWithADatabaseEndsWithOneIndexSynchronisation) {
    RecordingsFixture fixture;
    testing_support::LibraryFixture database;
    fixture.add("a", RecordingsFixture::document(id(1), now, RecordingMeta::Status::done));
    Library library(fixture.store(), fixture.preferences, database.database, false);
    library.reload();
    library.reload();
    ASSERT_TRUE(runUntil([&] { return library.indexVersion() == 3; }));
    EXPECT_EQ(database.count("recording"), 1);

    fixture.add("b", RecordingsFixture::document(id(2), now, RecordingMeta::Status::done));
    library.reload();
    ASSERT_TRUE(runUntil([&] { return library.indexVersion() == 4; }));
    EXPECT_EQ(database.count("recording"), 2);
}

TEST(LibraryModel, WithoutADatabaseReloadsButNeverCountsAnIndexChange) {
    RecordingsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    fixture.add("a", RecordingsFixture::document(id(1), now, RecordingMeta::Status::done, "G"));
    library.reload();
    QCoreApplication::processEvents();
    EXPECT_EQ(library.entries().size(), 1u);
    EXPECT_EQ(library.groups(), std::vector<std::string>{"G"});
    EXPECT_EQ(library.indexVersion(), 0);
}

// The application's folder deleted while the program runs takes the index with it, and SQLite
// refuses every write to a file no longer there: the next synchronisation makes the file again
// and fills it from the recordings.
TEST(LibraryModel, AnIndexDeletedWithItsFolderIsMadeAgainAtTheNextSynchronisation) {
    RecordingsFixture fixture;
    test_support::AppLogLines log{"library"};
    const fs::path data = fixture.temporary / "data" / "Quorvane";
    const LibraryDatabase database = LibraryDatabase::open(data / LibraryDatabase::fileName);
    fixture.add("a", RecordingsFixture::document(id(1), now, RecordingMeta::Status::done));
    Library library(fixture.store(), fixture.preferences, database, false);
    ASSERT_TRUE(runUntil([&] { return library.indexVersion() == 1; }));
    ASSERT_EQ(testing_support::LibraryFixture::rowCount(database, "recording"), 1);

    fs::remove_all(data);
    fixture.add("b", RecordingsFixture::document(id(2), now, RecordingMeta::Status::done));
    library.reload();
    ASSERT_TRUE(runUntil([&] { return library.indexVersion() == 2; }));
    EXPECT_TRUE(fs::is_regular_file(data / LibraryDatabase::fileName));
    EXPECT_EQ(testing_support::LibraryFixture::rowCount(database, "recording"), 2) << "both recordings, in the new file";
    EXPECT_EQ(log.countStartingWith("error: "), 0u) << test_support::joined(log.lines());
    EXPECT_TRUE(log.contains("notice: Library.sqlite was deleted while Quorvane ran: a new one is made and the index "
                             "read again from the recordings"))
        << test_support::joined(log.lines());

    library.reload();
    ASSERT_TRUE(runUntil([&] { return library.indexVersion() == 3; }));
    EXPECT_EQ(testing_support::LibraryFixture::rowCount(database, "recording"), 2) << "the file made again is kept";
}

// ---- Titles, groups, trash, recordings folder ----

struct GroupsFixture : RecordingsFixture {
    GroupsFixture() {
        store().writeGroups({"Work", "Home"});
        work = add("work", document(id(1), now, RecordingMeta::Status::done, "work"));
        home = add("home", document(id(2), now - std::chrono::hours(1), RecordingMeta::Status::done, "Home"));
        running = add("running", document(id(3), now - std::chrono::hours(2), RecordingMeta::Status::recording, "Home"));
    }
    static std::optional<std::string> groupOf(const fs::path& folder) {
        return storage::RecordingStore::readMeta(folder).group;
    }
    fs::path work, home, running;
};

TEST(LibraryGroups, CreatingAnExistingNameInOtherCaseWritesNothing) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    const std::string before = platform::readFile(fixture.root() / "groups.json");
    EXPECT_EQ(library.createGroup(" work ").group, "Work");
    EXPECT_EQ(library.createGroup("  \n").group, std::nullopt);
    EXPECT_EQ(platform::readFile(fixture.root() / "groups.json"), before);

    EXPECT_EQ(library.createGroup(" Team 9 ").group, "Team 9");
    EXPECT_EQ(library.groups(), (std::vector<std::string>{"Work", "Home", "Team 9"}));
    EXPECT_EQ(fixture.store().readGroups(), library.groups());
}

TEST(LibraryGroups, RenamingToOtherCaseKeepsThePlaceAndRelabelsTheRecordings) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    EXPECT_EQ(library.renameGroup("Work", "WORK").group, "WORK");
    EXPECT_EQ(library.groups(), (std::vector<std::string>{"WORK", "Home"}));
    EXPECT_EQ(GroupsFixture::groupOf(fixture.work), "WORK");
}

TEST(LibraryGroups, RenamingOntoAnotherGroupMergesIntoItsSpelling) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    EXPECT_EQ(library.renameGroup("Work", "home").group, "Home");
    EXPECT_EQ(library.groups(), std::vector<std::string>{"Home"});
    EXPECT_EQ(GroupsFixture::groupOf(fixture.work), "Home");
    EXPECT_EQ(library.renameGroup("Home", "").group, std::nullopt);
}

TEST(LibraryGroups, DeletingClearsTheGroupOfItsRecordingsAndDropsTheName) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    library.deleteGroup("Work");
    EXPECT_EQ(GroupsFixture::groupOf(fixture.work), std::nullopt);
    EXPECT_EQ(library.groups(), std::vector<std::string>{"Home"});
}

TEST(LibraryGroups, SetGroupAddsNewNamesAtTheEndAndNeverTouchesARunningRecording) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    const std::string runningBefore = platform::readFile(fixture.running / "meta.json");

    library.setGroup("Clients", {id(1), id(3)});
    EXPECT_EQ(GroupsFixture::groupOf(fixture.work), "Clients");
    EXPECT_EQ(platform::readFile(fixture.running / "meta.json"), runningBefore);
    EXPECT_EQ(fixture.store().readGroups(), (std::vector<std::string>{"Work", "Home", "Clients"}));

    library.setGroup("HOME", {id(1)});
    EXPECT_EQ(GroupsFixture::groupOf(fixture.work), "Home");
    library.setGroup(std::nullopt, {id(1), id(2)});
    EXPECT_EQ(GroupsFixture::groupOf(fixture.work), std::nullopt);
    EXPECT_EQ(GroupsFixture::groupOf(fixture.home), std::nullopt);
    EXPECT_EQ(fixture.store().readGroups(), (std::vector<std::string>{"Work", "Home", "Clients"}));
}

TEST(LibraryGroups, RenameTrimsWritesAndTellsARunningCaptureOfTheNewTitle) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    std::vector<std::pair<platform::Uuid, std::string>> renamed;
    QObject::connect(&library, &Library::recordingRenamed,
                     [&](const platform::Uuid& id, const std::string& title) { renamed.emplace_back(id, title); });
    const auto entry = library.entries()[2];
    ASSERT_EQ(entry.meta.id, id(3));

    library.rename(entry, "  Standup\n");
    EXPECT_EQ(storage::RecordingStore::readMeta(fixture.running).title, "Standup");
    EXPECT_EQ(library.entries()[2].meta.title, "Standup");
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0], std::make_pair(id(3), std::string("Standup")));

    library.rename(library.entries()[2], " \t");
    library.rename(library.entries()[2], "Standup");
    EXPECT_EQ(renamed.size(), 1u);
}

// A recording's folder renamed or moved away in the file manager after the list was read: a new
// title or group cannot reach its document, which is told with why and logged, not dropped without
// a word; once read again the list has the folder under its new name.
TEST(LibraryGroups, ATitleOrGroupForAFolderMovedAwaySaysWhyAndLogsIt) {
    struct Case {
        std::string name;
        std::function<std::optional<std::string>(Library&, const Library::Entry&)> change;
        std::string logged;
    };
    const Case cases[] = {
        {"rename", [](Library& library, const Library::Entry& entry) { return library.rename(entry, "Standup"); },
         "error: rename failed: couldn't read "},
        {"move to a group",
         [](Library& library, const Library::Entry& entry) { return library.setGroup("Work", {entry.meta.id}); },
         "error: couldn't read meta.json for home: couldn't read "},
    };
    for (const auto& c : cases) {
        GroupsFixture fixture;
        Library library(fixture.store(), fixture.preferences, std::nullopt, false);
        const auto entry = library.entries()[1];
        ASSERT_EQ(entry.folder, fixture.home);
        const fs::path moved = fixture.root() / "renamed by hand";
        fs::rename(fixture.home, moved);
        test_support::AppLogLines log{"library"};

        const auto failure = c.change(library, entry);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_TRUE(failure->starts_with("couldn't read " + (fixture.home / "meta.json").string()))
            << c.name << ": " << *failure;
        EXPECT_TRUE(failure->ends_with("No such file or directory")) << c.name << ": " << *failure;
        ASSERT_EQ(log.lines().size(), 1u) << c.name << ": " << test_support::joined(log.lines());
        EXPECT_TRUE(log.lines()[0].starts_with(c.logged)) << c.name << ": " << log.lines()[0];
        EXPECT_FALSE(fs::exists(fixture.home)) << c.name << ": nothing is made at the old place";
        const auto kept = storage::RecordingStore::readMeta(moved);
        EXPECT_EQ(kept.title, entry.meta.title) << c.name;
        EXPECT_EQ(kept.group, entry.meta.group) << c.name;
        const auto found = std::find_if(library.entries().begin(), library.entries().end(),
                                        [&](const Library::Entry& e) { return e.meta.id == entry.meta.id; });
        ASSERT_NE(found, library.entries().end()) << c.name;
        EXPECT_EQ(found->folder, moved) << c.name << ": the list was read again";
    }
}

TEST(LibraryGroups, MovesFinishedRecordingsToTheTrashAndSkipsRunningOnes) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    library.moveToTrash({id(1), id(3)});
    EXPECT_FALSE(fs::exists(fixture.work));
    EXPECT_TRUE(fs::exists(fixture.running));
    EXPECT_EQ(library.entries().size(), 2u);
    EXPECT_TRUE(fs::exists(fixture.temporary / "data" / "Trash" / "files" / "work" / "meta.json"));
}

TEST(LibraryGroups, ATrashThatRefusesLeavesTheFolderAndThrows) {
    GroupsFixture fixture;
    const auto trash = fixture.temporary / "data" / "Trash";
    fs::create_directories(trash);
    platform::writeFileAtomically(trash / "info", "in the way");
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    EXPECT_THROW(library.moveToTrash({id(1)}), platform::FileError);
    EXPECT_TRUE(fs::exists(fixture.work / "meta.json"));
    EXPECT_EQ(library.entries().size(), 3u);
}

TEST(LibraryGroups, ShowInFinderRevealsTheMixWhenThereIsOne) {
    GroupsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    std::vector<fs::path> revealed;
    library.setFileBrowser([&](const fs::path& path) {
        revealed.push_back(path);
        return true;
    });
    library.showInFinder(library.entries()[0]);
    platform::writeFileAtomically(fixture.work / "mix.m4a", "x");
    library.showInFinder(library.entries()[0]);
    EXPECT_EQ(revealed, (std::vector<fs::path>{fixture.work, fixture.work / "mix.m4a"}));
}

TEST(LibraryGroups, ChoosingARecordingsFolderStoresItsPathAndNoneGoesBackToTheDefault) {
    GroupsFixture fixture;
    test_support::AppLogLines log{"library"};
    Library library(storage::RecordingStore(fixture.temporary / "elsewhere"), fixture.preferences, std::nullopt, false);
    EXPECT_TRUE(library.entries().empty());

    library.setRecordingsFolder(fixture.root());
    EXPECT_EQ(fixture.preferences->string(storage::RecordingStore::recordingsFolderKey), fixture.root().string());
    EXPECT_EQ(library.store().recordingsURL(), fixture.root());
    EXPECT_EQ(library.entries().size(), 3u);

    library.setRecordingsFolder(std::nullopt);
    EXPECT_FALSE(fixture.preferences->contains(storage::RecordingStore::recordingsFolderKey));
    EXPECT_EQ(library.store().recordingsURL(), storage::RecordingStore::defaultRoot() / "Recordings");
    const auto lines = log.entries();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, "recordings folder: " + fixture.root().string());
}

}  // namespace
}  // namespace quorvane::library

namespace quorvane::library {
namespace {

TEST(LibraryDefault, OpensTheDatabaseBesideTheRecordingsUnlessItIsNewerOrATestHostRuns) {
    testing_support::RecordingsFixture fixture;
    const auto file = storage::RecordingStore::defaultRoot() / LibraryDatabase::fileName;
    ASSERT_TRUE(file.string().starts_with(fixture.temporary.path().string()));

    auto library = Library::makeDefault(fixture.store(), fixture.preferences);
    EXPECT_TRUE(library->database().has_value());
    EXPECT_FALSE(library->databaseIsNewer());
    library.reset();

    LibraryDatabase::open(file).queue.write([](Database& db) {
        db.execute("INSERT INTO schema_migrations (identifier) VALUES (?)", "v9 from the future");
    });
    library = Library::makeDefault(fixture.store(), fixture.preferences);
    EXPECT_FALSE(library->database().has_value());
    EXPECT_TRUE(library->databaseIsNewer());
    library.reset();

    setenv("XCTestConfigurationFilePath", "", 1);
    library = Library::makeDefault(fixture.store(), fixture.preferences);
    unsetenv("XCTestConfigurationFilePath");
    EXPECT_FALSE(library->database().has_value());
    EXPECT_FALSE(library->databaseIsNewer());
}

// Another program (a sqlite3 shell in a write transaction) holds Library.sqlite at the start for
// longer than SQLite waits: the library starts without it, and opens and indexes it once the other
// program lets go, at the latest at the next reload, rather than going without search and People
// until the next start.
TEST(LibraryDefault, ADatabaseLockedAtTheStartIsOpenedOnceTheOtherProgramLetsGo) {
    testing_support::RecordingsFixture fixture;
    fixture.add("a", RecordingsFixture::document(id(1), testing_support::now, RecordingMeta::Status::done));
    const auto file = storage::RecordingStore::defaultRoot() / LibraryDatabase::fileName;
    LibraryDatabase::open(file);  // an earlier start made it
    auto other = std::make_unique<Database>(file);
    other->execute("BEGIN EXCLUSIVE");
    test_support::AppLogLines log{"library"};

    auto library = Library::makeDefault(fixture.store(), fixture.preferences);
    EXPECT_FALSE(library->database().has_value());
    EXPECT_FALSE(library->databaseIsNewer());
    ASSERT_EQ(library->entries().size(), 1u) << "the recordings are listed meanwhile";

    other->execute("COMMIT");
    other.reset();
    library->reload();
    ASSERT_TRUE(testing_support::runUntil([&] { return library->database().has_value(); }))
        << test_support::joined(log.lines());
    ASSERT_TRUE(testing_support::runUntil([&] {
        return testing_support::LibraryFixture::rowCount(*library->database(), "recording") == 1;
    })) << "indexed once opened";
    EXPECT_TRUE(log.contains("notice: Library.sqlite opened once no other program held it locked"))
        << test_support::joined(log.lines());
}

}  // namespace
}  // namespace quorvane::library
