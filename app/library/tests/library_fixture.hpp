#pragma once

#include <string>

#include "app/library/library_database.hpp"
#include "app/library/library_date.hpp"
#include "app/library/tests/temporary_folder.hpp"

namespace quorvane::library::testing_support {

// A fresh library database in a temporary folder, with shortcuts that write
// index rows directly (the cache tables the synchronisation normally fills).
struct LibraryFixture {
    TemporaryFolder folder;
    LibraryDatabase database = LibraryDatabase::open(folder / "Library.sqlite");

    void addRecording(const platform::Uuid& id, const std::string& title, const std::string& startedAt,
                      std::optional<double> durationSec = std::nullopt) const {
        database.queue.write([&](Database& db) {
            db.execute(
                "INSERT INTO recording (id, title, startedAt, durationSec, folderName, status) "
                "VALUES (?, ?, ?, ?, ?, 'done')",
                id.toString(), title, startedAt, durationSec, title);
        });
    }
    void addTranscript(const platform::Uuid& id, const platform::Uuid& recording, const std::string& createdAt) const {
        database.queue.write([&](Database& db) {
            db.execute(
                "INSERT INTO transcript (id, recordingId, engine, createdAt, status) VALUES (?, ?, 'test', ?, 'done')",
                id.toString(), recording.toString(), createdAt);
        });
    }
    std::int64_t addSegment(const platform::Uuid& transcript, double startSec, const std::string& text) const {
        return database.queue.write([&](Database& db) {
            db.execute("INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) VALUES (?, 'me', ?, ?, ?)",
                       transcript.toString(), startSec, startSec + 1, text);
            return db.lastInsertedRowID();
        });
    }
    void addParticipant(const platform::Uuid& transcript, int number, std::optional<std::string> suggestion = {},
                        std::optional<double> similarity = {}, std::optional<double> firstSec = {}) const {
        database.queue.write([&](Database& db) {
            db.execute(
                "INSERT INTO participant (transcriptId, number, speechSec, firstSec, suggestion, similarity) "
                "VALUES (?, ?, 10.0, ?, ?, ?)",
                transcript.toString(), number, firstSec, suggestion, similarity);
        });
    }
    std::int64_t count(const std::string& table) const { return rowCount(database, table); }

    static std::int64_t rowCount(const LibraryDatabase& database, const std::string& table) {
        return database.queue.read([&](Database& db) {
            auto statement = db.prepare("SELECT count(*) AS n FROM " + table);
            statement.step();
            return statement.row().get<std::int64_t>("n");
        });
    }
};

// Index rows written in bulk inside one write of the caller's, one prepared statement a table:
//   rows.recording.execute(id, title, startedAt, folderName);
//   rows.transcript.execute(id, recordingId, engine, createdAt);
//   rows.segment.execute(transcriptId, speaker, startSec, endSec, text);
struct IndexRows {
    explicit IndexRows(Database& db)
        : recording(db.prepare(
              "INSERT INTO recording (id, title, startedAt, folderName, status) VALUES (?, ?, ?, ?, 'done')")),
          transcript(db.prepare(
              "INSERT INTO transcript (id, recordingId, engine, createdAt, status) VALUES (?, ?, ?, ?, 'done')")),
          segment(db.prepare("INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) VALUES (?, ?, ?, ?, ?)")) {}

    SqlStatement recording;
    SqlStatement transcript;
    SqlStatement segment;
};

// A date as the index stores it: at("2026-03-01 10:00:00.000").
inline platform::Date at(const char* text) { return *parseLibraryDate(text); }

// Deterministic ids that read well in failures: id(1) is 00000000-...-000000000001.
inline platform::Uuid id(int n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    bytes[15] = static_cast<std::uint8_t>(n);
    return platform::Uuid(bytes);
}

}  // namespace quorvane::library::testing_support
