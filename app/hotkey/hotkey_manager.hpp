#pragma once

#include <functional>

#include "app/hotkey/keyboard_shortcuts.hpp"

namespace quorvane::hotkey {

// Stands for the two global shortcuts while the application runs: creating it
// registers, in this order, the key-up handler of toggleRecording and the
// key-down handler of toggleMute. Nothing unregisters them. Main thread only;
// never made under a test host.
class HotkeyManager {
public:
    HotkeyManager(std::function<void()> onToggle, std::function<void()> onToggleMute,
                  KeyboardShortcuts& shortcuts);
};

}  // namespace quorvane::hotkey
