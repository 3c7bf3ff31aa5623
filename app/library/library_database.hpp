#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/library/database_migrator.hpp"
#include "app/library/database_queue.hpp"
#include "app/library/voice_profile.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/date.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::library {

// The library database "Library.sqlite": a cache of the recordings folder
// (recordings, transcripts, phrases with their full-text index, participants)
// and the user's voice profiles. Copies share one connection; every operation
// is one transaction on `queue`.
class LibraryDatabase {
public:
    class NewerThanApp : public std::runtime_error {
    public:
        NewerThanApp() : std::runtime_error("The library was written by a newer version of Quorvane.") {}
    };

    struct OpenResult;

    static constexpr const char* fileName = "Library.sqlite";

    // Opens Library.sqlite in the application's folder as openReplacingDamage()
    // does, but leaves the check of every page to replaceIfDamaged(), which the
    // library runs behind the window. Logs and returns a failure.
    static OpenResult openDefault();
    // The same for `file`.
    static OpenResult openLeavingCheck(const std::filesystem::path& file);
    // Where openDefault() opens.
    static std::filesystem::path defaultFile();
    // Opens the file as open() does, except that a damaged file (SQLite finds it
    // malformed or no database at all, on opening or in a quick check of every
    // page) is moved aside under damagedCopyName(),
    // with its journal files, and a new one is made in its place: every table but
    // the voice profiles is a cache of the recordings folder, which the next
    // synchronisation reads again. Logs and returns a failure.
    static OpenResult openReplacingDamage(const std::filesystem::path& file);
    // Creates the folder and the file when missing, refuses files with unknown
    // migrations (NewerThanApp, nothing written) and applies the pending ones.
    static LibraryDatabase open(const std::filesystem::path& file);
    // The schema migrations, built anew at each use.
    static DatabaseMigrator migrator();

    // Reads every page of the file once (a fraction of a second for hundreds of
    // megabytes). When SQLite finds damage, the file is moved aside as
    // openReplacingDamage() moves it and a new one opened in its place for every
    // copy of this database; returns where the damaged file was kept. Logs and
    // returns nothing when the file is whole or cannot be checked. A write of
    // the queue meanwhile does not wait for the check, which starts again after
    // it; a stop requested (a quit) ends the check at once, logged.
    std::optional<std::filesystem::path> replaceIfDamaged(const std::stop_token& stop = {}) const;
    // When the file is no longer where it was opened (it, or the application's
    // folder, was deleted while the program ran, and SQLite would refuse every
    // write), opens a new one there for every copy of this database: the next
    // synchronisation fills it from the recordings folder. Logs what it did;
    // false when the file is there or a new one could not be made.
    bool reopenIfGone() const;

    DatabaseQueue queue;

    // ---- Index synchronisation ----

    // Called with (recordings indexed, recordings to index) when a run has
    // transcripts to read: once with 0 before the first batch, then after each
    // batch that indexed some, ending at the total.
    using SyncProgress = std::function<void(int done, int total)>;
    // A write transaction covers at most this many recordings with transcripts
    // to read, and at most `syncBatchUpserts` recordings in all.
    static constexpr int syncBatchRecordings = 25;
    static constexpr std::size_t syncBatchUpserts = 500;
    // Recordings gone from the folder are deleted this many to a write: each
    // takes its phrases and their search entries with it.
    static constexpr std::size_t syncBatchRemovals = 25;

    // Brings the recording, transcript, phrase and participant rows in line with
    // the scanned recordings, in one short write transaction per batch of
    // recordings (reads of other threads get their turn between them); a
    // transcript file is read only while its id is not indexed, before its
    // batch's transaction. The recordings no longer listed are deleted after the
    // last batch. A database error rolls back the batch it happened in (the
    // batches before stay, and the next run goes on from there) and is thrown.
    // Logs what it added and removed.
    // Drops first the tables an earlier version's phrase cache was renamed to.
    // When `stopped` answers true before a batch, the run ends there, as a
    // database error would, without the deletions: the next run goes on.
    // False when it ended so.
    bool sync(const std::vector<storage::RecordingStore::Entry>& entries, const SyncProgress& progress = {},
              const std::function<bool()>& stopped = {}) const;
    void dropReplacedTables() const;

    // Replaces the transcript's participant rows (db: a running write transaction).
    static void indexParticipants(const storage::Transcript& transcript, Database& db);
    // Stores the voices of named participants that have none stored yet.
    static void backfillVoices(const storage::Transcript& transcript, Database& db);

    // ---- Full-text search ----

    struct Hit {
        std::int64_t id = 0;  // segment.id
        platform::Uuid recordingID;
        platform::Uuid transcriptID;
        double startSec = 0;
        std::string snippet;  // U+0001/U+0002 around matched words, "…" where the start or, past 4 kB, the end is cut
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    struct Match {
        std::vector<Hit> hits;
        int count = 0;  // every matching phrase of the recording
        friend bool operator==(const Match&, const Match&) = default;
    };

