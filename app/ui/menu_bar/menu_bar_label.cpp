#include "app/ui/menu_bar/menu_bar_label.hpp"

#include <QSystemTrayIcon>

#include "app/ui/common/preference_signals.hpp"

namespace quorvane::ui {

MenuBarLabel::MenuBarLabel(app::AppState& state, std::function<void(const std::string& id)> openWindow,
                           std::shared_ptr<platform::Preferences> preferences, QSystemTrayIcon* tray, QObject* parent)
    : QObject(parent), state_(state), openWindow_(std::move(openWindow)), preferences_(std::move(preferences)),
      tray_(tray) {
    connect(&state_, &app::AppState::phaseChanged, this, &MenuBarLabel::refresh);
    connect(&state_.library(), &library::Library::processingChanged, this, &MenuBarLabel::refresh);
    connect(&state_.micMute(), &mute::MicMute::isMutedChanged, this, &MenuBarLabel::refresh);
    connect(&state_.updater(), &app::Updater::availableVersionChanged, this, &MenuBarLabel::refresh);
    PreferenceSignals::follow(preferences_, std::string(app::SettingsView::recordingIndicatorKey), this,
                              [this] { refresh(); });
    connect(&state_, &app::AppState::windowRequestChanged, this, &MenuBarLabel::carryOutWindowRequest);
    refresh();
    // A request made during launch, before the label existed.
    carryOutWindowRequest();
}

void MenuBarLabel::refresh() {
    icon_ = MenuBarIcon::image(state_.phase(), !state_.library().processing().empty(), state_.micMute().isMuted(),
                               MenuBarIcon::storedRecordingStyle(*preferences_),
                               state_.updater().availableVersion().has_value());
    if (tray_ != nullptr) {
        tray_->setIcon(icon_.icon);
        tray_->setToolTip(icon_.description);
    }
    emit iconChanged();
}

// Clear first: the same id asked again later is a new request, even while its window is open.
void MenuBarLabel::carryOutWindowRequest() {
    const auto request = state_.windowRequest();
    if (!request) return;
    state_.setWindowRequest(std::nullopt);
    openWindow_(*request);
}

}  // namespace quorvane::ui
