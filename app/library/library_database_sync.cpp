// Index synchronisation: the cache tables follow the recordings folder.
#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "app/diagnostics/app_log.hpp"
#include "app/library/database_error.hpp"
#include "app/library/library_database.hpp"
#include "app/library/library_date.hpp"
#include "app/library/library_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::library {

namespace {

using diagnostics::publicValue;
using storage::RecordingMeta;

std::string folderName(const std::filesystem::path& folder) {
    const auto name = folder.filename();
    return name.empty() ? folder.parent_path().filename().string() : name.string();
}

std::optional<std::string> recordingLocale(const RecordingMeta& meta) {
    std::optional<std::string> locale;
    if (!meta.transcripts) return locale;
    for (const auto& reference : *meta.transcripts) {
        if (reference.status == RecordingMeta::TranscriptRef::Status::done) locale = reference.locale;
    }
    return locale;
}

// The part of an error worth a log line: the system's reason for a file error
// (the file name is in the line already), the message otherwise.
std::string indexLogReason(const std::exception& error) {
    if (const auto* fileError = dynamic_cast<const platform::FileError*>(&error)) return fileError->code().message();
    return error.what();
}

}  // namespace

std::string LibraryDatabase::json(const std::vector<std::string>& texts) {
    auto array = platform::JsonValue::array();
    for (const auto& text : texts) array.push(text);
    return platform::writeJson(array);
}

namespace {

// One recording of a run: its entry and its transcript references that are
// not in the index yet.
struct Pending {
    const storage::RecordingStore::Entry* entry = nullptr;
    std::vector<const RecordingMeta::TranscriptRef*> references;
};

}  // namespace

bool LibraryDatabase::sync(const std::vector<storage::RecordingStore::Entry>& entries, const SyncProgress& progress,
                           const std::function<bool()>& stopped) const {
    const auto stopping = [&stopped] { return stopped && stopped(); };
    dropReplacedTables();
    int added = 0;
    int removed = 0;
    // Only synchronisations add or delete transcript rows, and they never overlap.
    std::set<std::string> known = queue.read([](Database& db) {
        std::set<std::string> ids;
        db.forEachRow("SELECT id FROM transcript", [&](const SqlRow& row) { ids.insert(row.get<std::string>("id")); });
        return ids;
    });

    std::vector<Pending> pending;
    pending.reserve(entries.size());
    int toIndex = 0;
    for (const auto& entry : entries) {
        Pending recording{&entry, {}};
        if (entry.meta.transcripts) {
            for (const auto& reference : *entry.meta.transcripts) {
                if (!known.count(reference.id.toString())) recording.references.push_back(&reference);
            }
        }
        if (!recording.references.empty()) ++toIndex;
        pending.push_back(std::move(recording));
    }
    if (toIndex > 0 && progress) progress(0, toIndex);

    // Batches keep each write transaction short, so that the reads of the
    // windows get their turn while a large library is indexed; the files of a
    // batch are read before its transaction starts.
    int indexed = 0;
    std::size_t first = 0;
    do {
        if (stopping()) return false;
        std::size_t last = first;
        int withWork = 0;
        while (last < pending.size() && withWork < syncBatchRecordings && last - first < syncBatchUpserts) {
            if (!pending[last].references.empty()) ++withWork;
            ++last;
        }
        std::vector<std::vector<std::optional<Document>>> documents;
        for (std::size_t i = first; i < last; ++i) {
            auto& read = documents.emplace_back();
            for (const auto* reference : pending[i].references) read.push_back(readDocument(*reference, *pending[i].entry));
        }

        queue.write([&](Database& db) {
            auto upsertRecording = db.prepare(R"sql(
INSERT INTO recording (id, title, startedAt, durationSec, folderName, locale, status) VALUES (?, ?, ?, ?, ?, ?, ?)
ON CONFLICT (id) DO UPDATE SET title = excluded.title, startedAt = excluded.startedAt,
  durationSec = excluded.durationSec, folderName = excluded.folderName, locale = excluded.locale,
  status = excluded.status
)sql");
            auto deleteUnlisted = db.prepare(
                "DELETE FROM transcript WHERE recordingId = ? AND id NOT IN (SELECT value FROM json_each(?))");
            for (std::size_t i = first; i < last; ++i) {
                const auto& entry = *pending[i].entry;
                const auto& meta = entry.meta;
                const auto recordingID = meta.id.toString();
                upsertRecording.execute(recordingID, meta.title, formatLibraryDate(meta.startedAt), meta.durationSec,
                                        folderName(entry.folder), recordingLocale(meta),
                                        std::string(storage::statusText(meta.status)));

                std::vector<std::string> referenced;
                if (meta.transcripts) {
                    for (const auto& reference : *meta.transcripts) referenced.push_back(reference.id.toString());
                }
                deleteUnlisted.execute(recordingID, json(referenced));

                const auto& references = pending[i].references;
                for (std::size_t k = 0; k < references.size(); ++k) {
                    const auto& document = documents[i - first][k];
                    if (document && insert(*references[k], entry, *document, db)) ++added;
                }
            }
        });

        const int before = indexed;
        for (std::size_t i = first; i < last; ++i) {
            if (!pending[i].references.empty()) ++indexed;
        }
        if (indexed != before && progress) progress(indexed, toIndex);
        first = last;
    } while (first < pending.size());

    // Last, so that an empty list deletes every recording too; in batches, as a
    // recording folder emptied or moved away would otherwise hold the database
    // for every phrase of the library at once.
    std::vector<std::string> recordingIDs;
    recordingIDs.reserve(entries.size());
    for (const auto& entry : entries) recordingIDs.push_back(entry.meta.id.toString());
    const std::vector<std::string> gone = queue.read([&](Database& db) {
        std::vector<std::string> ids;
        db.forEachRow("SELECT id FROM recording WHERE id NOT IN (SELECT value FROM json_each(?))",
                      [&](const SqlRow& row) { ids.push_back(row.get<std::string>("id")); }, json(recordingIDs));
        return ids;
    });
    for (std::size_t from = 0; from < gone.size(); from += syncBatchRemovals) {
        if (stopping()) return false;
        const auto end = std::min(from + syncBatchRemovals, gone.size());
        const std::vector<std::string> batch(gone.begin() + static_cast<std::ptrdiff_t>(from),
                                             gone.begin() + static_cast<std::ptrdiff_t>(end));
        removed += queue.write([&](Database& db) {
            return db.execute("DELETE FROM recording WHERE id IN (SELECT value FROM json_each(?))", json(batch));
        });
    }
    if (added > 0 || removed > 0) {
        libraryLog().notice({"index: ", publicValue(added), " transcript(s) added, ", publicValue(removed),
                      " recording(s) removed"});
    }
    return true;
}

