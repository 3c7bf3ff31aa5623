#include "app/library/library_database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "app/diagnostics/app_log.hpp"
#include "app/library/database_error.hpp"
#include "app/library/library_log.hpp"
#include "app/storage/recording_store.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::library {

namespace {

// The full-text table follows the segment rows through these.
constexpr const char* segmentFullTextTriggers = R"sql(
CREATE TRIGGER __segment_fts_ai AFTER INSERT ON segment BEGIN
  INSERT INTO segment_fts(rowid, text) VALUES (new.id, new.text);
END;
CREATE TRIGGER __segment_fts_ad AFTER DELETE ON segment BEGIN
  INSERT INTO segment_fts(segment_fts, rowid, text) VALUES ('delete', old.id, old.text);
END;
CREATE TRIGGER __segment_fts_au AFTER UPDATE ON segment BEGIN
  INSERT INTO segment_fts(segment_fts, rowid, text) VALUES ('delete', old.id, old.text);
  INSERT INTO segment_fts(rowid, text) VALUES (new.id, new.text);
END;
)sql";

// The phrase cache's tables, as the first and third versions made them and
// the sixth makes them anew.
constexpr const char* transcriptTable = R"sql(
CREATE TABLE transcript (
  id TEXT PRIMARY KEY,
  recordingId TEXT NOT NULL REFERENCES recording(id) ON DELETE CASCADE,
  engine TEXT NOT NULL,
  locale TEXT,
  createdAt DATETIME NOT NULL,
  status TEXT NOT NULL
);
)sql";
constexpr const char* segmentTable = R"sql(
CREATE TABLE segment (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  transcriptId TEXT NOT NULL REFERENCES transcript(id) ON DELETE CASCADE,
  speaker TEXT NOT NULL,
  startSec REAL NOT NULL,
  endSec REAL NOT NULL,
  text TEXT NOT NULL
);
)sql";
constexpr const char* participantTable = R"sql(
CREATE TABLE participant (
  transcriptId TEXT NOT NULL REFERENCES transcript(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  name TEXT,
  speechSec REAL NOT NULL,
  firstSec REAL,
  suggestion TEXT,
  similarity REAL,
  PRIMARY KEY (transcriptId, number)
);
)sql";

// The transcript and segment tables, each with its index by owner under the
// name the version gave it.
void createTranscriptAndSegmentTables(Database& db, const std::string& transcriptIndex,
                                      const std::string& segmentIndex) {
    db.executeScript(transcriptTable);
    db.executeScript(("CREATE INDEX " + transcriptIndex + " ON transcript(recordingId)").c_str());
    db.executeScript(segmentTable);
    db.executeScript(("CREATE INDEX " + segmentIndex + " ON segment(transcriptId)").c_str());
}

// The full-text table over the segments and the triggers that keep it in step;
// `options` follows the tokenizer (the sixth version adds its prefix index).
void createSegmentFullText(Database& db, const std::string& options) {
    const std::string table =
        "CREATE VIRTUAL TABLE segment_fts USING fts5(\n"
        "  text, content='segment', content_rowid='id', tokenize='unicode61 remove_diacritics 2'" +
        options + "\n)";
    db.executeScript(table.c_str());
    db.executeScript(segmentFullTextTriggers);
}

void createRecordingsSchema(Database& db) {
    db.executeScript(R"sql(
CREATE TABLE recording (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  startedAt DATETIME NOT NULL,
  durationSec REAL,
  folderName TEXT NOT NULL,
  sourceApp TEXT,
  locale TEXT,
  status TEXT NOT NULL
);
)sql");
    createTranscriptAndSegmentTables(db, "transcript_recordingId", "segment_transcriptId");
    createSegmentFullText(db, "");
    db.executeScript("INSERT INTO segment_fts(segment_fts) VALUES ('rebuild')");
}

void createVoiceProfiles(Database& db) {
    db.executeScript(R"sql(
CREATE TABLE voice_profile (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  createdAt DATETIME NOT NULL
);
CREATE TABLE voice_embedding (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  profileId TEXT NOT NULL REFERENCES voice_profile(id) ON DELETE CASCADE,
  vector BLOB NOT NULL,
  speechSec REAL NOT NULL,
  transcriptId TEXT NOT NULL,
  participant INTEGER NOT NULL,
  createdAt DATETIME NOT NULL,
  UNIQUE (transcriptId, participant)
);
CREATE INDEX voice_embedding_profileId ON voice_embedding(profileId);
)sql");
}

void createParticipants(Database& db) {
    // Emptying the transcripts makes the next synchronisation read every
    // transcript file again, which fills the new table. Foreign keys are off
    // while migrating, so the segments are deleted by hand (their full-text
    // entries go through the delete trigger).
    db.executeScript(participantTable);
    db.executeScript(R"sql(
DELETE FROM segment;
DELETE FROM transcript;
)sql");
}

