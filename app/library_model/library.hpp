#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/diagnostics/clock.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/library/library_database.hpp"
#include "app/library_model/background_queue.hpp"
#include "app/postprocess/audio_exporter.hpp"
#include "app/storage/recording_meta.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/date.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::library {

// The main-thread model of every recording in the recordings folder: the one
// place through which the application sees and changes recordings. Views learn
// of changes only through the change signals below. Every operation that
// changes files ends with reload(); with a database, each reload starts one
// index synchronisation, and they run one after another on a background thread.
//
// Main thread only (the thread of a running Qt event loop); asynchronous work
// reports back through that loop.
class Library : public QObject {
    Q_OBJECT

public:
    using Entry = storage::RecordingStore::Entry;
    using Export = std::function<postprocess::AudioExporter::Summary(const storage::RecordingMeta&,
                                                                     const std::filesystem::path&)>;
    using SearchResult = std::unordered_map<platform::Uuid, LibraryDatabase::Match>;

    static constexpr const char* exportQueueLabel = "app.quorvane.export";
    static constexpr const char* retentionDaysKey = "QVNRawRetentionDays";

    // Reloads before returning. `database` is none when it could not be opened
    // (then `databaseIsNewer` tells whether a newer version wrote it).
    // `preferences` holds the retention period and the recordings folder.
    Library(storage::RecordingStore store, std::shared_ptr<platform::Preferences> preferences,
            std::optional<LibraryDatabase> database, bool databaseIsNewer, QObject* parent = nullptr);
    ~Library() override;

    // The application's library: opens the library database first, except
    // under a test host, and builds the library from the outcome (a database
    // of a newer version gives none, with `databaseIsNewer` set). One that another
    // program held locked past SQLite's wait is opened again behind the window, and
    // at each reload and search until it opens.
    static std::unique_ptr<Library> makeDefault(storage::RecordingStore store,
                                                std::shared_ptr<platform::Preferences> preferences,
                                                QObject* parent = nullptr);

    // ---- Observed state ----
    const std::vector<Entry>& entries() const { return entries_; }
    const std::set<platform::Uuid>& processing() const { return processing_; }
    // Why the last export of a recording failed, when it failed in this run (meta.json keeps
    // only that it failed); none once it is processed again.
    std::optional<std::string> exportFailure(const platform::Uuid& id) const;
    const storage::RecordingStore& store() const { return store_; }
    std::int64_t indexVersion() const { return indexVersion_; }
    std::int64_t forgottenPeople() const { return forgottenPeople_; }
    const std::vector<std::string>& groups() const { return groups_; }
    std::int64_t newerRecordings() const { return newerRecordings_; }
    // How far the running index synchronisation is with the recordings whose
    // transcripts it reads; none while no synchronisation has any to read.
    struct IndexProgress {
        int done = 0;
        int total = 0;
        friend bool operator==(const IndexProgress&, const IndexProgress&) = default;
    };
    const std::optional<IndexProgress>& indexProgress() const { return indexProgress_; }

    bool databaseIsNewer() const { return databaseIsNewer_; }
    const std::optional<LibraryDatabase>& database() const { return database_; }
    // The damaged library database that was moved aside for a new one (which
    // the first synchronisation fills again); none when the file was sound.
    // Opening finds some damage, in makeDefault(); the check of every page,
    // behind the window before the first synchronisation, finds the rest and
    // then emits databaseReplaced.
    const std::optional<std::filesystem::path>& damagedDatabaseCopy() const { return damagedDatabaseCopy_; }

    // The recordings whose damaged meta.json a scan kept aside and wrote again
    // (or could not), not yet taken; recordingsRepaired tells of new ones.
    std::vector<storage::RecordingStore::Repair> takeRecordingRepairs() { return std::exchange(recordingRepairs_, {}); }

    // Rescans the folder and the groups file, then starts an index synchronisation.
    void reload();
    // What to tell the user about hidden data of a newer version; none when nothing.
    std::optional<std::string> newerDataWarning() const;
    // Why a search finds titles only, the library database not being open (locked by
    // another program, made by a newer version, or not opened at all); none while it is
    // open or when none was asked for.
    std::optional<std::string> searchOffReason() const;

    // ---- Processing after a recording ----

