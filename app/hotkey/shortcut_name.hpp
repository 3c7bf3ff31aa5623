#pragma once

#include <optional>
#include <string>

#include "app/hotkey/shortcut.hpp"

namespace quorvane::hotkey {

// A named global shortcut. The name is its identity: the user's chosen
// combination is stored under it, so the names never change between versions.
struct ShortcutName {
    std::string rawValue;
    std::optional<Shortcut> defaultShortcut;

    // Starts or stops a recording on release of Ctrl+Alt+Super+R.
    static const ShortcutName& toggleRecording();
    // Mutes or unmutes every microphone on press of Ctrl+Alt+Super+M. (Ctrl+Q
    // quits the program in front on this desktop, so it cannot be global.)
    static const ShortcutName& toggleMute();

    friend bool operator==(const ShortcutName& a, const ShortcutName& b) { return a.rawValue == b.rawValue; }
};

}  // namespace quorvane::hotkey
