#include "app/library/library_database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/library/database_error.hpp"
#include "app/library/tests/held_check.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/waits_on_a_lock.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace quorvane::library {
namespace {

using testing_support::HeldCheck;
using testing_support::id;
using testing_support::LibraryFixture;
using testing_support::waitsOnALock;
using testing_support::TemporaryFolder;

const std::vector<std::string> allMigrations = {"v1 recordings", "v2 voice profiles", "v3 participants",
                                                "v4 person tags", "v5 segment start order",
                                                "v6 segment prefix index"};

// A recording with one transcript, as rows of any schema version.
const std::string oneCall =
    "INSERT INTO recording (id, title, startedAt, folderName, status) "
    "  VALUES ('00000000-0000-0000-0000-000000000001', 'Call', '2026-01-01 10:00:00.000', 'f', 'done');"
    "INSERT INTO transcript (id, recordingId, engine, createdAt, status) "
    "  VALUES ('00000000-0000-0000-0000-000000000002', '00000000-0000-0000-0000-000000000001', 'e',"
    "          '2026-01-01 11:00:00.000', 'done');";

// Ann's stored voice, heard in that transcript (version 2 onwards).
const std::string annsVoice =
    "INSERT INTO voice_profile (id, name, createdAt) "
    "  VALUES ('00000000-0000-0000-0000-000000000003', 'Ann', '2026-01-01 12:00:00.000');"
    "INSERT INTO voice_embedding (profileId, vector, speechSec, transcriptId, participant, createdAt) "
    "  VALUES ('00000000-0000-0000-0000-000000000003', x'0000803F', 5, "
    "          '00000000-0000-0000-0000-000000000002', 1, '2026-01-01 12:00:00.000');";

std::vector<std::string> recordedMigrations(const LibraryDatabase& database) {
    return database.queue.read([](Database& db) {
        std::vector<std::string> names;
        db.forEachRow("SELECT identifier FROM schema_migrations ORDER BY rowid",
                      [&](const SqlRow& row) { names.push_back(row.get<std::string>("identifier")); });
        return names;
    });
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// A library file as a version whose last migration was `lastMigration` leaves it, holding the
// rows of `script`.
void writeOlderFile(const std::filesystem::path& file, const char* lastMigration, const std::string& script) {
    auto queue = DatabaseQueue::open(file);
    LibraryDatabase::migrator().migrate(queue, lastMigration);
    queue.write([&](Database& db) { db.executeScript(script.c_str()); });
}

TEST(LibraryDatabaseOpen, CreatesMissingFoldersAndAppliesEveryMigration) {
    TemporaryFolder folder;
    const auto file = folder / "a/b/Library.sqlite";
    const auto database = LibraryDatabase::open(file);
    EXPECT_EQ(recordedMigrations(database), allMigrations);
    EXPECT_EQ(modeOf(folder / "a"), 0700u);
    EXPECT_EQ(modeOf(folder / "a/b"), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    // Opening again runs nothing and keeps what was written.
    database.queue.write([](Database& db) {
        db.execute("INSERT INTO voice_profile (id, name, createdAt) VALUES (?, ?, ?)", id(1).toString(), "Ann",
                   "2026-01-01 00:00:00.000");
    });
    const auto again = LibraryDatabase::open(file);
    EXPECT_EQ(recordedMigrations(again), allMigrations);
    EXPECT_EQ(again.people().size(), 1u);
}

TEST(LibraryDatabaseOpen, UpgradesASecondVersionFileAndEmptiesTheTranscriptCache) {
    TemporaryFolder folder;
    const auto file = folder / "Library.sqlite";
    writeOlderFile(file, "v2 voice profiles",
                   oneCall +
                       "INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) "
                       "  VALUES ('00000000-0000-0000-0000-000000000002', 'me', 0, 1, 'quarterly budget');" +
                       annsVoice);
    const auto database = LibraryDatabase::open(file);
    EXPECT_EQ(recordedMigrations(database), allMigrations);
    EXPECT_EQ(LibraryFixture::rowCount(database, "transcript"), 0);
    EXPECT_EQ(LibraryFixture::rowCount(database, "segment"), 0);
    EXPECT_EQ(LibraryFixture::rowCount(database, "recording"), 1);
    EXPECT_TRUE(database.search("budget", 3).empty()) << "the full-text entries went with the segments";
    const auto people = database.people();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].tags, std::vector<std::string>());
    EXPECT_EQ(database.voiceProfiles(), (std::vector<VoiceProfile>{{id(3), "Ann", {{1.0f}}}}));
    database.queue.read([](Database& db) {
        db.forEachRow("SELECT tags FROM voice_profile",
                      [](const SqlRow& row) { EXPECT_EQ(row.get<std::string>("tags"), "[]"); });
    });
}

TEST(LibraryDatabaseOpen, AddsTheStartOrderIndexToAFourthVersionFileKeepingItsPhrases) {
    TemporaryFolder folder;
    const auto file = folder / "Library.sqlite";
    writeOlderFile(file, "v4 person tags",
                   oneCall +
                       "INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) "
                       "  VALUES ('00000000-0000-0000-0000-000000000002', 'me', 9, 10, 'budget late'),"
                       "         ('00000000-0000-0000-0000-000000000002', 'me', 2, 3, 'budget early');");
    // Up to the fifth version only: the sixth empties the phrase cache.
    auto queue = DatabaseQueue::open(file);
    LibraryDatabase::migrator().migrate(queue, "v5 segment start order");
    queue.read([](Database& db) {
        bool indexed = false;
        db.forEachRow("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?",
                      [&](const SqlRow&) { indexed = true; }, "segment_transcriptId_startSec");
        EXPECT_TRUE(indexed);
        std::vector<double> starts;
        db.forEachRow(
            "SELECT s.startSec FROM segment_fts JOIN segment s ON s.id = segment_fts.rowid "
            "WHERE segment_fts MATCH 'budget*' ORDER BY s.transcriptId, s.startSec",
            [&](const SqlRow& row) { starts.push_back(row.get<double>("startSec")); });
        EXPECT_EQ(starts, (std::vector<double>{2.0, 9.0})) << "both phrases still found, in start order";
    });
}

// A fifth-version file, made by that version's schema, with phrases, participants
// and a stored voice: the sixth version gives its full-text table an index of
// one- and two-letter prefixes and empties the phrase cache, which the next
// synchronisation fills again; the voices stay.
TEST(LibraryDatabaseOpen, GivesAFifthVersionFileThePrefixIndexAndRefillsItsPhrasesFromTheTranscripts) {
    TemporaryFolder folder;
    const auto file = folder / "Library.sqlite";
    writeOlderFile(file, "v5 segment start order",
                   oneCall +
                       "INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) "
                       "  VALUES ('00000000-0000-0000-0000-000000000002', 'me', 2, 3, 'quarterly budget'),"
                       "         ('00000000-0000-0000-0000-000000000002', 'me', 5, 6, 'kept apart');"
                       "INSERT INTO participant (transcriptId, number, name, speechSec) "
                       "  VALUES ('00000000-0000-0000-0000-000000000002', 1, 'Ann', 4);" +
                       annsVoice);
    const auto database = LibraryDatabase::open(file);
    EXPECT_EQ(recordedMigrations(database), allMigrations);
    const auto definition = database.queue.read([](Database& db) {
        std::string sql;
        db.forEachRow("SELECT sql FROM sqlite_master WHERE name = 'segment_fts'",
                      [&](const SqlRow& row) { sql = row.get<std::string>("sql"); });
        return sql;
    });
    EXPECT_NE(definition.find("prefix='1 2'"), std::string::npos) << definition;
    for (const char* table : {"transcript", "segment", "participant"}) {
        EXPECT_EQ(LibraryFixture::rowCount(database, table), 0) << table;
    }
    EXPECT_EQ(LibraryFixture::rowCount(database, "recording"), 1);
    EXPECT_TRUE(database.search("q", 3).empty());
    EXPECT_EQ(database.voiceProfiles(), (std::vector<VoiceProfile>{{id(3), "Ann", {{1.0f}}}}));

    // The phrases come back through the triggers, with the prefixes indexed,
    // and a deleted transcript takes its entries along.
    database.queue.write([](Database& db) {
        db.executeScript(oneCall.substr(oneCall.find("INSERT INTO transcript")).c_str());
        db.executeScript(
            "INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) "
            "  VALUES ('00000000-0000-0000-0000-000000000002', 'me', 2, 3, 'quarterly budget'),"
            "         ('00000000-0000-0000-0000-000000000002', 'me', 5, 6, 'kept apart');");
    });
    struct Case {
        const char* query;
        int count;
    };
    for (const Case& c : {Case{"q", 1}, Case{"k", 1}, Case{"ke", 1}, Case{"kept", 1}, Case{"b", 1}, Case{"a", 1},
                          Case{"z", 0}}) {
        const auto matches = database.search(c.query, 3);
        EXPECT_EQ(matches.empty() ? 0 : matches.at(id(1)).count, c.count) << c.query;
    }
    database.queue.write([](Database& db) { db.executeScript("DELETE FROM transcript"); });
    EXPECT_EQ(LibraryFixture::rowCount(database, "segment"), 0);
    EXPECT_TRUE(database.search("k", 3).empty());
    // The index agrees with the phrase rows it follows.
    database.queue.write([](Database& db) {
        db.executeScript("INSERT INTO segment_fts(segment_fts, rank) VALUES ('integrity-check', 1)");
    });
}

std::int64_t freePages(const LibraryDatabase& database) {
    return database.queue.read([](Database& db) {
        std::int64_t pages = 0;
        db.forEachRow("PRAGMA freelist_count", [&](const SqlRow& row) { pages = row.get<std::int64_t>("freelist_count"); });
        return pages;
    });
}

// Opening, before the window, frees no page of the old phrases (reading them
// all takes seconds in a large library): the first synchronisation, behind
// the window, drops what the sixth version replaced.
TEST(LibraryDatabaseOpen, LeavesTheReplacedPhrasesOfAFifthVersionFileToTheFirstSynchronisation) {
    TemporaryFolder folder;
    const auto file = folder / "Library.sqlite";
    writeOlderFile(file, "v5 segment start order",
                   oneCall +
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) "
                       "  SELECT '00000000-0000-0000-0000-000000000002', 'me', i, i + 1, 'budget phrase ' || i FROM n;"
                       "INSERT INTO participant (transcriptId, number, name, speechSec) "
                       "  VALUES ('00000000-0000-0000-0000-000000000002', 1, 'Ann', 4);");
    const auto database = LibraryDatabase::open(file);
    EXPECT_EQ(freePages(database), 0) << "no page of the old phrases was visited to free it";
    EXPECT_EQ(LibraryFixture::rowCount(database, "segment"), 0);
    EXPECT_TRUE(database.search("budget", 3).empty());

