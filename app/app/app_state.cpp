#include "app/app/app_state.hpp"

#include <QMetaObject>
#include <QPointer>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <tuple>

#include "app/app/core_log.hpp"
#include "app/app/logind_inhibitor.hpp"
#include "app/app/resources_location.hpp"
#include "app/app/startup_repairs.hpp"
#include "app/capture/mic_capture.hpp"
#include "app/capture/segment_file_error.hpp"
#include "app/capture/system_audio_capture.hpp"
#include "app/diagnostics/crash_check.hpp"
#include "app/diagnostics/crash_handler.hpp"
#include "app/diagnostics/event_loop_clock.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/diagnostics/test_host.hpp"
#include "app/hotkey/hotkey_manager.hpp"
#include "app/hotkey/keyboard_shortcuts.hpp"
#include "app/hotkey/shortcut_name.hpp"
#include "app/library_model/background_queue.hpp"
#include "app/mute/pulse_mic_backend.hpp"
#include "app/permissions/permissions_manager.hpp"
#include "app/postprocess/audio_loader.hpp"
#include "app/postprocess/export_log.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/space_reserve.hpp"
#include "app/transcription/apple_engine.hpp"
#include "app/transcription/application_resources.hpp"
#include "app/transcription/silero_vad.hpp"
#include "app/transcription/speaker_diarizer.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/whisper_engine.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/time_zone.hpp"
#include "osmilune/core/constants.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using capture::CaptureSession;
using diagnostics::publicValue;
using storage::RecordingMeta;

// Stores a different value; an equal one changes nothing and tells nobody.
template <typename T>
bool replaced(T& stored, T value) {
    if (stored == value) return false;
    stored = std::move(value);
    return true;
}

std::string describeCurrent() { return platform::describe(std::current_exception(), "The operation couldn't be completed."); }

// The capture of the program: both tracks of one recording through a CaptureSession.
class SessionCapture : public AppState::Capture {
public:
    explicit SessionCapture(const fs::path& folder)
        : session_(folder, std::make_unique<capture::SystemAudioCapture>(), std::make_unique<capture::MicCapture>()) {}
    CaptureSession::Started start() override { return session_.start(); }
    CaptureSession::Finished snapshot(bool removeEmptySegments) override { return session_.snapshot(removeEmptySegments); }
    CaptureSession::Finished stop() override { return session_.stop(); }
    void setWriteFailureHandler(std::function<void(const capture::WriteFailure&)> handler) override {
        session_.setWriteFailureHandler(std::move(handler));
    }

private:
    CaptureSession session_;
};

// Names every track the disk refused, as meta.json does: the system track's first.
std::string writeFailureText(const CaptureSession::Finished& capture, const fs::path& folder, bool kept) {
    std::string causes;
    for (const auto* failure : {&capture.systemWriteFailure, &capture.micWriteFailure}) {
        if (!*failure) continue;
        if (!causes.empty()) causes += " and ";
        causes += (*failure)->description();
    }
    std::string text = std::string(AppState::writeFailedText) + causes + " in " + folder.string() + ".";
    if (kept) text += AppState::keptText;
    return text;
}

// Known to be missing, not only unreadable.
bool isGone(const fs::path& folder) {
    std::error_code unknown;
    return !fs::exists(folder, unknown) && !unknown;
}

// The folder the path names now; none when that can't be told.
std::optional<std::pair<std::uint64_t, std::uint64_t>> identity(const fs::path& folder) {
    struct stat facts {};
    if (::stat(folder.c_str(), &facts) != 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{facts.st_dev, facts.st_ino};
}

void noteWriteFailures(RecordingMeta& meta, const CaptureSession::Finished& capture) {
    if (capture.systemWriteFailure) meta.systemWriteError = capture.systemWriteFailure->description();
    if (capture.micWriteFailure) meta.micWriteError = capture.micWriteFailure->description();
}

}  // namespace