    // Exports the recording's tracks on the export queue and records the
    // outcome in meta.json; `finished` runs on the main thread when it is
    // written (at once when there is nothing to do). Never fails.
    void process(const std::filesystem::path& folder, std::function<void()> finished = {});
    // Processes unfinished recordings one by one, newest first, then deletes
    // expired raw files; returns at once. `finished` runs after the clean-up.
    void recoverOnLaunch(std::function<void()> finished = {});
    // Deletes the segment files of finished recordings older than the
    // retention period whose three compressed files are all complete.
    void deleteExpiredRawFiles(platform::Date now);

    // ---- Titles, groups, trash and the recordings folder ----

    // Stores the trimmed title in the recording's meta.json. Returns why it could
    // not be stored (logged too); none when it was, or when there was nothing to change.
    std::optional<std::string> rename(const Entry& entry, std::string_view title);
    std::optional<std::string> existingGroup(std::string_view name) const;
    // Where a group change ended: the group's name, none for a blank one, and why a file
    // of the change could not be written (the first such failure, logged too).
    struct GroupChange {
        std::optional<std::string> group;
        std::optional<std::string> failure;
    };
    GroupChange createGroup(std::string_view name);
    GroupChange renameGroup(std::string_view old, std::string_view name);
    // Both return why a file of the change could not be written; none when all were.
    std::optional<std::string> deleteGroup(std::string_view name);
    std::optional<std::string> setGroup(const std::optional<std::string>& group, const std::set<platform::Uuid>& ids);
    // Skips recordings being captured or processed; throws the first error of the Trash.
    // Emits trashing first with the recordings it moves.
    void moveToTrash(const std::set<platform::Uuid>& ids);
    // Reveals "mix.m4a" when it exists, else the recording's folder.
    // False when nothing could show it (diagnostics::noOpenerText says why);
    // an opener that starts and then fails tells `failed` why.
    bool showInFinder(const Entry& entry, diagnostics::OpenFailed failed = {});
    void setRecordingsFolder(const std::optional<std::filesystem::path>& folder);
    // Takes the folder the preferences name now (another program replaced their
    // file) as setRecordingsFolder does; nothing when it is the one in use.
    void adoptStoredFolder();

    // ---- People and transcript edits ----

    // Throw the first error; nothing happens without a database.
    void renamePerson(const LibraryDatabase::Person& person, const std::string& name);
    void forgetPerson(const LibraryDatabase::Person& person);
    // After the transcript view wrote an edited transcript. Never throws.
    void transcriptEdited(const storage::Transcript& transcript);
    // Asks every view that follows the index to read again (after a change
    // made outside the library's own operations, such as a person's tags).
    void increaseIndexVersion() { incrementIndexVersion(); }
    // Searches off the main thread; `result` runs on the main thread. Never fails
    // (an error gives the empty result). A search superseded by the next call
    // reports nothing: it is dropped before it starts, or stopped where it is.
    // With `firstScreen` (recordings in the order they are listed), a search
    // reports twice: first the matches of the first `firstScreenRecordings` of
    // them that match (when there are any), then the whole result. The first
    // costs what a few dozen recordings' phrases do whatever the query, while a
    // prefix that starts many words or phrases makes the whole one slow.
    static constexpr std::size_t firstScreenRecordings = 20;
    void search(std::string query, std::function<void(SearchResult)> result,
                std::vector<platform::Uuid> firstScreen = {});

    // ---- Seams (the application keeps the defaults) ----
    void setExporter(Export exporter) { exporter_ = std::move(exporter); }
    void setFileBrowser(std::function<bool(const std::filesystem::path&)> reveal) {
        reveal_ = [reveal = std::move(reveal)](const std::filesystem::path& file, diagnostics::OpenFailed) {
            return reveal(file);
        };
    }
    void setClock(std::shared_ptr<diagnostics::Clock> clock) { clock_ = std::move(clock); }

signals:
    void entriesChanged();
    void processingChanged();
    void storeChanged();
    void indexVersionChanged();
    void forgottenPeopleChanged();
    void groupsChanged();
    void newerRecordingsChanged();
    void indexProgressChanged();
    void databaseReplaced();
    void recordingsRepaired();
    // meta.json of a recording got a new title: a running capture, which
    // rewrites its document every few seconds, takes it over from here.
    void recordingRenamed(const platform::Uuid& id, const std::string& title);
    // Their folders go to the Trash once the connected slots return: what works on
    // their files (a transcription) stops there.
    void trashing(const std::set<platform::Uuid>& ids);

private:
    // Puts `store` in use, tells so, logs it and lists its recordings.
    void useStore(storage::RecordingStore store);
    struct ExportOutcome {
        std::optional<postprocess::AudioExporter::Summary> summary;
        std::exception_ptr error;
        bool keptCompressedFiles = false;  // nothing to export again; the files there stand
    };
    // A person rename whose transcript file could not be rewritten: kept and
    // tried again at the next reload and rename, so the files catch up with the database.
    struct PendingRename {
        std::filesystem::path folder;
        platform::Uuid transcriptID;
        std::set<std::int64_t> voices;
        std::string from;
        std::string to;
    };