    database.sync({});
    EXPECT_GT(freePages(database), 0);
    const auto left = database.queue.read([](Database& db) {
        std::vector<std::string> names;
        db.forEachRow("SELECT name FROM sqlite_master WHERE name LIKE 'replaced%'",
                      [&](const SqlRow& row) { names.push_back(row.get<std::string>("name")); });
        return names;
    });
    EXPECT_EQ(left, std::vector<std::string>());
    database.queue.read([](Database& db) {
        std::string verdict;
        db.forEachRow("PRAGMA integrity_check", [&](const SqlRow& row) { verdict = row.get<std::string>("integrity_check"); });
        EXPECT_EQ(verdict, "ok");
        EXPECT_FALSE(db.prepare("PRAGMA foreign_key_check").step());
    });
}

std::string bytesOf(const std::filesystem::path& path) { return platform::readFile(path); }

TEST(LibraryDatabaseOpen, RefusesAFileWithAnUnknownMigrationAndLeavesItUntouched) {
    TemporaryFolder folder;
    const auto file = folder / "Library.sqlite";
    writeOlderFile(file, "v1 recordings",  // v2 to v4 pending
                   "INSERT INTO schema_migrations (identifier) VALUES ('v9 from the future');");
    const auto before = bytesOf(file);
    try {
        LibraryDatabase::open(file);
        FAIL() << "opened a file written by a newer version";
    } catch (const LibraryDatabase::NewerThanApp& error) {
        EXPECT_STREQ(error.what(), "The library was written by a newer version of Quorvane.");
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "Library.sqlite-journal"));
}