AppState::Environment AppState::Environment::standard() {
    Environment environment;
    environment.clock = std::make_shared<diagnostics::EventLoopClock>();
    environment.preferences = platform::Preferences::standard();
    environment.requestMic = [] { return permissions::PermissionsManager::requireMic(); };
    environment.makeCapture = &Environment::sessionCapture;
    environment.beginActivity = [](const std::string& reason) {
        return LogindInhibitor::begin(QDBusConnection::systemBus(), reason);
    };
    environment.makeMuteBackend = [] { return std::make_shared<mute::PulseMicBackend>(); };
    // One set of global shortcuts for the process, over its preferences.
    environment.shortcuts = [preferences = environment.preferences]() -> hotkey::KeyboardShortcuts& {
        static hotkey::KeyboardShortcuts shortcuts(preferences);
        return shortcuts;
    };
    environment.openFolder = [](const fs::path& folder, diagnostics::OpenFailed failed) {
        return diagnostics::openWithDesktop(folder.string(), std::move(failed));
    };
    environment.updaterEnvironment = [preferences = environment.preferences] {
        return Updater::Environment::standard(preferences);
    };
    environment.resourcesFolder = ResourcesLocation::ofThisBuild().folder();
    environment.hubEndpoint = osmilune::Constants::defaultRemoteEndpoint();
    return environment;
}

struct AppState::FailureRelay {
    std::mutex mutex;
    AppState* state = nullptr;
};

std::unique_ptr<AppState::Capture> AppState::Environment::sessionCapture(const fs::path& folder) {
    return std::make_unique<SessionCapture>(folder);
}

AppState::AppState(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), failureRelay_(std::make_shared<FailureRelay>()) {
    failureRelay_->state = this;
    postprocess::routeFfmpegLogToAppLog();
    auto& preferences = environment_.preferences;
    if (const auto& damage = preferences->damage()) noteDamagedPreferences(*damage);
    library_ = library::Library::makeDefault(storage::RecordingStore::configured(*preferences), preferences);
    if (const auto& kept = library_->damagedDatabaseCopy()) startupRepairs_.push_back(StartupRepairs::libraryText(*kept));
    for (const auto& repair : library_->takeRecordingRepairs())
        startupRepairs_.push_back(StartupRepairs::recordingText(repair));
    connect(library_.get(), &library::Library::recordingsRepaired, this, [this] {
        for (const auto& repair : library_->takeRecordingRepairs())
            startupRepairs_.push_back(StartupRepairs::recordingText(repair));
        emit startupRepairsChanged();
    });
    connect(library_.get(), &library::Library::databaseReplaced, this, [this] {
        startupRepairs_.push_back(StartupRepairs::libraryText(*library_->damagedDatabaseCopy()));
        emit startupRepairsChanged();
    });

    transcription::WhisperModelStore::Services modelServices;
    modelServices.download = transcription::WhisperModelStore::hubDownload(environment_.hubEndpoint);
    modelServices.prepare = [](const fs::path& modelFolder, const fs::path& base) {
        transcription::WhisperEngine::load(modelFolder, base, true);
    };
    modelServices.preferences = preferences;
    models_ = std::make_unique<transcription::WhisperModelStore>(storage::RecordingStore::defaultRoot() / "Models",
                                                                 std::move(modelServices));

    micMute_ = std::make_unique<mute::MicMute>(environment_.makeMuteBackend(), preferences, *environment_.clock);
    problems_ = std::make_unique<diagnostics::ProblemReporter>(
        diagnostics::CrashCheck(preferences, diagnostics::CrashCheck::defaultReportsDirectory(), "Quorvane"),
        *environment_.clock);
    muteHUD_ = environment_.muteIndicator;
    notifier_ = std::make_unique<Notifier>(environment_.notificationBus);
    captureThread_ = std::make_unique<library::BackgroundQueue>("app.quorvane.capture");

    // A rename of the running recording reaches its document before the next write.
    connect(library_.get(), &library::Library::recordingRenamed, this,
            [this](const platform::Uuid& id, const std::string& title) {
                if (meta_ && meta_->id == id) meta_->title = title;
            });

    if (diagnostics::isTestHost()) return;
    launch();
}

