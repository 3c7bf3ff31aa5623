#pragma once

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app/main_section.hpp"
#include "app/app/notifier.hpp"
#include "app/app/settings_view.hpp"
#include "app/app/updater.hpp"
#include "app/capture/capture_session.hpp"
#include "app/diagnostics/clock.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/diagnostics/problem_reporter.hpp"
#include "app/library/missing_audio.hpp"
#include "app/library_model/library.hpp"
#include "app/mute/mic_mute.hpp"
#include "app/storage/recording_meta.hpp"
#include "app/transcription/transcription_queue.hpp"
#include "app/transcription/whisper_model_store.hpp"
#include "platform/base/date.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::hotkey {
class HotkeyManager;
class KeyboardShortcuts;
}  // namespace quorvane::hotkey

namespace quorvane::library {
class BackgroundQueue;
}

namespace quorvane::app {

// The application's controller: owns every long-lived service of the run and
// the small pieces of state the tray, the windows and the settings show, and
// records calls (start, checkpoints every 5 s, stop).
//
// Main thread only. The observed values (phase, the two warnings, the window
// request, the main section and the settings page) each signal only on a real
// change. The capture's blocking calls run on the state's capture thread; their
// results come back through the event loop.
//
//     AppState state;                 // under a test host: no side effects
//     connect(&state, &AppState::phaseChanged, ...);
//     state.toggle();                 // starts a recording
class AppState : public QObject {
    Q_OBJECT

public:
    class Phase {
    public:
        enum class Kind { idle, starting, recording, stopping, error };

        static Phase idle() { return Phase(Kind::idle); }
        static Phase starting() { return Phase(Kind::starting); }
        static Phase recording(platform::Date since) { return Phase(Kind::recording, since); }
        static Phase stopping() { return Phase(Kind::stopping); }
        static Phase error(std::string message) { return Phase(Kind::error, {}, std::move(message)); }

        Kind kind() const { return kind_; }
        // recording only
        platform::Date since() const { return since_; }
        // error only: the text the tray shows
        const std::string& message() const { return message_; }

        friend bool operator==(const Phase&, const Phase&) = default;

    private:
        explicit Phase(Kind kind, platform::Date since = {}, std::string message = {})
            : kind_(kind), since_(since), message_(std::move(message)) {}
        Kind kind_;
        platform::Date since_;
        std::string message_;
    };

    // One recording's capture as the state drives it. Each call blocks; the
    // state makes them on its capture thread, one at a time.
    class Capture {
    public:
        virtual ~Capture() = default;
        // Throws what kept the capture from starting; then nothing runs.
        virtual capture::CaptureSession::Started start() = 0;
        virtual capture::CaptureSession::Finished snapshot(bool removeEmptySegments) = 0;
        virtual capture::CaptureSession::Finished stop() = 0;
        // Called from any thread when a track stops because its file can no longer
        // be written. Set before start(); a capture that cannot tell ignores it.
        virtual void setWriteFailureHandler(std::function<void(const capture::WriteFailure&)>) {}
    };

    // The on-screen microphone indicator (the program passes its floating panel).
    class MuteIndicator {
    public:
        virtual ~MuteIndicator() = default;
        virtual void show(bool muted, bool partial) = 0;
    };

    // Everything the state takes from the system; tests replace members.
    struct Environment {
        std::shared_ptr<diagnostics::Clock> clock;
        std::shared_ptr<platform::Preferences> preferences;
        // Capture thread: whether the microphone may be recorded; throws when that
        // cannot be known (the sound server does not answer), saying why.
        std::function<bool()> requestMic;
        // A capture of both tracks into the recording's folder; nothing starts yet.
        std::function<std::unique_ptr<Capture>(const std::filesystem::path& folder)> makeCapture;
        // Keeps the machine awake until the token is released; a null token
        // when that is not possible (the recording goes on regardless).
        std::function<std::shared_ptr<void>(const std::string& reason)> beginActivity;
        std::function<std::shared_ptr<mute::MicMuteBackend>()> makeMuteBackend;
        std::function<hotkey::KeyboardShortcuts&()> shortcuts;
        // None: toggling the mute shows nothing.
        std::shared_ptr<MuteIndicator> muteIndicator;
        // Shows a folder in the file browser; false when nothing could open it. An
        // opener that starts and then fails tells why through the callback.
        std::function<bool(const std::filesystem::path&, diagnostics::OpenFailed)> openFolder;
        QDBusConnection notificationBus = QDBusConnection::sessionBus();
        std::function<Updater::Environment()> updaterEnvironment;
        // The speaker and voice-activity models.
        std::filesystem::path resourcesFolder;
        // Where the Whisper model is downloaded from (the program's: the hub client's
        // default, which HUB_ENDPOINT sets).
        std::string hubEndpoint;

        // The program's: the system's clock, preferences, sound server, logind,
        // X display and file browser.
        static Environment standard();
        // The program's capture: both tracks of one recording through a
        // capture::CaptureSession on the sound server.
        static std::unique_ptr<Capture> sessionCapture(const std::filesystem::path& folder);
    };