using tarvenic::hub::testing_support::ScopedEnvironment;

TEST(LibraryDatabaseOpen, OpenDefaultReportsAndLogsFailuresWithoutThrowing) {
    TemporaryFolder folder;
    ScopedEnvironment data("XDG_DATA_HOME", folder.path().string());
    test_support::AppLogLines log{"library"};

    // A folder in the file's place: nothing to open, nothing damaged to move aside.
    std::filesystem::create_directories(folder / "Quorvane/Library.sqlite");
    auto broken = LibraryDatabase::openDefault();
    EXPECT_FALSE(broken.database);
    EXPECT_FALSE(broken.isNewerThanApp());
    EXPECT_EQ(broken.damagedCopy, std::nullopt);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].first, diagnostics::LogLevel::error);
    EXPECT_TRUE(log.entries()[0].second.starts_with("couldn't open Library.sqlite: couldn't read ")) << log.entries()[0].second;
    EXPECT_TRUE(log.entries()[0].second.ends_with(": it is a folder, not a regular file")) << log.entries()[0].second;

    std::filesystem::remove(folder / "Quorvane/Library.sqlite");
    {
        auto queue = DatabaseQueue::open(folder / "Quorvane/Library.sqlite");
        LibraryDatabase::migrator().migrate(queue);
        queue.write([](Database& db) { db.execute("INSERT INTO schema_migrations VALUES (?)", "v5 newer"); });
    }
    auto newer = LibraryDatabase::openDefault();
    EXPECT_TRUE(newer.isNewerThanApp());
    EXPECT_EQ(log.entries().back().second,
              "couldn't open Library.sqlite: The library was written by a newer version of Quorvane.");

    std::filesystem::remove(folder / "Quorvane/Library.sqlite");
    auto fine = LibraryDatabase::openDefault();
    EXPECT_TRUE(fine.database);
    EXPECT_EQ(log.entries().size(), 2u);
}