std::optional<LibraryDatabase::Document> LibraryDatabase::readDocument(
    const storage::RecordingMeta::TranscriptRef& reference, const storage::RecordingStore::Entry& entry) {
    if (reference.status != RecordingMeta::TranscriptRef::Status::done) return Document{};
    const std::string fileName = storage::Transcript::fileName(reference.id);
    std::optional<storage::Transcript> document;
    try {
        document = storage::Transcript::read(entry.folder, reference.id);
    } catch (const std::exception& error) {
        libraryLog().error({"index: couldn't read ", publicValue(fileName), ": ", publicValue(indexLogReason(error))});
        return std::nullopt;
    }
    // Participant rows and voices key on the document's own id; one that
    // differs from its reference would point at a transcript row that
    // doesn't exist, so the document is left out.
    if (document->id != reference.id) {
        libraryLog().error({"index: skipped ", publicValue(fileName), ": its id is ", publicValue(document->id)});
        return std::nullopt;
    }
    return Document{std::move(document)};
}

bool LibraryDatabase::insert(const storage::RecordingMeta::TranscriptRef& reference,
                             const storage::RecordingStore::Entry& entry, const Document& read, Database& db) {
    const auto transcriptID = reference.id.toString();
    const std::string fileName = storage::Transcript::fileName(reference.id);
    const bool done = reference.status == RecordingMeta::TranscriptRef::Status::done;
    const auto& document = read.transcript;

    // A savepoint per transcript: a document that breaks a constraint (listed by
    // two recordings, a participant number given twice) is left out alone and
    // the rest of the run goes on.
    db.executeScript("SAVEPOINT index_transcript");
    try {
        db.execute(
            "INSERT INTO transcript (id, recordingId, engine, locale, createdAt, status) VALUES (?, ?, ?, ?, ?, ?)",
            transcriptID, entry.meta.id.toString(), reference.engine, reference.locale,
            formatLibraryDate(reference.createdAt), done ? "done" : "failed");
        if (document) {
            auto insertSegment = db.prepare(
                "INSERT INTO segment (transcriptId, speaker, startSec, endSec, text) VALUES (?, ?, ?, ?, ?)");
            for (const auto& segment : document->visibleSegments()) {
                insertSegment.execute(transcriptID, segment.speaker.text(), segment.start, segment.end,
                                      std::string(platform::unicode::trimmingAscii(segment.text, " \t")));
            }
            indexParticipants(*document, db);
            backfillVoices(*document, db);
        }
        db.executeScript("RELEASE index_transcript");
    } catch (const DatabaseError& error) {
        if (error.primaryResultCode() != SQLITE_CONSTRAINT) throw;
        db.executeScript("ROLLBACK TO index_transcript; RELEASE index_transcript");
        libraryLog().error({"index: skipped ", publicValue(fileName), ": ", publicValue(std::string(error.what()))});
        return false;
    }
    return true;
}

