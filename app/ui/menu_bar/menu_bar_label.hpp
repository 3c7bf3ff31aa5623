#pragma once

// The tray icon's label, alive for the whole run: it shows the icon built
// from the phase, the library's processing, the mute state, the stored
// recording style and an available update, and carries out window requests:
// clear the request, then open the window (the program's scene registry,
// which brings it to the front); "settings" opens the settings window on the page
// the state holds. A request made before the label existed is carried out
// when it is made. Main thread only.
//
//     MenuBarLabel label(state, [&](const std::string& id) { scenes.open(id); }, preferences, tray);
//     connect(&label, &MenuBarLabel::iconChanged, [&] { tray.setIcon(label.icon().icon); });

#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "app/app/app_state.hpp"
#include "app/ui/menu_bar/menu_bar_icon.hpp"

class QSystemTrayIcon;

namespace quorvane::ui {

class MenuBarLabel : public QObject {
    Q_OBJECT

public:
    // `tray`, when given, shows the icon, its description as the tooltip.
    MenuBarLabel(app::AppState& state, std::function<void(const std::string& id)> openWindow,
                 std::shared_ptr<platform::Preferences> preferences, QSystemTrayIcon* tray = nullptr,
                 QObject* parent = nullptr);

    const MenuBarIcon::Image& icon() const { return icon_; }

signals:
    void iconChanged();

private:
    void refresh();
    void carryOutWindowRequest();

    app::AppState& state_;
    std::function<void(const std::string&)> openWindow_;
    std::shared_ptr<platform::Preferences> preferences_;
    QSystemTrayIcon* tray_;
    MenuBarIcon::Image icon_;
};

}  // namespace quorvane::ui