// A damaged file (plain text, a database cut short, one overwritten by zeros in part) is moved aside
// and a new, empty database takes its place; the log says so once.
TEST(LibraryDatabaseOpen, ADamagedFileIsKeptAsideAndANewOneMadeInItsPlace) {
    TemporaryFolder folder;
    const auto file = folder / "Library.sqlite";
    const auto sound = [&] {
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        auto database = LibraryDatabase::open(file);
        database.queue.write([](Database& db) {
            db.executeScript(oneCall.c_str());
            for (int i = 0; i < 400; ++i) {
                db.execute("INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) VALUES (?, 'me', ?, ?, ?)",
                           std::string("00000000-0000-0000-0000-000000000002"), double(i), double(i + 1),
                           std::string(200, 'w'));
            }
        });
        return platform::readFile(file);
    };
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    const Case cases[] = {
        {"plain text", [] { return std::string("not a database at all, just some words of plain text"); }},
        {"cut short", [&] {
             const auto whole = sound();
             return whole.substr(0, whole.size() / 2);
         }},
        {"overwritten by zeros", [&] {
             auto whole = sound();
             std::fill(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3), '\0');
             return whole;
         }},
        // The header and the schema are whole: only a read of the rows meets the damage.
        {"its second half overwritten by zeros", [&] {
             auto whole = sound();
             std::fill(whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2), whole.end(), '\0');
             return whole;
         }},
    };
    for (const auto& c : cases) {
        const std::string damaged = c.bytes();
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        platform::writeFileAtomically(file, damaged);
        test_support::AppLogLines log{"library"};

        auto opened = LibraryDatabase::openReplacingDamage(file);
        ASSERT_TRUE(opened.database) << c.name << ": " << opened.errorDescription;
        EXPECT_EQ(recordedMigrations(*opened.database), allMigrations) << c.name;
        ASSERT_TRUE(opened.damagedCopy) << c.name;
        EXPECT_EQ(opened.damagedCopy->parent_path(), folder.path());
        EXPECT_TRUE(opened.damagedCopy->filename().string().starts_with("Library (damaged ")) << *opened.damagedCopy;
        EXPECT_EQ(opened.damagedCopy->extension(), ".sqlite");
        EXPECT_EQ(platform::readFile(*opened.damagedCopy), damaged) << c.name;
        ASSERT_EQ(log.entries().size(), 1u) << c.name;
        EXPECT_EQ(log.entries()[0].first, diagnostics::LogLevel::error);
        EXPECT_TRUE(log.entries()[0].second.starts_with("Library.sqlite is damaged (SQLite error ")) << log.entries()[0].second;

        // Sound now: opened again, nothing is moved.
        opened.database.reset();
        EXPECT_EQ(LibraryDatabase::openReplacingDamage(file).damagedCopy, std::nullopt) << c.name;
    }
}