AppState::~AppState() {
    std::lock_guard lock(failureRelay_->mutex);
    failureRelay_->state = nullptr;
}

void AppState::noteDamagedPreferences(const platform::Preferences::Damage& damage) {
    std::string lost;
    for (const auto& key : damage.lostKeys) lost += (lost.empty() ? "" : ", ") + key;
    if (damage.unnamedLost) lost += lost.empty() ? "unreadable parts" : ", unreadable parts";
    const std::string kept =
        damage.keptCopy.empty() ? std::string("no copy could be kept") : "kept as " + damage.keptCopy.filename().string();
    appLog().error({"preferences.json is damaged (", publicValue(damage.reason), "): ", publicValue(kept),
                    "; reset: ", publicValue(lost.empty() ? std::string("nothing") : lost)});
    startupRepairs_.push_back(StartupRepairs::preferencesText(damage));
}

void AppState::installCrashReports() {
    if (diagnostics::isTestHost()) return;
    diagnostics::crashHandler::install(diagnostics::CrashCheck::defaultReportsDirectory(), "Quorvane",
                                       "Quorvane " + Updater::currentVersion());
}

void AppState::launch() {
    QPointer<AppState> self(this);
    hotkeys_ = std::make_unique<hotkey::HotkeyManager>(
        [self] {
            if (self) self->toggle();
        },
        [self] {
            if (self) self->toggleMute();
        },
        environment_.shortcuts());
    if (!micMute_->isEnabled()) environment_.shortcuts().disable({hotkey::ShortcutName::toggleMute()});
    micMute_->start();
    notifier_->onOpenSetup = [self] {
        if (self) self->setWindowRequest("setup");
    };
    library_->recoverOnLaunch();
    models_->prepareIfNeeded();
    updater();
}

// ---- Observed values ----

void AppState::setPhase(Phase phase) {
    if (!replaced(phase_, std::move(phase))) return;
    emit phaseChanged();
    // A folder named while a recording ran is taken once it ended.
    adoptStoredRecordingsFolder();
}

double AppState::recordingSeconds() const {
    if (phase_.kind() != Phase::Kind::recording) return 0;
    return std::chrono::duration<double>(environment_.clock->uptime() - startUptime_).count();
}

void AppState::setNoSystemAudioWarning(bool value) {
    if (replaced(noSystemAudioWarning_, std::move(value))) emit noSystemAudioWarningChanged();
}

void AppState::setLostAudioWarning(std::optional<std::string> value) {
    if (replaced(lostAudioWarning_, std::move(value))) emit lostAudioWarningChanged();
}

void AppState::setMissingAudioWarning(std::optional<std::string> value, std::string_view end) {
    const bool endChanged = end != missingAudioWarningEnd_;
    missingAudioWarningEnd_ = end;
    if (replaced(missingAudioWarning_, std::move(value)) || (endChanged && missingAudioWarning_)) {
        emit missingAudioWarningChanged();
    }
}

void AppState::setWindowRequest(std::optional<std::string> value) {
    if (replaced(windowRequest_, std::move(value))) emit windowRequestChanged();
}

void AppState::setMainSection(MainSection value) {
    if (replaced(mainSection_, std::move(value))) emit mainSectionChanged();
}

void AppState::setSettingsTab(SettingsView::Page value) {
    if (replaced(settingsTab_, std::move(value))) emit settingsTabChanged();
}

// ---- Services made on first use ----

