#pragma once

// The set-up window's content ("setup", "Set Up Quorvane"): one form that asks
// for the microphone, tests that the other side's audio is heard, offers the
// two shortcuts, the recordings folder and the mute feature, and records the
// user's consent and acceptance of the terms; Done marks set-up complete.
// What it asks of the system goes through Services, which tests replace.
// Main thread only.
//
//     scenes.registerView("setup", [&] { return new SetupView(state, preferences, {}); });

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QUrl>
#include <QWidget>

#include "app/app/app_state.hpp"
#include "app/permissions/permissions_manager.hpp"
#include "app/permissions/pool_work.hpp"
#include "app/permissions/system_audio_probe.hpp"
#include "app/ui/setup/recordings_folder_controls.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvane::ui {

class StepRow;

class SetupView : public QWidget {
    Q_OBJECT

public:
    using MicStatus = permissions::PermissionsManager::MicStatus;
    using ProbeResult = permissions::SystemAudioProbe::Result;

    struct Services {
        // Both ask the sound server away from the main thread, with its time-out;
        // `done` comes back on it, unless the context is gone by then.
        std::function<void(QObject* context, std::function<void(MicStatus)> done)> checkMic =
            [](QObject* context, std::function<void(MicStatus)> done) {
                permissions::PermissionsManager::checkMic(context, std::move(done));
            };
        std::function<void(QObject* context, std::function<void(bool)> done)> requestMic =
            [](QObject* context, std::function<void(bool)> done) {
                permissions::runOnPool<bool>(context, permissions::PermissionsManager::requestMic, std::move(done));
            };
        std::function<void()> openMicrophoneSettings = permissions::PermissionsManager::openMicrophoneSettings;
        std::function<void()> openSystemAudioSettings = permissions::PermissionsManager::openSystemAudioSettings;
        // Runs the probe away from the main thread; `done` comes back on it.
        std::function<void(QObject* context, std::function<void(ProbeResult)> done)> runProbe =
            [](QObject* context, std::function<void(ProbeResult)> done) {
                permissions::SystemAudioProbe::run(context, std::move(done));
            };
        // Opens (or raises) a window by id, in front.
        std::function<void(const std::string& id)> openWindow;
        std::function<bool(const QUrl&)> openUrl;  // false: nothing could open it
        FolderPicker pickFolder = pickFolderWithDialog;
        std::function<platform::Date()> now = [] { return platform::Date::clock::now(); };
    };

    static constexpr int formWidth = 520;
    static constexpr const char* silentMessage =
        "The test sound wasn't captured. Check the output device in the sound settings, then test again.";

    SetupView(app::AppState& state, std::shared_ptr<platform::Preferences> preferences, Services services,
              QWidget* parent = nullptr);

    // The probe step: none before a test, a result after one.
    enum class ProbeState { idle, running, done };
    ProbeState probeState() const { return probe_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitHeight();
    void fitWindow();
    // Reads the microphone again; `then` runs once the answer is shown.
    void refreshMicrophone(std::function<void()> then = {});
    void showMicrophone();
    void refreshProbe();
    void refreshFolder();
    void refreshDone();
    void runProbe();
    void done();

    app::AppState& state_;
    std::shared_ptr<platform::Preferences> preferences_;
    Services services_;
    QWidget* content_;  // the form, in a scroll area
    QScrollArea* scroll_;
    StepRow* microphone_;
    StepRow* systemAudio_;
    QWidget* probeMessage_;
    QLabel* probeText_;
    StepRow* folder_;
    QWidget* muteShortcut_;
    QCheckBox* consent_;
    QCheckBox* terms_;
    QPushButton* done_;
    ProbeState probe_ = ProbeState::idle;
    std::optional<MicStatus> mic_;  // none while the first answer is awaited
    int micChecks_ = 0;             // only the latest check's answer is shown
    std::optional<ProbeResult> result_;
};

}  // namespace quorvane::ui