// The check of every page after opening: a whole file stays as it is; a file whose damage opening
// did not meet is moved aside and a new one opened in its place for every copy of the database,
// one taken before included.
TEST(LibraryDatabaseOpen, TheCheckOfEveryPageReplacesADamagedFileForEveryCopy) {
    for (const bool damaged : {false, true}) {
        TemporaryFolder folder;
        const auto file = folder / "Library.sqlite";
        LibraryDatabase::open(file).queue.write([](Database& db) { db.executeScript(oneCall.c_str()); });
        std::string bytes = platform::readFile(file);
        if (damaged) std::fill(bytes.end() - 4096, bytes.end(), '\0');  // rows opening does not read
        platform::writeFileAtomically(file, bytes);
        test_support::AppLogLines log{"library"};
        const auto database = LibraryDatabase::open(file);
        const LibraryDatabase copy = database;

        const auto kept = database.replaceIfDamaged();
        ASSERT_EQ(kept.has_value(), damaged);
        if (damaged) {
            EXPECT_EQ(platform::readFile(*kept), bytes);
            ASSERT_EQ(log.entries().size(), 1u);
            EXPECT_TRUE(log.entries()[0].second.starts_with("Library.sqlite is damaged (SQLite error "))
                << log.entries()[0].second;
        } else {
            EXPECT_TRUE(log.entries().empty());
        }
        EXPECT_EQ(recordedMigrations(copy), allMigrations);
        EXPECT_EQ(LibraryFixture::rowCount(copy, "recording"), damaged ? 0 : 1);
        EXPECT_EQ(database.replaceIfDamaged(), std::nullopt) << "checked again";
    }
}

// A library whose check of every page runs on its own thread, held in the middle once made.
struct HeldCheckOfEveryPage {
    TemporaryFolder folder;
    const LibraryDatabase database = LibraryDatabase::open(folder / "Library.sqlite");
    std::optional<std::filesystem::path> kept;
    HeldCheck held;
    std::thread checking{[this] { kept = database.replaceIfDamaged(); }};

    HeldCheckOfEveryPage() { held.waitUntilHeld(); }
};

// A write made while the check of every page runs, however long it runs, is kept, instead of
// failing as "database is locked" once the busy timeout has run out.
TEST(LibraryDatabaseOpen, AWriteDuringTheCheckOfEveryPageIsKept) {
    HeldCheckOfEveryPage check;
    auto& [folder, database, kept, held, checking] = check;

    std::atomic<pid_t> writer{0};
    std::atomic<bool> written{false};
    std::string failure;
    std::thread writing([&] {
        writer = static_cast<pid_t>(::syscall(SYS_gettid));
        try {
            database.queue.write([](Database& db) { db.executeScript(oneCall.c_str()); });
        } catch (const std::exception& error) {
            failure = error.what();
        }
        written = true;
    });
    // The check goes on until the write has given up or waits for it.
    while (!written && (writer == 0 || !waitsOnALock(writer))) std::this_thread::yield();
    held.release();
    writing.join();
    checking.join();

    EXPECT_EQ(failure, "");
    EXPECT_EQ(kept, std::nullopt);
    EXPECT_EQ(LibraryFixture::rowCount(database, "recording"), 1);
}

// A write made on the main thread while the check of every page runs (as a library of
// gigabytes keeps it going) returns without waiting for the check's end, and is kept; the
// check starts again after it and finds the file whole.
TEST(LibraryDatabaseOpen, AMainThreadWriteDuringTheCheckOfEveryPageDoesNotWaitForIt) {
    HeldCheckOfEveryPage check;
    auto& [folder, database, kept, held, checking] = check;

    EXPECT_TRUE(held.returnsWhileHeld(
        [&] { database.queue.write([](Database& db) { db.executeScript(oneCall.c_str()); }); }))
        << "the write waited for the check's end";
    checking.join();

    EXPECT_EQ(kept, std::nullopt);
    EXPECT_EQ(LibraryFixture::rowCount(database, "recording"), 1);
}

// A device opens in SQLite as an empty library whose first write fails; a named pipe or a folder
// fails inside SQLite; none of them named. Each is refused naming the file, and left where it is.
TEST(LibraryDatabaseOpening, SomethingOtherThanAFileInItsPlaceIsRefusedNotUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"link to /dev/zero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a character device, not a regular file"},
        {"link to /dev/null", [](const auto& p) { std::filesystem::create_symlink("/dev/null", p); },
         "it is a character device, not a regular file"},
        {"named pipe", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a named pipe, not a regular file"},
        {"folder", [](const auto& p) { std::filesystem::create_directory(p); }, "it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto file = folder / "Library.sqlite";
        c.make(file);
        const auto opened = LibraryDatabase::openReplacingDamage(file);
        EXPECT_FALSE(opened.database) << c.name;
        EXPECT_EQ(opened.damagedCopy, std::nullopt) << c.name;
        EXPECT_EQ(opened.errorDescription, "couldn't read " + file.string() + ": " + c.reason) << c.name;
        const auto left = std::filesystem::symlink_status(file).type();
        EXPECT_NE(left, std::filesystem::file_type::regular) << c.name;
        EXPECT_NE(left, std::filesystem::file_type::not_found) << c.name;
    }
}