transcription::TranscriptionQueue& AppState::transcription() {
    if (transcription_) return *transcription_;
    using transcription::TranscriptionQueue;
    auto* models = models_.get();
    auto* library = library_.get();
    const fs::path resources = environment_.resourcesFolder;

    TranscriptionQueue::Services services;
    services.isModelDownloaded = [models] { return models->isDownloaded(); };
    services.whisperLanguage = [preferences = environment_.preferences] {
        return transcription::WhisperLanguage::current(*preferences);
    };
    services.voiceThreshold = [preferences = environment_.preferences] {
        return library::VoiceMatcher::threshold(*preferences);
    };
    services.waitUntilModelReady = [models](std::stop_token stop) { models->waitUntilReadyFromWorker(stop); };
    services.makeEngine = [models, resources, preferences = environment_.preferences](const TranscriptionQueue::Job& job)
        -> std::unique_ptr<transcription::TranscriptionEngine> {
        if (job.engine == transcription::EngineKind::apple) return std::make_unique<transcription::AppleEngine>();
        const auto probabilities = [resources](std::span<const float> samples, std::stop_token stop) {
            return transcription::SileroVAD(transcription::ApplicationResources(resources)).probabilities(samples, stop);
        };
        return std::make_unique<transcription::WhisperEngine>(models->modelFolder(), models->base(), job.language,
                                                              transcription::WhisperEngine::load, probabilities,
                                                              preferences);
    };
    services.loadAudio = [](const fs::path& file, std::stop_token stop) {
        return postprocess::AudioLoader::load16k(file, stop);
    };
    services.diarize = [resources](std::span<const float> samples, const std::function<void(double)>& progress,
                                   std::stop_token stop) {
        transcription::SpeakerDiarizer::Services diarizer{transcription::ApplicationResources(resources)};
        return transcription::SpeakerDiarizer::run(samples, progress, diarizer, std::move(stop));
    };
    if (const auto& database = library->database()) {
        services.voiceProfiles = [database = *database] { return database.voiceProfiles(); };
    }
    services.reloadLibrary = [library] { library->reload(); };
    transcription_ = std::make_unique<TranscriptionQueue>(std::move(services));
    // A recording on its way to the Trash is transcribed no further: its files go before the job could write.
    connect(library, &library::Library::trashing, transcription_.get(),
            [queue = transcription_.get()](const std::set<platform::Uuid>& ids) {
                for (const auto& id : ids) {
                    for (const auto& job : queue->jobs(id)) queue->cancel(job);
                }
            });
    if (updater_) connect(transcription_.get(), &TranscriptionQueue::jobsChanged, updater_.get(), &Updater::busyMayHaveChanged);
    return *transcription_;
}

Updater& AppState::updater() {
    if (updater_) return *updater_;
    QPointer<AppState> self(this);
    updater_ = std::make_unique<Updater>(
        !diagnostics::isTestHost(), [self] { return self ? self->isBusy() : false; },
        environment_.updaterEnvironment ? environment_.updaterEnvironment()
                                        : Updater::Environment::standard(environment_.preferences));
    connectBusySignals();
    return *updater_;
}

// Every value the busy test reads wakes the updater's waiting relaunch.
void AppState::connectBusySignals() {
    connect(this, &AppState::phaseChanged, updater_.get(), &Updater::busyMayHaveChanged);
    connect(library_.get(), &library::Library::processingChanged, updater_.get(), &Updater::busyMayHaveChanged);
    if (transcription_) {
        connect(transcription_.get(), &transcription::TranscriptionQueue::jobsChanged, updater_.get(),
                &Updater::busyMayHaveChanged);
    }
}

bool AppState::isBusy() {
    switch (phase_.kind()) {
        case Phase::Kind::starting:
        case Phase::Kind::recording:
        case Phase::Kind::stopping:
            return true;
        case Phase::Kind::idle:
        case Phase::Kind::error:
            break;
    }
    if (!library_->processing().empty()) return true;
    return !transcription().jobs().empty();
}

// ---- User actions ----

void AppState::toggle() {
    switch (phase_.kind()) {
        case Phase::Kind::recording:
            QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
            break;
        case Phase::Kind::idle:
        case Phase::Kind::error:
            QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
            break;
        case Phase::Kind::starting:
        case Phase::Kind::stopping:
            break;
    }
}