void LibraryDatabase::indexParticipants(const storage::Transcript& transcript, Database& db) {
    const auto transcriptID = transcript.id.toString();
    db.execute("DELETE FROM participant WHERE transcriptId = ?", transcriptID);
    if (!transcript.participants) return;
    const auto visible = transcript.visibleSegments();
    auto insertParticipant = db.prepare(
        "INSERT INTO participant (transcriptId, number, name, speechSec, firstSec, suggestion, similarity) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& participant : *transcript.participants) {
        std::optional<std::string> name = participant.name;
        if (name && name->empty()) name.reset();
        std::optional<double> firstSec;
        for (const auto& segment : visible) {
            if (segment.speaker == storage::Transcript::Speaker::participant(participant.number)) {
                firstSec = segment.start;
                break;
            }
        }
        std::optional<std::string> suggestion;
        std::optional<double> similarity;
        if (participant.suggestion) {
            if (!name) suggestion = participant.suggestion->name;
            similarity = participant.suggestion->similarity;
        }
        insertParticipant.execute(transcriptID, participant.number, name, participant.speechSec, firstSec, suggestion,
                                  similarity);
    }
}

void LibraryDatabase::backfillVoices(const storage::Transcript& transcript, Database& db) {
    if (!transcript.participants) return;
    const auto transcriptID = transcript.id.toString();
    auto stored = db.prepare("SELECT 1 AS found FROM voice_embedding WHERE transcriptId = ? AND participant = ?");
    for (const auto& participant : *transcript.participants) {
        if (!participant.name || !participant.embedding) continue;
        const std::string name(platform::unicode::trimmingWhiteSpace(*participant.name));
        if (name.empty()) continue;
        stored.bindAll(transcriptID, participant.number);
        const bool exists = stored.step();
        stored.reset();
        if (exists) continue;
        remember(name, *participant.embedding, participant.speechSec, transcriptID,
                 participant.number, db);
    }
}

void LibraryDatabase::updateParticipants(const storage::Transcript& transcript) const {
    queue.write([&](Database& db) {
        bool indexed = false;
        db.forEachRow("SELECT 1 AS found FROM transcript WHERE id = ?", [&](const SqlRow&) { indexed = true; },
                      transcript.id.toString());
        if (indexed) indexParticipants(transcript, db);
    });
}

std::map<std::int64_t, std::vector<std::string>> LibraryDatabase::participantTags(
    const storage::Transcript& transcript) const {
    std::map<std::int64_t, std::vector<std::string>> result;
    if (!transcript.participants) return result;
    return queue.read([&](Database& db) {
        auto byVoice = db.prepare(
            "SELECT p.tags FROM voice_embedding e JOIN voice_profile p ON p.id = e.profileId "
            "WHERE e.transcriptId = ? AND e.participant = ?");
        auto byName = db.prepare("SELECT tags FROM voice_profile WHERE name = ?");
        for (const auto& participant : *transcript.participants) {
            std::optional<std::string> text;
            SqlStatement* query = nullptr;
            if (participant.name && !participant.name->empty()) {
                query = &byVoice.bindAll(transcript.id.toString(), participant.number);
            } else if (participant.suggestion) {
                query = &byName.bindAll(participant.suggestion->name);
            }
            if (query && query->step()) text = query->row().get<std::optional<std::string>>("tags");
            if (query) query->reset();
            auto tagList = decodeTags(text);
            if (!tagList.empty()) result[participant.number] = std::move(tagList);
        }
        return result;
    });
}

}  // namespace quorvane::library
