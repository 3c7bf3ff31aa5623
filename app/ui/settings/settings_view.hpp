#pragma once

// The settings window's content: tabs General, Transcription, Updates and
// About, the one shown bound both ways to AppState::settingsTab, so the page
// last picked opens again during the run. Each page is a 480-wide form and
// the window takes the size of the page shown. Every change is stored at
// once; there is no apply step. Main thread only.
//
//     scenes.registerView("settings", [&] { return new SettingsView(state, preferences, {}); });

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QTabWidget>

#include "app/app/app_state.hpp"
#include "app/app/login_item.hpp"
#include "app/ui/setup/about_settings.hpp"
#include "app/ui/setup/recordings_folder_controls.hpp"

namespace quorvane::ui {

class SettingsView : public QTabWidget {
    Q_OBJECT

public:
    struct Services {
        std::function<app::LoginItem::State()> loginItemState = app::LoginItem::state;
        // None on success, else the failure's message.
        std::function<std::optional<std::string>(bool)> setLoginItem = app::LoginItem::set;
        FolderPicker pickFolder = pickFolderWithDialog;
        AboutSettings::OpenUrl openUrl = AboutSettings::openInBrowser;
    };

    static constexpr int formWidth = 480;
    static constexpr int modelDownloadMegabytes = 632;

    SettingsView(app::AppState& state, std::shared_ptr<platform::Preferences> preferences, Services services,
                 QWidget* parent = nullptr);

    // The status line of the Whisper model row for a state of the store.
    static QString modelStatus(const transcription::WhisperModelStore::State& state);
    // "Keep original audio for 1 day", "… for 7 days".
    static QString retentionTitle(std::int64_t days);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitWindow();

    app::AppState& state_;
    bool fitted_ = false;  // the window took the first page's size
};

}  // namespace quorvane::ui
