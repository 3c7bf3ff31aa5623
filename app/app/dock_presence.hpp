#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/base/preferences.hpp"

namespace quorvane::app {

// Whether the program shows in the desktop's taskbar (a regular program) or
// only as its tray icon (an accessory): the user's "Show in Dock" preference,
// overridden while at least one tracked window (main, set-up, settings) is
// open. Main thread only.
class DockPresence {
public:
    enum class Policy { regular, accessory };

    static constexpr std::string_view showInDockKey = "QVNShowInDock";

    // The store showInDock reads (the application delegate's); none reads as shown.
    static void setPreferences(std::shared_ptr<const platform::Preferences> preferences);
    // The preference showInDockKey of that store: true when absent or not a
    // Boolean (the text "false" included).
    static bool showInDock();
    // Accessory when no tracked window is open and showInDock is false; else regular.
    static void apply();
    static void windowOpened();
    // Never below 0: a close without an open changes nothing.
    static void windowClosed();

    static std::int64_t openWindows();
    // The policy last applied (regular before the first apply).
    static Policy policy();
    // The window layer's: carries each applied policy out on the desktop.
    static void setPolicySink(std::function<void(Policy)> sink);
};

}  // namespace quorvane::app