    static constexpr std::string_view micOffText = "Microphone access is off. Open Set Up… to turn it on.";
    static constexpr std::string_view couldNotStartText = "Couldn't start recording: ";
    static constexpr std::string_view metaNotWrittenText = "Recording saved, but meta.json couldn't be written: ";
    static constexpr std::string_view writeFailedText = "Recording stopped: couldn't write to the disk: ";
    static constexpr std::string_view keptText = " What was recorded until then is kept.";
    static constexpr std::string_view metaNotWrittenEitherText = " Its meta.json couldn't be written either: ";
    // Followed by the folder and folderDeletedEndText.
    static constexpr std::string_view folderDeletedText = "Recording stopped: its folder ";
    static constexpr std::string_view folderDeletedEndText =
        " was deleted while recording, and the audio with it.";
    // After folderDeletedText and the folder, for a folder moved elsewhere or another put in its place.
    static constexpr std::string_view folderReplacedEndText =
        " was moved or replaced while recording. What was recorded after that is not in it.";
    static constexpr std::string_view nothingRecordedText =
        "Nothing was recorded: no sound came from your microphone or from the other side.";
    // Follows missingAudioWarning() wherever the recording's state shows it.
    static constexpr std::string_view missingAudioEndText = library::missingAudioEndText;
    static constexpr std::string_view activityReason = "Recording a call";
    static constexpr std::chrono::milliseconds checkpointInterval{5000};
    static constexpr std::chrono::milliseconds checkpointTolerance{500};

    // Builds every service; unless the process is a test host, then registers
    // the hotkeys, starts the mute service, recovers unfinished recordings,
    // prepares the model when due and starts the updater.
    explicit AppState(Environment environment = Environment::standard(), QObject* parent = nullptr);
    // Releases what it holds: no capture is stopped and nothing is written.
    ~AppState() override;

    // ---- Observed ----
    const Phase& phase() const { return phase_; }
    // How long the running recording has run, counted on the clock's uptime: the
    // system's date set meanwhile does not move it. 0 unless recording.
    double recordingSeconds() const;
    bool noSystemAudioWarning() const { return noSystemAudioWarning_; }
    void setNoSystemAudioWarning(bool value);
    const std::optional<std::string>& lostAudioWarning() const { return lostAudioWarning_; }
    void setLostAudioWarning(std::optional<std::string> value);
    // Which audio of the running or last recording the capture never received (the
    // sound server or the device was gone and the track went on in a new file), as
    // made by missingAudio(); set by the checkpoints and Stop, cleared by Start.
    const std::optional<std::string>& missingAudioWarning() const { return missingAudioWarning_; }
    // What follows it: missingAudioEndText, or library::missingAtEndText while a track
    // receives nothing (and after Stop when it never came back).
    std::string_view missingAudioWarningEnd() const { return missingAudioWarningEnd_; }
    void setMissingAudioWarning(std::optional<std::string> value, std::string_view end = missingAudioEndText);
    const std::optional<std::string>& windowRequest() const { return windowRequest_; }
    void setWindowRequest(std::optional<std::string> value);
    const MainSection& mainSection() const { return mainSection_; }
    void setMainSection(MainSection value);
    SettingsView::Page settingsTab() const { return settingsTab_; }
    void setSettingsTab(SettingsView::Page value);

    // ---- Services ----
    // The preferences of the run: every window and service reads and writes this store.
    const std::shared_ptr<platform::Preferences>& preferences() const { return environment_.preferences; }
    library::Library& library() { return *library_; }
    transcription::WhisperModelStore& models() { return *models_; }
    mute::MicMute& micMute() { return *micMute_; }
    diagnostics::ProblemReporter& problems() { return *problems_; }
    Notifier& notifier() { return *notifier_; }
    // Made on first use and kept.
    transcription::TranscriptionQueue& transcription();
    // Made on first use and kept; started unless the process is a test host.
    Updater& updater();
    bool hasHotkeys() const { return hotkeys_ != nullptr; }
    // The global shortcuts' store (the views show and change their combinations).
    hotkey::KeyboardShortcuts& shortcuts() { return environment_.shortcuts(); }

    // A recording starting, running or stopping, one being processed, or a
    // transcription listed.
    bool isBusy();

    // What start-up found damaged and repaired (the preferences file, the library
    // database), one text each for the user; none afterwards, so they are told once.
    // The check of the library's every page ends after launch, with
    // startupRepairsChanged when it repaired the file.
    std::vector<std::string> takeStartupRepairs() { return std::exchange(startupRepairs_, {}); }

    // Starts a recording in idle or error, stops one that runs; nothing in
    // starting or stopping. The work happens in later turns of the event loop.
    void toggle();
    void toggleMute();
    void setMuteEnabled(bool enabled);
    // Creates the recordings folder when missing, then shows it.
    // False when nothing could open it (diagnostics::noOpenerText says why);
    // `failed` hears, on the main thread, of an opener that started and failed.
    bool openRecordingsFolder(diagnostics::OpenFailed failed);
    // The library takes the recordings folder the preferences name now (another
    // program replaced their file), as Settings' change does: only while no
    // recording starts, runs or stops, else once it has ended.
    void adoptStoredRecordingsFolder();