TEST(LibrarySchema, DeletingARecordingCascadesThroughTheIndexButKeepsVoices) {
    LibraryFixture fixture;
    fixture.addRecording(id(1), "Call", "2026-01-01 10:00:00.000");
    fixture.addTranscript(id(2), id(1), "2026-01-01 11:00:00.000");
    fixture.addSegment(id(2), 0, "quarterly budget");
    fixture.addParticipant(id(2), 1);
    fixture.database.rememberVoice("Ann", {1, 2}, 30, id(2), 1);

    fixture.database.queue.write([](Database& db) { db.execute("DELETE FROM recording WHERE id = ?", id(1).toString()); });
    EXPECT_EQ(fixture.count("transcript"), 0);
    EXPECT_EQ(fixture.count("segment"), 0);
    EXPECT_EQ(fixture.count("participant"), 0);
    EXPECT_TRUE(fixture.database.search("budget", 3).empty());
    EXPECT_EQ(fixture.count("voice_embedding"), 1);
    EXPECT_EQ(fixture.count("voice_profile"), 1);
}

TEST(LibrarySchema, ProfileNamesAreUniqueIgnoringAsciiCaseOnly) {
    LibraryFixture fixture;
    auto insert = [&](int n, const std::string& name) {
        fixture.database.queue.write([&](Database& db) {
            db.execute("INSERT INTO voice_profile (id, name, createdAt) VALUES (?, ?, '2026-01-01 00:00:00.000')",
                       id(n).toString(), name);
        });
    };
    insert(1, "Zoë");
    try {
        insert(2, "ZOë");  // ASCII letters folded, ë matches itself
        FAIL() << "a second profile differing only in case";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    EXPECT_NO_THROW(insert(3, "ZOË"));  // letters outside ASCII are not folded
}

TEST(LibrarySchema, FullTextIndexFoldsDiacriticsBothWays) {
    LibraryFixture fixture;
    fixture.addRecording(id(1), "Call", "2026-01-01 10:00:00.000");
    fixture.addTranscript(id(2), id(1), "2026-01-01 11:00:00.000");
    const auto accented = fixture.addSegment(id(2), 0, "Meet at the Café");
    const auto plain = fixture.addSegment(id(2), 5, "the cafe is closed");
    auto matches = [&](const std::string& word) {
        return fixture.database.queue.read([&](Database& db) {
            std::set<std::int64_t> rows;
            db.forEachRow("SELECT rowid FROM segment_fts WHERE segment_fts MATCH ?",
                          [&](const SqlRow& row) { rows.insert(row.get<std::int64_t>("rowid")); }, word);
            return rows;
        });
    };
    EXPECT_EQ(matches("cafe"), (std::set<std::int64_t>{accented, plain}));
    EXPECT_EQ(matches("\"café\""), (std::set<std::int64_t>{accented, plain}));

    // The triggers keep the external-content index in step with edits and deletions.
    fixture.database.queue.write([&](Database& db) {
        db.execute("UPDATE segment SET text = ? WHERE id = ?", "the tea room", plain);
        db.execute("DELETE FROM segment WHERE id = ?", accented);
    });
    EXPECT_EQ(matches("cafe"), std::set<std::int64_t>());
    EXPECT_EQ(matches("tea"), std::set<std::int64_t>{plain});
    fixture.database.queue.write([](Database& db) {
        std::vector<std::string> triggers;
        db.forEachRow("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name",
                      [&](const SqlRow& row) { triggers.push_back(row.get<std::string>("name")); });
        EXPECT_EQ(triggers, (std::vector<std::string>{"__segment_fts_ad", "__segment_fts_ai", "__segment_fts_au"}));
        db.executeScript("INSERT INTO segment_fts(segment_fts) VALUES ('integrity-check')");
    });
}

}  // namespace
}  // namespace quorvane::library
