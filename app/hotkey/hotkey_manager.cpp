#include "app/hotkey/hotkey_manager.hpp"

namespace quorvane::hotkey {

HotkeyManager::HotkeyManager(std::function<void()> onToggle, std::function<void()> onToggleMute,
                             KeyboardShortcuts& shortcuts) {
    shortcuts.onKeyUp(ShortcutName::toggleRecording(), std::move(onToggle));
    shortcuts.onKeyDown(ShortcutName::toggleMute(), std::move(onToggleMute));
}

}  // namespace quorvane::hotkey