void AppState::toggleMute() {
    if (!micMute_->isEnabled()) return;
    micMute_->setMuted(!micMute_->isMuted());
    if (muteHUD_) muteHUD_->show(micMute_->isMuted(), micMute_->isPartial());
}

void AppState::setMuteEnabled(bool enabled) {
    micMute_->setEnabled(enabled);
    auto& shortcuts = environment_.shortcuts();
    if (enabled) {
        shortcuts.enable({hotkey::ShortcutName::toggleMute()});
    } else {
        shortcuts.disable({hotkey::ShortcutName::toggleMute()});
    }
}

void AppState::adoptStoredRecordingsFolder() {
    if (phase_.kind() != Phase::Kind::idle && phase_.kind() != Phase::Kind::error) return;
    library_->adoptStoredFolder();
}

bool AppState::openRecordingsFolder(diagnostics::OpenFailed failed) {
    const auto folder = library_->store().recordingsURL();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return environment_.openFolder(folder, std::move(failed));
}

namespace {

const char* trackLabel(std::string_view track) { return track == "system" ? "the other side's audio" : "your microphone"; }

}  // namespace

std::optional<std::string> AppState::lostAudio(double systemSec, double micSec) {
    return library::audioOfTracks(systemSec, micSec, 5.0);
}

std::optional<std::string> AppState::missingAudio(double systemSec, double micSec) {
    return library::missingAudio(systemSec, micSec);
}

double AppState::missingSeconds(const RecordingMeta::Track& track) { return library::missingSeconds(track); }

// Logs each new gap of the running recording once and shows what both tracks miss.
void AppState::noteMissingAudio(const CaptureSession::Finished& capture) {
    for (const auto& [name, track] : {std::pair{"system", &capture.system}, std::pair{"mic", &capture.mic}}) {
        for (const auto& gap : library::gapsOf(*track)) {
            if (std::find(loggedGaps_.begin(), loggedGaps_.end(), gap.before->file) != loggedGaps_.end()) continue;
            loggedGaps_.push_back(gap.before->file);
            appLog().error({"recording: ", publicValue(static_cast<std::int64_t>(std::round(gap.seconds * 1000))), " ms of ",
                            publicValue(std::string(trackLabel(name))), " missing between ", publicValue(gap.before->file),
                            " and ", publicValue(gap.after->file),
                            ": the capture received nothing and went on in a new file"});
        }
    }
    // A track that stopped receiving while the other goes on is told now, not once it comes
    // back: an unplugged microphone may never come back.
    for (const auto& [name, track, other] : {std::tuple{"system", &capture.system, &capture.mic},
                                             std::tuple{"mic", &capture.mic, &capture.system}}) {
        const double atEnd = library::missingAtEnd(*track, *other);
        if (atEnd <= 0) continue;
        const std::string last = track->segmentInfo->empty() ? std::string(name) : track->segmentInfo->back().file;
        const std::string key = "end of " + last;
        if (std::find(loggedGaps_.begin(), loggedGaps_.end(), key) != loggedGaps_.end()) continue;
        loggedGaps_.push_back(key);
        appLog().error({"recording: ", publicValue(static_cast<std::int64_t>(std::round(atEnd * 1000))), " ms of ",
                        publicValue(std::string(trackLabel(name))), " missing after ", publicValue(last),
                        ": the capture has received nothing since"});
    }
    setMissingAudioWarning(missingAudio(library::missingSeconds(capture.system, capture.mic),
                                        library::missingSeconds(capture.mic, capture.system)),
                           library::missingAudioEnd(capture.system, capture.mic));
}

// ---- Recording ----

template <typename Result>
void AppState::onCaptureThread(std::function<Result()> work, std::function<void(Result)> then) {
    captureThread_->async([this, work = std::move(work), then = std::move(then)]() mutable {
        auto result = std::make_shared<Result>(work());
        // Dropped by Qt when the state is gone by then.
        QMetaObject::invokeMethod(
            this, [result, then = std::move(then)] { then(std::move(*result)); }, Qt::QueuedConnection);
    });
}