void addPersonTags(Database& db) {
    db.executeScript("ALTER TABLE voice_profile ADD COLUMN tags TEXT NOT NULL DEFAULT '[]'");
}

// Search keeps the first phrases of each recording in start order: this index
// lets it read them in that order instead of reading every match.
void addSegmentStartIndex(Database& db) {
    db.executeScript("CREATE INDEX segment_transcriptId_startSec ON segment(transcriptId, startSec)");
}

// A one- or two-letter prefix, as typed at the start of a search, matches
// thousands of words; without an index of such prefixes every search would
// merge all their lists. The phrase cache is made anew, empty, as the
// participants migration empties it, and the next synchronisation reads the
// transcripts again in short batches behind the window. Deleting the old
// phrases or dropping their table here would read every page of them before
// the window (seconds for a large library): the old tables are renamed aside,
// which touches only the schema, and dropped by the next synchronisation
// (dropReplacedTables). Renamed, they keep their index names, so the new
// tables' indexes take others. The triggers go first so that no row is
// deleted through them.
constexpr std::array<const char*, 4> replacedTables = {"replaced_segment_fts", "replaced_participant",
                                                       "replaced_segment", "replaced_transcript"};

void addSegmentPrefixIndex(Database& db) {
    db.executeScript(R"sql(
DROP TRIGGER __segment_fts_ai;
DROP TRIGGER __segment_fts_ad;
DROP TRIGGER __segment_fts_au;
ALTER TABLE segment_fts RENAME TO replaced_segment_fts;
ALTER TABLE participant RENAME TO replaced_participant;
ALTER TABLE segment RENAME TO replaced_segment;
ALTER TABLE transcript RENAME TO replaced_transcript;
)sql");
    createTranscriptAndSegmentTables(db, "transcript_byRecording", "segment_byTranscript");
    db.executeScript("CREATE INDEX segment_byTranscript_startSec ON segment(transcriptId, startSec)");
    db.executeScript(participantTable);
    createSegmentFullText(db, ", prefix='1 2'");
}

// The file and the journal files SQLite keeps beside it, under one kept name.
std::filesystem::path moveDamagedAside(const std::filesystem::path& file) {
    const auto kept = platform::damagedCopyName(file, std::chrono::system_clock::now());
    std::filesystem::rename(file, kept);
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path from = file;
        from += journal;
        std::filesystem::path to = kept;
        to += journal;
        std::error_code missing;
        std::filesystem::rename(from, to, missing);
    }
    return kept;
}

// Damage that opening does not read over (a page of rows, of an index, of the
// search index) would otherwise show only as searches that fail, at every
// start. The quick check reads every page once: milliseconds for a library of
// a few megabytes, about half a second for four hundred. "ok" when whole.
std::string wholeFileVerdict(Database& db) {
    std::string first;
    db.forEachRow("PRAGMA quick_check(1)", [&](const SqlRow& row) { first = row.get<std::string>("quick_check"); });
    std::replace(first.begin(), first.end(), '\n', ' ');
    return first;
}

DatabaseError malformed(const std::filesystem::path& file, const std::string& verdict) {
    return DatabaseError(SQLITE_CORRUPT, "database disk image is malformed (" + verdict + ")", file);
}

void requireWhole(const LibraryDatabase& database) {
    const std::string verdict = database.queue.read([](Database& db) { return wholeFileVerdict(db); });
    if (verdict != "ok") throw malformed(database.queue.path(), verdict);
}

void logDamage(const std::string& reason, const std::filesystem::path& kept) {
    libraryLog().error({"Library.sqlite is damaged (", diagnostics::publicValue(reason), "): kept as ",
                        diagnostics::publicValue(kept.filename().string()), ", the library is rebuilt from the recordings"});
}

LibraryDatabase::OpenResult openReplacing(const std::filesystem::path& file, bool checkWhole) {
    LibraryDatabase::OpenResult result;
    const auto fail = [&result](const std::exception& error) {
        result.error = std::current_exception();
        result.errorDescription = error.what();
        libraryLog().error({"couldn't open Library.sqlite: ", diagnostics::publicValue(result.errorDescription)});
    };
    try {
        auto database = LibraryDatabase::open(file);
        if (checkWhole) requireWhole(database);
        result.database = std::move(database);
    } catch (const DatabaseError& error) {
        if (error.primaryResultCode() != SQLITE_CORRUPT && error.primaryResultCode() != SQLITE_NOTADB) {
            fail(error);
            return result;
        }
        try {
            result.damagedCopy = moveDamagedAside(file);
            logDamage(error.what(), *result.damagedCopy);
            result.database = LibraryDatabase::open(file);
        } catch (const std::exception& again) {
            fail(again);
        }
    } catch (const std::exception& error) {
        fail(error);
    }
    return result;
}

}  // namespace