    void syncIndex();
    void openLockedDatabase();
    void onMainThread(std::function<void()> work);
    void setProcessing(std::set<platform::Uuid> processing);
    void incrementIndexVersion();
    void incrementForgottenPeople();
    void setIndexProgress(std::optional<IndexProgress> progress);

    void finishProcessing(const storage::RecordingMeta& written, const std::filesystem::path& folder,
                          const ExportOutcome& outcome);
    void processInTurn(std::shared_ptr<std::vector<std::filesystem::path>> folders, std::size_t next,
                       std::function<void()> finished);

    // Both return why the first file could not be written; none when all were.
    std::optional<std::string> saveGroups(const std::vector<std::string>& groups);
    std::optional<std::string> updateMeta(const std::vector<Entry>& entries,
                                          const std::function<void(storage::RecordingMeta&)>& change) const;

    // The transcript walk of rename and forget: the first error, if any.
    using TranscriptEdit = std::function<bool(storage::Transcript&, const std::set<std::int64_t>&)>;
    std::exception_ptr walkTranscripts(const std::map<platform::Uuid, std::set<std::int64_t>>& voices,
                                       const TranscriptEdit& edit, const char* message,
                                       const std::function<void(const Entry&, const platform::Uuid&)>& failed);
    // One transcript of the walk; throws what went wrong.
    void editTranscript(const std::filesystem::path& folder, const platform::Uuid& transcriptID,
                        const std::set<std::int64_t>& voices, const TranscriptEdit& edit, bool indexAlways);
    void retryPendingRenames();
    // Rewrites the participants the database shows behind a person rename (an
    // unwritable file, a quit in between): the database is the record, so the
    // repair survives restarts. Main thread, after each index synchronisation.
    void repairStaleNames();

    std::vector<Entry> entries_;
    std::set<platform::Uuid> processing_;
    std::map<platform::Uuid, std::string> exportFailures_;
    storage::RecordingStore store_;
    std::shared_ptr<platform::Preferences> preferences_;
    std::int64_t indexVersion_ = 0;
    std::int64_t forgottenPeople_ = 0;
    std::vector<std::string> groups_;
    std::int64_t newerRecordings_ = 0;
    std::optional<IndexProgress> indexProgress_;
    const bool databaseIsNewer_;
    std::optional<LibraryDatabase> database_;
    // The database file that was locked at the start, until it opens.
    std::optional<std::filesystem::path> lockedDatabase_;
    // Why the database could not be opened at the start, until it opens.
    std::optional<std::string> databaseFailure_;
    bool openingLockedDatabase_ = false;
    std::optional<std::filesystem::path> damagedDatabaseCopy_;
    std::vector<storage::RecordingStore::Repair> recordingRepairs_;
    bool wholeFileChecked_ = false;

    Export exporter_;
    std::function<bool(const std::filesystem::path&, diagnostics::OpenFailed)> reveal_;
    std::shared_ptr<diagnostics::Clock> clock_;
    std::vector<PendingRename> pendingRenames_;
    // The number of the latest search; the searches before it are superseded.
    std::atomic<std::uint64_t> latestSearch_{0};
    std::stop_source quitting_;

    // Declared last: destroyed first, so no job outlives the state it reports to.
    BackgroundQueue searchQueue_{"app.quorvane.search"};
    BackgroundQueue indexing_{"app.quorvane.index"};
    BackgroundQueue exportQueue_{exportQueueLabel};
};

}  // namespace quorvane::library