void AppState::start() {
    if (phase_.kind() != Phase::Kind::idle && phase_.kind() != Phase::Kind::error) return;
    setNoSystemAudioWarning(false);
    setLostAudioWarning(std::nullopt);
    setMissingAudioWarning(std::nullopt);
    loggedGaps_.clear();
    setPhase(Phase::starting());
    struct Answer {
        bool granted = false;
        std::optional<std::string> error;  // the permission could not even be asked
    };
    onCaptureThread<Answer>(
        [request = environment_.requestMic]() -> Answer {
            try {
                return {request(), std::nullopt};
            } catch (...) {
                return {false, describeCurrent()};
            }
        },
        [this](Answer answer) {
            if (answer.error) {
                failStart(*answer.error, std::nullopt);
                return;
            }
            startWithPermission(answer.granted);
        });
}

void AppState::startWithPermission(bool granted) {
    if (!granted) {
        appLog().notice({"couldn't start recording: no microphone to record"});
        setPhase(Phase::error(std::string(micOffText)));
        return;
    }
    const platform::Date startedAt = environment_.clock->now();
    startUptime_ = environment_.clock->uptime();
    activity_ = environment_.beginActivity(std::string(activityReason));
    fs::path folder;
    try {
        folder = library_->store().createSessionFolder(startedAt);
    } catch (...) {
        failStart(describeCurrent(), std::nullopt);
        return;
    }
    std::shared_ptr<Capture> capture;
    try {
        capture = environment_.makeCapture(folder);
    } catch (...) {
        failStart(describeCurrent(), folder);
        return;
    }
    startCapture(startedAt, std::move(folder), std::move(capture));
}

void AppState::startCapture(platform::Date startedAt, fs::path folder, std::shared_ptr<Capture> capture) {
    struct Outcome {
        std::optional<CaptureSession::Started> started;
        std::string error;
    };
    capture->setWriteFailureHandler([relay = failureRelay_, which = capture.get()](const capture::WriteFailure& failure) {
        std::lock_guard lock(relay->mutex);
        if (!relay->state) return;
        QMetaObject::invokeMethod(
            relay->state, [state = relay->state, which, failure] { state->writeFailed(which, failure); },
            Qt::QueuedConnection);
    });
    onCaptureThread<Outcome>(
        [capture, folder]() -> Outcome {
            try {
                return {capture->start(), {}};
            } catch (const capture::SegmentFileError& error) {
                // A disk that takes no new file is told as a recording's write failure is.
                if (!capture::failsEveryNewFile(error.status())) return {std::nullopt, describeCurrent()};
                return {std::nullopt, error.failure().description() + " in " + folder.parent_path().string() + "."};
            } catch (...) {
                return {std::nullopt, describeCurrent()};
            }
        },
        [this, startedAt, folder, capture](Outcome outcome) {
            if (!outcome.started) {
                failStart(outcome.error, folder);
                return;
            }
            started(startedAt, folder, capture, std::move(*outcome.started));
        });
}

void AppState::started(platform::Date startedAt, fs::path folder, std::shared_ptr<Capture> capture,
                       CaptureSession::Started tracks) {
    RecordingMeta meta;
    meta.version = 1;
    meta.id = platform::Uuid::random();
    meta.title = RecordingMeta::defaultTitle(startedAt, platform::TimeZone::current());
    meta.startedAt = startedAt;
    meta.status = RecordingMeta::Status::recording;
    meta.micOffsetSeconds = 0;
    meta.system = std::move(tracks.system);
    meta.mic = std::move(tracks.mic);
    meta.outputDeviceUID = std::move(tracks.outputDeviceUID);
    std::optional<std::string> refusal;
    if (const int error = storage::SpaceReserve::claim(folder)) {
        // A disk without the reserve's room fills within the first segment's
        // first seconds: refused now rather than stopped then.
        refusal = std::string(std::strerror(error)) + " (a recording needs " +
                  std::to_string(storage::SpaceReserve::size / 1024) + " KB free) in " +
                  folder.parent_path().string() + ".";
    } else {
        try {
            meta.write(folder);
        } catch (...) {
            refusal = describeCurrent();
        }
    }
    if (refusal) {
        // The capture runs: stop it before the folder goes.
        onCaptureThread<CaptureSession::Finished>(
            [capture] { return capture->stop(); },
            [this, folder, reason = std::move(*refusal)](const CaptureSession::Finished&) { failStart(reason, folder); });
        return;
    }
    session_ = capture;
    meta_ = std::move(meta);
    folder_ = folder;
    folderIdentity_ = identity(folder);
    setPhase(Phase::recording(startedAt));
    library_->reload();
    scheduleCheckpoint(std::move(capture), std::move(folder));
}

