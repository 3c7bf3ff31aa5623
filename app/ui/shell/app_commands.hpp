#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "app/app/app_state.hpp"

namespace quorvane::ui {

// The program's commands as data: menus of titled items with their
// enablement and action, built from the state as it is now. The tray's menu
// and the main window's menu bar show them; both build them again whenever
// the phase or the updater's can-check flag changes. The menu bar gives the
// items their keys (Ctrl+, for Settings, Ctrl+Q to quit); the global hotkeys
// are registered apart from the menus. Titles carry their mnemonics ("&Quit
// Quorvane"): the letters differ within each menu of the bar and within the
// tray's menu, which shows the items of all three.
struct AppCommands {
    struct Item {
        QString title;
        bool enabled = true;
        std::function<void()> action;
        QKeySequence shortcut = {};
    };
    struct Menu {
        QString title;
        std::vector<Item> items;
    };

    // "&Quorvane", "&Recording" and "&Help", in that order. `openWindow` opens a
    // window by id ("setup", "feedback"); `quit` ends the program.
    static std::vector<Menu> menus(app::AppState& state, std::function<void(const std::string&)> openWindow,
                                   std::function<void()> quit);

    // "Stop &Recording" while recording, else "Start &Recording".
    static QString recordingTitle(const app::AppState::Phase& phase);
    // Off while starting or stopping.
    static bool recordingEnabled(const app::AppState::Phase& phase);
};

}  // namespace quorvane::ui
