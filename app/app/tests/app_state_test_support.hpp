#pragma once

// What the application state's tests share: a scripted capture, the state's
// environment over private folders, a virtual clock and a private session bus.

#include <QCoreApplication>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app/app_state.hpp"
#include "app/diagnostics/virtual_clock.hpp"
#include "app/hotkey/keyboard_shortcuts.hpp"
#include "app/mute/fake_mic_backend.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/dbus/notification_server.hpp"
#include "test_support/dbus/private_session_bus.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::app::state_testing {

using capture::CaptureSession;
using tarvenic::hub::testing_support::NetworkMonitorOff;
using tarvenic::hub::testing_support::ScopedEnvironment;

// What the fake capture answers; read on the capture thread, set by the test
// while no capture call runs.
struct CaptureScript {
    std::function<void(const std::filesystem::path& folder)> onStart;
    std::function<void(const std::filesystem::path& folder)> onStop;
    CaptureSession::Finished snapshot;
    CaptureSession::Finished finished;
    std::atomic<int> starts{0};
    std::atomic<int> snapshots{0};
    std::atomic<int> stops{0};
};

class FakeCapture : public AppState::Capture {
public:
    FakeCapture(std::shared_ptr<CaptureScript> script, std::filesystem::path folder)
        : script_(std::move(script)), folder_(std::move(folder)) {}

    CaptureSession::Started start() override {
        ++script_->starts;
        if (script_->onStart) script_->onStart(folder_);
        CaptureSession::Started started;
        started.system = {48000, 1, {"system.caf"}, std::nullopt};
        started.mic = {44100, 2, {"mic.caf"}, std::nullopt};
        started.outputDeviceUID = "qv_out";
        return started;
    }
    CaptureSession::Finished snapshot(bool) override {
        ++script_->snapshots;
        return script_->snapshot;
    }
    CaptureSession::Finished stop() override {
        ++script_->stops;
        if (script_->onStop) script_->onStop(folder_);
        return script_->finished;
    }

private:
    std::shared_ptr<CaptureScript> script_;
    std::filesystem::path folder_;
};

class RecordingIndicator : public AppState::MuteIndicator {
public:
    void show(bool muted, bool partial) override { shown.emplace_back(muted, partial); }
    std::vector<std::pair<bool, bool>> shown;
};

// The environment of a state under test: private folders and preferences, a
// virtual clock, the fake capture, counted activities and opened folders.
class StateHarness {
public:
    StateHarness()
        : data_("XDG_DATA_HOME", (folder.path() / "data").string()),
          state_("XDG_STATE_HOME", (folder.path() / "state").string()),
          config_("XDG_CONFIG_HOME", (folder.path() / "config").string()) {
        preferences->set(storage::RecordingStore::recordingsFolderKey, recordings().string());
    }

    std::filesystem::path recordings() const { return folder.path() / "Recordings"; }

    AppState::Environment environment() {
        AppState::Environment value;
        value.clock = clock;
        value.preferences = preferences;
        value.requestMic = [this] { return micGranted.load(); };
        value.makeCapture = [this](const std::filesystem::path& folder) {
            return std::make_unique<FakeCapture>(script, folder);
        };
        value.beginActivity = [this](const std::string& reason) -> std::shared_ptr<void> {
            reasons.push_back(reason);
            auto token = std::make_shared<int>(0);
            activity = token;
            return token;
        };
        value.makeMuteBackend = [this] { return muteBackend; };
        value.shortcuts = [this]() -> hotkey::KeyboardShortcuts& { return shortcuts; };
        value.muteIndicator = indicator;
        value.openFolder = [this](const std::filesystem::path& folder, diagnostics::OpenFailed) -> bool {
            opened.push_back({folder, std::filesystem::is_directory(folder)});
            return true;
        };
        value.notificationBus = bus.connect("state");
        value.updaterEnvironment = [this] {
            Updater::Environment updates;
            updates.controller.defaults = preferences;
            updates.controller.downloadFolder = folder.path() / "updates";
            return updates;
        };
        value.resourcesFolder = folder.path() / "Resources";
        value.hubEndpoint = "http://127.0.0.1:9";
        return value;
    }

    // The folders of the recordings root, each a recording.
    std::vector<std::filesystem::path> recordingFolders() const {
        std::vector<std::filesystem::path> result;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(recordings(), error)) {
            if (item.is_directory()) result.push_back(item.path());
        }
        return result;
    }

private:
    bool application_ = (test_support::qt::ensureApplication(), true);

public:
    platform::TemporaryFolder folder;

private:
    ScopedEnvironment data_;
    ScopedEnvironment state_;
    ScopedEnvironment config_;

public:
    std::shared_ptr<diagnostics::VirtualClock> clock =
        std::make_shared<diagnostics::VirtualClock>(platform::Date{} + std::chrono::hours(24 * 20500));
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    std::atomic<bool> micGranted{true};
    std::shared_ptr<CaptureScript> script = std::make_shared<CaptureScript>();
    std::vector<std::string> reasons;
    std::weak_ptr<void> activity;
    std::shared_ptr<mute::FakeMicBackend> muteBackend = std::make_shared<mute::FakeMicBackend>();
    // A display that does not exist: every shortcut stays off, their switches still count.
    hotkey::KeyboardShortcuts shortcuts{preferences, ":97"};
    std::shared_ptr<RecordingIndicator> indicator = std::make_shared<RecordingIndicator>();
    struct Opened {
        std::filesystem::path folder;
        bool existed;
    };
    std::vector<Opened> opened;
    test_support::dbus::PrivateSessionBus bus;
    test_support::dbus::NotificationServer notifications{bus.connect("notifications")};
};

}  // namespace quorvane::app::state_testing