void AppState::failStart(const std::string& reason, const std::optional<fs::path>& folder) {
    appLog().error({"couldn't start recording: ", publicValue(reason)});
    if (folder) {
        std::error_code ignored;
        fs::remove_all(*folder, ignored);
    }
    endActivity();
    setPhase(Phase::error(std::string(couldNotStartText) + reason));
}

void AppState::scheduleCheckpoint(std::shared_ptr<Capture> capture, fs::path folder) {
    const auto generation = checkpointGeneration_;
    checkpoints_ = environment_.clock->after(checkpointInterval, checkpointTolerance, [this, capture, folder, generation] {
        onCaptureThread<CaptureSession::Finished>(
            [capture] { return capture->snapshot(false); },
            [this, capture, folder, generation](const CaptureSession::Finished& snapshot) {
                // Cancelled while the snapshot was taken, or another recording runs now.
                if (generation != checkpointGeneration_ || session_ != capture || !meta_) return;
                checkpoint(capture, folder, snapshot);
            });
    });
}

// In one turn of the event loop: no stop() comes between the test above and the write.
void AppState::checkpoint(std::shared_ptr<Capture> capture, fs::path folder, const CaptureSession::Finished& snapshot) {
    // The open files go on taking the audio of a deleted folder, which nothing could read back.
    if (isGone(folder)) {
        appLog().error({"recording stopped: its folder ", publicValue(folder.filename().string()), " was deleted"});
        stop();
        return;
    }
    // Moved across disks (copied, then deleted) with a link left behind, or another folder put in
    // its place: its name reaches a folder that the open files don't write into.
    if (folderReplaced(folder)) {
        stop();
        return;
    }
    meta_->micOffsetSeconds = snapshot.micOffsetSeconds;
    meta_->system = snapshot.system;
    meta_->mic = snapshot.mic;
    noteWriteFailures(*meta_, snapshot);
    noteMissingAudio(snapshot);
    if (snapshot.systemSilentRebuilds >= 3 && snapshot.systemPeak == 0 && !noSystemAudioWarning_) {
        setNoSystemAudioWarning(true);
        notifier_->notifyNoSystemAudio();
    }
    try {
        meta_->write(folder);
    } catch (...) {
        appLog().error({"checkpoint: couldn't write meta.json: ", publicValue(describeCurrent())});
    }
    scheduleCheckpoint(std::move(capture), std::move(folder));
}

// The disk refused a track's file: the call stops at once, keeping what was written,
// rather than running on with a clock that records nothing.
void AppState::writeFailed(const Capture* capture, const capture::WriteFailure& failure) {
    if (!session_ || session_.get() != capture || phase_.kind() != Phase::Kind::recording) return;
    appLog().error({"recording stopped: the ", publicValue(failure.track), " track couldn't be written: ",
                    publicValue(failure.description())});
    stop();
}

void AppState::stop() {
    if (phase_.kind() != Phase::Kind::recording || !session_ || !meta_ || !folder_) return;
    setPhase(Phase::stopping());
    ++checkpointGeneration_;
    checkpoints_.reset();
    auto capture = session_;
    onCaptureThread<CaptureSession::Finished>([capture] { return capture->stop(); },
                                              [this](const CaptureSession::Finished& finished) { stopped(finished); });
}