bool LibraryDatabase::OpenResult::isNewerThanApp() const {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const NewerThanApp&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool LibraryDatabase::OpenResult::isLocked() const {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& failure) {
        return failure.primaryResultCode() == SQLITE_BUSY || failure.primaryResultCode() == SQLITE_LOCKED;
    } catch (...) {
        return false;
    }
}

DatabaseMigrator LibraryDatabase::migrator() {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1 recordings", createRecordingsSchema);
    migrator.registerMigration("v2 voice profiles", createVoiceProfiles);
    migrator.registerMigration("v3 participants", createParticipants);
    migrator.registerMigration("v4 person tags", addPersonTags);
    migrator.registerMigration("v5 segment start order", addSegmentStartIndex);
    migrator.registerMigration("v6 segment prefix index", addSegmentPrefixIndex,
                               {replacedTables.begin(), replacedTables.end()});
    return migrator;
}

// Each table in a write of its own, the children before the transcripts
// they point to, so the reads of the windows get their turn between them.
void LibraryDatabase::dropReplacedTables() const {
    for (const char* table : replacedTables) {
        queue.write([&](Database& db) {
            if (db.tableExists(table)) db.executeScript(("DROP TABLE " + std::string(table)).c_str());
        });
    }
}

LibraryDatabase::LibraryDatabase(DatabaseQueue databaseQueue) : queue(std::move(databaseQueue)) {
    const auto migrations = migrator();
    const bool newer = queue.read([&](Database& db) { return !migrations.unknownIdentifiers(db).empty(); });
    if (newer) throw NewerThanApp();
    migrations.migrate(queue);
}

std::filesystem::path LibraryDatabase::defaultFile() { return storage::RecordingStore::defaultRoot() / fileName; }

LibraryDatabase::OpenResult LibraryDatabase::openDefault() { return openReplacing(defaultFile(), false); }

LibraryDatabase::OpenResult LibraryDatabase::openLeavingCheck(const std::filesystem::path& file) {
    return openReplacing(file, false);
}

LibraryDatabase::OpenResult LibraryDatabase::openReplacingDamage(const std::filesystem::path& file) {
    return openReplacing(file, true);
}

std::optional<std::filesystem::path> LibraryDatabase::replaceIfDamaged(const std::stop_token& stop) const {
    std::string reason;
    try {
        // The queue's readers go on meanwhile; a write interrupts the check, which then starts again.
        const auto verdict = queue.readYieldingToWrites([](Database& db) { return wholeFileVerdict(db); }, stop);
        if (!verdict) {
            libraryLog().notice({"the check of Library.sqlite stopped at quit; the next start checks it again"});
            return std::nullopt;
        }
        if (*verdict == "ok") return std::nullopt;
        reason = malformed(queue.path(), *verdict).what();
    } catch (const DatabaseError& error) {
        if (error.primaryResultCode() != SQLITE_CORRUPT && error.primaryResultCode() != SQLITE_NOTADB) {
            libraryLog().error({"couldn't check Library.sqlite: ", diagnostics::publicValue(error)});
            return std::nullopt;
        }
        reason = error.what();
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't check Library.sqlite: ", diagnostics::publicValue(error)});
        return std::nullopt;
    }
    std::optional<std::filesystem::path> kept;
    try {
        queue.reopen([&](const std::filesystem::path& file) { kept = moveDamagedAside(file); });
        logDamage(reason, *kept);
        migrator().migrate(queue);
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't replace the damaged Library.sqlite (", diagnostics::publicValue(reason),
                            "): ", diagnostics::publicValue(error)});
    }
    return kept;
}

bool LibraryDatabase::reopenIfGone() const {
    std::error_code unknown;
    if (std::filesystem::exists(queue.path(), unknown) || unknown) return false;
    try {
        queue.reopen([](const std::filesystem::path& file) { platform::createPrivateDirectories(file.parent_path()); });
        migrator().migrate(queue);
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't make Library.sqlite again after it was deleted: ", diagnostics::publicValue(error)});
        return false;
    }
    libraryLog().notice({"Library.sqlite was deleted while Quorvane ran: a new one is made and the index read again "
                         "from the recordings"});
    return true;
}

LibraryDatabase LibraryDatabase::open(const std::filesystem::path& file) {
    platform::createPrivateDirectories(file.parent_path());
    return LibraryDatabase(DatabaseQueue::open(file));
}

}  // namespace quorvane::library
