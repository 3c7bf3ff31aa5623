#include "app/library_model/library.hpp"

#include <QMetaObject>

#include <utility>

#include "app/diagnostics/app_log.hpp"
#include "app/diagnostics/event_loop_clock.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/diagnostics/test_host.hpp"
#include "app/library/library_log.hpp"

namespace quorvane::library {

Library::Library(storage::RecordingStore store, std::shared_ptr<platform::Preferences> preferences,
                 std::optional<LibraryDatabase> database, bool databaseIsNewer, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      preferences_(std::move(preferences)),
      databaseIsNewer_(databaseIsNewer),
      database_(std::move(database)),
      exporter_(&postprocess::AudioExporter::export_),
      reveal_([](const std::filesystem::path& file, diagnostics::OpenFailed failed) {
          return diagnostics::showInFileBrowser(file, std::move(failed));
      }),
      clock_(std::make_shared<diagnostics::EventLoopClock>()) {
    reload();
}

Library::~Library() {
    // A quit stops the library check at once and the index's synchronisation at its
    // next batch; the next start goes on.
    quitting_.request_stop();
}

std::unique_ptr<Library> Library::makeDefault(storage::RecordingStore store,
                                              std::shared_ptr<platform::Preferences> preferences, QObject* parent) {
    if (diagnostics::isTestHost()) {
        return std::make_unique<Library>(std::move(store), std::move(preferences), std::nullopt, false, parent);
    }
    auto opened = LibraryDatabase::openDefault();
    const bool newer = !opened.database && opened.isNewerThanApp();
    auto library =
        std::make_unique<Library>(std::move(store), std::move(preferences), std::move(opened.database), newer, parent);
    library->damagedDatabaseCopy_ = std::move(opened.damagedCopy);
    if (!opened.database && !newer) library->databaseFailure_ = opened.errorDescription;
    if (opened.isLocked()) {
        library->lockedDatabase_ = LibraryDatabase::defaultFile();
        library->openLockedDatabase();
    }
    return library;
}

// On the index queue, where waiting for the other program holds up no window.
void Library::openLockedDatabase() {
    if (database_ || !lockedDatabase_ || openingLockedDatabase_) return;
    openingLockedDatabase_ = true;
    indexing_.async([this, file = *lockedDatabase_] {
        auto opened = std::make_shared<LibraryDatabase::OpenResult>(LibraryDatabase::openLeavingCheck(file));
        onMainThread([this, opened] {
            openingLockedDatabase_ = false;
            if (!opened->database) {
                if (!opened->isLocked()) {
                    lockedDatabase_.reset();
                    databaseFailure_ = opened->errorDescription;
                }
                return;
            }
            database_ = std::move(opened->database);
            lockedDatabase_.reset();
            databaseFailure_.reset();
            libraryLog().notice({"Library.sqlite opened once no other program held it locked"});
            syncIndex();
        });
    });
}

void Library::onMainThread(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void Library::reload() {
    auto scan = store_.scan();
    entries_ = std::move(scan.entries);
    // An export that failed where its document could not be written either (a full
    // disk) leaves it saying recording or processing: the failure this run saw stands.
    for (auto& entry : entries_) {
        auto& status = entry.meta.status;
        const bool unfinished = status == storage::RecordingMeta::Status::recording ||
                                status == storage::RecordingMeta::Status::processing;
        if (unfinished && !processing_.contains(entry.meta.id) && exportFailures_.contains(entry.meta.id)) {
            status = storage::RecordingMeta::Status::failed;
        }
    }
    emit entriesChanged();
    for (auto& repair : scan.repairs) {
        const std::string name = repair.folder.filename().string();
        if (repair.keptCopy) {
            libraryLog().error({"meta.json of ", diagnostics::publicValue(name), " is damaged (",
                                diagnostics::publicValue(repair.reason), "): kept as ",
                                diagnostics::publicValue(repair.keptCopy->filename().string()),
                                ", written again from what of it could be read"});
        } else {
            libraryLog().error({"meta.json of ", diagnostics::publicValue(name), " is damaged (",
                                diagnostics::publicValue(repair.reason), ") and couldn't be repaired: ",
                                diagnostics::publicValue(repair.error.value_or(""))});
        }
        recordingRepairs_.push_back(std::move(repair));
    }
    if (!scan.repairs.empty()) emit recordingsRepaired();
    if (scan.newer != newerRecordings_) {
        newerRecordings_ = scan.newer;
        emit newerRecordingsChanged();
    }
    auto groups = storage::RecordingStore::groupNames(store_.readGroups(), entries_);
    if (groups != groups_) {
        groups_ = std::move(groups);
        emit groupsChanged();
    }
    retryPendingRenames();
    syncIndex();
}

void Library::syncIndex() {
    if (!database_) {
        openLockedDatabase();
        return;
    }
    // The queue runs one synchronisation at a time, in the order of the reloads.
    const bool check = !std::exchange(wholeFileChecked_, true);
    indexing_.async([this, database = *database_, snapshot = entries_, check] {
        database.reopenIfGone();
        if (check) {
            if (auto kept = database.replaceIfDamaged(quitting_.get_token())) {
                onMainThread([this, kept = std::move(*kept)] {
                    damagedDatabaseCopy_ = kept;
                    emit databaseReplaced();
                });
            }
            if (quitting_.stop_requested()) return;
        }
        try {
            const bool finished = database.sync(snapshot, [this](int done, int total) {
                onMainThread([this, done, total] { setIndexProgress(IndexProgress{done, total}); });
            }, [this] { return quitting_.stop_requested(); });
            if (!finished) libraryLog().notice({"index sync stopped at quit; the next start carries on with it"});
        } catch (const std::exception& error) {
            libraryLog().error({"index sync failed: ", diagnostics::publicValue(error)});
        }
        onMainThread([this] {
            setIndexProgress(std::nullopt);
            repairStaleNames();
            incrementIndexVersion();
        });
    });
}

std::optional<std::string> Library::newerDataWarning() const {
    std::string text;
    if (newerRecordings_ == 1) {
        text = "1 recording was saved by a newer version and is hidden.";
    } else if (newerRecordings_ >= 2) {
        text = std::to_string(newerRecordings_) + " recordings were saved by a newer version and are hidden.";
    }
    if (databaseIsNewer_) {
        if (!text.empty()) text += ' ';
        text += "The library index is from a newer version, so search and People are off.";
    }
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> Library::searchOffReason() const {
    if (database_) return std::nullopt;
    if (databaseIsNewer_) return "The library index is from a newer version, so only titles were searched.";
    if (lockedDatabase_) {
        return "Another program holds Library.sqlite locked, so only titles were searched. Quorvane opens it once "
               "the other program lets go.";
    }
    if (databaseFailure_) {
        std::string text = "Library.sqlite couldn't be opened, so only titles were searched";
        if (!databaseFailure_->empty()) text += " (" + *databaseFailure_ + ")";
        return text + ".";
    }
    return std::nullopt;
}

void Library::setProcessing(std::set<platform::Uuid> processing) {
    if (processing == processing_) return;
    processing_ = std::move(processing);
    emit processingChanged();
}

void Library::incrementIndexVersion() {
    ++indexVersion_;
    emit indexVersionChanged();
}

void Library::setIndexProgress(std::optional<IndexProgress> progress) {
    if (progress == indexProgress_) return;
    indexProgress_ = progress;
    emit indexProgressChanged();
}

void Library::incrementForgottenPeople() {
    ++forgottenPeople_;
    emit forgottenPeopleChanged();
}

}  // namespace quorvane::library