void AppState::stopped(const CaptureSession::Finished& finished) {
    // The document as last written, with any rename made while the capture stopped.
    RecordingMeta meta = *meta_;
    const fs::path folder = *folder_;
    const bool replaced = folderReplaced(folder);
    if (replaced) {
        appLog().error({"recording stopped: its folder ", publicValue(folder.filename().string()),
                        " was moved or replaced; the audio after that is not in it"});
    }
    // A disk the recording filled has room for the document again.
    storage::SpaceReserve::release(folder);
    if (recordedNothing(finished)) {
        discardEmpty(folder, finished);
        return;
    }
    meta.durationSec = finished.durationSec;
    meta.micOffsetSeconds = finished.micOffsetSeconds;
    meta.system = finished.system;
    meta.mic = finished.mic;
    noteWriteFailures(meta, finished);
    setNoSystemAudioWarning(finished.durationSec >= 30.0 && finished.systemPeak == 0);
    setLostAudioWarning(lostAudio(finished.systemLostSec, finished.micLostSec));
    noteMissingAudio(finished);
    meta.status = RecordingMeta::Status::processing;
    session_.reset();
    meta_.reset();
    folder_.reset();
    bool written = false;
    try {
        meta.write(folder);
        written = true;
    } catch (...) {
        // A disk the tracks filled may have no room for the document either: the
        // tracks' failure comes first, and nothing was saved beyond their files.
        const std::string why = describeCurrent();
        if (isGone(folder)) {
            setPhase(Phase::error(std::string(folderDeletedText) + folder.string() + std::string(folderDeletedEndText)));
        } else {
            setPhase(Phase::error(finished.writeFailure()
                                  ? writeFailureText(finished, folder, true) + std::string(metaNotWrittenEitherText) + why
                                  : std::string(metaNotWrittenText) + why));
        }
    }
    if (written) {
        // Lists the recording as processing before it returns.
        library_->process(folder);
        if (replaced) {
            // The folder there keeps what it holds (a copy's audio up to the move) and its document.
            setPhase(Phase::error(std::string(folderDeletedText) + folder.string() + std::string(folderReplacedEndText)));
        } else {
            setPhase(finished.writeFailure() ? Phase::error(writeFailureText(finished, folder, true)) : Phase::idle());
        }
    }
    endActivity();
}

bool AppState::recordedNothing(const CaptureSession::Finished& finished) {
    // A track that says nothing of its segments (none listed at all) is not known to be empty.
    for (const auto* track : {&finished.system, &finished.mic}) {
        if (!track->segmentInfo || !track->segmentInfo->empty()) return false;
    }
    return true;
}

// Stopped before a single buffer of either track was written (a double click, a
// stop at once): there is nothing to keep, so no failed empty recording stays in
// the list. One that ran for a while without sound is reported.
void AppState::discardEmpty(const fs::path& folder, const CaptureSession::Finished& finished) {
    session_.reset();
    meta_.reset();
    folder_.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    const double ran = std::chrono::duration<double>(environment_.clock->uptime() - startUptime_).count();
    appLog().notice({"recording stopped after ", publicValue(static_cast<std::int64_t>(ran)),
                     "s without any sound: removed ", publicValue(folder.filename().string())});
    library_->reload();
    endActivity();
    if (finished.writeFailure()) {
        setPhase(Phase::error(writeFailureText(finished, folder.parent_path(), false)));
    } else if (ran < std::chrono::duration<double>(checkpointInterval).count()) {
        setPhase(Phase::idle());
    } else {
        setPhase(Phase::error(std::string(nothingRecordedText)));
    }
}

void AppState::endActivity() { activity_.reset(); }

bool AppState::folderReplaced(const fs::path& folder) const {
    const auto now = identity(folder);
    return now && folderIdentity_ && *now != *folderIdentity_;
}

}  // namespace quorvane::app