    // "1 minute, 5 seconds of the other side's audio and 7 seconds of your
    // microphone"; none when neither track lost 5 seconds.
    static std::optional<std::string> lostAudio(double systemSec, double micSec);
    // The same words for the audio between a track's files; none when neither
    // track misses half a second.
    static std::optional<std::string> missingAudio(double systemSec, double micSec);
    // The seconds between one file's end and the next one's start, over the gaps of
    // half a second or more (shorter ones are a restart's own latency).
    static double missingSeconds(const storage::RecordingMeta::Track& track);

    // Installs the crash handler for the whole process, unless it runs as a
    // test host. The program calls it first thing, before the state exists:
    // reading the user's data at start-up is where a crash is likeliest.
    static void installCrashReports();

    // The recording that runs now, as last written; none between recordings.
    const std::optional<storage::RecordingMeta>& meta() const { return meta_; }
    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    bool holdsActivity() const { return activity_ != nullptr; }

signals:
    void phaseChanged();
    void noSystemAudioWarningChanged();
    void lostAudioWarningChanged();
    void missingAudioWarningChanged();
    void windowRequestChanged();
    void mainSectionChanged();
    void settingsTabChanged();
    void startupRepairsChanged();

private:
    void setPhase(Phase phase);
    // Runs `work` on the capture thread, then `then` with its result here.
    template <typename Result>
    void onCaptureThread(std::function<Result()> work, std::function<void(Result)> then);

    void start();
    void startWithPermission(bool granted);
    void startCapture(platform::Date startedAt, std::filesystem::path folder, std::shared_ptr<Capture> capture);
    void started(platform::Date startedAt, std::filesystem::path folder, std::shared_ptr<Capture> capture,
                 capture::CaptureSession::Started tracks);
    void failStart(const std::string& reason, const std::optional<std::filesystem::path>& folder);
    void scheduleCheckpoint(std::shared_ptr<Capture> capture, std::filesystem::path folder);
    void checkpoint(std::shared_ptr<Capture> capture, std::filesystem::path folder,
                    const capture::CaptureSession::Finished& snapshot);
    void writeFailed(const Capture* capture, const capture::WriteFailure& failure);
    void stop();
    void stopped(const capture::CaptureSession::Finished& finished);
    void noteMissingAudio(const capture::CaptureSession::Finished& capture);
    static bool recordedNothing(const capture::CaptureSession::Finished& finished);
    void discardEmpty(const std::filesystem::path& folder, const capture::CaptureSession::Finished& finished);
    void endActivity();
    // True when the path of the running recording's folder now names another folder.
    bool folderReplaced(const std::filesystem::path& folder) const;
    void launch();
    void connectBusySignals();
    void noteDamagedPreferences(const platform::Preferences::Damage& damage);

    // Carries a capture thread's write failure to the state while the state lives.
    struct FailureRelay;

    Environment environment_;
    std::shared_ptr<FailureRelay> failureRelay_;

    Phase phase_ = Phase::idle();
    bool noSystemAudioWarning_ = false;
    std::optional<std::string> lostAudioWarning_;
    std::optional<std::string> missingAudioWarning_;
    std::string_view missingAudioWarningEnd_ = missingAudioEndText;
    // The files of the running recording after which a gap was logged.
    std::vector<std::string> loggedGaps_;
    std::unique_ptr<library::Library> library_;
    std::unique_ptr<transcription::WhisperModelStore> models_;
    std::unique_ptr<mute::MicMute> micMute_;
    std::unique_ptr<diagnostics::ProblemReporter> problems_;
    std::shared_ptr<MuteIndicator> muteHUD_;
    std::unique_ptr<transcription::TranscriptionQueue> transcription_;
    std::unique_ptr<Updater> updater_;
    std::shared_ptr<Capture> session_;
    std::optional<storage::RecordingMeta> meta_;
    std::optional<std::filesystem::path> folder_;
    // The device and inode of the running recording's folder, to tell it from one put in its place.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> folderIdentity_;
    std::unique_ptr<hotkey::HotkeyManager> hotkeys_;
    std::shared_ptr<void> activity_;
    std::unique_ptr<diagnostics::Clock::Scheduled> checkpoints_;
    // The clock's uptime when the last start took its date.
    std::chrono::nanoseconds startUptime_{0};
    // Bumped when the loop is cancelled: a snapshot already in flight then writes nothing.
    std::uint64_t checkpointGeneration_ = 0;
    std::unique_ptr<Notifier> notifier_;
    std::vector<std::string> startupRepairs_;
    std::optional<std::string> windowRequest_;
    MainSection mainSection_ = MainSection::recordings();
    SettingsView::Page settingsTab_ = SettingsView::Page::general;

    // Last: joined first, so no capture call outlives what it reports to.
    std::unique_ptr<library::BackgroundQueue> captureThread_;
};

}  // namespace quorvane::app