    // Prefix search over visible phrases; recordings without a match are absent.
    // Once `cancelled` holds (it is asked from the searching thread), the search
    // stops at its next step and returns an empty result.
    std::unordered_map<platform::Uuid, Match> search(std::string_view query, int hitsPerRecording,
                                                     const std::function<bool()>& cancelled = {}) const;
    static std::vector<std::string> searchTerms(std::string_view query);
    // Whether the query's full-text tokens are all one or two letters long, the
    // prefixes the full-text table keeps an index of.
    static bool hasOnlyIndexedPrefixes(std::string_view query);
    // The matches of the first `wanted` recordings of `order` that match, as
    // search() gives them, looking at no more than `wanted` + `spare`
    // recordings of `order`: the first screen of a search while the whole of it
    // is still coming. Its cost is bounded by the phrases of the recordings it
    // looks at: a longer prefix is looked up by its indexed first two letters
    // and each phrase found checked against the query.
    static constexpr std::size_t spare = 40;
    std::unordered_map<platform::Uuid, Match> searchFirst(std::string_view query, int hitsPerRecording,
                                                          const std::vector<platform::Uuid>& order, std::size_t wanted,
                                                          const std::function<bool()>& cancelled = {}) const;
    // The same matches found by numbering every matching phrase in one query:
    // what search() does when matches are few, and the yardstick it is tested
    // and measured against when they are many.
    std::unordered_map<platform::Uuid, Match> searchNumberingEveryMatch(std::string_view query,
                                                                        int hitsPerRecording) const;
    static std::string snippet(std::string_view text, const std::vector<std::string>& terms, int lead);

    // ---- Voice profiles and person tags ----

    std::vector<VoiceProfile> voiceProfiles() const;
    std::map<platform::Uuid, std::set<std::int64_t>> voices(const platform::Uuid& profile) const;

    void rememberVoice(const std::string& name, const std::vector<float>& embedding, double speechSec,
                       const platform::Uuid& transcriptID, std::int64_t participant) const;
    void forgetVoice(const platform::Uuid& transcriptID, std::int64_t participant) const;
    void renameVoiceProfile(const platform::Uuid& profile, const std::string& name) const;
    void deleteVoiceProfile(const platform::Uuid& profile) const;
    void setTags(const std::vector<std::string>& tags, const platform::Uuid& profile) const;

    // Rewrites an indexed transcript's participant rows after an edit; nothing
    // when the transcript is not indexed yet.
    void updateParticipants(const storage::Transcript& transcript) const;

    // A named participant whose person now has another name: a rename that has
    // not reached the transcript file yet.
    struct StaleName {
        platform::Uuid recordingID;
        platform::Uuid transcriptID;
        std::int64_t participant = 0;
        std::string name;  // the person's name as People has it
        friend bool operator==(const StaleName&, const StaleName&) = default;
    };
    // Every indexed participant whose stored name (white space trimmed) differs
    // from the name of the person its voice belongs to.
    std::vector<StaleName> staleNames() const;
    // Person tags per participant number (only non-empty lists).
    std::map<std::int64_t, std::vector<std::string>> participantTags(const storage::Transcript& transcript) const;

    static std::vector<std::string> normalizeTags(const std::vector<std::string>& tags);

    // ---- People queries ----

    struct Person {
        platform::Uuid id;
        std::string name;
        std::vector<std::string> tags;
        int calls = 0;
        double talkSec = 0;
        std::optional<platform::Date> lastCall;
        friend bool operator==(const Person&, const Person&) = default;
    };

    struct Appearance {
        platform::Uuid recordingID;
        platform::Uuid transcriptID;
        std::int64_t participant = 0;
        std::string title;
        platform::Date startedAt;
        std::optional<double> durationSec;
        double speechSec = 0;
        std::optional<double> firstSec;
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };

    struct Companion {
        platform::Uuid id;
        std::string name;
        int calls = 0;
        friend bool operator==(const Companion&, const Companion&) = default;
    };

    struct PendingSuggestion {
        platform::Uuid recordingID;
        platform::Uuid transcriptID;
        std::int64_t participant = 0;
        std::string name;
        double similarity = 0;
        std::optional<double> firstSec;
        std::string title;
        platform::Date startedAt;
        std::string id() const;  // "<transcript UUID>-<participant>"
        friend bool operator==(const PendingSuggestion&, const PendingSuggestion&) = default;
    };

    std::vector<Person> people() const;
    std::vector<Appearance> appearances(const platform::Uuid& profile) const;
    std::vector<Companion> companions(const platform::Uuid& profile, int limit) const;
    std::vector<PendingSuggestion> pendingSuggestions() const;

private:
    explicit LibraryDatabase(DatabaseQueue queue);

    // What the index takes from one referenced transcript's file: none for a
    // failed reference, which has no file.
    struct Document {
        std::optional<storage::Transcript> transcript;
    };
    // Reads the document of a reference that is done; none (logged) when the
    // file is unreadable or names another id, so a later run retries.
    static std::optional<Document> readDocument(const storage::RecordingMeta::TranscriptRef& reference,
                                                const storage::RecordingStore::Entry& entry);
    // Indexes one referenced transcript with its document; false when it was
    // left out (the document does not fit the index), so a later run retries.
    static bool insert(const storage::RecordingMeta::TranscriptRef& reference,
                       const storage::RecordingStore::Entry& entry, const Document& document, Database& db);
    static std::string json(const std::vector<std::string>& texts);

    // Stores a voice under the profile of that name (created when missing) and
    // drops profiles left without voices. Shared with the index synchronisation.
    static void remember(const std::string& name, const std::vector<float>& embedding, double speechSec,
                         const std::string& transcriptID, std::int64_t participant, Database& db);
    static std::string encodeTags(const std::vector<std::string>& tags);
    static std::vector<std::string> decodeTags(const std::optional<std::string>& text);
    static std::vector<std::string> tags(const std::string& profileID, Database& db);
};

// The outcome of openDefault(): the database or the error that prevented it.
struct LibraryDatabase::OpenResult {
    std::optional<LibraryDatabase> database;
    std::exception_ptr error;
    std::string errorDescription;
    // Where the damaged file that the database replaced was kept.
    std::optional<std::filesystem::path> damagedCopy;
    bool isNewerThanApp() const;
    // Another connection held the file locked for longer than SQLite waits.
    bool isLocked() const;
};

}  // namespace quorvane::library
